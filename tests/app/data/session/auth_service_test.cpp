/*
 * Drives the sign-in session from end to end: the auth service, its repository, the protected
 * token store and the REST client, with a fake HTTP service in place of the server. A test usually
 * stores a session, installs answers and then starts the auth service, because starting it
 * restores the stored session at once. Results are checked on several sides: the observable user
 * and login flag, the requests the service received, the logged events and the container's
 * contents. The later tests cover the REST client's own path, where a 401 on an ordinary request
 * leads to a refresh and a retry, or to the end of the session.
 */
#include "session_fixture.h"

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/exceptions.h"
#include "platform/async/frame.h"

#include <gtest/gtest.h>

#include <QTimer>

using namespace app;
using session_testing::Session;
using session_testing::userJson;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::runTask;

namespace {

// The shape shared by login and refresh answers: both tokens at the top level and the user nested
// beside them. Tests that need a damaged or partial answer build their own object.
QJsonObject tokensAnswer(const QString& access, const QString& refresh, const QJsonObject& user = userJson()) {
    return QJsonObject{{"access_token", access}, {"refresh_token", refresh}, {"user", user}};
}

// Answers with the user for exactly one access token and with 401 for any other, so a test decides
// whether a stored token is current by whether it matches validToken. The token and the user are
// captured by value because the handler outlives this call.
void serveMe(Session& s, const QString& validToken, const QJsonObject& user = userJson()) {
    s.service.on("GET", "/v2/auth/me", [validToken, user](const FakeRequest& r) {
        if (r.header("Authorization") != "Bearer " + validToken.toUtf8())
            return FakeResponse::json(QJsonObject{{"message", "expired"}}, 401);
        return FakeResponse::json(user);
    });
}

// Two requests for "/v2/things" in flight together; how many answered {"ok": true}.
QCoro::Task<int> twoThingsAtOnce(std::shared_ptr<HttpHelperImpl> http) {
    // Both requests are started before either is awaited. Awaiting the first at once would send
    // the second after the refresh, with the new token, and the shared refresh would go untested.
    auto first = http->get("/v2/things");
    auto second = http->get("/v2/things");
    const QJsonValue a = co_await std::move(first);
    const QJsonValue b = co_await std::move(second);
    // The count tells partial success apart: 2 means both were answered, 1 means one of them lost
    // its retry.
    co_return int(a.toObject().value("ok").toBool()) + int(b.toObject().value("ok").toBool());
}

}  // namespace

// Follows the tokens from the login answer to the disk and back into a request header. The
// distinctive token texts make a plain search through the raw file bytes meaningful.
TEST(AuthSessionTest, LoginSignsInAndNeverLeavesATokenPlainOnDisk) {
    Session s;
    AuthService& auth = s.start();
    EXPECT_FALSE(auth.isLoggedIn.peek());
    s.service.on("POST", "/v2/auth/login", [](const FakeRequest&) {
        return FakeResponse::json(tokensAnswer("access-AAA-111", "refresh-BBB-222"));
    });
    // Login itself takes the user from its answer; this handler serves the sync at the end of the
    // test.
    serveMe(s, "access-AAA-111");

    const Result<User> result = runTask(auth.login("a@example.org", "pw"));
    ASSERT_TRUE(result) << result.error().toString().toStdString();
    EXPECT_EQ(result->id, 7);
    EXPECT_TRUE(auth.isLoggedIn.peek());
    EXPECT_EQ(auth.user.peek()->name(), QString::fromUtf8("أحمد Saleh"));
    // The whole body is compared, so an extra field sent along with the password would fail as
    // well.
    const QVariantMap body = s.service.requests("POST", "/v2/auth/login").first().jsonObject().toVariantMap();
    EXPECT_EQ(body, (QVariantMap{{"email", "a@example.org"}, {"password", "pw"}}));
    EXPECT_EQ(s.events.named("user_logged_in").value(0).value("method"), "email");

    const QByteArray onDisk = s.fileOnDisk();
    EXPECT_FALSE(onDisk.contains("access-AAA-111"));
    EXPECT_FALSE(onDisk.contains("refresh-BBB-222"));
    // The backup copy is checked separately, because a token protected in the main file could
    // still lie in plain text there.
    const QByteArray backup = s.backupOnDisk();
    EXPECT_TRUE(backup.contains("enc1:"));
    EXPECT_FALSE(backup.contains("access-AAA-111"));
    EXPECT_FALSE(backup.contains("refresh-BBB-222"));
    // The closing quote is part of the search, so it finds a JSON string ending in the password
    // and not just any "pw" within a longer text.
    EXPECT_FALSE(onDisk.contains("pw\""));
    const QJsonObject stored = QJsonDocument::fromJson(onDisk).object();
    EXPECT_TRUE(stored.value("access_token").toString().startsWith("enc1:"));
    EXPECT_TRUE(stored.value("refresh_token").toString().startsWith("enc1:"));
    // The cached user is JSON text stored inside a JSON string, hence the second parse.
    EXPECT_EQ(QJsonDocument::fromJson(stored.value("cached_user").toString().toUtf8()).object().value("id").toInt(), 7);

    // The REST client reads the token through the same protection.
    runTask(auth.trySyncUserFromServerIfNeeded());
    EXPECT_EQ(s.service.requests("GET", "/v2/auth/me").last().header("Authorization"), "Bearer access-AAA-111");
}

