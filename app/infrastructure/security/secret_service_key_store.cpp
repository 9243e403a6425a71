// The per-user key as an item of the desktop's Secret Service (org.freedesktop.secrets).
#include "app/infrastructure/security/secret_protector.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDebug>
#include <QMap>

namespace {

// The secret as the service passes it over D-Bus. The order of the fields is the order on the
// wire, so both stream operators must keep to it.
struct _DBusSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

using _StringMap = QMap<QString, QString>;

}  // namespace

// The macro specialises a Qt template and so has to stand outside the unnamed namespace, ahead of
// the code that puts the type in a QVariant.
Q_DECLARE_METATYPE(_DBusSecret)

namespace {

QDBusArgument& operator<<(QDBusArgument& arg, const _DBusSecret& s) {
    // The bracket makes the four fields one D-Bus structure; without it they would go out as four
    // separate values.
    arg.beginStructure();
    arg << s.session << s.parameters << s.value << s.contentType;
    arg.endStructure();
    return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, _DBusSecret& s) {
    arg.beginStructure();
    arg >> s.session >> s.parameters >> s.value >> s.contentType;
    arg.endStructure();
    return arg;
}

constexpr char _service[] = "org.freedesktop.secrets";
constexpr char _servicePath[] = "/org/freedesktop/secrets";
constexpr char _serviceIface[] = "org.freedesktop.Secret.Service";
constexpr char _itemIface[] = "org.freedesktop.Secret.Item";
constexpr char _collectionIface[] = "org.freedesktop.Secret.Collection";
// An alias path: the service resolves it to whichever collection is the user's default.
constexpr char _defaultCollection[] = "/org/freedesktop/secrets/aliases/default";

void _registerTypes() {
    // A static local is initialised once, however many stores are constructed. Qt D-Bus cannot
    // marshal these types before they are registered, so the constructor calls this ahead of any
    // request.
    static const bool done = [] {
        qDBusRegisterMetaType<_DBusSecret>();
        qDBusRegisterMetaType<_StringMap>();
        return true;
    }();
    Q_UNUSED(done);
}

// Both the search and the creation of the item use this map. Changing an entry would leave keys
// saved earlier unfound.
_StringMap _attributes() {
    return {{QStringLiteral("application"), QStringLiteral("tavrel")},
            {QStringLiteral("purpose"), QStringLiteral("session-key")}};
}

// One synchronous call bounded by the time-out; nullopt on any error or silence.
std::optional<QDBusMessage> _call(const QString& path, const QString& iface, const QString& method,
                                  const QVariantList& args, int timeoutMs) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusMessage msg = QDBusMessage::createMethodCall(QString::fromLatin1(_service), path, iface, method);
    msg.setArguments(args);
    // Tells the receiver not to hold the call up for an interactive authorisation.
    msg.setInteractiveAuthorizationAllowed(false);
    // Blocks the calling thread, and the limit applies to each call. At 1500 ms, a loadKey() that
    // finds one item makes three calls and may take up to 4500 ms.
    QDBusMessage reply = bus.call(msg, QDBus::Block, timeoutMs);
    // A time-out and an error from the service both arrive as a message of another type, so one
    // test covers them.
    if (reply.type() != QDBusMessage::ReplyMessage) return std::nullopt;
    return reply;
}

std::optional<QDBusObjectPath> _openSession(int timeoutMs) {
    // "plain" asks for a session whose secrets travel without further encryption. The reply
    // carries the algorithm's output first and the session path second, hence index 1 below.
    auto reply = _call(QString::fromLatin1(_servicePath), QString::fromLatin1(_serviceIface), QStringLiteral("OpenSession"),
                       {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))}, timeoutMs);
    if (!reply || reply->arguments().size() < 2) return std::nullopt;
    return qvariant_cast<QDBusObjectPath>(reply->arguments().at(1));
}

QList<QDBusObjectPath> _paths(const QVariant& v) {
    QList<QDBusObjectPath> out;
    // Qt leaves an array of object paths marshalled inside the variant, so it has to be streamed
    // out rather than cast directly.
    const QDBusArgument arg = qvariant_cast<QDBusArgument>(v);
    arg >> out;
    return out;
}

}  // namespace

namespace app {

SecretServiceKeyStore::SecretServiceKeyStore(int timeoutMs) : timeoutMs_(timeoutMs) { _registerTypes(); }

// Opening a session serves as the probe. Its path is dropped, and loadKey() and saveKey() each
// open their own.
bool SecretServiceKeyStore::available() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    return _openSession(timeoutMs_).has_value();
}

std::optional<QByteArray> SecretServiceKeyStore::loadKey() {
    auto session = _openSession(timeoutMs_);
    if (!session) return std::nullopt;
    auto found = _call(QString::fromLatin1(_servicePath), QString::fromLatin1(_serviceIface), QStringLiteral("SearchItems"),
                       {QVariant::fromValue(_attributes())}, timeoutMs_);
    // The reply lists unlocked matches first and locked ones second; only the first list is read.
    if (!found || found->arguments().isEmpty()) return std::nullopt;
    // Only unlocked items: unlocking would ask the user, which may never end.
    const QList<QDBusObjectPath> unlocked = _paths(found->arguments().at(0));
    for (const QDBusObjectPath& item : unlocked) {
        auto secret = _call(item.path(), QString::fromLatin1(_itemIface), QStringLiteral("GetSecret"),
                            {QVariant::fromValue(*session)}, timeoutMs_);
        // One item that cannot be read does not end the search; the next match is tried.
        if (!secret || secret->arguments().isEmpty()) continue;
        _DBusSecret s;
        qvariant_cast<QDBusArgument>(secret->arguments().at(0)) >> s;
        // The first value that is not empty wins. Its length is not checked here;
        // AesGcmSecretProtector::key() accepts only 32 bytes.
        if (!s.value.isEmpty()) return s.value;
    }
    return std::nullopt;
}

bool SecretServiceKeyStore::saveKey(const QByteArray& key) {
    auto session = _openSession(timeoutMs_);
    if (!session) return false;
    QVariantMap properties;
    properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Label"), QStringLiteral("Tavrel session key"));
    // loadKey() finds the item by these attributes; the label is not part of its search.
    properties.insert(QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(_attributes()));
    // A plain session needs no cipher parameters, so that field stays empty and the key goes in as
    // raw bytes.
    _DBusSecret secret{*session, {}, key, QStringLiteral("application/octet-stream")};
    // The final true asks the service to replace an item with the same attributes, so repeated
    // saves do not pile up keys.
    auto reply = _call(QString::fromLatin1(_defaultCollection), QString::fromLatin1(_collectionIface), QStringLiteral("CreateItem"),
                       {QVariant::fromValue(properties), QVariant::fromValue(secret), true}, timeoutMs_);
    // The reply pairs the new item's path with a prompt path. An item path of "/" means that
    // nothing was created yet, and it is reported as a failed save so that the caller can turn to
    // the key file.
    if (!reply || reply->arguments().size() < 2) return false;
    // A prompt means the collection is locked; we never show one.
    const auto item = qvariant_cast<QDBusObjectPath>(reply->arguments().at(0));
    return item.path() != QLatin1String("/");
}

}  // namespace app
