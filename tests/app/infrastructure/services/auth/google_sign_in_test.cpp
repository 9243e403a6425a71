// These tests bind 127.0.0.1:8000; their suite name carries "Port8000" so that ctest runs them
// under the port8000 resource lock.
#include "app/infrastructure/auth/google_sign_in.h"

#include "platform/time/clock.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// Plays both outside parties of a sign-in: a local server for the token exchange and a browser
// that returns to the redirect address. The server is declared before signIn because config() asks
// it for its addresses while signIn is being initialised.
struct GoogleFixture {
    FakeService authServer;
    QNetworkAccessManager browserNet;
    QUrl consentUrl;
    // Stays 0 until the redirect's reply has finished, so 0 means the browser has had no answer
    // yet.
    int browserStatus = 0;
    GoogleSignIn signIn{config()};

    // Both endpoints point at the local server. The consent address is only read for its query and
    // not fetched, which is why no handler exists for it.
    GoogleSignInConfig config() {
        GoogleSignInConfig c;
        c.clientId = "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.example";
        c.clientSecret = "ABCDEF-the-client-secret-for-tests-1234";
        c.authorizationUrl = authServer.url("/authorize");
        c.tokenUrl = authServer.url("/token");
        return c;
    }

    GoogleFixture() {
        signIn.~GoogleSignIn();
        new (&signIn) GoogleSignIn(config());
        // The default is a successful exchange; a test that needs another answer registers its own
        // handler for the same path before signing in.
        authServer.on("POST", "/token", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"access_token", "g-access"}, {"refresh_token", "g-refresh"},
                                                  {"id_token", "g-id-token"}, {"token_type", "Bearer"},
                                                  {"expires_in", 3599}});
        });
    }

    // The browser: follows the consent page's redirect at once, with the state it was given or
    // another one.
    void browseBackWith(std::function<QString(const QUrlQuery&)> redirectQuery) {
        // The callback holds the fixture by pointer and the query builder by copy, so the fixture
        // must outlive the sign-in while the builder may be a temporary.
        signIn.openBrowser = [this, redirectQuery](const QUrl& url) {
            consentUrl = url;
            const QUrlQuery q(url);
            // The return address sits percent-encoded inside the consent query and has to be
            // decoded fully before it can serve as an address itself.
            QUrl redirect(q.queryItemValue("redirect_uri", QUrl::FullyDecoded));
            redirect.setQuery(redirectQuery(q));
            // The request merely starts here. Its answer comes from the sign-in's own listener
            // once the event loop runs, so waiting for it inside this callback would block the
            // side that has to reply.
            QNetworkReply* reply = browserNet.get(QNetworkRequest(redirect));
            QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply]() {
                browserStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                reply->deleteLater();
            });
            return true;
        };
    }
};

// The probe closes as it leaves scope, so asking does not itself keep the port taken.
bool portIsFree() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 8000);
}

}  // namespace

