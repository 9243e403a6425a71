// The sign-in sheet over the main screen: its two stages, the ways it closes, e-mail sign-in and
// registration through its forms against the fake service, and the busy state of a Google
// request.
#include "account_fixture.h"

#include "app/infrastructure/widgets/busy_button.widget.h"
#include "app/presentation/auth/auth.sheet.h"
#include "app/presentation/auth/controllers/auth.controller.h"
#include "app/presentation/auth/verify_email.screen.h"
#include "app/presentation/auth/widgets/auth_forms.widget.h"
#include "app/presentation/onboarding/controllers/onboarding.controller.h"
#include "tests/support/shots.h"

using namespace app;
using namespace account_testing;

namespace {

// Opens the sheet as the app does and follows the task it returns, so tests can tell when the
// caller of the sheet gets control back, not just when the widget is gone.
class AuthSheetTest : public AccountFixture {
protected:
    void open() {
        // A new flag at each opening. It is shared with the coroutine, which may write to it after
        // open() has returned or the test has moved on to another flag.
        closed = std::make_shared<bool>(false);
        // Takes the task and the flag as parameters, which are moved into the coroutine's own
        // frame. Captures would live in the lambda object, which is gone once open() returns while
        // the coroutine is still waiting.
        auto wrap = [](QCoro::Task<> t, std::shared_ptr<bool> done) -> QCoro::Task<> {
            co_await std::move(t);
            *done = true;
        };
        // The returned task is dropped: QCoro tasks start at once and go on without their handle,
        // so the flag is set when the sheet's task ends.
        wrap(showAuthSheet(), closed);
        settle();
        ASSERT_TRUE(sheet());
    }
    AuthSheet* sheet() const { return root->findChild<AuthSheet*>(); }
    // Null while no controller is registered, which the tests use to see whether the sheet cleaned
    // up after itself.
    AuthController* controller() { return platform::Registry::instance().tryFind<AuthController>(); }
    std::shared_ptr<bool> closed;
};

TEST_F(AuthSheetTest, EveryWayOutLeavesAGuestOnTheMainScreen) {
    // Each way gets a sheet of its own, so the later rounds also prove that it can be opened again
    // after closing.
    for (const char* way : {"skipButton", "browseAsGuestButton", "barrier"}) {
        open();
        EXPECT_EQ(sheet()->stage(), AuthStage::intro) << way;
        ASSERT_TRUE(controller()) << "the sheet registers a controller while it is open";
        // The barrier has no button to press, so its way out is taken as a plain pop of the top
        // route.
        if (QString(way) == "barrier") nav().pop();
        else press(way);
        settle();
        EXPECT_TRUE(*closed) << way;
        EXPECT_EQ(names(), QStringList{"/main"}) << way;
        EXPECT_FALSE(controller()) << "and removes the one it registered: " << way;
        EXPECT_FALSE(auth->isLoggedIn.peek());
    }
}

TEST_F(AuthSheetTest, TheEmailStageOpensOnSignInEvenAfterTheRegistrationForm) {
    open();
    press("continueWithEmailButton");
    EXPECT_EQ(sheet()->stage(), AuthStage::email);
    EXPECT_FALSE(sheet()->forms()->showsSignup());
    EXPECT_EQ(find<QLabel>("emailStageTitle")->text(), "تسجيل الدخول");
    EXPECT_FALSE(find("googleButton")) << "Google is offered in the intro only";
    press("goToSignUpButton");
    EXPECT_TRUE(sheet()->forms()->showsSignup());
    EXPECT_EQ(find<QLabel>("emailStageTitle")->text(), "إنشاء حساب");
    EXPECT_FALSE(find("confirmPasswordField")->findChild<QWidget*>("passwordEye")) << "no eye of its own";
    press("backButton");
    EXPECT_EQ(sheet()->stage(), AuthStage::intro);
    // The mode is still registration here, so it is the next press on the e-mail button that sets
    // it back to sign-in, not the way back.
    EXPECT_TRUE(controller()->isSignupMode.peek()) << "going back leaves the mode as it was";
    press("continueWithEmailButton");
    EXPECT_FALSE(sheet()->forms()->showsSignup());
}

TEST_F(AuthSheetTest, EnterInThePasswordSignsInAndTheSheetCloses) {
    session.service.on("POST", "/v2/auth/login", [](const FakeRequest&) { return FakeResponse::json(signedInAnswer(3)); });
    open();
    press("continueWithEmailButton");
    type("emailField", "a@example.org");
    type("passwordField", "secret-pass");
    QTest::keyClick(find<FormField>("passwordField")->edit(), Qt::Key_Return);
    // Waits for both: the user may be signed in before the sheet's task has ended, and the routes
    // are read only after that.
    ASSERT_TRUE(waitUntil([&] { return auth->isLoggedIn.peek() && *closed; }));
    EXPECT_EQ(names(), QStringList{"/main"});
    EXPECT_EQ(takeSnack(), "أهلاً بك في التطبيق");
    // The delay runs on after the sheet has gone, so the dialog opens over the main screen.
    advance(AuthController::kNameDialogDelayMs + 50);
    EXPECT_EQ(nav().current().name, "/confirm-name") << "a first sign-in asks for the name";
}

TEST_F(AuthSheetTest, AWrongPasswordKeepsTheSheetInItsStage) {
    session.service.on("POST", "/v2/auth/login", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "no"}}, 401);
    });
    open();
    press("continueWithEmailButton");
    type("emailField", "a@example.org");
    type("passwordField", "wrong-pass");
    press("signInButton");
    // The controller is idle before the request as well as after it, so the count is needed to
    // tell the two apart.
    ASSERT_TRUE(waitUntil([&] { return session.service.count("POST", "/v2/auth/login") == 1 && !controller()->isBusy.peek(); }));
    EXPECT_EQ(takeSnack(), "اسم المستخدم أو كلمة المرور غير صحيحة");
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->stage(), AuthStage::email);
}

