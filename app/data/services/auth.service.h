#pragma once
// The process-wide session: it restores the stored session at start-up, publishes the current
// user and the signed-in flag that many features watch, re-reads the user when the internet
// comes back, and offers sign-in, registration, Google sign-in, profile update and sign-out.
// Every operation returns a Result and never throws.

#include "app/data/models/user.model.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/lifecycle.h"
#include "platform/registry/rx.h"

#include <QMetaObject>
#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class AuthRepository;
class AuthSessionAuthority;
class HttpHelperImpl;
class SessionTokens;

class AuthService : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    explicit AuthService(std::shared_ptr<AuthRepository> repository, QObject* parent = nullptr);
    ~AuthService() override;

    platform::Rx<std::optional<User>> user;
    platform::Rx<bool> isLoggedIn{false};
    platform::Rx<bool> authStateChecked{false};
    // While the start-up check runs and a token is stored: screens wait instead of showing the
    // signed-out state.
    bool isRestoringSession() const;

    // Starts the start-up check (without waiting) and listens for the internet coming back.
    void onInit() override;

    QCoro::Task<Result<User>> login(QString email, QString password);
    // The e-mail the service returned; the session does not change.
    QCoro::Task<Result<QString>> registerUser(QString email, QString password, QString firstName, QString lastName);
    QCoro::Task<Result<User>> signInWithGoogle();
    QCoro::Task<Result<User>> updateProfile(QString firstName, QString lastName, std::optional<QString> phone = std::nullopt);
    QCoro::Task<Result<void>> logout(bool offline = false);
    QCoro::Task<Result<User>> refreshToken();
    // Re-reads the user when a token is stored; never fails.
    QCoro::Task<> trySyncUserFromServerIfNeeded();

    // Completes when the start-up check has ended (tests and start-up code).
    QCoro::Task<> waitForAuthStateChecked();

    AuthRepository& repository() const { return *repository_; }

private:
    QCoro::Task<> _checkAuthState();
    QCoro::Task<> _identify(std::optional<User> user);
    // A sign-in by `method` ("email", "google"): its user identified and the login tracked, or
    // the failure tracked.
    QCoro::Task<Result<User>> _signIn(QString method, std::function<QCoro::Task<User>()> signingIn);

    std::shared_ptr<AuthRepository> repository_;
    QMetaObject::Connection internetRestored_;
};

// The session side of the REST client: how it reads the protected access token, refreshes the
// tokens (the registered AuthRepository) and ends an expired session (the registered
// AuthService, offline). The lookups happen when used.
std::shared_ptr<AuthSessionAuthority> makeAuthSessionAuthority();
// The token reader goes in with the client; the authority only once the auth service is
// registered, since before that a 401 has no session to refresh or end and stays the server's answer.
void connectSessionTokensToRestClient(HttpHelperImpl& http, std::shared_ptr<SessionTokens> tokens);
void connectSessionAuthorityToRestClient(HttpHelperImpl& http);
// Both at once (tests).
void connectSessionToRestClient(HttpHelperImpl& http, std::shared_ptr<SessionTokens> tokens);

}  // namespace app