// A 401 normally means an expired token and leads to a refresh, but on login it means bad
// credentials. The server's own status and message must reach the caller, with no refresh tried.
TEST(AuthSessionTest, AWrongPasswordIsTheServers401AndIsNeverRefreshed) {
    Session s;
    AuthService& auth = s.start();
    s.service.on("POST", "/v2/auth/login", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "bad credentials"}}, 401);
    });
    const Result<User> result = runTask(auth.login("a@example.org", "nope"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().statusCode(), 401);
    EXPECT_EQ(result.error().message(), "bad credentials");
    EXPECT_EQ(s.service.count("POST", "/v2/auth/refresh"), 0);
    EXPECT_FALSE(auth.isLoggedIn.peek());
    const QVariantMap failed = s.events.named("auth_failed").value(0);
    EXPECT_EQ(failed.value("action"), "login");
    EXPECT_EQ(failed.value("method"), "email");
    // One failed request gives one api_error event beside the auth_failed event.
    EXPECT_EQ(s.events.named("api_error").size(), 1);
}

// An answer with status 200 but the wrong shape has to come back as a parsing failure and must not
// leave a half-made session. The last answer has a user whose id is the text "7": it is refused
// and not converted.
TEST(AuthSessionTest, MalformedAnswersBecomeParsingFailures) {
    const QJsonObject answers[] = {
        QJsonObject{{"access_token", "a"}, {"user", userJson()}},                              // no refresh token
        QJsonObject{{"access_token", 5}, {"refresh_token", "r"}, {"user", userJson()}},         // wrong type
        QJsonObject{{"access_token", "a"}, {"refresh_token", "r"}, {"user", "x"}},              // user not an object
        QJsonObject{{"access_token", "a"}, {"refresh_token", "r"}, {"user", QJsonObject{{"id", "7"}}}},
    };
    for (const QJsonObject& answer : answers) {
        // A new session for each answer, so that a token wrongly stored by one case cannot
        // influence the next.
        Session s;
        AuthService& auth = s.start();
        s.service.on("POST", "/v2/auth/login", [answer](const FakeRequest&) { return FakeResponse::json(answer); });
        const Result<User> result = runTask(auth.login("a@example.org", "pw"));
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().isParsing()) << result.error().toString().toStdString();
        EXPECT_FALSE(auth.isLoggedIn.peek());
    }
}

// Registering does not sign in: the answer carries no tokens, and the caller gets back the address
// to which the confirmation applies.
TEST(AuthSessionTest, RegistrationReturnsTheEmailAndStoresNothing) {
    Session s;
    AuthService& auth = s.start();
    s.service.on("POST", "/v2/auth/register", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"email", "new@example.org"}, {"message", "check your inbox"}});
    });
    const Result<QString> result = runTask(auth.registerUser("new@example.org", "pw", "Sara", "Ali"));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, "new@example.org");
    EXPECT_FALSE(auth.isLoggedIn.peek());
    // The login flag alone would not reveal a token left in storage, which the next start would
    // try to restore.
    EXPECT_FALSE(s.repository->hasStoredAuthToken());
    const QJsonObject body = s.service.requests("POST", "/v2/auth/register").first().jsonObject();
    EXPECT_EQ(body.value("first_name").toString(), "Sara");
    EXPECT_EQ(body.value("last_name").toString(), "Ali");
    EXPECT_EQ(s.events.named("user_registered").size(), 1);
}

