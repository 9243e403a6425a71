// The "/auth" screen against the fake service: e-mail sign-in and its failures (only a refusal
// of the credentials reads as a wrong password), registration with its messages and the
// verification screen, the name dialog once per user, the layouts by width, and nothing secret
// in the log or in the stored files.
#include "account_fixture.h"

#include "app/infrastructure/widgets/busy_button.widget.h"
#include "app/presentation/auth/auth.screen.h"
#include "app/presentation/auth/controllers/auth.controller.h"
#include "app/presentation/auth/verify_email.screen.h"
#include "app/presentation/auth/widgets/auth_forms.widget.h"
#include "app/presentation/auth/widgets/confirm_name.dialog.h"
#include "tests/support/semantics_audit.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QTest>

using namespace app;
using namespace account_testing;

namespace {

// Collects every debug-log line while it lives, with the app's debug log switched on (it is off
// by default) as a user who asks for it would.
class LogCapture {
public:
    // Must exist before the code under test logs anything, as lines written earlier are not
    // collected. One capture at a time: the handler finds its object through a single static slot,
    // so a second would take over from the first.
    LogCapture() {
        QLoggingCategory::setFilterRules(QStringLiteral("tavrel.debug=true"));
        // Set before the handler is installed, so the first message already has a list to go to.
        instance() = this;
        // Qt takes a plain function pointer here, so the lambda can't capture `this` and reaches
        // the list through instance(). It takes messages of every type and doesn't pass them on to
        // the previous handler, so they are not printed while the capture lives.
        previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (instance()) instance()->lines << text;
        });
    }
    ~LogCapture() {
        // The old handler goes back first; only then is the slot cleared, so the lambda is no
        // longer installed when its object goes away.
        qInstallMessageHandler(previous_);
        instance() = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    // Joined by newlines, so one contains() searches the whole log at once.
    QString all() const { return lines.join('\n'); }
    QStringList lines;

private:
    // A function-local static gives the captureless handler a place to find the living capture; it
    // is null when there is none, which the handler checks.
    static LogCapture*& instance() {
        static LogCapture* c = nullptr;
        return c;
    }
    QtMessageHandler previous_ = nullptr;
};

// Shared steps for the tests of the full screen. The helpers start actions but don't wait for a
// request to end; each test waits for the state it needs.
class AuthScreenTest : public AccountFixture {
protected:
    // Pushes over whatever is open, so the route below stays and sign-in has somewhere to return
    // to. ASSERT_EQ needs a void function, and on failure it leaves this helper, not the calling
    // test.
    void openAuth() {
        navtest::resultOf(nav().push("/auth"));
        settle();
        ASSERT_EQ(nav().current().name, "/auth");
    }
    // Looked up afresh at each call, because navigation destroys and recreates the screen; null
    // when none is open.
    AuthScreen* screen() const { return root->findChild<AuthScreen*>(); }
    // The registration form filled in for one new learner, then sent.
    void fillSignUpAsSara() {
        // Comes first, because the name and confirmation fields belong to the registration form.
        // The sign-in form must be showing when this helper is called. Nothing is sent here: the
        // caller presses the button or Enter.
        press("goToSignUpButton");
        type("firstNameField", "سارة");
        type("lastNameField", "علي");
        type("emailField", "new@example.org");
        // Six characters is the shortest password the form accepts: the registration test below
        // sees "12345" refused and "123456" sent.
        type("passwordField", "123456");
        type("confirmPasswordField", "123456");
    }
    // Returns right after the press, with the request possibly still running; callers wait on the
    // controller or on the next screen.
    void signUpAsSara() {
        fillSignUpAsSara();
        press("signupButton");
    }
    // Gives the same answer to each sign-in request. The response is captured by value because the
    // handler runs after this function has returned and its parameter is gone.
    void answerLogin(FakeResponse response) {
        session.service.on("POST", "/v2/auth/login", [response](const FakeRequest&) { return response; });
    }
};

