/*
 * Seals strings for storage and opens them again. On Windows both directions go to the system's
 * data protection; elsewhere the first use loads a 32-byte key, or makes and saves one, and keeps
 * it in memory for later calls. The combined key store must be asked to load before it saves,
 * because the load decides where a new key goes. A failure along the way comes back as an empty
 * optional or false, so it stays distinct from an empty secret.
 */
#include "app/infrastructure/security/secret_protector.h"

#include "platform/crypto/crypto.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include "app/infrastructure/security/user_data_protection.h"
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace app {

namespace {

constexpr int _keySize = 32;
constexpr int _nonceSize = 12;
constexpr int _tagSize = 16;
// Binds every sealed value to this app and format.
constexpr char _aad[] = "tavrel-secret-v1";

QString _wrap(const QByteArray& sealed) {
    return QString::fromLatin1(SecretProtector::kPrefix) + QString::fromLatin1(sealed.toBase64());
}

std::optional<QByteArray> _unwrap(const QString& stored) {
    if (!SecretProtector::isProtectedForm(stored)) return std::nullopt;
    const QByteArray b64 = stored.mid(int(qstrlen(SecretProtector::kPrefix))).toLatin1();
    // Strict decoding: a stray character rejects the whole value, where the default mode would
    // skip it and return altered bytes.
    auto decoded = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

std::optional<QByteArray> _randomBytes(int n) { return platform::crypto::randomBytes(n); }

#ifdef Q_OS_WIN
// The system's data protection for the current user.
class _DpapiProtector final : public SecretProtector {
public:
    std::optional<QString> protect(const QString& plain) override {
        const auto sealed = win::protectForCurrentUser(plain.toStdString());
        if (!sealed) return std::nullopt;
        return _wrap(QByteArray::fromStdString(*sealed));
    }
    std::optional<QString> unprotect(const QString& stored) override {
        const auto sealed = _unwrap(stored);
        if (!sealed) return std::nullopt;
        auto plain = win::unprotectForCurrentUser(sealed->toStdString());
        if (!plain) return std::nullopt;
        QString text = QString::fromStdString(*plain);
        // Overwrites the intermediate buffer; text is already a separate copy and keeps its
        // contents.
        std::fill(plain->begin(), plain->end(), '\0');
        return text;
    }
};
#endif

}  // namespace

bool SecretProtector::isProtectedForm(const QString& stored) {
    return stored.startsWith(QLatin1String(kPrefix));
}

std::unique_ptr<SecretProtector> SecretProtector::createDefault() {
#ifdef Q_OS_WIN
    return std::make_unique<_DpapiProtector>();
#else
    return std::make_unique<AesGcmSecretProtector>(std::make_unique<PreferredKeyStore>(
        std::make_unique<SecretServiceKeyStore>(), std::make_unique<KeyFileStore>(KeyFileStore::defaultPath())));
#endif
}

// ---------------------------------------------------------------------------------------------

AesGcmSecretProtector::AesGcmSecretProtector(std::unique_ptr<SecretKeyStore> keys) : keys_(std::move(keys)) {}

// The pointer refers to key_ inside this object, so it is valid only while the protector lives.
const QByteArray* AesGcmSecretProtector::key() {
    if (key_) return &*key_;
    if (keyTried_) return nullptr;
    // Set before the attempt, so a failure is remembered too: later calls return nullptr at once
    // instead of asking the stores again, which may block on a time-out.
    keyTried_ = true;
    if (auto loaded = keys_->loadKey(); loaded && loaded->size() == _keySize) {
        key_ = *loaded;
        return &*key_;
    }
    auto fresh = _randomBytes(_keySize);
    // A new key is used only once it is saved. Values sealed with an unsaved key could not be
    // opened after a restart.
    if (!fresh || !keys_->saveKey(*fresh)) {
        qWarning().noquote() << "SecretProtector: no place to keep the key; secrets are not stored";
        return nullptr;
    }
    key_ = *fresh;
    return &*key_;
}

std::optional<QString> AesGcmSecretProtector::protect(const QString& plain) {
    const QByteArray* k = key();
    if (!k) return std::nullopt;
    auto sealed = seal(*k, plain.toUtf8());
    if (!sealed) return std::nullopt;
    return _wrap(*sealed);
}

std::optional<QString> AesGcmSecretProtector::unprotect(const QString& stored) {
    // The form is checked before the key is fetched, so a plain value is turned down without
    // touching the key stores.
    auto sealed = _unwrap(stored);
    if (!sealed) return std::nullopt;
    const QByteArray* k = key();
    if (!k) return std::nullopt;
    auto plain = open(*k, *sealed);
    if (!plain) return std::nullopt;
    return QString::fromUtf8(*plain);
}

std::optional<QByteArray> AesGcmSecretProtector::seal(const QByteArray& key, const QByteArray& plain) {
    if (key.size() != _keySize) return std::nullopt;
    // GCM must not repeat a nonce under one key, so each call draws a new one; sealing the same
    // text twice gives different bytes.
    auto nonce = _randomBytes(_nonceSize);
    if (!nonce) return std::nullopt;
    // The size less 1 drops the terminating zero. open() must pass exactly the same bytes, or
    // authentication fails.
    const auto sealed = platform::crypto::aesGcmSeal(key, *nonce, QByteArray(_aad, int(sizeof(_aad) - 1)), plain);
    if (!sealed) return std::nullopt;
    // The stored layout is nonce, cipher text, tag. Five bytes of text become 12 + 5 + 16 = 33,
    // and open() cuts them apart by these sizes.
    return *nonce + *sealed;
}

std::optional<QByteArray> AesGcmSecretProtector::open(const QByteArray& key, const QByteArray& sealed) {
    // An empty secret still seals to 28 bytes, the shortest input accepted; this also keeps the
    // cipher length below from going negative.
    if (key.size() != _keySize || sealed.size() < _nonceSize + _tagSize) return std::nullopt;
    const QByteArray nonce = sealed.left(_nonceSize);
    const QByteArray tag = sealed.right(_tagSize);
    const QByteArray cipher = sealed.mid(_nonceSize, sealed.size() - _nonceSize - _tagSize);
    // Nothing for a wrong key or tampered bytes.
    return platform::crypto::aesGcmOpen(key, nonce, QByteArray(_aad, int(sizeof(_aad) - 1)), cipher, tag);
}

// ---------------------------------------------------------------------------------------------

KeyFileStore::KeyFileStore(QString path) : path_(std::move(path)) {}

QString KeyFileStore::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("session.key"));
}

