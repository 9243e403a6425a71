/*
 * Settles which start of the program is the instance and carries messages from later starts to it.
 * The claim is a file lock and the conversation a local socket, both named from class name, title
 * and user, so starts that agree on these meet. A second start goes through `waitForInstance`,
 * which tries the lock and the socket in turn, then sends length-prefixed messages through
 * `RunningWindow`. On the other side `InstanceServer` reads them once `listen` has succeeded,
 * holds them until `release`, and then turns them into signals.
 */
#include "runner/instance.h"

#include "engine/channels.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QThread>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace host {

namespace {

// The waits block because a second start talks to the instance before its own event loop runs.
constexpr int kConnectTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 2000;
constexpr quint32 kMaxMessageBytes = 64 * 1024;
constexpr int kClaimRetryMs = 50;
// Held messages of a start that takes long to show its window; older ones give way.
constexpr std::size_t kMaxHeldMessages = 64;

QString userKey() {
#if defined(_WIN32)
    return qEnvironmentVariable("USERDOMAIN") + QLatin1Char('\\') + qEnvironmentVariable("USERNAME");
#else
    return QString::number(::getuid());
#endif
}

// A message on the wire is a four-byte big-endian length, QDataStream's default order, followed by
// the encoded map. The reader in `listen` depends on exactly this layout.
QByteArray frame(const QVariantMap& message) {
    const QByteArray body = *engine::encodeValue(message);
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s << quint32(body.size());
    out.append(body);
    return out;
}

}  // namespace

// The line breaks keep the parts apart: without them "ab" + "c" and "a" + "bc" would give one key.
// 24 hex digits keep 96 bits of the hash, and the short result matters because Unix limits the
// length of a socket path.
QString instanceServerName(const QString& className, const QString& title) {
    const QByteArray key = (className + QLatin1Char('\n') + title + QLatin1Char('\n') + userKey()).toUtf8();
    const QString name =
        QStringLiteral("tavrel-") + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
#ifndef _WIN32
    // In the user's private runtime folder, so that no other user can take the name first; the
    // shared temp folder (Qt's default) only when the session has none.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The folder must exist, be writable and belong to this user; otherwise the bare name is
    // returned and Qt chooses the place.
    const QFileInfo dir(runtime);
    if (!runtime.isEmpty() && dir.isDir() && dir.isWritable() && dir.ownerId() == ::getuid()) return QDir(runtime).filePath(name);
#endif
    return name;
}

QString instanceLockPath(const QString& className, const QString& title) {
    const QString name = instanceServerName(className, title);
    // An absolute name already lies in the runtime folder, so the lock goes beside the socket. A
    // bare name gets its lock in the temp folder.
    if (QFileInfo(name).isAbsolute()) return name + QStringLiteral(".lock");
    return QDir::temp().filePath(name + QStringLiteral(".lock"));
}

// ---- InstanceLock

InstanceLock::InstanceLock(QString path) : path_(std::move(path)) {}

#if defined(_WIN32)
InstanceLock::~InstanceLock() = default;

bool InstanceLock::tryLock() {
    if (!file_) {
        file_ = std::make_unique<QLockFile>(path_);
        // A running holder never goes stale however long it runs; a dead one is found by its id.
        file_->setStaleLockTime(0);
    }
    return file_->isLocked() || file_->tryLock(0);
}

bool InstanceLock::isLocked() const { return file_ && file_->isLocked(); }
#else
InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);  // drops the lock; the file stays for the next start
}

