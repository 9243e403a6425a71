#pragma once
// The desktop's preferences that the theme follows, read at start and followed on change:
// the light or dark preference, fed into AppTheme::platformDark so that the "system" theme mode
// follows it (the settings portal's "color-scheme" on Linux, the apps' light-theme value of the
// registry on Windows), and the desktop's wish for less motion, fed into AppTheme::reduceMotion.

#include <QDBusConnection>
#include <QObject>
#include <QVariant>

#include <optional>

namespace platform {
class DesktopMotion;
}

namespace app {

class AppTheme;

class DesktopSchemeWatcher : public QObject {
    Q_OBJECT
public:
    // Reads the preferences now and keeps following them for the life of the theme; where no
    // desktop answers, the theme's values stay as they are.
    static void follow(AppTheme& theme);
    // The same over the given bus (tests: a bus of their own).
    static void follow(AppTheme& theme, const QDBusConnection& bus);

    // The portal's value (possibly wrapped in variants): 1 prefers dark, 2 prefers light, anything
    // else states no preference.
    static std::optional<bool> darkFromPortal(const QVariant& value);

private:
    explicit DesktopSchemeWatcher(AppTheme& theme);
    void followMotion(platform::DesktopMotion* motion);

    AppTheme& theme_;
};

}  // namespace app
