#pragma once
// A session bus of the test's own (a dbus-daemon it starts and stops) with a fake settings
// portal on it: the values it answers to Read, and SettingChanged signals sent on demand.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QHash>
#include <QObject>
#include <QPair>
#include <QProcess>
#include <QString>

#include <memory>

namespace testing_support {

class FakePortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    // Starts the bus and puts the portal on it; ok() says whether both worked, error() why not.
    FakePortal();
    ~FakePortal() override;

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    // A connection of the app's side to the test's bus.
    QDBusConnection client() const;

    // The value Read answers (as the portal does, a variant inside a variant).
    void set(const QString& group, const QString& key, const QVariant& value);
    // Changes the value and announces it as the desktop does.
    void change(const QString& group, const QString& key, const QVariant& value);
    int reads() const { return reads_; }

public slots:
    Q_SCRIPTABLE QDBusVariant Read(const QString& group, const QString& key);

private:
    QProcess daemon_;
    QString address_;
    QString error_;
    QString portalName_;
    QString clientName_;
    QHash<QPair<QString, QString>, QVariant> values_;
    int reads_ = 0;
};

}  // namespace testing_support