TEST(AuthSessionTest, AnExpiredAccessTokenIsRefreshedOnceAndTheOldRefreshTokenKept) {
    Session s;
    // The session has to be stored before start(), since restoring reads it there.
    s.storeSession("old-access", "the-refresh");
    serveMe(s, "new-access");
    s.service.on("POST", "/v2/auth/refresh", [](const FakeRequest& r) {
        // The refresh token travels in the Authorization header in place of the access token. If
        // the client sent the expired access token here, it would get a 401 and the session would
        // end.
        if (r.header("Authorization") != "Bearer the-refresh") return FakeResponse::json(QJsonObject{}, 401);
        return FakeResponse::json(QJsonObject{{"access_token", "new-access"}});
    });
    AuthService& auth = s.start();
    EXPECT_TRUE(auth.isLoggedIn.peek());
    EXPECT_TRUE(auth.authStateChecked.peek());
    EXPECT_EQ(s.service.count("POST", "/v2/auth/refresh"), 1);
    // The first read answers 401; the refresh, whose answer has no user, reads it; the retry.
    EXPECT_EQ(s.service.count("GET", "/v2/auth/me"), 3);
    EXPECT_EQ(s.tokens->accessToken(), "new-access");
    // The refresh answer names no new refresh token, so the stored one must survive; overwriting
    // it with nothing would make the next refresh impossible.
    EXPECT_EQ(s.tokens->refreshToken(), "the-refresh");
}

TEST(AuthSessionTest, ARefreshAnswerWithTheUserNeedsNoReadOfTheUser) {
    Session s;
    s.storeSession("a1", "r1");
    serveMe(s, "a1");
    AuthService& auth = s.start();
    // Restoring the session has already read the user once. Clearing the record makes the count of
    // 0 below speak for the refresh alone.
    s.service.clearRequests();
    s.service.on("POST", "/v2/auth/refresh", [](const FakeRequest&) {
        return FakeResponse::json(tokensAnswer("a2", "r2", userJson(7, "Omar")));
    });
    const Result<User> refreshed = runTask(auth.refreshToken());
    ASSERT_TRUE(refreshed);
    EXPECT_EQ(refreshed->firstName, "Omar");
    EXPECT_EQ(auth.user.peek()->firstName, "Omar");
    EXPECT_EQ(s.service.count("GET", "/v2/auth/me"), 0);
    // Here the answer does bring a new refresh token, and it replaces r1.
    EXPECT_EQ(s.tokens->refreshToken(), "r2");
}

// The server is reachable and refuses the refresh, so the cached user must not keep the session
// alive; only a start without a connection may fall back on it.
TEST(AuthSessionTest, ARefreshAnswered401EndsTheSessionOffline) {
    Session s;
    s.storeSession("old-access", "dead-refresh", userJson());
    // No request carries the token "never", so each read of the user is answered 401.
    serveMe(s, "never");
    s.service.on("POST", "/v2/auth/refresh", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 401); });
    AuthService& auth = s.start();
    EXPECT_FALSE(auth.isLoggedIn.peek());
    EXPECT_TRUE(auth.authStateChecked.peek());
    EXPECT_FALSE(s.storage->contains("access_token"));
    EXPECT_FALSE(s.storage->contains("refresh_token"));
    // The cached user goes together with the tokens; left behind, it would show a signed-in user
    // at a later offline start.
    EXPECT_FALSE(s.storage->contains("cached_user"));
    EXPECT_EQ(s.service.count("POST", "/v2/auth/logout"), 0) << "an expired session never calls the service";
    EXPECT_EQ(s.events.named("user_logged_out").value(0).value("offline"), true);
}