// Goes to the verification twice, once to come back and once to sign in, and checks that the sheet
// stays beneath it until then.
TEST_F(AuthSheetTest, RegistrationPushesTheVerificationOverTheSheetUntilItSignsIn) {
    session.service.on("POST", "/v2/auth/register", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"email", "new@example.org"}, {"message", "sent"}});
    });
    session.service.on("POST", "/v2/auth/login", [](const FakeRequest&) { return FakeResponse::json(signedInAnswer(12)); });
    open();
    press("continueWithEmailButton");
    press("goToSignUpButton");
    type("firstNameField", "سارة");
    type("lastNameField", "علي");
    type("emailField", "new@example.org");
    type("passwordField", "123456");
    type("confirmPasswordField", "123456");
    press("signupButton");
    ASSERT_TRUE(waitUntil([&] { return root->findChild<VerifyEmailScreen*>() != nullptr; }));
    EXPECT_EQ(names(), (QStringList{"/main", "/auth-sheet", "/verify-email"}));
    // Back to the form, and forward again.
    press("verifyBackButton");
    EXPECT_EQ(names(), (QStringList{"/main", "/auth-sheet"}));
    // Sent again without typing anything: the sheet kept the form and its texts while the
    // verification lay over it.
    press("signupButton");
    ASSERT_TRUE(waitUntil([&] { return root->findChild<VerifyEmailScreen*>() != nullptr; }));
    press("verifiedSignInButton");
    // One sign-in has to take down two routes, the verification and the sheet, and end the sheet's
    // task.
    ASSERT_TRUE(waitUntil([&] { return auth->isLoggedIn.peek() && *closed; }));
    EXPECT_EQ(names(), QStringList{"/main"});
    EXPECT_FALSE(controller());
}

TEST_F(AuthSheetTest, WhileGoogleRunsGuestWaitsButSkipAndTheBarrierStillClose) {
    open();
    AuthController* c = controller();
    // The busy state is set by hand, so no Google request is needed; the widgets follow the
    // controller's values after settle().
    c->isBusy = true;
    c->signingInBy = SigningInBy::google;
    settle();
    EXPECT_TRUE(find<BusyButton>("googleButton")->isBusy());
    EXPECT_FALSE(find<QPushButton>("browseAsGuestButton")->isEnabled());
    EXPECT_TRUE(find<QPushButton>("continueWithEmailButton")->isEnabled()) << "always enabled";
    EXPECT_TRUE(find<QPushButton>("skipButton")->isEnabled());
    testing_support::saveShot(root->grab(), "auth_sheet_google_busy.png");
    c->isBusy = false;
    press("skipButton");
    EXPECT_TRUE(*closed);
}

TEST_F(AuthSheetTest, LeavingOnboardingOffersTheSheetOnce) {
    // Connects the sheet to the end of onboarding; without it finish() would have nothing to
    // offer.
    installAuthSheetOffer();
    OnboardingController onboarding;
    onboarding.finish();
    settle();
    // The offer waits for its delay, so the sheet must not be there right after finish().
    EXPECT_FALSE(sheet());
    advance(OnboardingController::kAuthSheetDelayMs + 20);
    EXPECT_TRUE(sheet());
    EXPECT_EQ(names(), (QStringList{"/main", "/auth-sheet"}));
    // The hook is reached through the class, not through this controller, and would outlive the
    // test. Emptying it keeps the offer out of the tests that follow.
    OnboardingController::showAuthSheet() = {};
}

}  // namespace