TEST_F(AuthScreenTest, AScreenReaderNamesEveryControlOfSignInAndSignUp) {
    openAuth();
    testing_support::expectReadableScreen(root.get(), QStringLiteral("/auth sign-in"));
    // The two forms take turns on one screen, so the second is audited only after switching to it
    // and letting the layout settle.
    press("goToSignUpButton");
    settle();
    testing_support::expectReadableScreen(root.get(), QStringLiteral("/auth sign-up"));
}

// Follows one user through two sign-ins on the same device: the first opens the name dialog, the
// second must not, because the stored key survives the logout.
TEST_F(AuthScreenTest, SignInReturnsToTheScreenBelowWelcomesAndAsksForTheNameOnce) {
    answerLogin(FakeResponse::json(signedInAnswer(7)));
    openAuth();
    EXPECT_TRUE(find("authBackButton")) << "a pushed screen has somewhere to go back to";
    EXPECT_FALSE(find("laterButton")) << "only the only route offers signing in later";
    type("emailField", "a@example.org");
    type("passwordField", "secret-pass");
    press("signInButton");
    // The answer comes through the event loop, so the signed-in state has to be waited for before
    // the routes and the snack are read.
    ASSERT_TRUE(waitUntil([&] { return auth->isLoggedIn.peek(); }));
    // The whole route stack is compared, which also proves that "/auth" was removed and not just
    // covered.
    EXPECT_EQ(names(), QStringList{"/main"});
    EXPECT_EQ(takeSnack(), "أهلاً بك في التطبيق");
    const QJsonObject sent = session.service.requests("POST", "/v2/auth/login").first().jsonObject();
    EXPECT_EQ(sent.value("email").toString(), "a@example.org");
    EXPECT_EQ(sent.value("password").toString(), "secret-pass");

    // About half a second later, the name dialog; the key is stored before it opens.
    advance(AuthController::kNameDialogDelayMs - 20);
    EXPECT_NE(nav().current().name, "/confirm-name");
    advance(40);
    ASSERT_EQ(nav().current().name, "/confirm-name");
    // The key ends in the user's id, 7 from signedInAnswer(7), so another user on the same device
    // would still be asked.
    EXPECT_EQ(session.storage->getBool("confirmed_name_7"), std::optional<bool>(true));
    auto* dialog = root->findChild<ConfirmNameDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->firstNameField()->text(), "أحمد");
    press("confirmNameButton");  // unchanged: closes, sends nothing
    EXPECT_EQ(names(), QStringList{"/main"});
    EXPECT_EQ(session.service.count("PATCH", "/v2/auth/update"), 0);

    // The same user again on this device: no dialog.
    testing_support::runTask(auth->logout(/*offline=*/true));
    settle();
    openAuth();
    type("emailField", "a@example.org");
    type("passwordField", "secret-pass");
    press("signInButton");
    ASSERT_TRUE(waitUntil([&] { return auth->isLoggedIn.peek(); }));
    // Waits well past the delay, so that a missing dialog means it was not scheduled and not
    // merely that it is still to come.
    advance(AuthController::kNameDialogDelayMs + 100);
    EXPECT_EQ(names(), QStringList{"/main"});
}