bool InstanceLock::tryLock() {
    if (fd_ >= 0) return true;
    const QByteArray native = QFile::encodeName(path_);
    // O_CLOEXEC keeps a program started from here from inheriting the descriptor, which would hold
    // the lock after this process ended. O_NOFOLLOW makes the open fail when the path itself is a
    // symbolic link.
    const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    // LOCK_NB returns at once when another start holds the lock; the retries belong to
    // `waitForInstance`.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

bool InstanceLock::isLocked() const { return fd_ >= 0; }
#endif

std::unique_ptr<InstanceLock> tryClaimInstance(const QString& className, const QString& title) {
    auto lock = std::make_unique<InstanceLock>(instanceLockPath(className, title));
    // The result is dropped on purpose: the object is returned locked or not, and
    // `waitForInstance` checks it and tries again.
    lock->tryLock();
    return lock;
}

InstanceClaim waitForInstance(std::unique_ptr<InstanceLock> lock, const QString& className, const QString& title, int waitMs) {
    const QDeadlineTimer deadline(waitMs);
    for (;;) {
        // Trying the lock again on each round lets this start take over when the holder ends
        // during the wait.
        if (lock->isLocked() || lock->tryLock()) return {std::move(lock), nullptr};
        // The holder listens a moment after it takes the lock; until then nobody answers.
        if (auto running = RunningWindow::find(className, title)) return {nullptr, std::move(running)};
        // Checked after the attempts, so even a wait of 0 tries the lock and the socket once. Both
        // members of the result are then null. One search may itself block for up to a second, so
        // the total can exceed `waitMs`.
        if (deadline.hasExpired()) return {};
        QThread::msleep(kClaimRetryMs);
    }
}

// ---- RunningWindow

struct RunningWindow::Impl {
    QLocalSocket socket;
};

RunningWindow::RunningWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

RunningWindow::~RunningWindow() {
    // The sender may exit right after this, so the bytes are flushed and the connection closed in
    // order first. The second state check is needed because the disconnect may finish at once,
    // leaving nothing to wait for.
    if (impl_->socket.state() == QLocalSocket::ConnectedState) {
        impl_->socket.waitForBytesWritten(kWriteTimeoutMs);
        impl_->socket.disconnectFromServer();
        if (impl_->socket.state() != QLocalSocket::UnconnectedState) impl_->socket.waitForDisconnected(kWriteTimeoutMs);
    }
}

std::unique_ptr<RunningWindow> RunningWindow::find(const QString& className, const QString& title) {
    auto impl = std::make_unique<Impl>();
    impl->socket.connectToServer(instanceServerName(className, title));
    if (!impl->socket.waitForConnected(kConnectTimeoutMs)) return nullptr;
    return std::unique_ptr<RunningWindow>(new RunningWindow(std::move(impl)));
}

bool RunningWindow::sendCopyData(quint32 tag, const QByteArray& data) {
    if (quint32(data.size()) > kMaxMessageBytes) return false;
    impl_->socket.write(frame({{"kind", "copydata"}, {"tag", qint64(tag)}, {"data", data}}));
    return impl_->socket.waitForBytesWritten(kWriteTimeoutMs);
}

void RunningWindow::showAndActivate() {
    impl_->socket.write(frame({{"kind", "activate"}}));
    impl_->socket.waitForBytesWritten(kWriteTimeoutMs);
}

// ---- InstanceServer

InstanceServer::InstanceServer(QString className, QString title, QObject* parent)
    : QObject(parent), name_(instanceServerName(className, title)) {}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::isListening() const { return server_ && server_->isListening(); }

void InstanceServer::release() {
    // Cleared before the loop, or `deliver` would put each message straight back into the queue.
    // The exchange leaves the queue empty, so a second call delivers nothing twice.
    held_ = false;
    const std::vector<QVariantMap> pending = std::exchange(pending_, {});
    for (const QVariantMap& m : pending) deliver(m);
}

void InstanceServer::deliver(const QVariantMap& m) {
    if (held_) {
        // With 64 messages held, the 65th pushes out the first.
        if (pending_.size() >= kMaxHeldMessages) pending_.erase(pending_.begin());
        pending_.push_back(m);
        return;
    }
    // A value that was no map arrives as an empty one; its kind matches neither case and nothing
    // is emitted.
    const QString kind = m.value("kind").toString();
    if (kind == QLatin1String("copydata"))
        emit copyData(quint32(m.value("tag").toLongLong()), m.value("data").toByteArray());
    else if (kind == QLatin1String("activate"))
        emit activateRequested();
}

bool InstanceServer::listen() {
    if (isListening()) return true;
    server_ = new QLocalServer(this);
    // Has to be set before listening, since it decides the access rights the socket is created
    // with: this user only.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // Left behind by an instance that ended without closing it: nobody answered the search.
        QLocalServer::removeServer(name_);
        if (!server_->listen(name_)) return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this]() {
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
                // A receiver of the signals may destroy the socket while a message is delivered,
                // so the loop checks the guard before it touches the socket again.
                QPointer<QLocalSocket> guard(socket);
                while (guard && socket->bytesAvailable() >= 4) {
                    // The length is only peeked, so an incomplete message stays whole in the
                    // buffer until the next readyRead. With length 30, nothing is consumed before
                    // 34 bytes are there. The loop then takes further messages that came in the
                    // same batch.
                    QByteArray head = socket->peek(4);
                    QDataStream s(head);
                    quint32 length = 0;
                    s >> length;
                    // The 256 extra bytes leave room for the map around the largest data
                    // `sendCopyData` accepts. This check also keeps 4 + length below from
                    // wrapping.
                    if (length > kMaxMessageBytes + 256) {
                        socket->abort();
                        return;
                    }
                    if (socket->bytesAvailable() < qint64(4 + length)) return;
                    socket->read(4);
                    deliver(engine::decodeValue(socket->read(length)).toMap());
                }
            });
        }
    });
    return true;
}

}  // namespace host
