#pragma once
// The sign-in calls of the maker's service and the session kept in the key-value store: the two
// tokens (protected, through SessionTokens) and the last known user ("cached_user").
// Throws ServerException, ParsingException and TypeError as the REST client and the records do.

#include "app/data/models/user.model.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <utility>

namespace app {

class GoogleSignIn;
class HttpHelper;
class SessionTokens;
class StorageProvider;

struct RegistrationResult {
    QString email;
    QString message;
};

class AuthRepository {
public:
    static constexpr const char kCachedUserKey[] = "cached_user";

    AuthRepository(std::shared_ptr<HttpHelper> http, std::shared_ptr<StorageProvider> storage,
                   std::shared_ptr<SessionTokens> tokens, std::shared_ptr<GoogleSignIn> google);
    virtual ~AuthRepository();

    QCoro::Task<User> login(QString email, QString password);
    QCoro::Task<RegistrationResult> registerUser(QString email, QString password, QString firstName, QString lastName);
    QCoro::Task<User> signInWithGoogle();
    // inRefreshFlow: the call is the REST client's own shared refresh, whose requests must never
    // wait for (or start) another refresh.
    QCoro::Task<User> refreshToken(bool inRefreshFlow = false);
    QCoro::Task<User> getCurrentUser(bool inRefreshFlow = false);
    QCoro::Task<User> updateProfile(std::optional<QString> firstName, std::optional<QString> lastName,
                                    std::optional<QString> phone);
    // Clears the stored session in every case; unless offline, also tells the service (without
    // waiting for its answer).
    QCoro::Task<> logout(bool offline);

    bool hasStoredAuthToken() const;
    std::optional<User> readCachedUser() const;
    void cacheUser(const std::optional<User>& user);

    SessionTokens& tokens() const { return *tokens_; }

private:
    void storeTokens(const QString& accessToken, const std::optional<QString>& refreshToken);

    std::shared_ptr<HttpHelper> http_;
    std::shared_ptr<StorageProvider> storage_;
    std::shared_ptr<SessionTokens> tokens_;
    std::shared_ptr<GoogleSignIn> google_;
};

}  // namespace app