// Signing out must work for the user even if the server fails, so 500 gives the same success and
// the same cleared storage as 200.
TEST(AuthSessionTest, LogoutTellsTheServiceAndClearsTheSessionWhateverItAnswers) {
    for (int status : {200, 500}) {
        Session s;
        s.storeSession("a1", "r1", userJson());
        serveMe(s, "a1");
        AuthService& auth = s.start();
        ASSERT_TRUE(auth.isLoggedIn.peek());
        s.service.on("POST", "/v2/auth/logout", [status](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, status); });
        const Result<void> result = runTask(auth.logout());
        EXPECT_TRUE(result);
        EXPECT_FALSE(auth.isLoggedIn.peek());
        EXPECT_FALSE(auth.user.peek().has_value());
        EXPECT_FALSE(s.storage->contains("access_token"));
        EXPECT_FALSE(s.storage->contains("refresh_token"));
        EXPECT_FALSE(s.storage->contains("cached_user"));
        // The result may come back before the request has reached the service, so the test waits
        // for its arrival instead of counting at once.
        ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return s.service.count("POST", "/v2/auth/logout") == 1; }));
        const FakeRequest sent = s.service.requests("POST", "/v2/auth/logout").first();
        // The header still carries a1 although storage is already cleared, so the token has to be
        // taken before the session is wiped.
        EXPECT_EQ(sent.header("Authorization"), "Bearer a1");
        EXPECT_TRUE(sent.body.isEmpty());
        EXPECT_EQ(s.events.named("user_logged_out").value(0).value("offline"), false);
    }
}

// Being offline is no proof that a session is invalid: the cached user stands in until a
// connection returns, and one read of the server then replaces it.
TEST(AuthSessionTest, AnOfflineStartRestoresTheCachedUserAndTheInternetComingBackResyncsOnce) {
    Session s;
    s.storeSession("a1", "r1", userJson(7, "Cached"));
    s.goOffline();
    // The capture has to exist before start(), because the line it looks for is written during the
    // restore.
    AppLog::Capture log;
    AuthService& auth = s.start();
    EXPECT_TRUE(auth.isLoggedIn.peek());
    EXPECT_TRUE(auth.authStateChecked.peek());
    EXPECT_EQ(auth.user.peek()->firstName, "Cached");
    EXPECT_TRUE(log.allText().contains("_checkAuthState: offline start — restored cached session"));
    EXPECT_TRUE(s.storage->contains("access_token")) << "the tokens stay";

    // The monitor reports no connection first, so that "wifi" below is a change from offline to
    // online, which is what triggers the sync.
    s.monitor->set({"none"});
    // Removes the handlers left from the offline phase before the working one is installed, and
    // the record with them, so the final count covers the time after the return alone.
    s.service.clearHandlers();
    s.service.clearRequests();
    serveMe(s, "a1", userJson(7, "Fresh"));
    s.monitor->set({"wifi"});
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return auth.user.peek()->firstName == "Fresh"; }));
    s.monitor->set({"ethernet"});  // still online: no second sync
    runTask(platform::yieldTurn());
    // The condition cannot become true, so this just turns the event loop for a short while,
    // giving an unwanted second sync time to show up in the count.
    testing_support::FakeService::waitUntil([] { return false; }, 50);
    EXPECT_EQ(s.service.count("GET", "/v2/auth/me"), 1);
    EXPECT_EQ(s.service.count("POST", "/v2/auth/refresh"), 0);
}

// With tokens but no cached user there is nobody to show, so the user is signed out for now. The
// tokens stay, and they are what makes the sign-in possible once the connection is back.
TEST(AuthSessionTest, WithoutACachedUserAnOfflineStartIsSignedOutUntilTheInternetReturns) {
    Session s;
    s.storeSession("a1", "r1");
    s.goOffline();
    AuthService& auth = s.start();
    EXPECT_FALSE(auth.isLoggedIn.peek());
    EXPECT_TRUE(s.repository->hasStoredAuthToken());
    s.monitor->set({"none"});
    s.service.clearHandlers();
    serveMe(s, "a1");
    s.monitor->set({"wifi"});
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return auth.isLoggedIn.peek(); }));
}

