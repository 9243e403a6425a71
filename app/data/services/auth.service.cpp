/*
 * Keeps the process's signed-in user in step with the repository, which makes the requests and
 * answers for the stored token and the cached user. A successful sign-in, refresh or profile
 * update, the start-up check and the sign-out all go through _identify, which publishes user and
 * isLoggedIn, caches the user and gives analytics the id. Operations that return a Result run
 * inside safeCall, so an error thrown on the way becomes a failed Result. onInit has to run for
 * waitForAuthStateChecked to complete. The free functions at the end let the REST client read the
 * token, refresh it and end the session.
 */
#include "app/data/services/auth.service.h"

#include "app/data/repositories/auth.repository.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/security/session_tokens.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "app/infrastructure/utils/safe_call.h"
#include "platform/registry/registry.h"

#include <QPointer>

#include <QCoro/QCoroSignal>

#include <exception>

namespace app {

namespace {

const QString _tag = QStringLiteral("AuthService");

void _trackAuthFailed(const QString& method, const QString& action, const Failure& failure) {
    Track::authFailed(method, action, failure.typeName(), failure.statusCode());
}

// An exception_ptr can only be looked into by rethrowing it; whatever is not a std::exception gets
// a fixed text.
QString _describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

}  // namespace

AuthService::AuthService(std::shared_ptr<AuthRepository> repository, QObject* parent)
    : QObject(parent), repository_(std::move(repository)) {}

// Ends the listener made in onInit; if onInit never ran, the connection is empty and disconnect
// does nothing.
AuthService::~AuthService() { QObject::disconnect(internetRestored_); }

bool AuthService::isRestoringSession() const {
    return !authStateChecked.peek() && repository_->hasStoredAuthToken();
}

void AuthService::onInit() {
    // The task is not awaited: a QCoro task runs at once up to its first real wait and then goes
    // on by itself. Without a stored token the check has therefore ended before the listener below
    // is made.
    _checkAuthState();
    QPointer<AuthService> self(this);
    internetRestored_ = listenInternetRestored(
        [self]() {
            if (self) self->trySyncUserFromServerIfNeeded();
        },
        this);
}

// Nothing in here waits, so the work is done by the time the task is returned, and callers may
// drop that task. user is set before isLoggedIn, so code that reacts to the flag already reads the
// matching user. nullopt means signed out.
QCoro::Task<> AuthService::_identify(std::optional<User> next) {
    user = next;
    isLoggedIn = next.has_value();
    try {
        repository_->cacheUser(next);
    } catch (...) {
        // A cache that cannot be written only costs the offline start.
    }
    if (auto* analytics = AnalyticsService::tryInstance()) {
        std::optional<QString> id;
        // A user with id 42 is reported as "42", one without an id by e-mail; signed out, the id
        // stays empty.
        if (next) id = next->id ? QString::number(*next->id) : next->email;
        analytics->setUserId(id);
    }
    co_return;
}

QCoro::Task<> AuthService::_checkAuthState() {
    // The service can be destroyed during a wait: self is then null, while the local copy of the
    // repository pointer keeps the repository alive.
    QPointer<AuthService> self(this);
    auto repository = repository_;
    // A catch block cannot co_await, so it only notes the failure and the fallback runs after it.
    bool failed = false;
    try {
        if (!repository->hasStoredAuthToken()) {
            auto identified = _identify(std::nullopt);
            co_await std::move(identified);
        } else {
            auto fetched = repository->getCurrentUser();
            User current = co_await std::move(fetched);
            if (!self) co_return;
            auto identified = _identify(current);
            co_await std::move(identified);
        }
    } catch (...) {
        failed = true;
    }
    if (!self) co_return;
    if (failed) {
        // A session that the REST client ended has had its tokens removed by now.
        std::optional<User> cached;
        // With a token still stored, the cached user counts as signed in. Without one, or when the
        // cache cannot be read, cached stays empty and _identify publishes the signed-out state.
        try {
            if (repository->hasStoredAuthToken()) cached = repository->readCachedUser();
        } catch (...) {
            cached = std::nullopt;
        }
        auto identified = _identify(cached);
        co_await std::move(identified);
        if (cached)
            AppLog::debug(_tag, QStringLiteral("_checkAuthState: offline start — restored cached session"));
    }
    // Set last, so that user and isLoggedIn are settled before anyone waiting on this goes on.
    if (self) self->authStateChecked = true;
}

QCoro::Task<> AuthService::waitForAuthStateChecked() {
    if (authStateChecked.peek()) co_return;
    QPointer<AuthService> self(this);
    // A change signal alone does not prove that the check has ended, so the value is read again
    // after each one.
    while (self && !self->authStateChecked.peek()) {
        auto changed = qCoro(&self->authStateChecked, &platform::RxBase::changed);
        co_await std::move(changed);
    }
}

// Any failure of the read, not just a refused token, leads to one refreshToken call. Its Result is
// ignored: if that fails too, this method leaves the published user as it was.
QCoro::Task<> AuthService::trySyncUserFromServerIfNeeded() {
    QPointer<AuthService> self(this);
    auto repository = repository_;
    if (!repository->hasStoredAuthToken()) co_return;
    std::exception_ptr error;
    try {
        auto fetched = repository->getCurrentUser();
        User current = co_await std::move(fetched);
        if (!self) co_return;
        auto identified = _identify(current);
        co_await std::move(identified);
        co_return;
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    AppLog::debug(_tag, QStringLiteral("trySyncUserFromServerIfNeeded: ") + _describe(error));
    // refreshToken identifies the user itself when it gives one.
    auto refreshed = refreshToken();
    co_await std::move(refreshed);
}

// signingIn is taken by value, so the callable and the credentials it captured live in this
// coroutine's frame during the wait. If it throws, _identify and the login event are skipped: the
// current session stays and the failure is tracked instead.
QCoro::Task<Result<User>> AuthService::_signIn(QString method, std::function<QCoro::Task<User>()> signingIn) {
    auto call = [this, method, signingIn]() -> QCoro::Task<User> {
        auto signedIn = signingIn();
        User u = co_await std::move(signedIn);
        auto identified = _identify(u);
        co_await std::move(identified);
        Track::userLoggedIn(method);
        co_return u;
    };
    auto safe = safeCall(call);
    Result<User> result = co_await std::move(safe);
    if (!result) _trackAuthFailed(method, QStringLiteral("login"), result.error());
    co_return result;
}

QCoro::Task<Result<User>> AuthService::login(QString email, QString password) {
    return _signIn(QStringLiteral("email"), [this, email, password] { return repository_->login(email, password); });
}

QCoro::Task<Result<QString>> AuthService::registerUser(QString email, QString password, QString firstName,
                                                       QString lastName) {
    auto call = [this, email, password, firstName, lastName]() -> QCoro::Task<QString> {
        auto registered = repository_->registerUser(email, password, firstName, lastName);
        const RegistrationResult r = co_await std::move(registered);
        Track::userRegistered(QStringLiteral("email"));
        co_return r.email;
    };
    auto safe = safeCall(call);
    Result<QString> result = co_await std::move(safe);
    if (!result) _trackAuthFailed(QStringLiteral("email"), QStringLiteral("register"), result.error());
    co_return result;
}

QCoro::Task<Result<User>> AuthService::signInWithGoogle() {
    return _signIn(QStringLiteral("google"), [this] { return repository_->signInWithGoogle(); });
}

QCoro::Task<Result<User>> AuthService::updateProfile(QString firstName, QString lastName, std::optional<QString> phone) {
    return safeCall([this, firstName, lastName, phone]() -> QCoro::Task<User> {
        auto updated = repository_->updateProfile(firstName, lastName, phone);
        User u = co_await std::move(updated);
        // True only for a phone that is given and not empty; nullopt and "" both count as none.
        Track::userProfileUpdated(phone && !phone->isEmpty());
        _identify(u);
        co_return u;
    });
}

QCoro::Task<Result<void>> AuthService::logout(bool offline) {
    QPointer<AuthService> self(this);
    auto repository = repository_;
    // Tracked before _identify takes the user id away from analytics.
    Track::userLoggedOut(offline);
    // Captures the repository and not the service, so the sign-out steps can finish even if the
    // service is destroyed meanwhile.
    auto call = [repository, offline]() -> QCoro::Task<> {
        auto out = repository->logout(offline);
        co_await std::move(out);
    };
    auto safe = safeCall(call);
    Result<void> result = co_await std::move(safe);
    // The local session ends whatever the steps before said.
    if (self) {
        auto identified = self->_identify(std::nullopt);
        co_await std::move(identified);
    }
    co_return result;
}

// A throw from the repository comes before _identify, so a failed refresh does not by itself sign
// the user out here.
QCoro::Task<Result<User>> AuthService::refreshToken() {
    return safeCall([this]() -> QCoro::Task<User> {
        auto refreshed = repository_->refreshToken();
        User u = co_await std::move(refreshed);
        _identify(u);
        co_return u;
    });
}

std::shared_ptr<AuthSessionAuthority> makeAuthSessionAuthority() {
    return std::make_shared<AuthSessionAuthority>(
        []() -> QCoro::Task<> {
            // Goes to the repository and not through AuthService::refreshToken, which would wrap
            // an error in a Result; here it leaves the coroutine and reaches whoever awaits it.
            auto repository = platform::Registry::instance().findShared<AuthRepository>();
            auto refreshed = repository->refreshToken(/*inRefreshFlow=*/true);
            co_await std::move(refreshed);
        },
        []() {
            // The logout task is not awaited and runs on by itself; with no service registered
            // nothing happens.
            if (auto* service = platform::tryFind<AuthService>()) service->logout(/*offline=*/true);
        });
}

void connectSessionTokensToRestClient(HttpHelperImpl& http, std::shared_ptr<SessionTokens> tokens) {
    // accessToken() is called at each read, not once here, and the lambda shares ownership of
    // tokens.
    http.setTokenReader([tokens]() { return tokens->accessToken(); });
}

void connectSessionAuthorityToRestClient(HttpHelperImpl& http) { http.setSessionAuthority(makeAuthSessionAuthority()); }

void connectSessionToRestClient(HttpHelperImpl& http, std::shared_ptr<SessionTokens> tokens) {
    connectSessionTokensToRestClient(http, std::move(tokens));
    connectSessionAuthorityToRestClient(http);
}

}  // namespace app
