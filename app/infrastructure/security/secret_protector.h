#pragma once
// Protection of secrets at rest (the session tokens). A protected value is text that is safe to
// keep in the key-value store: "enc1:" followed by the base64 of the sealed bytes.
//
// On Windows the sealing is the system's data protection for the current user. Elsewhere it is
// AES-256-GCM with a per-user key, kept in the desktop's Secret Service when one answers, else in
// a key file that only the user can read in the app's data folder.

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace app {

// Where the per-user key lives.
class SecretKeyStore {
public:
    virtual ~SecretKeyStore() = default;
    // The stored key, or nullopt when none is stored or the store did not answer.
    virtual std::optional<QByteArray> loadKey() = 0;
    // Stores the key; false when the store refused or did not answer.
    virtual bool saveKey(const QByteArray& key) = 0;
    // A short name for the debug log.
    virtual QString describe() const = 0;
};

class SecretProtector {
public:
    virtual ~SecretProtector() = default;

    // The protected form of plain, or nullopt when no protection is available (the caller then
    // does not store the secret at all).
    virtual std::optional<QString> protect(const QString& plain) = 0;
    // The plain value of a protected form, or nullopt when it cannot be opened (another user's,
    // a lost key, tampered bytes).
    virtual std::optional<QString> unprotect(const QString& stored) = 0;

    // Whether stored text is in the protected form at all; anything else is a plain value.
    static bool isProtectedForm(const QString& stored);

    // The platform's protector for this user.
    static std::unique_ptr<SecretProtector> createDefault();

    static constexpr const char kPrefix[] = "enc1:";
};

// AES-256-GCM with a 12-byte random nonce and a 16-byte tag. The key is loaded from the key
// store, or made and saved there, at the first use.
class AesGcmSecretProtector final : public SecretProtector {
public:
    explicit AesGcmSecretProtector(std::unique_ptr<SecretKeyStore> keys);
    std::optional<QString> protect(const QString& plain) override;
    std::optional<QString> unprotect(const QString& stored) override;

    // The sealing itself, for a given key (32 bytes).
    static std::optional<QByteArray> seal(const QByteArray& key, const QByteArray& plain);
    static std::optional<QByteArray> open(const QByteArray& key, const QByteArray& sealed);

private:
    const QByteArray* key();

    std::unique_ptr<SecretKeyStore> keys_;
    std::optional<QByteArray> key_;
    bool keyTried_ = false;
};

// The key in a file readable only by the user (mode 0600). The file is created exclusively, so a
// file placed there by someone else is never trusted with a fresh key.
class KeyFileStore final : public SecretKeyStore {
public:
    explicit KeyFileStore(QString path);
    std::optional<QByteArray> loadKey() override;
    bool saveKey(const QByteArray& key) override;
    QString describe() const override { return QStringLiteral("key file"); }
    const QString& path() const { return path_; }

    // "<app data folder>/session.key"
    static QString defaultPath();

private:
    QString path_;
};

// The key as an item of the desktop's Secret Service over D-Bus. Every call has a time-out and
// no call ever asks the user to unlock a keyring: a locked or silent service counts as absent.
class SecretServiceKeyStore final : public SecretKeyStore {
public:
    explicit SecretServiceKeyStore(int timeoutMs = 1500);
    std::optional<QByteArray> loadKey() override;
    bool saveKey(const QByteArray& key) override;
    QString describe() const override { return QStringLiteral("secret service"); }
    // Whether the service answered at all.
    bool available();

private:
    int timeoutMs_;
};

// The Secret Service first, the key file when the service has no key and does not answer. A key
// already kept in the file stays in use, so that tokens sealed earlier can still be opened.
class PreferredKeyStore final : public SecretKeyStore {
public:
    PreferredKeyStore(std::unique_ptr<SecretServiceKeyStore> service, std::unique_ptr<KeyFileStore> file);
    std::optional<QByteArray> loadKey() override;
    bool saveKey(const QByteArray& key) override;
    QString describe() const override;

private:
    std::unique_ptr<SecretServiceKeyStore> service_;
    std::unique_ptr<KeyFileStore> file_;
    bool useService_ = false;
};

}  // namespace app