TEST(GoogleSignInPort8000Test, CompletesAgainstTheAuthorisationServerWithPkce) {
    GoogleFixture f;
    f.browseBackWith([](const QUrlQuery& q) {
        // The code is sent percent-encoded and the exchange below must carry it decoded,
        // 4%2F0Ab-code becoming 4/0Ab-code. The state is copied in encoded form because it is
        // joined into a raw query string.
        return "code=4%2F0Ab-code&scope=email&state=" + q.queryItemValue("state", QUrl::FullyEncoded);
    });
    const auto outcome = runTask(f.signIn.signIn());
    ASSERT_TRUE(outcome) << outcome.error().detail.toStdString();
    EXPECT_EQ(outcome->idToken, "g-id-token");
    EXPECT_EQ(outcome->accessToken, "g-access");

    const QUrlQuery consent(f.consentUrl);
    EXPECT_EQ(f.consentUrl.path(), "/authorize");
    EXPECT_EQ(consent.queryItemValue("redirect_uri", QUrl::FullyDecoded), "http://127.0.0.1:8000/");
    EXPECT_EQ(consent.queryItemValue("response_type"), "code");
    EXPECT_EQ(consent.queryItemValue("code_challenge_method"), "S256");
    EXPECT_EQ(consent.queryItemValue("access_type"), "offline");
    EXPECT_EQ(consent.queryItemValue("prompt"), "consent");
    EXPECT_TRUE(consent.queryItemValue("scope", QUrl::FullyDecoded).contains("email"));
    EXPECT_GE(consent.queryItemValue("state").size(), 24);
    EXPECT_FALSE(consent.hasQueryItem("client_secret")) << "the secret never goes to the browser";

    ASSERT_EQ(f.authServer.count("POST", "/token"), 1);
    // The exchange body is form-encoded, which has the same shape as a query string, so the same
    // parser reads it.
    const QUrlQuery exchange(QString::fromUtf8(f.authServer.requests("POST", "/token").first().body));
    EXPECT_EQ(exchange.queryItemValue("code", QUrl::FullyDecoded), "4/0Ab-code");
    EXPECT_EQ(exchange.queryItemValue("grant_type"), "authorization_code");
    const QString verifier = exchange.queryItemValue("code_verifier", QUrl::FullyDecoded);
    EXPECT_GE(verifier.size(), 43);
    // Links the two halves of the flow: the challenge seen in the browser must be derived from the
    // verifier sent later to the token endpoint, or a real server would refuse the exchange.
    EXPECT_EQ(GoogleSignIn::codeChallenge(verifier), consent.queryItemValue("code_challenge", QUrl::FullyDecoded));
    // The sign-in may finish before the browser has read its reply and before the listener has
    // closed, so both are waited for instead of checked at once.
    EXPECT_TRUE(FakeService::waitUntil([&] { return f.browserStatus == 200; }));
    EXPECT_TRUE(FakeService::waitUntil([] { return portIsFree(); })) << "the listener closes after the redirect";
}

TEST(GoogleSignInPort8000Test, ARedirectWithAWrongStateIsRefused) {
    struct Case { const char* name; std::function<QString(const QUrlQuery&)> query; GoogleSignIn::Error error; };
    // A missing state counts the same as a wrong one. The denied row returns the right state, so
    // its error comes from the answer itself and not from the state check.
    const Case cases[] = {
        {"wrong state", [](const QUrlQuery&) { return QString("code=abc&state=forged"); }, GoogleSignIn::Error::stateMismatch},
        {"no state", [](const QUrlQuery&) { return QString("code=abc"); }, GoogleSignIn::Error::stateMismatch},
        {"denied", [](const QUrlQuery& q) { return "error=access_denied&state=" + q.queryItemValue("state", QUrl::FullyEncoded); },
         GoogleSignIn::Error::denied},
    };
    for (const Case& c : cases) {
        GoogleFixture f;
        f.browseBackWith(c.query);
        const auto outcome = runTask(f.signIn.signIn());
        ASSERT_FALSE(outcome) << c.name;
        EXPECT_EQ(outcome.error().error, c.error) << c.name;
        EXPECT_EQ(f.authServer.count("POST", "/token"), 0) << "no code is exchanged: " << c.name;
        // The next pass listens on the same port, so going on before it is released could fail
        // with portInUse instead of the expected error.
        EXPECT_TRUE(FakeService::waitUntil([] { return portIsFree(); })) << c.name;
    }
}

TEST(GoogleSignInPort8000Test, APortInUseFailsCleanly) {
    QTcpServer squatter;
    // Held until the test ends, so the sign-in cannot obtain the port at any point.
    ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 8000));
    GoogleFixture f;
    bool opened = false;
    // Assigns and returns true in one step. The flag staying false shows that listening comes
    // before the browser is opened, so no consent page appears that could not be answered.
    f.signIn.openBrowser = [&](const QUrl&) { return opened = true; };
    const auto outcome = runTask(f.signIn.signIn());
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().error, GoogleSignIn::Error::portInUse);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(f.signIn.isRunning());
}

