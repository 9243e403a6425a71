/*
 * Supplies the window and desktop services through Qt: screens, cursor, window geometry, the
 * stored placement and the light or dark setting. Qt's device-independent pixels are converted to
 * physical ones on the way out and back again on the way in, so the placement maths sees a single
 * unit. The placement is kept as a small file in the user's configuration folder, and the theme
 * comes from the desktop portal over the session bus. Outside Windows, callers reach all this
 * through `windowServices`, which a test can redirect.
 */
#include "runner/qt_window_services.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSaveFile>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

namespace host {

namespace {

// Qt works in device-independent pixels; the placement maths in physical ones.
Rect toPhysical(const QRect& r, qreal dpr) {
    // The far edges come from left + width because QRect::right() is one less than that. At ratio
    // 1.5, x 100 with width 200 becomes 150 to 450.
    return {qRound(r.left() * dpr), qRound(r.top() * dpr), qRound((r.left() + r.width()) * dpr),
            qRound((r.top() + r.height()) * dpr)};
}

QRect toLogical(const Rect& r, qreal dpr) {
    return QRect(qRound(r.left / dpr), qRound(r.top / dpr), qRound(r.width() / dpr), qRound(r.height() / dpr));
}

// The origin is scaled by the screen's own ratio too: a screen at x 1920 with ratio 2 starts at
// 3840. `cursorPosition` scales by the same rule, so its points land on the right monitor. The dpi
// follows from the ratio, 1.25 giving 120.
MonitorInfo infoOf(const QScreen* s) {
    const qreal dpr = s->devicePixelRatio();
    return {toPhysical(s->geometry(), dpr), toPhysical(s->availableGeometry(), dpr), qRound(96 * dpr)};
}

qint64 overlap(const Rect& a, const Rect& b) {
    const qint64 w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const qint64 h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    // Both sides must be positive, or two negative gaps would multiply into a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}

// Receives the desktop portal's setting changes for one window.
class ThemeWatcher : public QObject {
    Q_OBJECT
public:
    ThemeWatcher(QObject* parent, std::function<void()> onChange) : QObject(parent), onChange_(std::move(onChange)) {}
public slots:
    // The new value is ignored: the callback learns only that the colour scheme changed and has to
    // read it itself.
    void settingChanged(const QString& group, const QString& key, const QDBusVariant&) {
        if (group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme") && onChange_) onChange_();
    }

private:
    std::function<void()> onChange_;
};

qreal dprFor(const QWidget* window) {
    return window ? window->devicePixelRatioF() : 1.0;
}

}  // namespace

// Turns the registry-style key into a path: one of the form Software\A\B becomes A/B under the
// configuration folder, with the value's name as the file. The slashes must be converted first,
// because the prefix is removed in its converted form.
QString QtWindowServices::placementFilePath() {
    QString key = QString::fromLatin1(kPlacementKey);
    key.replace(QLatin1Char('\\'), QLatin1Char('/'));
    key.remove(QStringLiteral("Software/"));
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + key +
           QLatin1Char('/') + QLatin1String(kPlacementValueName);
}

std::optional<std::string> QtWindowServices::readPlacementValue() const {
    QFile f(placementFilePath());
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // The limit is well above the 28 bytes of a record, so an overlong file is refused by `decode`
    // for its size instead of being cut to a plausible record.
    return f.read(4096).toStdString();
}

void QtWindowServices::writePlacementValue(const std::string& value) {
    const QString path = placementFilePath();
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    // The data goes to a temporary file that replaces the old one only on commit. After a short
    // write nothing is committed, and the previous placement stays.
    if (f.open(QIODevice::WriteOnly) && f.write(value.data(), qint64(value.size())) == qint64(value.size())) f.commit();
}

std::optional<Point> QtWindowServices::cursorPosition() const {
    const QPoint p = QCursor::pos();
    const QScreen* s = QGuiApplication::screenAt(p);
    const qreal dpr = s ? s->devicePixelRatio() : 1.0;
    return Point{qRound(p.x() * dpr), qRound(p.y() * dpr)};
}

std::optional<MonitorInfo> QtWindowServices::monitorFromPoint(Point p) const {
    for (const QScreen* s : QGuiApplication::screens()) {
        const MonitorInfo info = infoOf(s);
        if (info.monitor.contains(p)) return info;
    }
    // A point can lie on no screen, for example in a gap between scaled screens; the primary one
    // stands in.
    if (const QScreen* primary = QGuiApplication::primaryScreen()) return infoOf(primary);
    return std::nullopt;
}

std::optional<MonitorInfo> QtWindowServices::monitorFromRect(const Rect& r) const {
    std::optional<MonitorInfo> best;
    qint64 bestArea = 0;
    for (const QScreen* s : QGuiApplication::screens()) {
        const MonitorInfo info = infoOf(s);
        // Starting from 0 with a strict comparison, a rectangle that overlaps no screen gives
        // nullopt, and on a tie the earlier screen stays.
        if (const qint64 a = overlap(info.monitor, r); a > bestArea) {
            bestArea = a;
            best = info;
        }
    }
    return best;
}

std::optional<MonitorInfo> QtWindowServices::monitorNearestRect(const Rect& r) const {
    if (auto found = monitorFromRect(r)) return found;
    std::optional<MonitorInfo> best;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    for (const QScreen* s : QGuiApplication::screens()) {
        const MonitorInfo info = infoOf(s);
        // The gap along each axis, 0 where the ranges meet. A rectangle from 2000 to 2500 beside a
        // monitor from 0 to 1920 has dx 80. The squared distance is enough for comparing, so no
        // root is taken.
        const qint64 dx = std::max({0, info.monitor.left - r.right, r.left - info.monitor.right});
        const qint64 dy = std::max({0, info.monitor.top - r.bottom, r.top - info.monitor.bottom});
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = info;
        }
    }
    return best;
}

Rect QtWindowServices::systemWorkArea() const {
    if (const QScreen* s = QGuiApplication::primaryScreen()) return infoOf(s).work;
    // Used only when there is no screen at all.
    return {0, 0, 1024, 768};
}

// With an empty frame, `ScaleToWindowSize` returns the scaled client size itself, so outer and
// client sizes are the same here.
Rect QtWindowServices::adjustedEmptyRect(std::uint32_t, std::uint32_t, int) const {
    // The window manager draws the frame outside the geometry that Qt places.
    return {0, 0, 0, 0};
}

std::optional<std::uint32_t> QtWindowServices::appsUseLightTheme() const {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("Read"));
    call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
    // Blocks the caller for at most 300 ms; an error or a timeout counts as an unknown theme.
    const QDBusMessage answer = bus.call(call, QDBus::Block, 300);
    if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return std::nullopt;
    // The portal's Read wraps its value in one variant inside another, so the layers are peeled
    // off until a plain value is left.
    QVariant v = answer.arguments().first();
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
    // 1: prefers dark, 2: prefers light, 0: no preference (nothing exposed).
    switch (v.toUInt()) {
    // The question is whether apps use the light theme, so dark answers 0 and light answers 1.
    case 1: return 0u;
    case 2: return 1u;
    default: return std::nullopt;
    }
}

void QtWindowServices::setDarkTitleBar(QWidget* window, bool dark) {
    // No portable attribute: the decoration follows the desktop; keep the decision visible.
    if (window) window->setProperty("darkTitleBar", dark);
}

void QtWindowServices::watchThemeSetting(QWidget* window, std::function<void()> onChange) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!window || !bus.isConnected()) return;
    // The window is the parent and deletes the watcher with itself, so the callback is not called
    // for a window that is gone.
    auto* watcher = new ThemeWatcher(window, std::move(onChange));
    // The slot is looked up by its text at run time: if its parameters change, the compiler will
    // not notice that this string no longer matches.
    bus.connect(QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
                QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"), watcher,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
}

