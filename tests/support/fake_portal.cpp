/*
 * Starts a private dbus-daemon, reads its address from its output and puts this object on that bus
 * under the desktop portal's service name and path. The constructor stops at the first step that
 * fails and leaves the reason in error_, so check ok() before using client(). Tests fill values_
 * through set() or change(), and code under test reads them over client() through Read.
 */
#include "fake_portal.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QUuid>

namespace testing_support {

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
}  // namespace

FakePortal::FakePortal() {
    // Connection names are shared by the whole process, so a random id keeps two portals apart.
    const QString id = QUuid::createUuid().toString(QUuid::Id128);
    portalName_ = QStringLiteral("fake-portal-") + id;
    clientName_ = QStringLiteral("fake-portal-client-") + id;
    // --nofork keeps the daemon our child, so the destructor can stop it; the address comes on its
    // standard output.
    daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--nopidfile", "--print-address"});
    if (!daemon_.waitForStarted(5000)) {
        error_ = QStringLiteral("dbus-daemon does not start (Debian's dbus-daemon package; scripts/bootstrap.sh installs it)");
        return;
    }
    // Waits for a whole line. A daemon that exits or stays silent for five seconds ends the loop
    // too, and is caught as an empty address.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {}
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty()) {
        error_ = QStringLiteral("dbus-daemon printed no address: ") + QString::fromUtf8(daemon_.readAllStandardError());
        return;
    }
    QDBusConnection portal = QDBusConnection::connectToBus(address_, portalName_);
    if (!portal.isConnected()) {
        error_ = QStringLiteral("cannot connect to the test bus: ") + portal.lastError().message();
        return;
    }
    // The object goes on the bus before the service name, so a client that sees the name finds the
    // object there. Read is exported because it is marked Q_SCRIPTABLE.
    if (!portal.registerObject(kPath, this, QDBusConnection::ExportScriptableSlots) ||
        !portal.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        error_ = QStringLiteral("cannot put the portal on the test bus: ") + portal.lastError().message();
}

FakePortal::~FakePortal() {
    QDBusConnection::disconnectFromBus(clientName_);
    QDBusConnection::disconnectFromBus(portalName_);
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000)) daemon_.kill();
        daemon_.waitForFinished(3000);
    }
}

// The first call connects; later ones get the same connection back by its name.
QDBusConnection FakePortal::client() const { return QDBusConnection::connectToBus(address_, clientName_); }

void FakePortal::set(const QString& group, const QString& key, const QVariant& value) { values_.insert({group, key}, value); }

// The value is stored before the signal goes out, so a listener that calls Read in answer gets the
// new one.
void FakePortal::change(const QString& group, const QString& key, const QVariant& value) {
    set(group, key, value);
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
    signal << group << key << QVariant::fromValue(QDBusVariant(value));
    QDBusConnection(portalName_).send(signal);
}

QDBusVariant FakePortal::Read(const QString& group, const QString& key) {
    // Failed lookups count as well.
    ++reads_;
    const auto it = values_.constFind({group, key});
    if (it == values_.cend()) {
        // Once the error reply is sent, the empty value returned below is not sent as an answer.
        sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
        return {};
    }
    return QDBusVariant(QVariant::fromValue(QDBusVariant(*it)));
}

}  // namespace testing_support
