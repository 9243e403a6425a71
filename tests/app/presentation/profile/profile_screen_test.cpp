// The "/profile" screen and the profile pane against the fake service: the sign-in wall, the
// header, names side by side from medium widths, the country code button and picker, and the
// save button through a save.
#include "tests/app/presentation/auth/account_fixture.h"

#include "app/infrastructure/widgets/busy_button.widget.h"
#include "app/presentation/profile/profile.screen.h"
#include "app/presentation/profile/widgets/country_code_picker.h"
#include "app/presentation/profile/widgets/profile_form.widget.h"
#include "tests/support/semantics_audit.h"
#include "tests/support/shots.h"

using namespace app;
using namespace account_testing;

namespace {

// Drives the profile screen as a user would, through navigation, typed text and clicks, with the
// fake service answering. signIn() and openProfile() are the two building blocks, and their order
// decides what appears: without a user the screen shows the sign-in wall and form() is null, with
// one it shows the filled form. Later tests go through the layout break, the country picker and a
// save whose answer is held back. The last test skips navigation and builds two panes directly to
// show that they share no form state.
class ProfileScreenTest : public AccountFixture {
protected:
    // The defaults give a user with a Saudi number; std::nullopt gives one without a mobile. The
    // route has to be replaced before login runs, because the user comes from its answer.
    void signIn(std::optional<QString> mobile = QStringLiteral("+966501234567"), QString first = QStringLiteral("أحمد"),
                QString last = QStringLiteral("Saleh")) {
        QJsonObject answer = signedInAnswer(7, first);
        QJsonObject user = answer.value("user").toObject();
        user.insert("mobile", mobile ? QJsonValue(*mobile) : QJsonValue(QJsonValue::Null));
        user.insert("last_name", last);
        answer.insert("user", user);
        session.service.on("POST", "/v2/auth/login", [answer](const FakeRequest&) { return FakeResponse::json(answer); });
        // ASSERT_TRUE needs a function returning void and leaves just this helper. The calling
        // test goes on after a failed sign-in.
        ASSERT_TRUE(testing_support::runTask(auth->login("a@example.org", "secret-pass")));
        settle();
    }
    void openProfile() {
        navtest::resultOf(nav().push("/profile"));
        settle();
    }
    ProfileScreen* screen() const { return root->findChild<ProfileScreen*>(); }
    QStringList visibleTexts() const {
        QStringList out;
        // isVisibleTo(root) asks whether a label would show if the root did, so the result does
        // not depend on the root window being on screen.
        for (QLabel* l : root->findChildren<QLabel*>())
            if (l->isVisibleTo(root.get())) out << l->text();
        return out;
    }
};

TEST_F(ProfileScreenTest, AScreenReaderNamesEveryControlOfTheWallAndTheForm) {
    openProfile();
    testing_support::expectReadableScreen(root.get(), QStringLiteral("/profile signed out"));
    // Leaves the signed-out screen before signing in, so the second audit looks at a screen opened
    // with the user already present.
    navtest::resultOf(nav().offAll("/main"));
    settle();
    signIn();
    openProfile();
    ASSERT_TRUE(screen()->form());
    testing_support::expectReadableScreen(root.get(), QStringLiteral("/profile"));
}

TEST_F(ProfileScreenTest, SignedOutShowsTheWallAndNoForm) {
    openProfile();
    ASSERT_TRUE(screen());
    EXPECT_FALSE(screen()->form());
    const QString all = visibleTexts().join('\n');
    EXPECT_TRUE(all.contains("تسجيل الدخول مطلوب"));
    EXPECT_TRUE(all.contains("يجب تسجيل الدخول لتعديل الملف الشخصي"));
    EXPECT_FALSE(find("profileFirstName"));
}

TEST_F(ProfileScreenTest, SigningInThroughTheWallFillsTheFormOnReturn) {
    // The route is set without logging in, because this test signs in through the form fields on
    // "/auth".
    session.service.on("POST", "/v2/auth/login", [](const FakeRequest&) { return FakeResponse::json(signedInAnswer(7)); });
    openProfile();
    AuthState::openSignIn();
    settle();
    ASSERT_EQ(nav().current().name, "/auth");
    type("emailField", "a@example.org");
    type("passwordField", "secret-pass");
    press("signInButton");
    // Waits for both signs, as the login answer arrives asynchronously and the return to
    // "/profile" is a separate step from becoming logged in.
    ASSERT_TRUE(waitUntil([&] { return auth->isLoggedIn.peek() && nav().current().name == "/profile"; }));
    ASSERT_TRUE(screen()->form());
    EXPECT_EQ(find<FormField>("profileFirstName")->text(), "أحمد");
    // Signing out drops the form with its texts.
    testing_support::runTask(auth->logout(true));
    settle();
    EXPECT_FALSE(screen()->form());
}

TEST_F(ProfileScreenTest, TheHeaderAndTheFormShowTheUser) {
    signIn();
    openProfile();
    ASSERT_TRUE(screen()->form());
    ProfileForm* form = screen()->form();
    // One letter is taken from each name, whatever its script: "أحمد" and "Saleh" give "أS". Lower
    // case is raised, so "sara" and "ali" give "SA", and with both names empty a question mark
    // stands in.
    EXPECT_EQ(form->header()->initials(), "أS");
    EXPECT_EQ(form->header()->fullName(), "أحمد Saleh");
    EXPECT_EQ(form->emailField()->text(), "a@example.org");
    EXPECT_TRUE(form->emailField()->edit()->isReadOnly());
    EXPECT_EQ(form->phoneField()->text(), "501234567");
    EXPECT_EQ(form->countryButton()->shownCode(), "+966");
    EXPECT_FALSE(form->countryButton()->showsWhiteFlag());
    EXPECT_FALSE(form->saveButton()->isEnabled()) << "clean";
    EXPECT_EQ(ProfileHeaderWidget::initialsOf("", ""), "?");
    EXPECT_EQ(ProfileHeaderWidget::fullNameOf("", ""), "المستخدم");
    EXPECT_EQ(ProfileHeaderWidget::initialsOf("sara", "ali"), "SA");
}

TEST_F(ProfileScreenTest, NamesStandSideBySideFromMediumWidths) {
    signIn();
    openProfile();
    // 599 and 600 sit on either side of the break: at 599 the names are stacked, at 600 they share
    // a row.
    for (const auto& [width, side] : {std::pair{420, false}, std::pair{599, false}, std::pair{600, true}, std::pair{1000, true}}) {
        root->resize(width, 860);
        settle();
        ProfileForm* form = screen()->form();
        EXPECT_EQ(form->showsNamesSideBySide(), side) << width;
        const QRect first = form->firstNameField()->geometry();
        const QRect last = form->lastNameField()->geometry();
        if (side) {
            EXPECT_EQ(first.top(), last.top()) << width;
        } else {
            // QRect::bottom() is the last row inside the rectangle, so a strict less-than means
            // that the two fields do not overlap.
            EXPECT_LT(first.bottom(), last.top()) << width;
        }
    }
}

TEST_F(ProfileScreenTest, ACodeFromNoListedCountryShowsTheWhiteFlagAndNoCheckedRow) {
    signIn(QStringLiteral("+351912345678"));  // Portugal is not in the list
    openProfile();
    ProfileForm* form = screen()->form();
    // The code is still split from the number and shown although the list has no such country.
    // Only the flag falls back, and the picker opens with its 43 rows and none checked.
    EXPECT_EQ(form->countryButton()->shownCode(), "+351");
    EXPECT_TRUE(form->countryButton()->showsWhiteFlag());
    form->countryButton()->click();
    settle();
    auto* list = root->findChild<CountryCodeList*>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->shownCodes().size(), 43);
    EXPECT_TRUE(list->checkedCodes().isEmpty());
}

