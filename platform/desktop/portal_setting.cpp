#include "platform/desktop/portal_setting.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>

namespace platform {

namespace {
const QString kPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kPortalSettings = QStringLiteral("org.freedesktop.portal.Settings");
}  // namespace

QVariant PortalSetting::unwrap(const QVariant& value) {
    QVariant v = value;
    while (v.userType() == qMetaTypeId<QDBusVariant>()) v = v.value<QDBusVariant>().variant();
    return v;
}

PortalSetting::PortalSetting(QString group, QString key, const QDBusConnection& bus, QObject* parent)
    : QObject(parent), group_(std::move(group)), key_(std::move(key)) {
    if (!bus.isConnected()) return;
    // The bus finds the slot's argument types by name, and QDBusVariant has no name until it
    // is registered: unregistered, the first setting of a process would never hear a change.
    qRegisterMetaType<QDBusVariant>();
    if (!QDBusConnection(bus).connect(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("SettingChanged"), this,
                                      SLOT(settingChanged(QString, QString, QDBusVariant))))
        qWarning("The desktop's setting %s %s cannot be followed", qPrintable(group_), qPrintable(key_));
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kPortalSettings, QStringLiteral("Read"));
    call << group_ << key_;
    auto* pending = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    QObject::connect(pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusMessage answer = w->reply();
        // A change announced before the answer is newer than it.
        if (answer.type() != QDBusMessage::ReplyMessage || answer.arguments().isEmpty() || value_.isValid()) return;
        take(answer.arguments().first());
    });
}

void PortalSetting::settingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group == group_ && key == key_) take(QVariant::fromValue(value));
}

void PortalSetting::take(const QVariant& value) {
    value_ = unwrap(value);
    emit changed(value_);
}

}  // namespace platform
