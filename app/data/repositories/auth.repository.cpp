/*
 * Signs users in and out through the REST client and keeps the resulting session in local storage.
 * A call that yields a session awaits the answer, checks the tokens and the user in it, and only
 * then writes the tokens through storeTokens, so an answer with one of these malformed leaves the
 * stored session as it was. The sign-in calls return the User without caching it; keeping a copy
 * is a separate step through cacheUser, and readCachedUser reads it back. logout ends both halves
 * of the session, the tokens and the cached user.
 */
#include "app/data/repositories/auth.repository.h"

#include "app/infrastructure/auth/google_sign_in.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/helpers/response_envelope.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/security/session_tokens.h"

#include <QJsonDocument>

#include <stdexcept>

namespace app {

namespace {

// A required text of an answer; anything else is a type error.
QString _requiredText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    // A missing key reads as an undefined value and so fails here just like null or a number; an
    // empty string passes.
    if (!v.isString())
        throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'String' of '%2'").arg(json::typeName(v), key));
    return v.toString();
}

// Missing and null both give no value, while another type, such as a number, throws instead of
// being dropped. An empty string comes back as a present but empty text.
std::optional<QString> _optionalText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString())
        throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'String?' of '%2'").arg(json::typeName(v), key));
    return v.toString();
}

// Only the type is checked, so an empty object passes and its fields are left for the record's own
// reader.
QJsonObject _requiredObject(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isObject())
        throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'Map<String, dynamic>' of '%2'").arg(json::typeName(v), key));
    return v.toObject();
}

// The sign-out call is sent and forgotten: its answer never matters.
QCoro::Task<> _tellServiceLogout(std::shared_ptr<HttpHelper> http, HttpOptions options) {
    // Nobody awaits this task, so an error has to end here. The client comes in as a shared
    // pointer by value, which keeps it alive in the coroutine frame until the answer arrives, even
    // if the repository is gone by then.
    try {
        auto sent = http->post(QStringLiteral("/v2/auth/logout"), options);
        co_await std::move(sent);
    } catch (...) {
    }
}

}  // namespace

// The Google object may be null, which signInWithGoogle and logout check for; the other three are
// used unchecked and must be set.
AuthRepository::AuthRepository(std::shared_ptr<HttpHelper> http, std::shared_ptr<StorageProvider> storage,
                               std::shared_ptr<SessionTokens> tokens, std::shared_ptr<GoogleSignIn> google)
    : http_(std::move(http)), storage_(std::move(storage)), tokens_(std::move(tokens)), google_(std::move(google)) {}

AuthRepository::~AuthRepository() = default;

// An absent refresh token leaves the stored one in place rather than removing it, while the access
// token is overwritten on each call.
void AuthRepository::storeTokens(const QString& accessToken, const std::optional<QString>& refreshToken) {
    tokens_->write(QString::fromLatin1(SessionTokens::kAccessTokenKey), accessToken);
    if (refreshToken) tokens_->write(QString::fromLatin1(SessionTokens::kRefreshTokenKey), *refreshToken);
}

QCoro::Task<User> AuthRepository::login(QString email, QString password) {
    // The copy holds the client for the length of the request. storeTokens below still works on
    // this object, so the repository itself must outlive the task.
    auto http = http_;
    HttpOptions options;
    options.body = QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}};
    auto sent = http->post(QStringLiteral("/v2/auth/login"), options);
    const QJsonObject answer = asJsonMap(co_await std::move(sent));
    // A password login has to bring both tokens, unlike the Google sign-in, where the refresh
    // token is optional; without one this throws TypeError before anything is stored.
    const QString access = _requiredText(answer, QStringLiteral("access_token"));
    const QString refresh = _requiredText(answer, QStringLiteral("refresh_token"));
    const QJsonObject user = _requiredObject(answer, QStringLiteral("user"));
    storeTokens(access, refresh);
    co_return User::fromJson(user);
}

QCoro::Task<RegistrationResult> AuthRepository::registerUser(QString email, QString password, QString firstName,
                                                             QString lastName) {
    auto http = http_;
    HttpOptions options;
    options.body = QJsonObject{{QStringLiteral("email"), email},
                               {QStringLiteral("password"), password},
                               {QStringLiteral("first_name"), firstName},
                               {QStringLiteral("last_name"), lastName}};
    auto sent = http->post(QStringLiteral("/v2/auth/register"), options);
    const QJsonObject answer = asJsonMap(co_await std::move(sent));
    // No token is read or stored here, so registering does not open a session; that still takes a
    // login.
    co_return RegistrationResult{_requiredText(answer, QStringLiteral("email")), _requiredText(answer, QStringLiteral("message"))};
}

QCoro::Task<User> AuthRepository::signInWithGoogle() {
    auto http = http_;
    auto google = google_;
    if (!google) throw std::runtime_error("Google sign in failed");
    auto asked = google->signIn();
    const GoogleSignIn::Outcome credentials = co_await std::move(asked);
    if (!credentials) {
        // Only the missing configuration gets a message of its own. Other failures of the Google
        // step share one text with the case of no Google object at all.
        if (credentials.error().error == GoogleSignIn::Error::notConfigured)
            throw std::runtime_error("Google sign in is not configured in this build");
        throw std::runtime_error("Google sign in failed");
    }
    HttpOptions options;
    options.body = QJsonObject{{QStringLiteral("token"), credentials->idToken}};
    auto sent = http->post(QStringLiteral("/v2/auth/google-mobile"), options);
    const QJsonObject answer = asJsonMap(co_await std::move(sent));
    const QString access = _requiredText(answer, QStringLiteral("access_token"));
    const std::optional<QString> refresh = _optionalText(answer, QStringLiteral("refresh_token"));
    const QJsonObject user = _requiredObject(answer, QStringLiteral("user"));
    storeTokens(access, refresh);
    co_return User::fromJson(user);
}