// A desktop user ends each form with Enter: in the password it signs in, in the confirmation it
// sends the registration.
TEST_F(AuthScreenTest, EnterInTheLastFieldSendsTheForm) {
    answerLogin(FakeResponse::json(signedInAnswer(7)));
    session.service.on("POST", "/v2/auth/register", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"email", "new@example.org"}, {"message", "sent"}});
    });
    openAuth();
    // Sends the key to the line edit inside the field, after giving it focus as the Tab key would,
    // since Enter is handled where the caret stands.
    const auto enterIn = [&](const char* field) {
        QWidget* edit = find<FormField>(field)->edit();
        edit->setFocus(Qt::TabFocusReason);
        testing_support::userKey(edit, Qt::Key_Return);
    };
    // Fills the form without pressing its button, so the one registration counted below can only
    // come from Enter.
    fillSignUpAsSara();
    enterIn("confirmPasswordField");
    ASSERT_TRUE(waitUntil([&] { return root->findChild<VerifyEmailScreen*>() != nullptr; }));
    EXPECT_EQ(session.service.count("POST", "/v2/auth/register"), 1);
    // Leaves the verification screen for the form beneath it, which still shows registration; the
    // next press switches it to sign-in.
    press("verifyBackButton");
    press("goToLoginButton");
    type("emailField", "a@example.org");
    type("passwordField", "secret-pass");
    enterIn("passwordField");
    ASSERT_TRUE(waitUntil([&] { return auth->isLoggedIn.peek(); }));
    // Exactly one request: Enter must not also set off the button and send the form twice.
    EXPECT_EQ(session.service.count("POST", "/v2/auth/login"), 1);
    EXPECT_EQ(names(), QStringList{"/main"});
}

TEST_F(AuthScreenTest, FailuresSayWhatHappenedAndKeepTheFields) {
    // Each row installs its own service behaviour and names the text the user should see. 401 and
    // 400 share the wrong-password text; 500 and a dropped connection must not use it.
    const struct {
        const char* name;
        std::function<void(FakeService&)> serve;
        const char* text;
    } cases[] = {
        {"401", [](FakeService& s) { s.on("POST", "/v2/auth/login", [](const FakeRequest&) {
             return FakeResponse::json(QJsonObject{{"message", "Invalid credentials"}}, 401); }); },
         "اسم المستخدم أو كلمة المرور غير صحيحة"},
        {"400", [](FakeService& s) { s.on("POST", "/v2/auth/login", [](const FakeRequest&) {
             return FakeResponse::json(QJsonObject{{"message", "bad"}}, 400); }); },
         "اسم المستخدم أو كلمة المرور غير صحيحة"},
        {"500", [](FakeService& s) { s.on("POST", "/v2/auth/login", [](const FakeRequest&) {
             return FakeResponse::json(QJsonObject{{"message", "boom"}}, 500); }); },
         "حدث خطأ غير متوقع، إذا استمر الخطأ تواصل مع فريق الدعم"},
        {"offline", [](FakeService& s) {
             // Ends the exchange without any HTTP answer, which is how the app sees a server it
             // can't reach.
             s.onDeferred("POST", "/v2/auth/login", [](testing_support::FakeExchange* e) { e->abort(); }); },
         "لا يمكن الاتصال بالسيرفر، تأكد من اتصالك بالانترنت"},
    };
    openAuth();
    for (const auto& c : cases) {
        // Drops the previous row's handler, so that a row is answered only by what it installs
        // itself.
        session.service.clearHandlers();
        c.serve(session.service);
        type("emailField", "a@example.org");
        type("passwordField", "secret-pass");
        // The service counts over the whole test, so each row compares with its own starting
        // value. The check below accepts more than one new request.
        const int before = session.service.count("POST", "/v2/auth/login");
        press("signInButton");
        ASSERT_TRUE(waitUntil([&] { return !screen()->controller()->isBusy.peek(); })) << c.name;
        EXPECT_GT(session.service.count("POST", "/v2/auth/login"), before) << c.name;
        EXPECT_EQ(takeSnack(), QString::fromUtf8(c.text)) << c.name;
        EXPECT_EQ(nav().current().name, "/auth") << c.name;
        // Also shows that type() replaces the text: by the second row an appended password would
        // read "secret-passsecret-pass".
        EXPECT_EQ(find<FormField>("passwordField")->text(), "secret-pass") << c.name;
        EXPECT_FALSE(auth->isLoggedIn.peek());
    }
}