TEST(AuthSessionTest, AStoredPlainTokenIsUsedAndRewrittenProtected) {
    Session s;
    // Written straight to the storage, past the token store, so that the texts lie there
    // unprotected.
    s.storage->setString("access_token", "plain-access");
    s.storage->setString("refresh_token", "plain-refresh");
    // A new run: the tokens are found as an older version left them.
    s.tokens = std::make_shared<SessionTokens>(s.storage, std::make_shared<AesGcmSecretProtector>(
                                                              std::make_unique<session_testing::MemoryKeyStore>()));
    // The client and the repository were built around the earlier token store. Both are tied to
    // the new one before start(), or the session would be restored through an object that does not
    // know these tokens.
    connectSessionToRestClient(*s.http, s.tokens);
    platform::Registry::instance().put(std::make_shared<AuthRepository>(s.http, s.storage, s.tokens, s.google));
    serveMe(s, "plain-access");
    AuthService& auth = s.start();
    EXPECT_TRUE(auth.isLoggedIn.peek());
    const QByteArray onDisk = s.fileOnDisk();
    EXPECT_FALSE(onDisk.contains("plain-access"));
    EXPECT_FALSE(onDisk.contains("plain-refresh"));
    // Rewriting changes the stored form and not the value: the token still reads back as it was.
    EXPECT_EQ(s.tokens->refreshToken(), "plain-refresh");
}

TEST(AuthSessionTest, ProfileUpdateSendsOnlyWhatIsGiven) {
    // An absent phone and an empty one differ. nullopt leaves "mobile" out of the body, so the
    // server keeps its value; an empty text sends "mobile" as empty, which is a change, yet counts
    // as having no phone in the event.
    struct Case { std::optional<QString> phone; bool sendsMobile; bool hasPhone; };
    const Case cases[] = {{std::nullopt, false, false}, {QString(""), true, false}, {QString("+962790000000"), true, true}};
    for (const Case& c : cases) {
        Session s;
        s.storeSession("a1", "r1");
        serveMe(s, "a1");
        AuthService& auth = s.start();
        s.service.on("PATCH", "/v2/auth/update", [](const FakeRequest& r) {
            QJsonObject u = userJson();
            // The answer echoes the name that was sent, so "Huda" in the observable user shows
            // that the server's answer was taken over.
            u["first_name"] = r.jsonObject().value("first_name");
            return FakeResponse::json(u);
        });
        const Result<User> result = runTask(auth.updateProfile("Huda", "Ali", c.phone));
        ASSERT_TRUE(result);
        EXPECT_EQ(auth.user.peek()->firstName, "Huda");
        const QJsonObject body = s.service.requests("PATCH", "/v2/auth/update").first().jsonObject();
        EXPECT_EQ(body.contains("mobile"), c.sendsMobile);
        if (c.phone) { EXPECT_EQ(body.value("mobile").toString(), *c.phone); }
        EXPECT_EQ(s.events.named("user_profile_updated").value(0).value("has_phone"), c.hasPhone);
    }
}

// The role outweighs the flag: beta_user is false in the answer, but ADMIN makes the user a beta
// user.
TEST(AuthSessionTest, AnAdminIsABetaUserAndTheCachedCopySaysSo) {
    Session s;
    QJsonObject admin = userJson();
    admin["role"] = "ADMIN";
    admin["beta_user"] = false;
    s.storeSession("a1", "r1");
    serveMe(s, "a1", admin);
    AuthService& auth = s.start();
    EXPECT_TRUE(auth.user.peek()->isBetaUser);
    EXPECT_EQ(s.repository->readCachedUser()->isBetaUser, true);
    // The raw cached text is read as well, because the corrected flag must be written to the cache
    // and not merely worked out again by readCachedUser().
    EXPECT_TRUE(QJsonDocument::fromJson(s.storage->getString("cached_user")->toUtf8()).object().value("beta_user").toBool());
}

// With nothing stored the failure is made locally, so its message is the client's own text.
TEST(AuthSessionTest, RefreshWithoutARefreshTokenFails) {
    Session s;
    AuthService& auth = s.start();
    const Result<User> result = runTask(auth.refreshToken());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "No refresh token available");
}

// Without a configured Google client the sign-in has to stop before the server is called, with a
// message that names the cause, and the failure is still logged as an event.
TEST(AuthSessionTest, GoogleWithoutAClientFailsClearlyAndCallsNothing) {
    Session s;
    AuthService& auth = s.start();
    const Result<User> result = runTask(auth.signInWithGoogle());
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().message().contains("not configured"));
    EXPECT_EQ(s.service.count("POST", "/v2/auth/google-mobile"), 0);
    EXPECT_EQ(s.events.named("auth_failed").value(0).value("method"), "google");
}

