// Binds 127.0.0.1:8000: the suite name carries "Port8000" for ctest's resource lock.
#include "session_fixture.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

using namespace app;
using session_testing::Session;
using session_testing::userJson;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// Ties one sign-in attempt together: the app's session is configured to call the fake
// authorisation server, and the openBrowser hook plays the user's browser. The hook captures this,
// so the object has to stay at its address while a sign-in runs. Members are destroyed in reverse
// order, so the session goes before the server whose URLs it holds.
struct GoogleSession {
    FakeService authorisationServer;
    std::unique_ptr<Session> session;
    QNetworkAccessManager browser;

    explicit GoogleSession(bool honestBrowser) {
        GoogleSignInConfig config;
        config.clientId = "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.example";
        config.clientSecret = "ABCDEF-test-secret";
        config.authorizationUrl = authorisationServer.url("/o/oauth2/v2/auth");
        config.tokenUrl = authorisationServer.url("/token");
        session = std::make_unique<Session>(config);
        // This answer carries no refresh_token, and its two tokens differ, so a test can tell
        // which one is passed on.
        authorisationServer.on("POST", "/token", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"access_token", "ya29.g"}, {"id_token", "google-id-token"},
                                                  {"token_type", "Bearer"}, {"expires_in", 3599}});
        });
        // The GET is merely started here and the hook returns at once; the redirect is delivered
        // later, as the event loop runs.
        session->google->openBrowser = [this, honestBrowser](const QUrl& consent) {
            const QUrlQuery q(consent);
            QUrl redirect(q.queryItemValue("redirect_uri", QUrl::FullyDecoded));
            // The state is copied still percent-encoded because it goes straight into a raw query;
            // decoding it first could change its meaning. In the same way 4%2Fcode stands for the
            // code 4/code.
            redirect.setQuery("code=4%2Fcode&state=" +
                              (honestBrowser ? q.queryItemValue("state", QUrl::FullyEncoded) : QString("attacker")));
            QNetworkReply* reply = browser.get(QNetworkRequest(redirect));
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
            return true;
        };
    }
};

}  // namespace

TEST(GoogleSessionPort8000Test, SignsInThroughTheBrowserAndTheService) {
    GoogleSession g(/*honestBrowser=*/true);
    Session& s = *g.session;
    s.service.on("POST", "/v2/auth/google-mobile", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"access_token", "our-access"}, {"user", userJson(9)}});
    });
    AuthService& auth = s.start();
    const Result<User> result = runTask(auth.signInWithGoogle());
    ASSERT_TRUE(result) << result.error().toString().toStdString();
    EXPECT_EQ(result->id, 9);
    EXPECT_TRUE(auth.isLoggedIn.peek());
    // The service is given the id_token from the token answer, not the access token ya29.g.
    EXPECT_EQ(s.service.requests("POST", "/v2/auth/google-mobile").first().jsonObject().value("token").toString(),
              "google-id-token");
    EXPECT_EQ(s.tokens->accessToken(), "our-access");
    EXPECT_FALSE(s.tokens->refreshToken()) << "no refresh token was given";
    EXPECT_EQ(s.events.named("user_logged_in").value(0).value("method"), "google");
    // The access token is held by the token store during the session but must not reach the file.
    EXPECT_FALSE(s.fileOnDisk().contains("our-access"));
}

// The redirect brings a code but a state other than the one in the consent URL, so the sign-in has
// to fail.
TEST(GoogleSessionPort8000Test, AForgedRedirectSignsNobodyIn) {
    GoogleSession g(/*honestBrowser=*/false);
    Session& s = *g.session;
    AuthService& auth = s.start();
    const Result<User> result = runTask(auth.signInWithGoogle());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "Google sign in failed");
    // Zero calls here show that the state is checked before the code is exchanged, not after.
    EXPECT_EQ(g.authorisationServer.count("POST", "/token"), 0);
    EXPECT_EQ(s.service.count("POST", "/v2/auth/google-mobile"), 0);
    EXPECT_FALSE(auth.isLoggedIn.peek());
    EXPECT_EQ(s.events.named("auth_failed").value(0).value("method"), "google");
}