TEST_F(AuthScreenTest, EmptyFieldsAskForBothAndSpacesCountAsTyped) {
    openAuth();
    // The password is still empty, and that alone is enough for the message; no request may go
    // out.
    type("emailField", " ");
    press("signInButton");
    EXPECT_EQ(takeSnack(), "يرجى إدخال اسم المستخدم وكلمة المرور");
    EXPECT_EQ(session.service.count("POST", "/v2/auth/login"), 0);
    // The answer is a refusal because only the sending matters here: with " " and "x" both fields
    // count as filled.
    answerLogin(FakeResponse::json(QJsonObject{{"message", "no"}}, 401));
    type("passwordField", "x");
    press("signInButton");
    ASSERT_TRUE(waitUntil([&] { return session.service.count("POST", "/v2/auth/login") == 1; }));
    // The address arrives as the single space that was typed, so sign-in neither trims nor checks
    // it before sending.
    EXPECT_EQ(session.service.requests("POST", "/v2/auth/login").first().jsonObject().value("email").toString(), " ");
}

TEST_F(AuthScreenTest, TextsSurviveSwitchingFormsAndTheEyeShowsBothPasswords) {
    openAuth();
    type("emailField", "a@example.org");
    type("passwordField", "secret-pass");
    press("goToSignUpButton");
    ASSERT_TRUE(screen()->forms()->showsSignup());
    // Read through the registration form: the address and password typed for sign-in are carried
    // over.
    EXPECT_EQ(find<FormField>("emailField")->text(), "a@example.org");
    EXPECT_EQ(find<FormField>("passwordField")->text(), "secret-pass");
    EXPECT_TRUE(find<FormField>("passwordField")->isTextHidden());
    EXPECT_TRUE(find<FormField>("confirmPasswordField")->isTextHidden());
    // One eye governs both password fields, so the confirmation is revealed without a press of its
    // own.
    press("passwordEye");
    EXPECT_FALSE(find<FormField>("passwordField")->isTextHidden());
    EXPECT_FALSE(find<FormField>("confirmPasswordField")->isTextHidden());
    press("goToLoginButton");
    ASSERT_FALSE(screen()->forms()->showsSignup());
    EXPECT_EQ(find<FormField>("passwordField")->text(), "secret-pass");
    // Switching back keeps the revealed state along with the text; it is not reset to hidden.
    EXPECT_FALSE(find<FormField>("passwordField")->isTextHidden());
}

// Measures painted pixels, because text() says nothing about the side on which the text or the
// password dots are drawn.
TEST_F(AuthScreenTest, AHiddenPasswordStandsOnTheStartSideLikeTheAddress) {
    openAuth();
    // The mean x of the typed text's ink in a field's edit, as a share of its width.
    auto inkCentre = [](QLineEdit* edit) {
        // Counts pixels by opacity, so the edit must not paint an opaque background: then every
        // pixel would count, and the mean would fall just under 0.5 and fail the check.
        const QImage shot = edit->grab().toImage();
        double sum = 0;
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (qAlpha(shot.pixel(x, y)) > 128) {
                    sum += x;
                    ++n;
                }
        // For example, ink from x = 150 to 190 in an edit 200 wide has its mean at 170, which
        // gives 0.85. A picture without ink gives -1, so an edit that drew nothing can't pass as
        // right-aligned.
        return n ? sum / n / shot.width() : -1.0;
    };
    for (const char* name : {"emailField", "passwordField"}) {
        auto* field = find<FormField>(name);
        ASSERT_TRUE(field) << name;
        field->edit()->setFocus();
        // Latin letters run left to right, so their place on the right comes from the field's
        // alignment and not from the direction of the text.
        QTest::keyClicks(field->edit(), QStringLiteral("secret123"));
        settle();
        field->edit()->clearFocus();  // no caret in the picture
        settle();
        // Right to left, the start is the right: what was typed sits there, as the hint did.
        EXPECT_GT(inkCentre(field->edit()), 0.5) << name;
    }
    // Makes sure the password was measured as dots and not as readable text.
    EXPECT_TRUE(find<FormField>("passwordField")->isTextHidden());
}

