/*
 * Works out how much room the shell's bars take at the edges, for widgets inside it. A ShellInsets
 * object registers itself as a property on its host widget, and a lookup climbs the parents from a
 * widget to the nearest host. The figures are computed at each lookup from the current top, dock
 * state and window padding.
 */
#include "app/infrastructure/layout/shell_insets.h"

#include <QWidget>

namespace app {

namespace {
constexpr char kProperty[] = "tavrelShellInsets";
constexpr double kNavBarMargin = 16;
constexpr double kDockGap = 8;
}  // namespace

platform::Rx<QMarginsF>& WindowInsets::viewPadding() {
    static auto* rx = new platform::Rx<QMarginsF>();
    return *rx;
}
platform::Rx<QMarginsF>& WindowInsets::viewInsets() {
    static auto* rx = new platform::Rx<QMarginsF>();
    return *rx;
}

double ShellInsetsData::navTop() const {
    // The dock bottom includes the gap above the bar, which is taken off again: with bottomNav 80
    // and dockBottom 100 the result is max(80, 92) = 92.
    if (!(bottomNav > 0)) return 0;
    return std::max(bottomNav, dockBottom - kDockGap);
}

QString ShellInsetsData::toString() const {
    return QStringLiteral("ShellInsetsData(top: %1, bottomNav: %2, dockBottom: %3, hasRail: %4)")
        .arg(top)
        .arg(bottomNav)
        .arg(dockBottom)
        .arg(hasRail ? "true" : "false");
}

size_t qHash(const ShellInsetsData& d, size_t seed) noexcept {
    // Adding 0.0 turns -0.0 into 0.0, so the two equal zeros hash alike.
    return qHashMulti(seed, d.top + 0.0, d.bottomNav + 0.0, d.dockBottom + 0.0, d.hasRail);
}

ShellInsets::ShellInsets(QWidget* host) : QObject(host) {
    host->setProperty(kProperty, QVariant::fromValue<QObject*>(this));
}

ShellInsetsData ShellInsets::data(const QWidget* w) const {
    ShellInsetsData d;
    d.top = top.get();
    const bool dock = phoneDock.get();
    d.bottomNav = dock ? kBottomNavHeight : 0;
    d.dockBottom = dock ? phoneDockBottom(w) : 0;
    d.hasRail = !dock;
    return d;
}

std::optional<ShellInsetsData> ShellInsets::maybeOf(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget()) {
        const QVariant v = p->property(kProperty);
        // A property that holds no ShellInsets is passed over and the climb goes on.
        if (auto* insets = qobject_cast<ShellInsets*>(v.value<QObject*>())) return insets->data(w);
    }
    return std::nullopt;
}

ShellInsetsData ShellInsets::of(const QWidget* w) { return maybeOf(w).value_or(ShellInsetsData{}); }

double ShellInsets::phoneNavBarBottomMargin(const QWidget*) {
    // A bottom padding of 34 gives 34 + 16 = 50.
    return WindowInsets::viewPadding().get().bottom() + kNavBarMargin;
}

double ShellInsets::phoneDockBottom(const QWidget* w) { return phoneNavBarBottomMargin(w) + kBarHeight + kDockGap; }

}  // namespace app
