/*
 * Feeds the desktop's light or dark preference into the theme's platformDark. On Windows follow()
 * reads one registry value and returns; elsewhere it creates a watcher that subscribes to the
 * portal's change signal, then asks for the present value asynchronously. The signal and the reply
 * both go through darkFromPortal(), but they treat a missing preference differently.
 */
#include "app/infrastructure/theme/desktop_scheme.watcher.h"

#include "app/infrastructure/theme/app_theme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QSettings>

namespace app {

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString kAppearance = QStringLiteral("org.freedesktop.appearance");
const QString kColorScheme = QStringLiteral("color-scheme");
}  // namespace

std::optional<bool> DesktopSchemeWatcher::darkFromPortal(const QVariant& value) {
    // A D-Bus variant can itself hold another, so the loop peels layers until a plain value is
    // left; a value that was never wrapped passes straight through.
    QVariant v = value;
    while (v.userType() == qMetaTypeId<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    // Text that is no number ends here; 0 converts, but falls through to the last return.
    if (!ok) return std::nullopt;
    if (scheme == 1) return true;
    if (scheme == 2) return false;
    return std::nullopt;
}

DesktopSchemeWatcher::DesktopSchemeWatcher(AppTheme& theme) : QObject(&theme), theme_(theme) {}

void DesktopSchemeWatcher::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != kAppearance || key != kColorScheme) return;
    // No stated preference reads as light, as the desktop itself shows it.
    theme_.platformDark = darkFromPortal(QVariant::fromValue(value)).value_or(false);
}

void DesktopSchemeWatcher::follow(AppTheme& theme) {
#if defined(_WIN32)
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    const QVariant light = personalize.value(QStringLiteral("AppsUseLightTheme"));
    // A stored 0 gives dark and 1 gives light; without the value platformDark is left untouched.
    if (light.isValid()) theme.platformDark = light.toInt() == 0;
#else
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    auto* watcher = new DesktopSchemeWatcher(theme);
    // Subscribed before the read is sent, so that a change made while the reply is under way is
    // still delivered.
    bus.connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), watcher,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    // Asked without blocking the start; the answer lands when it comes.
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
    call << kAppearance << kColorScheme;
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), watcher);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, watcher, [watcher](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage answer = w->reply();
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty()) return;
        // Unlike in settingChanged(), an answer without a preference leaves platformDark as it
        // was.
        if (const auto dark = darkFromPortal(answer.arguments().first())) watcher->theme_.platformDark = *dark;
    });
#endif
}

}  // namespace app
