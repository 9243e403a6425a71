#pragma once
// The session's two tokens in the main key-value container, only ever in protected form. Every
// reader of "access_token" and "refresh_token" (the session and the REST client) goes through
// here. A plain token found under its key is read once and written back protected. When no
// protection is available the tokens live in memory for this run only.

#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace app {

class SecretProtector;
class StorageProvider;

class SessionTokens {
public:
    static constexpr const char kAccessTokenKey[] = "access_token";
    static constexpr const char kRefreshTokenKey[] = "refresh_token";

    SessionTokens(std::shared_ptr<StorageProvider> storage, std::shared_ptr<SecretProtector> protector);

    std::optional<QString> read(const QString& key);
    void write(const QString& key, const QString& value);
    void remove(const QString& key);

    std::optional<QString> accessToken() { return read(QString::fromLatin1(kAccessTokenKey)); }
    std::optional<QString> refreshToken() { return read(QString::fromLatin1(kRefreshTokenKey)); }

private:
    std::shared_ptr<StorageProvider> storage_;
    std::shared_ptr<SecretProtector> protector_;
    // Values that could not be protected, kept for this run only.
    QHash<QString, QString> unpersisted_;
};

}  // namespace app