QCoro::Task<User> AuthRepository::refreshToken(bool inRefreshFlow) {
    auto http = http_;
    auto tokens = tokens_;
    const std::optional<QString> stored = tokens->refreshToken();
    // An empty text counts as no token, so no request goes out with a bare "Bearer " header.
    if (!stored || stored->isEmpty()) throw std::runtime_error("No refresh token available");
    HttpOptions options;
    // This call is authorised by the refresh token, not by the access token it is about to
    // replace.
    options.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *stored);
    options.inRefreshFlow = inRefreshFlow;
    auto sent = http->post(QStringLiteral("/v2/auth/refresh"), options);
    const QJsonObject answer = asJsonMap(co_await std::move(sent));
    const QString access = _requiredText(answer, QStringLiteral("access_token"));
    const std::optional<QString> refresh = _optionalText(answer, QStringLiteral("refresh_token"));
    const QJsonValue user = answer.value(QStringLiteral("user"));
    // Checked before the tokens are stored: a missing or null user is fine and leads to
    // getCurrentUser below, but a list or a text throws while the old pair is still in place.
    if (!user.isUndefined() && !user.isNull() && !user.isObject())
        throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'Map<String, dynamic>?' of 'user'").arg(json::typeName(user)));
    // If the answer brings no refresh token, the one just sent is written back, so the session
    // does not lose it.
    storeTokens(access, refresh.value_or(*stored));
    if (user.isObject()) co_return User::fromJson(user.toObject());
    // The new tokens are already stored at this point and stay so if this second request fails.
    // The flag is passed on so that the request counts as part of the same refresh.
    auto current = getCurrentUser(inRefreshFlow);
    co_return co_await std::move(current);
}

QCoro::Task<User> AuthRepository::getCurrentUser(bool inRefreshFlow) {
    auto http = http_;
    HttpOptions options;
    options.inRefreshFlow = inRefreshFlow;
    auto sent = http->get(QStringLiteral("/v2/auth/me"), options);
    co_return User::fromJson(asJsonMap(co_await std::move(sent)));
}

QCoro::Task<User> AuthRepository::updateProfile(std::optional<QString> firstName, std::optional<QString> lastName,
                                                std::optional<QString> phone) {
    auto http = http_;
    QJsonObject body;
    // Only the given fields enter the body: an absent one is not sent at all, an empty text is
    // sent as empty. The phone travels under the key "mobile".
    if (firstName) body.insert(QStringLiteral("first_name"), *firstName);
    if (lastName) body.insert(QStringLiteral("last_name"), *lastName);
    if (phone) body.insert(QStringLiteral("mobile"), *phone);
    auto sent = http->patch(QStringLiteral("/v2/auth/update"), body);
    co_return User::fromJson(asJsonMap(co_await std::move(sent)));
}

QCoro::Task<> AuthRepository::logout(bool offline) {
    // An error from the Google sign-out or from starting the call is held here until the three
    // keys are removed and is thrown on afterwards; letting it escape earlier would leave the
    // session stored.
    std::exception_ptr error;
    try {
        if (google_) google_->signOut();
        if (!offline) {
            // The call still carries the access token, read before the keys go.
            HttpOptions options;
            // Without a stored access token the call still goes out, only with no Authorization
            // header set here.
            if (const auto token = tokens_->accessToken(); token && !token->isEmpty())
                options.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
            // The task is dropped on purpose: a QCoro task starts when it is made and runs on
            // without its handle, so logout does not wait for the network.
            _tellServiceLogout(http_, options);
        }
    } catch (...) {
        error = std::current_exception();
    }
    tokens_->remove(QString::fromLatin1(SessionTokens::kAccessTokenKey));
    tokens_->remove(QString::fromLatin1(SessionTokens::kRefreshTokenKey));
    storage_->remove(QString::fromLatin1(kCachedUserKey));
    if (error) std::rethrow_exception(error);
    co_return;
}

// Either token is enough, because a refresh token alone can still bring a new access token through
// refreshToken. Only presence is checked, not whether the service would accept it.
bool AuthRepository::hasStoredAuthToken() const {
    const auto access = tokens_->accessToken();
    if (access && !access->isEmpty()) return true;
    const auto refresh = tokens_->refreshToken();
    return refresh && !refresh->isEmpty();
}

std::optional<User> AuthRepository::readCachedUser() const {
    const auto text = storage_->getString(QString::fromLatin1(kCachedUserKey));
    if (!text) return std::nullopt;
    // Text that does not parse gives a null document, so broken text and a stored list both end at
    // the object check. The unreadable copy stays in the store.
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8());
    if (!doc.isObject()) return std::nullopt;
    try {
        return User::fromJson(doc.object());
    } catch (...) {
        return std::nullopt;  // a corrupt copy reads as none
    }
}

// No user removes the key instead of writing an empty record, so readCachedUser then finds
// nothing.
void AuthRepository::cacheUser(const std::optional<User>& user) {
    if (!user) {
        storage_->remove(QString::fromLatin1(kCachedUserKey));
        return;
    }
    storage_->setString(QString::fromLatin1(kCachedUserKey),
                        QString::fromUtf8(QJsonDocument(user->toJson()).toJson(QJsonDocument::Compact)));
}

}  // namespace app
