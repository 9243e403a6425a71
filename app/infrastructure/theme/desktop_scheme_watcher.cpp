/*
 * Keeps the theme's platformDark and reduceMotion in step with the desktop. The one-argument
 * follow() picks the source: the registry and system notices on Windows, elsewhere the session
 * bus, passed on to the two-argument form. Either way a watcher is created as a child of the theme
 * and serves as the context of the connections, so they end with it.
 */
#include "app/infrastructure/theme/desktop_scheme_watcher.h"

#include "app/infrastructure/theme/app_theme.h"
#include "platform/desktop/desktop_motion.h"
#include "platform/desktop/portal_setting.h"
#include "platform/desktop/system_setting_changes.h"

#include <QSettings>

namespace app {

std::optional<bool> DesktopSchemeWatcher::darkFromPortal(const QVariant& value) {
    bool ok = false;
    const uint scheme = platform::PortalSetting::unwrap(value).toUInt(&ok);
    // Text that is no number gives no preference, and so does 0, which converts but matches
    // neither case below.
    if (!ok) return std::nullopt;
    if (scheme == 1) return true;
    if (scheme == 2) return false;
    return std::nullopt;
}

DesktopSchemeWatcher::DesktopSchemeWatcher(AppTheme& theme) : QObject(&theme), theme_(theme) {}

void DesktopSchemeWatcher::followMotion(platform::DesktopMotion* motion) {
    // With no answer yet, reduceMotion keeps its value until a change is announced.
    if (const auto reduce = motion->reduce()) theme_.reduceMotion = *reduce;
    connect(motion, &platform::DesktopMotion::changed, this, [this](bool reduce) { theme_.reduceMotion = reduce; });
}

void DesktopSchemeWatcher::follow(AppTheme& theme) {
#if defined(_WIN32)
    auto* watcher = new DesktopSchemeWatcher(theme);
    const auto readScheme = [&theme] {
        const QSettings personalize(
            QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
            QSettings::NativeFormat);
        const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
        // A stored 0 means dark; if the value is absent, the last state stays.
        if (light.isValid()) theme.platformDark = light.toInt() == 0;
    };
    readScheme();
    // The system names the area of a light or dark switch "ImmersiveColorSet".
    connect(&platform::SystemSettingChanges::instance(), &platform::SystemSettingChanges::changed, watcher,
            [readScheme](quint32, const QString& area) {
                // The notice brings only the area's name, so the registry is read again for the
                // new value.
                if (area == QLatin1String("ImmersiveColorSet")) readScheme();
            });
    watcher->followMotion(new platform::DesktopMotion(watcher));
#else
    follow(theme, QDBusConnection::sessionBus());
#endif
}

void DesktopSchemeWatcher::follow(AppTheme& theme, const QDBusConnection& bus) {
    // Returning before a watcher is made leaves both platformDark and reduceMotion unchanged.
    if (!bus.isConnected()) return;
    auto* watcher = new DesktopSchemeWatcher(theme);
    auto* scheme = new platform::PortalSetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), bus, watcher);
    connect(scheme, &platform::PortalSetting::changed, watcher, [&theme](const QVariant& value) {
        // No stated preference reads as light, as the desktop itself shows it.
        theme.platformDark = darkFromPortal(value).value_or(false);
    });
    watcher->followMotion(new platform::DesktopMotion(bus, watcher));
}

}  // namespace app
