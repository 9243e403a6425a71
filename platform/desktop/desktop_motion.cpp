/*
 * Keeps one answer to whether animations should be reduced, fed by a Windows system parameter or
 * by two portal settings on D-Bus. The sources translate their value to an optional bool and pass
 * it to set, which drops unknown and unchanged answers and emits changed for the rest.
 */
#include "platform/desktop/desktop_motion.h"

#include "platform/desktop/portal_setting.h"
#include "platform/desktop/system_setting_changes.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace platform {

namespace {

#if defined(_WIN32)
std::optional<bool> readClientAreaAnimation() {
    BOOL animate = TRUE;
    if (!::SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &animate, 0)) return std::nullopt;
    // The sense flips: animations off means reduce is true.
    return animate == FALSE;
}
#endif

}  // namespace

std::optional<bool> DesktopMotion::reduceFromEnableAnimations(const QVariant& value) {
    const QVariant v = PortalSetting::unwrap(value);
    // Only a real bool counts; text such as "false" is unknown.
    if (v.typeId() != QMetaType::Bool) return std::nullopt;
    return !v.toBool();
}

std::optional<bool> DesktopMotion::reduceFromDurationFactor(const QVariant& value) {
    const QVariant v = PortalSetting::unwrap(value);
    bool ok = false;
    const double factor = v.toDouble(&ok);
    if (!ok || factor < 0) return std::nullopt;
    return factor == 0;
}

DesktopMotion::DesktopMotion(QObject* parent) : QObject(parent) {
#if defined(_WIN32)
    // Stored without a signal, as nothing can be connected to this object yet; callers read
    // reduce() first.
    reduce_ = readClientAreaAnimation();
    connect(&SystemSettingChanges::instance(), &SystemSettingChanges::changed, this, [this](quint32 action, const QString&) {
        if (action == SPI_SETCLIENTAREAANIMATION) set(readClientAreaAnimation());
    });
#else
    followBus(QDBusConnection::sessionBus());
#endif
}

DesktopMotion::DesktopMotion(const QDBusConnection& bus, QObject* parent) : QObject(parent) { followBus(bus); }

void DesktopMotion::followBus(const QDBusConnection& bus) {
    auto* gnome = new PortalSetting(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"), bus, this);
    connect(gnome, &PortalSetting::changed, this, [this](const QVariant& v) { set(reduceFromEnableAnimations(v)); });
    auto* kde = new PortalSetting(QStringLiteral("org.kde.kdeglobals.KDE"), QStringLiteral("AnimationDurationFactor"), bus, this);
    connect(kde, &PortalSetting::changed, this, [this](const QVariant& v) { set(reduceFromDurationFactor(v)); });
}

void DesktopMotion::set(std::optional<bool> reduce) {
    // An unknown answer keeps the last known one, so a setting missing on one desktop cannot erase
    // the other's.
    if (!reduce || reduce == reduce_) return;
    reduce_ = reduce;
    emit changed(*reduce);
}

}  // namespace platform