TEST_F(ProfileScreenTest, ThePickerFiltersAndATapSetsTheCode) {
    signIn();
    openProfile();
    ProfileForm* form = screen()->form();
    form->countryButton()->click();
    settle();
    auto* list = root->findChild<CountryCodeList*>();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->checkedCodes(), QStringList{"+966"});
    testing_support::saveShot(root->grab(), "country_picker.png");
    type("countrySearchField", "97");
    EXPECT_EQ(list->shownCodes(), (QStringList{"+971", "+973", "+974", "+970"}));
    type("countrySearchField", "مصر");
    EXPECT_EQ(list->shownCodes(), QStringList{"+20"});
    type("countrySearchField", "");
    EXPECT_EQ(list->shownCodes().size(), 43);
    // Narrows the list to Egypt again, so the wanted row is the one left to click.
    type("countrySearchField", "مصر");
    QWidget* row = nullptr;
    // Rows share one object name, so the country is told apart by the "code" property set on each.
    for (QWidget* w : list->findChildren<QWidget*>("countryRow"))
        if (w->property("code") == "+20") row = w;
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton);
    settle();
    // A tap closes the picker as well as setting the code, so the list can no longer be found
    // under the root.
    EXPECT_FALSE(root->findChild<CountryCodeList*>());
    EXPECT_EQ(form->countryButton()->shownCode(), "+20");
    EXPECT_TRUE(form->saveButton()->isEnabled()) << "only the code changed";
}