// Looks at the service in the middle of a restore. A screen that read the login flag then would
// take a returning user for a signed-out one, which is why the restoring state and the wait exist.
TEST(AuthSessionTest, ScreensCanWaitWhileAStoredSessionIsBeingRestored) {
    Session s;
    s.storeSession("a1", "r1");
    testing_support::FakeExchange* held = nullptr;
    // The exchange is kept unanswered, which holds the restore open for as long as the test needs
    // it.
    s.service.onDeferred("GET", "/v2/auth/me", [&](testing_support::FakeExchange* e) { held = e; });
    auto& registry = platform::Registry::instance();
    // Built by hand, as the test needs the service before its check has ended.
    AuthService* auth = registry.put(std::make_shared<AuthService>(registry.findShared<AuthRepository>()));
    EXPECT_TRUE(auth->isRestoringSession());
    EXPECT_FALSE(auth->authStateChecked.peek());
    // The request leaves while the event loop turns, so held is still null right after
    // construction and must not be used before this wait.
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return held != nullptr; }));
    held->respond(FakeResponse::json(userJson()));
    runTask(auth->waitForAuthStateChecked());
    EXPECT_FALSE(auth->isRestoringSession());
    EXPECT_TRUE(auth->isLoggedIn.peek());

    // A second session with empty storage registers its own repository, which the new service
    // picks up; the earlier auth pointer is not used after this.
    Session empty;
    AuthService* fresh = platform::Registry::instance().put(
        std::make_shared<AuthService>(platform::Registry::instance().findShared<AuthRepository>()));
    EXPECT_FALSE(fresh->isRestoringSession()) << "nothing stored, nothing to wait for";
}

// The stored a1 is good for the user's own address but expired for /v2/things, so the start
// succeeds and both later requests meet a 401 together. They must wait for one common refresh:
// with one each, the second would spend a refresh token that had just been replaced.
TEST(AuthSessionTest, ConcurrentExpiredRequestsShareOneRefreshThroughTheSession) {
    Session s;
    s.storeSession("a1", "r1");
    serveMe(s, "a1");
    AuthService& auth = s.start();
    s.service.on("GET", "/v2/things", [](const FakeRequest& r) {
        if (r.header("Authorization") != "Bearer a2") return FakeResponse::json(QJsonObject{{"message", "expired"}}, 401);
        return FakeResponse::json(QJsonObject{{"ok", true}});
    });
    s.service.on("POST", "/v2/auth/refresh", [](const FakeRequest&) {
        return FakeResponse::json(tokensAnswer("a2", "r2"));
    });
    EXPECT_EQ(runTask(twoThingsAtOnce(s.http)), 2);
    EXPECT_EQ(s.service.count("POST", "/v2/auth/refresh"), 1);
    EXPECT_EQ(s.tokens->accessToken(), "a2");
    EXPECT_TRUE(auth.isLoggedIn.peek());
}

TEST(AuthSessionTest, AnExpiredAnswerThatArrivesAfterTheRefreshRetriesWithTheNewToken) {
    // The ordering a loaded machine produces: the second request was sent with the old token,
    // and its 401 comes back only after the first one's refresh has ended.
    Session s;
    s.storeSession("a1", "r1");
    serveMe(s, "a1");
    AuthService& auth = s.start();
    s.service.onDeferred("GET", "/v2/things", [&s](testing_support::FakeExchange* exchange) {
        // Three kinds of request arrive here: a retry with a2 succeeds, the first with the old
        // token gets its 401 at once, and the second with the old token is held back.
        if (exchange->request().header("Authorization") == "Bearer a2")
            return exchange->respond(FakeResponse::json(QJsonObject{{"ok", true}}));
        // The service has already counted the request in hand, so 1 means that this is the first
        // one.
        if (s.service.count("GET", "/v2/things") == 1)
            return exchange->respond(FakeResponse::json(QJsonObject{{"message", "expired"}}, 401));
        // The later old-token request: answered once the client holds the new token.
        auto* poll = new QTimer(exchange);
        // The exchange is both the timer's parent and the connection's context, so if the exchange
        // goes away, polling ends with it and the captured pointers are not used afterwards.
        QObject::connect(poll, &QTimer::timeout, exchange, [&s, exchange, poll] {
            if (s.tokens->accessToken() != "a2") return;
            // Stopped before answering, so that a further tick cannot answer the same exchange
            // twice.
            poll->stop();
            exchange->respond(FakeResponse::json(QJsonObject{{"message", "expired"}}, 401));
        });
        poll->start(5);
    });
    s.service.on("POST", "/v2/auth/refresh", [](const FakeRequest&) { return FakeResponse::json(tokensAnswer("a2", "r2")); });
    EXPECT_EQ(runTask(twoThingsAtOnce(s.http)), 2);
    // The late 401 belongs to a token that is no longer current. The client has to notice this and
    // retry with a2; a second refresh here would replace a valid token for nothing.
    EXPECT_EQ(s.service.count("POST", "/v2/auth/refresh"), 1);
    EXPECT_EQ(s.tokens->accessToken(), "a2");
    EXPECT_TRUE(auth.isLoggedIn.peek());
}