int QtWindowServices::windowDpi(QWidget* window) const {
    return qRound(96 * dprFor(window));
}

std::optional<WindowPlacementInfo> QtWindowServices::windowPlacement(QWidget* window) const {
    if (!window) return std::nullopt;
    const Qt::WindowStates states = window->windowState();
    WindowPlacementInfo info;
    // The states are flags that can be set together, so minimized is tested first;
    // `restoresToMaximized` keeps the maximized flag beside it. Full screen is reported as
    // maximized.
    info.state = states & Qt::WindowMinimized ? ShowState::Minimized
                 : states & (Qt::WindowMaximized | Qt::WindowFullScreen) ? ShowState::Maximized
                                                                          : ShowState::Normal;
    info.restoresToMaximized = (states & Qt::WindowMaximized) != 0;
    // The normal geometry is not valid for every window, for instance before it is shown; the
    // current one is used then.
    Rect restored = toPhysical(window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry(), dprFor(window));
    if (const auto m = monitorNearestRect(restored)) {
        // Makes the rectangle relative to the work area, which `PlacementRecordFor` undoes: under
        // a 32 pixel top bar, 100 becomes 68 here and 100 again in the record.
        const int dx = m->work.left - m->monitor.left;
        const int dy = m->work.top - m->monitor.top;
        restored = {restored.left - dx, restored.top - dy, restored.right - dx, restored.bottom - dy};
    }
    info.restoredWorkspace = restored;
    return info;
}

std::optional<Rect> QtWindowServices::windowRect(QWidget* window) const {
    if (!window) return std::nullopt;
    // geometry() leaves out the frame, and so does the setGeometry in `setWindowRect`. Mixing in
    // frameGeometry() would shift the window by its frame on each save and restore.
    return toPhysical(window->geometry(), dprFor(window));
}

// Needs a window; unlike the reading methods it does not accept null.
void QtWindowServices::setWindowRect(QWidget* window, const Rect& r) {
    window->setGeometry(toLogical(r, dprFor(window)));
}

void QtWindowServices::setMinimumTrackSize(QWidget* window, Size outer) {
    const qreal dpr = dprFor(window);
    window->setMinimumSize(qRound(outer.width / dpr), qRound(outer.height / dpr));
}

void QtWindowServices::restoreAndActivate(QWidget* window) {
    if (!window) return;
    // Clears only the minimized flag, so a maximized window comes back maximized. It goes before
    // show(), which would otherwise leave the window minimized.
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

#if !defined(_WIN32)
namespace {
// Not owned: whoever sets it keeps it alive while it is in use.
WindowServices* gOverride = nullptr;
}

// The override is checked on each call, so a reference fetched earlier keeps pointing at the
// object it was given.
WindowServices& windowServices() {
    static QtWindowServices services;
    return gOverride ? *gOverride : services;
}

// Passing null goes back to the Qt services.
void setWindowServicesForTesting(WindowServices* services) { gOverride = services; }
#endif

}  // namespace host

#include "qt_window_services.moc"