TEST_F(ProfileScreenTest, TheSaveButtonSpinsDuringASaveAndFieldsShowTheirErrors) {
    signIn();
    openProfile();
    ProfileForm* form = screen()->form();
    // "501" is too short for +966. Pressing save puts the error on the field and sends no request.
    type("profilePhone", "501");
    press("profileSaveButton");
    EXPECT_EQ(form->phoneField()->error().value_or(""), "رقم الهاتف غير صحيح لهذا البلد");
    EXPECT_EQ(session.service.count("PATCH", "/v2/auth/update"), 0);
    // Keeps the request open so the busy state can be examined before an answer exists. QPointer
    // turns null if the exchange is deleted, and the wait below uses it as the sign that the
    // request arrived.
    QPointer<testing_support::FakeExchange> held;
    session.service.onDeferred("PATCH", "/v2/auth/update", [&held](testing_support::FakeExchange* e) { held = e; });
    type("profilePhone", "501234568");
    type("profileFirstName", "محمد");
    press("profileSaveButton");
    ASSERT_TRUE(waitUntil([&] { return bool(held); }));
    EXPECT_TRUE(form->saveButton()->isBusy());
    EXPECT_FALSE(form->saveButton()->isEnabled());
    // The earlier error is gone once the corrected number has passed validation.
    EXPECT_FALSE(form->phoneField()->error());
    const QJsonObject sent = held->request().jsonObject();
    EXPECT_EQ(sent.value("mobile").toString(), "+966501234568");
    EXPECT_EQ(sent.value("first_name").toString(), "محمد");
    // The answer repeats the name and number that were sent, so the returned user agrees with the
    // form and the button is expected to be disabled again.
    QJsonObject user = session_testing::userJson(7, "محمد");
    user.insert("mobile", "+966501234568");
    held->respond(FakeResponse::json(user));
    ASSERT_TRUE(waitUntil([&] { return !form->saveButton()->isBusy(); }));
    EXPECT_FALSE(form->saveButton()->isEnabled()) << "clean again";
    EXPECT_EQ(takeSnack(), "تم حفظ التعديلات");
}

TEST_F(ProfileScreenTest, TwoPanesHoldIndependentForms) {
    // Signing in comes first, since both panes take their starting values from the session's user.
    signIn();
    ProfilePane a, b;
    a.controller()->firstNameController = QStringLiteral("سعيد");
    EXPECT_EQ(b.controller()->firstNameController.peek(), "أحمد");
    EXPECT_NE(a.controller(), b.controller());
    // The field follows a value set on its controller, so writing to the controller is enough to
    // change what the pane shows.
    EXPECT_EQ(a.form()->firstNameField()->text(), "سعيد");
}

}  // namespace
