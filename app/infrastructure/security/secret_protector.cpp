#include "app/infrastructure/security/secret_protector.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/evp.h>
#include <openssl/rand.h>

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
    auto decoded = QByteArray::fromBase64Encoding(b64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

std::optional<QByteArray> _randomBytes(int n) {
    QByteArray out(n, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), n) != 1) return std::nullopt;
    return out;
}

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

const QByteArray* AesGcmSecretProtector::key() {
    if (key_) return &*key_;
    if (keyTried_) return nullptr;
    keyTried_ = true;
    if (auto loaded = keys_->loadKey(); loaded && loaded->size() == _keySize) {
        key_ = *loaded;
        return &*key_;
    }
    auto fresh = _randomBytes(_keySize);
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
    auto nonce = _randomBytes(_nonceSize);
    if (!nonce) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    const auto* k = reinterpret_cast<const unsigned char*>(key.constData());
    const auto* iv = reinterpret_cast<const unsigned char*>(nonce->constData());
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, _nonceSize, nullptr) != 1) return std::nullopt;
    if (EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, iv) != 1) return std::nullopt;
    int len = 0;
    if (EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(_aad),
                          int(sizeof(_aad) - 1)) != 1)
        return std::nullopt;
    QByteArray cipher(plain.size() + 16, Qt::Uninitialized);
    int total = 0;
    if (EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &len,
                          reinterpret_cast<const unsigned char*>(plain.constData()), int(plain.size())) != 1)
        return std::nullopt;
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()) + total, &len) != 1)
        return std::nullopt;
    total += len;
    cipher.resize(total);
    QByteArray tag(_tagSize, Qt::Uninitialized);
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, _tagSize, tag.data()) != 1) return std::nullopt;
    return *nonce + cipher + tag;
}

std::optional<QByteArray> AesGcmSecretProtector::open(const QByteArray& key, const QByteArray& sealed) {
    if (key.size() != _keySize || sealed.size() < _nonceSize + _tagSize) return std::nullopt;
    const QByteArray nonce = sealed.left(_nonceSize);
    const QByteArray tag = sealed.right(_tagSize);
    const QByteArray cipher = sealed.mid(_nonceSize, sealed.size() - _nonceSize - _tagSize);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!ctx) return std::nullopt;
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1) return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, _nonceSize, nullptr) != 1) return std::nullopt;
    if (EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1)
        return std::nullopt;
    int len = 0;
    if (EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(_aad),
                          int(sizeof(_aad) - 1)) != 1)
        return std::nullopt;
    QByteArray plain(cipher.size() + 16, Qt::Uninitialized);
    if (EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len,
                          reinterpret_cast<const unsigned char*>(cipher.constData()), int(cipher.size())) != 1)
        return std::nullopt;
    int total = len;
    QByteArray tagCopy = tag;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, _tagSize, tagCopy.data()) != 1) return std::nullopt;
    if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + total, &len) != 1)
        return std::nullopt;  // wrong key or tampered bytes
    total += len;
    plain.resize(total);
    return plain;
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
    if (::lstat(QFile::encodeName(path_).constData(), &st) != 0) return std::nullopt;
    // Only a regular file of this user is trusted.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        qWarning().noquote() << "SecretProtector: ignoring a key file that is not the user's own";
        return std::nullopt;
    }
    if ((st.st_mode & 077) != 0) ::chmod(QFile::encodeName(path_).constData(), 0600);
#endif
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray key = file.readAll();
    if (key.size() != _keySize) return std::nullopt;
    return key;
}

bool KeyFileStore::saveKey(const QByteArray& key) {
    QDir().mkpath(QFileInfo(path_).absolutePath());
#ifdef Q_OS_WIN
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
    if (file.write(key) != key.size()) return false;
    return file.flush();
#else
    const QByteArray native = QFile::encodeName(path_);
    // A stale file of the wrong size may be replaced; anything else is left alone.
    struct stat st {};
    if (::lstat(native.constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || st.st_uid != ::getuid() || st.st_size == _keySize) return false;
        ::unlink(native.constData());
    }
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char* data = key.constData();
    qsizetype left = key.size();
    bool ok = true;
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
    ok = ok && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) ::unlink(native.constData());
    return ok;
#endif
}

// ---------------------------------------------------------------------------------------------

PreferredKeyStore::PreferredKeyStore(std::unique_ptr<SecretServiceKeyStore> service, std::unique_ptr<KeyFileStore> file)
    : service_(std::move(service)), file_(std::move(file)) {}

std::optional<QByteArray> PreferredKeyStore::loadKey() {
    if (auto key = file_->loadKey()) {
        useService_ = false;
        return key;
    }
    if (service_->available()) {
        useService_ = true;
        return service_->loadKey();
    }
    useService_ = false;
    return std::nullopt;
}

bool PreferredKeyStore::saveKey(const QByteArray& key) {
    if (useService_ && service_->saveKey(key)) return true;
    useService_ = false;
    return file_->saveKey(key);
}

QString PreferredKeyStore::describe() const { return useService_ ? service_->describe() : file_->describe(); }

}  // namespace app