std::optional<QByteArray> KeyFileStore::loadKey() {
    QFile file(path_);
    if (!file.exists()) return std::nullopt;
#ifndef Q_OS_WIN
    struct stat st {};
    // lstat examines a symbolic link itself rather than its target, so a link fails the
    // regular-file test.
    if (::lstat(QFile::encodeName(path_).constData(), &st) != 0) return std::nullopt;
    // Only a regular file of this user is trusted.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        qWarning().noquote() << "SecretProtector: ignoring a key file that is not the user's own";
        return std::nullopt;
    }
    // The mask picks out the group and other bits: 0644 leaves 044 and is narrowed to 0600, while
    // 0600 leaves 0 and is not changed.
    if ((st.st_mode & 077) != 0) ::chmod(QFile::encodeName(path_).constData(), 0600);
#endif
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray key = file.readAll();
    // A cut-off or oversized file counts as no key, which lets key() make a new one.
    if (key.size() != _keySize) return std::nullopt;
    return key;
}

bool KeyFileStore::saveKey(const QByteArray& key) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
#ifdef Q_OS_WIN
    QFile file(path_);
    // NewOnly makes the open fail when the file exists, so a key already there is not overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    if (file.write(key) != key.size()) return false;
    return file.flush();
#else
    const QByteArray native = QFile::encodeName(path_);
    // A stale file of the wrong size may be replaced; anything else is left alone.
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        // A file of exactly 32 bytes may be the key of values sealed earlier, so the save fails
        // rather than replace it.
        if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid() || st.st_size == _keySize) return false;
        ::unlink(native.constData());
    }
    // O_EXCL fails if something took the path after the unlink, and the mode applies from
    // creation, so no later chmod is needed.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char* data = key.constData();
    qsizetype left = key.size();
    bool ok = true;
    // write may take less than asked: after 20 of 32 bytes, data moves on by 20 and 12 remain. An
    // interrupted call is simply repeated.
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        data += n;
        left -= n;
    }
    // Success is reported only after the bytes are flushed, since the caller starts sealing with
    // the key at once.
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    // Removes a partly written file, so that a failed save leaves no key behind.
    if (!ok) ::unlink(native.constData());
    return ok;
#endif
}

// ---------------------------------------------------------------------------------------------

PreferredKeyStore::PreferredKeyStore(std::unique_ptr<SecretServiceKeyStore> service, std::unique_ptr<KeyFileStore> file)
    : service_(std::move(service)), file_(std::move(file)) {}

std::optional<QByteArray> PreferredKeyStore::loadKey() {
    // The file is asked first, so a key kept there stays in use even when the service has since
    // become available.
    if (auto key = file_->loadKey()) {
        useService_ = false;
        return key;
    }
    if (service_->available()) {
        useService_ = true;
        // The service may answer without holding a key. useService_ then stays true, and the new
        // key that follows is saved there.
        return service_->loadKey();
    }
    useService_ = false;
    return std::nullopt;
}

bool PreferredKeyStore::saveKey(const QByteArray& key) {
    // The flag starts false, so a save with no load before it goes to the file. A refusal by the
    // service also falls back to the file and changes what describe() reports.
    if (useService_ && service_->saveKey(key)) return true;
    useService_ = false;
    return file_->saveKey(key);
}

QString PreferredKeyStore::describe() const { return useService_ ? service_->describe() : file_->describe(); }

}  // namespace app