// Covers the two stages of wiring on one client. With tokens alone it passes the server's 401 on;
// with the session authority it tries a refresh, and its failure is worded as an ended session.
TEST(AuthSessionTest, A401BeforeTheSessionAuthorityIsWiredIsTheServersAnswer) {
    Session s;
    s.storeSession("a1", "r1");
    // The client as start-up has it before the auth service exists: tokens, no authority.
    auto http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(s.service.port()), s.storage.get());
    connectSessionTokensToRestClient(*http, s.tokens);
    s.service.on("GET", "/v2/things", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", QString::fromUtf8("غير مسموح")}}, 401);
    });
    s.service.on("POST", "/v2/auth/refresh", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 401); });
    try {
        runTask(http->get("/v2/things"));
        // Reached if nothing was thrown; without it a request that wrongly succeeded would let the
        // test pass.
        ADD_FAILURE() << "a 401 is a failure";
    } catch (const ServerException& e) {
        // The server's own text comes through unchanged, in contrast to the client's text expected
        // in the second half.
        EXPECT_EQ(e.message(), QString::fromUtf8("غير مسموح"));
        EXPECT_EQ(e.statusCode(), 401);
    }
    EXPECT_EQ(s.service.count("POST", "/v2/auth/refresh"), 0);
    EXPECT_EQ(s.tokens->accessToken(), "a1") << "nothing ended the session";
    // Wired after the auth service, an expired session ends as the session's failure.
    connectSessionAuthorityToRestClient(*http);
    serveMe(s, "a1");
    // The auth service has to be registered before the next request, since the authority works
    // through it. Its own restore passes because a1 is accepted for the user.
    s.start();
    try {
        runTask(http->get("/v2/things"));
        ADD_FAILURE() << "a 401 is a failure";
    } catch (const ServerException& e) {
        EXPECT_TRUE(e.message().startsWith(QString::fromUtf8("انتهت الجلسة"))) << e.message().toStdString();
    }
    // The refresh count was 0 before the authority was connected, so this one call comes from the
    // second request.
    EXPECT_EQ(s.service.count("POST", "/v2/auth/refresh"), 1);
}

// A 403 on the refresh counts as a final refusal, just like a 401, and it applies to a session
// already in use and not only to one being restored.
TEST(AuthSessionTest, ARefreshRefusedWith403DuringUseSignsTheUserOutLocally) {
    Session s;
    s.storeSession("a1", "r1", userJson());
    serveMe(s, "a1");
    AuthService& auth = s.start();
    ASSERT_TRUE(auth.isLoggedIn.peek());
    s.service.on("GET", "/v2/things", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 401); });
    s.service.on("POST", "/v2/auth/refresh", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 403); });
    // The caller still gets an exception for its own request; signing out happens beside it and
    // does not replace it.
    EXPECT_THROW(runTask(s.http->get("/v2/things")), ServerException);
    // Signing out may finish after the exception has reached the caller, so the flag is awaited
    // and not read at once.
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return !auth.isLoggedIn.peek(); }));
    EXPECT_FALSE(s.storage->contains("access_token"));
    // The server has already refused these tokens, so ending the session stays local and no logout
    // request is sent.
    EXPECT_EQ(s.service.count("POST", "/v2/auth/logout"), 0);
}