TEST_F(AuthScreenTest, RegistrationShowsTheMessagesThenVerifiesAndSignsIn) {
    session.service.on("POST", "/v2/auth/register", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"email", "new@example.org"}, {"message", "check your mail"}});
    });
    // Tells the handler which answer is due and lets the test wait for a given attempt.
    int logins = 0;
    session.service.on("POST", "/v2/auth/login", [&logins](const FakeRequest&) {
        // Not activated at the first try; activated at the second.
        return ++logins == 1 ? FakeResponse::json(QJsonObject{{"message", "not verified"}}, 401)
                             : FakeResponse::json(signedInAnswer(11, "سارة"));
    });
    openAuth();
    press("goToSignUpButton");
    // Sent empty on purpose: each field gets its own message, and the form stops before any
    // request.
    press("signupButton");
    EXPECT_EQ(find<FormField>("firstNameField")->error().value_or(""), "الرجاء إدخال الاسم الأول");
    EXPECT_EQ(find<FormField>("emailField")->error().value_or(""), "الرجاء إدخال البريد الإلكتروني");
    EXPECT_EQ(session.service.count("POST", "/v2/auth/register"), 0);
    type("firstNameField", "سارة");
    type("lastNameField", "علي");
    type("emailField", "new@example.org");
    // Five characters, one short of the minimum. Both fields match, so the length is the only
    // thing wrong.
    type("passwordField", "12345");
    type("confirmPasswordField", "12345");
    press("signupButton");
    EXPECT_EQ(find<FormField>("passwordField")->error().value_or(""), "كلمة المرور يجب أن تكون 6 أحرف على الأقل");
    // The message of a corrected field goes away at the next attempt, even though that attempt
    // fails elsewhere.
    EXPECT_FALSE(find<FormField>("firstNameField")->error());
    type("passwordField", "123456");
    type("confirmPasswordField", "123456");
    press("signupButton");
    ASSERT_TRUE(waitUntil([&] { return root->findChild<VerifyEmailScreen*>() != nullptr; }));
    const QJsonObject body = session.service.requests("POST", "/v2/auth/register").first().jsonObject();
    EXPECT_EQ(body.value("first_name").toString(), "سارة");
    EXPECT_EQ(body.value("password").toString(), "123456");
    EXPECT_EQ(find<QLabel>("verifyEmailAddress")->text(), "new@example.org");
    // The verification lies over "/auth", which is still there to go back to if the address was
    // mistyped.
    EXPECT_EQ(names(), (QStringList{"/main", "/auth", "/verify-email"}));
    testing_support::saveShot(root->grab(), "verify_email.png");

    press("verifiedSignInButton");
    // The counter rises when the service answers, before the screen has dealt with the answer, so
    // the wait also needs the screen to be idle again.
    ASSERT_TRUE(waitUntil([&] { return logins == 1 && !root->findChild<VerifyEmailScreen*>()->isBusy(); }));
    // The same 401 that reads as a wrong password on the sign-in form here asks the user to
    // activate the account.
    EXPECT_EQ(takeSnack(), "تأكد من تفعيل حسابك عبر البريد الإلكتروني أولاً");
    EXPECT_EQ(nav().current().name, "/verify-email");
    press("verifiedSignInButton");
    ASSERT_TRUE(waitUntil([&] { return auth->isLoggedIn.peek(); }));
    settle();
    EXPECT_EQ(names(), QStringList{"/main"}) << "nothing to go back to after the verified sign-in";
    // The last request, as the first was the refused one. The address and password come from the
    // registration form; the user did not type them again.
    const QJsonObject login = session.service.requests("POST", "/v2/auth/login").last().jsonObject();
    EXPECT_EQ(login.value("email").toString(), "new@example.org");
    EXPECT_EQ(login.value("password").toString(), "123456");
    advance(AuthController::kNameDialogDelayMs + 100);
    EXPECT_EQ(names(), QStringList{"/main"}) << "the names were just typed: no dialog";
}

