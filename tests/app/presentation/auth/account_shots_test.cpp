// Pictures of the account screens for a person to look at: the sign-in screen at a phone width
// and in two panes, the sheet's two stages and the profile, each in the light and dark themes.
#include "account_fixture.h"

#include "app/presentation/auth/auth.sheet.h"
#include "tests/support/shots.h"

using namespace app;
using namespace account_testing;

namespace {

// Drives the account screens through the fixture's navigator and saves a picture of each state,
// first in the light theme and then in the dark. A test opens its screen once, then hands
// inEachTheme a callback that resizes, presses and shoots. Both passes share that one screen, so a
// callback has to leave it in the state where it began.
class AccountShotsTest : public AccountFixture {
protected:
    void inEachTheme(const std::function<void(const QString& suffix)>& shoot) {
        for (const auto& [mode, suffix] : {std::pair{ThemeMode::light, "light"}, std::pair{ThemeMode::dark, "dark"}}) {
            AppTheme::instance().mode = mode;
            settle();
            advance(400);  // the theme's blend
            shoot(QString::fromLatin1(suffix));
        }
    }
    QImage grab() {
        // inEachTheme waits before the callback runs, so presses and resizes made inside the
        // callback need this further wait on the virtual clock.
        advance(400);  // fades and the sheet's height
        settle();
        return root->grab().toImage();
    }
};

TEST_F(AccountShotsTest, SignInScreen) {
    navtest::resultOf(nav().push("/auth"));
    settle();
    inEachTheme([&](const QString& s) {
        root->resize(420, 860);
        EXPECT_TRUE(testing_support::saveShot(grab(), "auth_phone_" + s + ".png"));
        press("goToSignUpButton");
        press("signupButton");  // the messages under the fields
        EXPECT_TRUE(testing_support::saveShot(grab(), "auth_phone_signup_" + s + ".png"));
        // Returns to the login form, where the dark pass looks for goToSignUpButton again.
        press("goToLoginButton");
        root->resize(1280, 800);
        EXPECT_TRUE(testing_support::saveShot(grab(), "auth_wide_" + s + ".png"));
    });
}

TEST_F(AccountShotsTest, SignInSheet) {
    root->resize(900, 760);
    settle();
    showAuthSheet();
    settle();
    inEachTheme([&](const QString& s) {
        EXPECT_TRUE(testing_support::saveShot(grab(), "auth_sheet_intro_" + s + ".png"));
        press("continueWithEmailButton");
        EXPECT_TRUE(testing_support::saveShot(grab(), "auth_sheet_email_" + s + ".png"));
        press("goToSignUpButton");
        EXPECT_TRUE(testing_support::saveShot(grab(), "auth_sheet_signup_" + s + ".png"));
        // Undoes the two steps in reverse, sign-up to login and then e-mail to intro, so the dark
        // pass starts from the intro.
        press("goToLoginButton");
        press("backButton");
    });
}

TEST_F(AccountShotsTest, Profile) {
    QJsonObject answer = signedInAnswer(7);
    // toObject gives a copy, so the changed user has to be inserted back into the answer.
    QJsonObject user = answer.value("user").toObject();
    user.insert("mobile", "+966501234567");
    answer.insert("user", user);
    session.service.on("POST", "/v2/auth/login", [answer](const FakeRequest&) { return FakeResponse::json(answer); });
    // The login comes before the push so that the session already has its user when the profile
    // opens.
    ASSERT_TRUE(testing_support::runTask(auth->login("a@example.org", "secret-pass")));
    navtest::resultOf(nav().push("/profile"));
    settle();
    inEachTheme([&](const QString& s) {
        root->resize(420, 900);
        EXPECT_TRUE(testing_support::saveShot(grab(), "profile_phone_" + s + ".png"));
        root->resize(1100, 860);
        EXPECT_TRUE(testing_support::saveShot(grab(), "profile_wide_" + s + ".png"));
    });
}

}  // namespace
