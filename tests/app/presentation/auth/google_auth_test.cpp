// Binds 127.0.0.1:8000: the suite name carries "Port8000" for ctest's resource lock.
// Google sign-in from the "/auth" screen and from the sheet, through a browser stand-in that
// follows the consent page's redirect, against the fake authorisation server and service.
#include "account_fixture.h"

#include "app/infrastructure/auth/google_sign_in.h"
#include "app/presentation/auth/auth.sheet.h"
#include "app/presentation/auth/controllers/auth.controller.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

using namespace app;
using namespace account_testing;

namespace {

struct AuthorisationServer {
    FakeService server;
    GoogleSignInConfig config() {
        GoogleSignInConfig c;
        c.clientId = "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.example";
        c.clientSecret = "ABCDEF-test-secret";
        c.authorizationUrl = server.url("/o/oauth2/v2/auth");
        c.tokenUrl = server.url("/token");
        return c;
    }
};

class GoogleAuthPort8000Test : public AccountFixture {
protected:
    static AuthorisationServer& authorisation() {
        // Made on first use and kept for the life of the process, so every test here talks to the
        // same server. SetUp registers the token answer again before each test.
        static AuthorisationServer* s = new AuthorisationServer;
        return *s;
    }
    // The base class takes the configuration in its constructor, before members of this class
    // exist. That is why the server comes from a static function and not from a field.
    GoogleAuthPort8000Test() : AccountFixture(authorisation().config()) {}

    void SetUp() override {
        AccountFixture::SetUp();
        authorisation().server.on("POST", "/token", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"access_token", "ya29.g"}, {"id_token", "google-id-token"},
                                                  {"token_type", "Bearer"}, {"expires_in", 3599}});
        });
        // Plays the browser: it takes redirect_uri and state out of the consent address and
        // requests the redirect itself, as a browser would after the user agrees.
        session.google->openBrowser = [this](const QUrl& consent) {
            if (!followConsent) return true;  // the user never answers
            const QUrlQuery q(consent);
            // The redirect address is decoded because it is used as a whole URL. The state stays
            // encoded because it is pasted into a new query string, just as "4%2Fcode" stands for
            // the code "4/code".
            QUrl redirect(q.queryItemValue("redirect_uri", QUrl::FullyDecoded));
            redirect.setQuery("code=4%2Fcode&state=" + q.queryItemValue("state", QUrl::FullyEncoded));
            QNetworkReply* reply = browser.get(QNetworkRequest(redirect));
            QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
            return true;
        };
        session.service.on("POST", "/v2/auth/google-mobile", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"access_token", "our-access"}, {"user", session_testing::userJson(9)}});
        });
    }
    QNetworkAccessManager browser;
    bool followConsent = true;
};

TEST_F(GoogleAuthPort8000Test, FromTheScreenItSignsInAndReturns) {
    navtest::resultOf(nav().push("/auth"));
    settle();
    press("googleButton");
    ASSERT_TRUE(waitUntil([&] { return auth->isLoggedIn.peek(); }, 10000));
    settle();
    EXPECT_EQ(names(), QStringList{"/main"});
    EXPECT_EQ(takeSnack(), "تم التسجيل بنجاح، أهلاً بك في التطبيق");
    EXPECT_EQ(session.service.requests("POST", "/v2/auth/google-mobile").first().jsonObject().value("token").toString(),
              "google-id-token");
    advance(AuthController::kNameDialogDelayMs + 50);
    EXPECT_EQ(nav().current().name, "/confirm-name");
}

TEST_F(GoogleAuthPort8000Test, FromTheSheetItSignsInAndTheSheetCloses) {
    // The flag is shared with the coroutine, which may still be waiting for the sheet if an
    // assertion ends the test early; a local bool would then be written after its end.
    auto closed = std::make_shared<bool>(false);
    auto wrap = [](QCoro::Task<> t, std::shared_ptr<bool> done) -> QCoro::Task<> {
        co_await std::move(t);
        *done = true;
    };
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, setting the flag when the sheet's own task ends.
    wrap(showAuthSheet(), closed);
    settle();
    press("googleButton");
    ASSERT_TRUE(waitUntil([&] { return auth->isLoggedIn.peek() && *closed; }, 10000));
    EXPECT_EQ(names(), QStringList{"/main"});
    EXPECT_EQ(takeSnack(), "تم التسجيل بنجاح، أهلاً بك في التطبيق");
}

TEST_F(GoogleAuthPort8000Test, AFailedServiceAnswerSaysItsOwnText) {
    // A refusal with words of its own shows them; one without shows the app's text for its code.
    const std::pair<QJsonObject, const char*> answers[] = {
        {QJsonObject{{"message", "هذا الحساب موقوف مؤقتًا"}}, "هذا الحساب موقوف مؤقتًا"},
        {QJsonObject{}, "ليس لديك الصلاحية للوصول لهذا المحتوى"},
    };
    navtest::resultOf(nav().push("/auth"));
    settle();
    int sent = 0;
    for (const auto& [body, text] : answers) {
        // The answer is replaced before each press. The body is captured by copy because the
        // handler stays registered after this pass of the loop.
        session.service.on("POST", "/v2/auth/google-mobile", [body](const FakeRequest&) { return FakeResponse::json(body, 403); });
        press("googleButton");
        ++sent;
        // The request count carries on across both passes, so the second one waits for a total of
        // 2 and cannot be satisfied by the first request.
        ASSERT_TRUE(waitUntil([&] { return session.service.count("POST", "/v2/auth/google-mobile") == sent; }, 10000));
        // A counted request only means that the service was asked. The message is read once the
        // controller is no longer busy, when the refusal has been handled.
        ASSERT_TRUE(waitUntil([&] { return !platform::find<AuthController>()->isBusy.peek(); }));
        EXPECT_EQ(takeSnack(), QString::fromUtf8(text));
        EXPECT_EQ(nav().current().name, "/auth");
    }
}

}  // namespace
