#pragma once
// One value of the desktop's settings portal (org.freedesktop.portal.Settings): asked once
// without blocking, then followed through the portal's SettingChanged signal. Where no portal
// answers, the value stays invalid and nothing is announced.

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariant>

class QDBusVariant;

namespace platform {

class PortalSetting : public QObject {
    Q_OBJECT
public:
    PortalSetting(QString group, QString key, const QDBusConnection& bus, QObject* parent = nullptr);

    // The value as the desktop gave it, out of its D-Bus variants; invalid until it answers.
    const QVariant& value() const { return value_; }
    // A value with any nesting of D-Bus variants taken off.
    static QVariant unwrap(const QVariant& value);

signals:
    void changed(const QVariant& value);

private slots:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void take(const QVariant& value);

    QString group_;
    QString key_;
    QVariant value_;
};

}  // namespace platform