TEST_F(AuthScreenTest, RegistrationFailureKeepsTheForm) {
    session.service.on("POST", "/v2/auth/register", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "taken"}}, 409);
    });
    openAuth();
    signUpAsSara();
    // Both conditions are needed: the count shows that the request went out, the idle controller
    // that its failure has been handled.
    ASSERT_TRUE(waitUntil([&] { return session.service.count("POST", "/v2/auth/register") == 1 &&
                                       !screen()->controller()->isBusy.peek(); }));
    // The service said why: its own words.
    EXPECT_EQ(takeSnack(), "taken");
    // The user can correct the address and send again without retyping the names.
    EXPECT_EQ(find<FormField>("firstNameField")->text(), "سارة");
    EXPECT_EQ(nav().current().name, "/auth");
}

// Runs sign-in, registration and Google on one screen per row, since the same failure has
// different texts for sign-in and registration.
TEST_F(AuthScreenTest, EveryAccountActionNamesItsCause) {
    const struct {
        const char* name;
        std::function<void(testing_support::FakeService&)> serve;
        const char* signUp;   // what registration says
        const char* signIn;   // what sign-in says
    } cases[] = {
        {"unreachable",
         [](testing_support::FakeService& s) {
             // The wildcards cover sign-in and registration alike, so one handler per row serves
             // both.
             s.onDeferred("*", "/v2/auth/*", [](testing_support::FakeExchange* e) { e->abort(); });
         },
         "لا يمكن الاتصال بالسيرفر، تأكد من اتصالك بالانترنت", "لا يمكن الاتصال بالسيرفر، تأكد من اتصالك بالانترنت"},
        {"503 without words",
         [](testing_support::FakeService& s) {
             // With no message in the body, each action falls back to a text of its own.
             s.on("*", "/v2/auth/*", [](const FakeRequest&) { return FakeResponse::text("", 503); });
         },
         "حدث خطأ ما أثناء إنشاء الحساب", "حدث خطأ غير متوقع"},
        {"a refusal in the service's words",
         [](testing_support::FakeService& s) {
             // A 403 with a message is passed on word for word by both actions.
             s.on("*", "/v2/auth/*", [](const FakeRequest&) {
                 return FakeResponse::json(QJsonObject{{"message", "الحساب موقوف مؤقتاً"}}, 403);
             });
         },
         "الحساب موقوف مؤقتاً", "الحساب موقوف مؤقتاً"},
        {"a fault keeps its words to itself",
         [](testing_support::FakeService& s) {
             // A 500 also carries a message, but "boom" must not be shown: server faults get the
             // app's own text.
             s.on("*", "/v2/auth/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "boom"}}, 500); });
         },
         "حدث خطأ ما أثناء إنشاء الحساب", "حدث خطأ غير متوقع، إذا استمر الخطأ تواصل مع فريق الدعم"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve(session.service);
        openAuth();
        type("emailField", "new@example.org");
        type("passwordField", "123456");
        press("signInButton");
        ASSERT_TRUE(waitUntil([&] { return !screen()->controller()->isBusy.peek(); }));
        EXPECT_EQ(takeSnack(), QString::fromUtf8(c.signIn));
        // Presses the link to registration first, so it works only while the sign-in form is
        // showing, as it is after a failed sign-in.
        signUpAsSara();
        ASSERT_TRUE(waitUntil([&] { return !screen()->controller()->isBusy.peek(); }));
        EXPECT_EQ(takeSnack(), QString::fromUtf8(c.signUp));
        // Google, in a build without its client identifier, says so whatever the service does.
        press("googleButton");
        ASSERT_TRUE(waitUntil([&] { return !screen()->controller()->isBusy.peek(); }));
        EXPECT_EQ(takeSnack(), "تسجيل الدخول عبر Google غير مُعدّ في هذه النسخة من التطبيق");
        // Removes the screen, so that the next row's openAuth() builds a new one that starts on
        // sign-in.
        navtest::resultOf(nav().offAll("/main"));
        settle();
    }
}

TEST_F(AuthScreenTest, WhileARequestRunsItsButtonsWaitAndTheFieldsStayUsable) {
    // A QPointer turns null if the exchange is deleted, so a request that ended early can't leave
    // a dangling pointer.
    QPointer<testing_support::FakeExchange> held;
    // Keeps the exchange unanswered, which holds the screen in its busy state for as long as the
    // checks need.
    session.service.onDeferred("POST", "/v2/auth/login", [&held](testing_support::FakeExchange* e) { held = e; });
    openAuth();
    type("emailField", "a@example.org");
    type("passwordField", "secret-pass");
    press("signInButton");
    ASSERT_TRUE(waitUntil([&] { return bool(held); }));
    auto* signIn = find<BusyButton>("signInButton");
    EXPECT_TRUE(signIn->isBusy());
    EXPECT_FALSE(signIn->isEnabled());
    // Switching forms is blocked too while the request is in flight.
    EXPECT_FALSE(find<QPushButton>("goToSignUpButton")->isEnabled());
    auto* google = find<BusyButton>("googleButton");
    EXPECT_FALSE(google->isEnabled());
    EXPECT_FALSE(google->isBusy()) << "the spinner is on the button of the method in progress";
    EXPECT_TRUE(find<FormField>("emailField")->edit()->isEnabled());
    testing_support::saveShot(root->grab(), "auth_busy.png");
    // A refusal, so that the screen stays open and the button pointers taken above remain valid
    // for the last checks.
    held->respond(FakeResponse::json(QJsonObject{{"message", "no"}}, 401));
    ASSERT_TRUE(waitUntil([&] { return !signIn->isBusy(); }));
    EXPECT_TRUE(signIn->isEnabled());
}

TEST_F(AuthScreenTest, TheOnlyRouteOffersLaterAndTheLayoutSplitsAt840) {
    // Replaces the whole stack, unlike openAuth(), so there is nothing below to return to and the
    // back button gives way to "later".
    navtest::resultOf(nav().offAll("/auth"));
    settle();
    ASSERT_TRUE(find("laterButton"));
    EXPECT_FALSE(find("authBackButton"));
    // 839 and 840 are the two sides of the limit: the second pane appears at exactly 840. The
    // height stays the same, so only the width can make the difference.
    for (const auto& [width, twoPanes] : {std::pair{839, false}, std::pair{840, true}, std::pair{1280, true}}) {
        root->resize(width, 800);
        settle();
        EXPECT_EQ(screen()->isTwoPane(), twoPanes) << width;
        EXPECT_TRUE(find("laterButton")) << width;
    }
    // With no route below to pop to, "later" has to open the main screen itself.
    press("laterButton");
    EXPECT_EQ(names(), QStringList{"/main"});
}

TEST_F(AuthScreenTest, NothingSecretReachesTheLogOrTheStoredFiles) {
    answerLogin(FakeResponse::json(signedInAnswer(7)));
    // Created before the screen opens, so it covers the whole sign-in.
    LogCapture log;
    openAuth();
    type("emailField", "a@example.org");
    // An unusual string, so that a match in the log or the files can't come from other text.
    type("passwordField", "p4ss-w0rd-xyz");
    press("signInButton");
    ASSERT_TRUE(waitUntil([&] { return auth->isLoggedIn.peek(); }));
    // Guards the checks that follow: on an empty log they would all pass without proving anything.
    ASSERT_TRUE(log.all().contains("[HttpHelper.post] ")) << "the request log was on";
    EXPECT_FALSE(log.all().contains("p4ss-w0rd-xyz"));
    EXPECT_FALSE(log.all().contains("access-7"));
    EXPECT_FALSE(log.all().contains("refresh-7"));
    // The backup is searched together with the main file, since a secret left in either one is
    // still on the disk.
    const QByteArray stored = session.fileOnDisk() + session.backupOnDisk();
    EXPECT_FALSE(stored.contains("p4ss-w0rd-xyz"));
    EXPECT_FALSE(stored.contains("access-7"));
    EXPECT_FALSE(stored.contains("refresh-7"));
}

}  // namespace
