#pragma once
// How much room the shell's chrome takes, as screens read it; and the window's safe-area values.

#include "platform/registry/rx.h"

#include <QMarginsF>
#include <QString>

class QWidget;

namespace app {

// The window's reserved areas. On desktop both are zero; the shell or tests may set them.
struct WindowInsets {
    static platform::Rx<QMarginsF>& viewPadding();  // the system's safe area
    static platform::Rx<QMarginsF>& viewInsets();   // e.g. an on-screen keyboard
};

struct ShellInsetsData {
    double top = 0;
    double bottomNav = 0;
    double dockBottom = 0;
    bool hasRail = false;

    // Distance from the window's bottom edge up to the top of the phone dock.
    double navTop() const;
    bool operator==(const ShellInsetsData& o) const {
        return top == o.top && bottomNav == o.bottomNav && dockBottom == o.dockBottom && hasRail == o.hasRail;
    }
    QString toString() const;
};
size_t qHash(const ShellInsetsData& d, size_t seed = 0) noexcept;

// Placed by the main screen around its content; screens inside read it through of/maybeOf.
class ShellInsets : public QObject {
    Q_OBJECT
public:
    static constexpr double kBottomNavHeight = 84;
    static constexpr double kBarHeight = 60;

    explicit ShellInsets(QWidget* host);
    platform::Rx<double> top{0};
    platform::Rx<bool> phoneDock{false};

    // Reading registers the caller as a dependent (inside an Effect or RebuildBox).
    static std::optional<ShellInsetsData> maybeOf(const QWidget* w);
    static ShellInsetsData of(const QWidget* w);
    static double phoneNavBarBottomMargin(const QWidget* w = nullptr);
    static double phoneDockBottom(const QWidget* w = nullptr);

private:
    ShellInsetsData data(const QWidget* w) const;
};

// The bottom safe-area padding and the bottom inset of the window.
namespace GetSizes {
inline double bottomPadding() { return WindowInsets::viewPadding().get().bottom(); }
inline double bottomInsets() { return WindowInsets::viewInsets().get().bottom(); }
}  // namespace GetSizes

}  // namespace app