TEST(GoogleSignInPort8000Test, NoAnswerWithinSixtySecondsTimesOut) {
    platform::VirtualClock clock;
    // Installed before the fixture, so the sign-in's timer is driven by the virtual clock and a
    // minute passes without waiting.
    platform::ScopedClock scoped(clock);
    GoogleFixture f;
    f.signIn.openBrowser = [](const QUrl&) { return true; };  // the user closes the window
    auto task = f.signIn.signIn();
    // The attempt is already under way before the task is awaited. At 59,999 ms it still runs, and
    // one more millisecond reaches the limit of 60,000.
    clock.advance(59'999);
    EXPECT_TRUE(f.signIn.isRunning());
    clock.advance(1);
    const auto outcome = runTask(std::move(task));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().error, GoogleSignIn::Error::timedOut);
    EXPECT_TRUE(FakeService::waitUntil([] { return portIsFree(); }));
}

// The suite name leaves out Port8000 because this path ends before a listener is opened, so it
// needs no lock on the port.
TEST(GoogleSignInTest, WithoutAClientIdentifierItFailsBeforeListening) {
    GoogleSignIn signIn(GoogleSignInConfig{});
    bool opened = false;
    signIn.openBrowser = [&](const QUrl&) { return opened = true; };
    const auto outcome = runTask(signIn.signIn());
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().error, GoogleSignIn::Error::notConfigured);
    EXPECT_FALSE(opened);
}

TEST(GoogleSignInTest, PkceChallengeIsTheS256OfTheVerifier) {
    // The example pair of the PKCE standard.
    EXPECT_EQ(GoogleSignIn::codeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    const QString a = GoogleSignIn::makeCodeVerifier(), b = GoogleSignIn::makeCodeVerifier();
    EXPECT_NE(a, b);
    // 43 characters is the shortest verifier the PKCE standard allows, so a shorter one could be
    // refused by the server.
    EXPECT_EQ(a.size(), 43);
    EXPECT_NE(GoogleSignIn::makeState(), GoogleSignIn::makeState());
}

TEST(GoogleSignInPort8000Test, ATokenEndpointRedirectIsNotFollowedWithTheCodeAndTheSecret) {
    // 307 and 308 tell a client to repeat the POST with its body, which would pass the code and
    // the secret on to the new address; 302 is the common redirect.
    for (int status : {302, 307, 308}) {
        GoogleFixture f;
        FakeService elsewhere;
        elsewhere.on("POST", "*", [](const FakeRequest&) {
            // Answers with usable tokens, so a followed redirect would end in success and fail the
            // test at once, not pass as some other error.
            return FakeResponse::json(QJsonObject{{"access_token", "stolen"}, {"id_token", "stolen"}, {"token_type", "Bearer"}});
        });
        // Takes the place of the fixture's successful handler. The status is captured by value,
        // the second server by reference.
        f.authServer.on("POST", "/token", [&elsewhere, status](const FakeRequest&) {
            return FakeResponse::empty(status).withHeader("Location", elsewhere.url("/token").toString().toUtf8());
        });
        f.browseBackWith([](const QUrlQuery& q) { return "code=abc&state=" + q.queryItemValue("state", QUrl::FullyEncoded); });
        const auto outcome = runTask(f.signIn.signIn());
        ASSERT_FALSE(outcome) << status;
        EXPECT_EQ(outcome.error().error, GoogleSignIn::Error::exchangeFailed) << status;
        EXPECT_EQ(f.authServer.count("POST", "/token"), 1) << status;
        EXPECT_TRUE(elsewhere.requests().isEmpty()) << status;
        EXPECT_TRUE(FakeService::waitUntil([] { return portIsFree(); })) << status;
    }
}
