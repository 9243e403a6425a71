// The profile form's state over the real session against the fake service: loading the phone
// into a code and a local number, clean and dirty, the validators, and what a save sends.
#include "tests/app/presentation/auth/account_fixture.h"

#include "app/presentation/profile/controllers/profile.controller.h"

using namespace app;
using namespace account_testing;

namespace {

// Runs the profile form's controller against a signed-in session whose login and update routes are
// faked. controllerFor() signs a user in first and then calls onInit() by hand, because the
// controller fills its fields from the user the AuthService holds. The tests write to those
// fields, read hasChanges and the validators, and look at the PATCH body the fake service
// received. After a successful save the saved values are the new baseline for hasChanges, and the
// session's user is updated too. The last test needs no session and checks the country list and
// its filter.
class ProfileControllerTest : public AccountFixture {
protected:
    // Signs in a user with this mobile (or none) and makes a controller for them.
    std::shared_ptr<ProfileController> controllerFor(std::optional<QString> mobile, qint64 id = 7) {
        QJsonObject answer = signedInAnswer(id);
        QJsonObject user = answer.value("user").toObject();
        // A missing number is sent as an explicit JSON null instead of dropping the key, so the
        // login answer overrides whatever mobile the template user carries.
        user.insert("mobile", mobile ? QJsonValue(*mobile) : QJsonValue(QJsonValue::Null));
        answer.insert("user", user);
        // The answer is captured by value because the handler stays registered after this
        // function's locals are gone. A later call registers the route again with its own user.
        session.service.on("POST", "/v2/auth/login", [answer](const FakeRequest&) { return FakeResponse::json(answer); });
        const Result<User> signedIn = testing_support::runTask(auth->login("a@example.org", "secret-pass"));
        EXPECT_TRUE(signedIn);
        auto c = std::make_shared<ProfileController>(platform::Registry::instance().findShared<AuthService>());
        c->onInit();
        return c;
    }
    // The service answers a save with the user as updated.
    void answerUpdates() {
        session.service.on("PATCH", "/v2/auth/update", [](const FakeRequest& r) {
            const QJsonObject body = r.jsonObject();
            QJsonObject user = session_testing::userJson(7, body.value("first_name").toString());
            user.insert("last_name", body.value("last_name"));
            // Three cases are kept apart: no key leaves the template user's mobile alone, an empty
            // string is a request to clear and comes back as null, and a number is echoed.
            if (body.contains("mobile"))
                user.insert("mobile", body.value("mobile").toString().isEmpty() ? QJsonValue(QJsonValue::Null) : body.value("mobile"));
            return FakeResponse::json(user);
        });
    }
    // Works just for saves that send a request. The request count is taken before saveProfile(),
    // since neither sign is enough alone: isSaving can be false before the save has started, and
    // the count rises while the answer is still pending. The result of waitUntil is dropped, so
    // after a timeout the caller's own checks have to fail.
    void save(ProfileController& c) {
        const int before = session.service.count("PATCH", "/v2/auth/update");
        c.saveProfile();
        waitUntil([&] { return !c.isSaving.peek() && session.service.count("PATCH", "/v2/auth/update") > before; }, 3000);
        settle();
    }
};

TEST_F(ProfileControllerTest, ASaudiNumberLoadsItsCodeAndLocalNumberClean) {
    auto c = controllerFor(QStringLiteral("+966501234567"));
    EXPECT_EQ(c->countryCode.peek(), "+966");
    EXPECT_EQ(c->phoneController.peek(), "501234567");
    EXPECT_EQ(c->firstNameController.peek(), "أحمد");
    EXPECT_EQ(c->emailController.peek(), "a@example.org");
    EXPECT_FALSE(c->hasChanges.peek());
}

TEST_F(ProfileControllerTest, WithoutAMobileTheDefaultCodeAndEditsBackToCleanAreClean) {
    auto c = controllerFor(std::nullopt);
    EXPECT_EQ(c->countryCode.peek(), "+971");
    EXPECT_TRUE(c->phoneController.peek().isEmpty());
    c->phoneController = QStringLiteral("501234567");
    EXPECT_TRUE(c->hasChanges.peek());
    c->phoneController = QString();
    EXPECT_FALSE(c->hasChanges.peek());
    // The code counts as a change by itself, even while the local number is empty.
    c->setCountryCode(QStringLiteral("+966"));
    EXPECT_TRUE(c->hasChanges.peek()) << "only the code changed";
    c->setCountryCode(QStringLiteral("+971"));
    c->firstNameController = QStringLiteral(" أحمد ");
    EXPECT_FALSE(c->hasChanges.peek()) << "compared trimmed";
}

// "0501234567" has no international code to split off, so the form falls back to +971 and an empty
// number. It still loads clean, which means changes are measured against what the form shows and
// not against the stored text.
TEST_F(ProfileControllerTest, AStoredNumberThatCannotBeReadStillOpensTheForm) {
    auto c = controllerFor(QStringLiteral("0501234567"));
    EXPECT_EQ(c->countryCode.peek(), "+971");
    EXPECT_TRUE(c->phoneController.peek().isEmpty());
    EXPECT_FALSE(c->hasChanges.peek());
}

TEST_F(ProfileControllerTest, ValidatorsOfTheNamesAndThePhone) {
    auto c = controllerFor(std::nullopt);
    EXPECT_EQ(ProfileController::validateFirstName("   ").value_or(""), "الرجاء إدخال الاسم الأول");
    EXPECT_EQ(ProfileController::validateLastName("").value_or(""), "الرجاء إدخال اسم العائلة");
    EXPECT_FALSE(ProfileController::validateFirstName("أ"));
    // The phone is optional, so no text and blanks pass. With +966, "50123" is well formed but too
    // short and gets the country error, while letters anywhere give the format error. An empty
    // error in a row expects no error, matching the value_or below.
    const struct {
        const char* code;
        std::optional<const char*> text;
        const char* error;
    } cases[] = {
        {"+971", std::nullopt, ""},
        {"+971", "  ", ""},
        {"+966", "501234567", ""},
        {"+966", "0501234567", ""},  // the national prefix is allowed
        {"+966", "50123", "رقم الهاتف غير صحيح لهذا البلد"},
        {"+44", "7911 123456", ""},
        {"+966", "abc", "تنسيق الرقم غير صحيح"},
        {"+966", "50x1234567", "تنسيق الرقم غير صحيح"},
    };
    for (const auto& cs : cases) {
        // The validator judges the number for the controller's current code, so the code has to be
        // set before each call.
        c->setCountryCode(cs.code);
        const std::optional<QString> text = cs.text ? std::optional<QString>(QString::fromUtf8(*cs.text)) : std::nullopt;
        EXPECT_EQ(c->validatePhoneNumber(text).value_or(""), QString::fromUtf8(cs.error)) << cs.code << " " << cs.text.value_or("none");
    }
}

TEST_F(ProfileControllerTest, SavingSendsTrimmedNamesAndTheInternationalNumber) {
    answerUpdates();
    auto c = controllerFor(std::nullopt);
    c->firstNameController = QStringLiteral("  محمد ");
    c->setCountryCode(QStringLiteral("+966"));
    // Inner and outer spaces go: "+966" with " 50 123 4567 " is sent as "+966501234567".
    c->phoneController = QStringLiteral(" 50 123 4567 ");
    save(*c);
    const auto updates = session.service.requests("PATCH", "/v2/auth/update");
    // Stops the test here if nothing was sent, because last() must not be called on an empty list.
    ASSERT_FALSE(updates.isEmpty()) << "the save sent nothing";
    const QJsonObject body = updates.last().jsonObject();
    EXPECT_EQ(body.value("first_name").toString(), "محمد");
    // The last name was not touched, yet it is part of the body with its loaded value.
    EXPECT_EQ(body.value("last_name").toString(), "Saleh");
    EXPECT_EQ(body.value("mobile").toString(), "+966501234567");
    EXPECT_FALSE(c->hasChanges.peek());
    EXPECT_EQ(takeSnack(), "تم حفظ التعديلات");
    EXPECT_EQ(auth->user.peek()->mobile, "+966501234567");
    // Back to the values before the save is a change now.
    c->firstNameController = QStringLiteral("أحمد");
    EXPECT_TRUE(c->hasChanges.peek());
}

TEST_F(ProfileControllerTest, AnEmptyPhoneSendsNoKeyButClearingASetOneTellsTheService) {
    answerUpdates();
    auto none = controllerFor(std::nullopt);
    none->lastNameController = QStringLiteral("Ali");
    save(*none);
    EXPECT_FALSE(session.service.requests("PATCH", "/v2/auth/update").last().jsonObject().contains("mobile"));

    // Signs in again as another user who has a number. Requests from the first half stay recorded,
    // which is why the checks read the last one.
    auto set = controllerFor(QStringLiteral("+966501234567"), 8);
    set->phoneController = QString();
    save(*set);
    const QJsonObject body = session.service.requests("PATCH", "/v2/auth/update").last().jsonObject();
    // The key has to be checked by itself: toString() on a missing key gives an empty string as
    // well, so the next line alone could not tell clearing from sending nothing.
    ASSERT_TRUE(body.contains("mobile"));
    EXPECT_EQ(body.value("mobile").toString(), "");
    EXPECT_FALSE(auth->user.peek()->mobile.has_value());
}

TEST_F(ProfileControllerTest, InvalidFormsAndCleanFormsSendNothingAndFailuresStayDirty) {
    session.service.on("PATCH", "/v2/auth/update", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "down"}}, 502);
    });
    auto c = controllerFor(std::nullopt);
    // saveProfile() is called directly here, since save() waits for a new request and would run
    // into its timeout when none is sent.
    c->saveProfile();
    settle();
    EXPECT_EQ(session.service.count("PATCH", "/v2/auth/update"), 0) << "clean";
    c->firstNameController = QStringLiteral("  ");
    c->saveProfile();
    settle();
    EXPECT_EQ(c->fieldErrors.peek().value(ProfileField::firstName), "الرجاء إدخال الاسم الأول");
    EXPECT_EQ(session.service.count("PATCH", "/v2/auth/update"), 0) << "invalid";
    c->firstNameController = QStringLiteral("محمد");
    // The name is valid again, so a request goes out and save() can wait for it even though the
    // answer is a 502.
    save(*c);
    EXPECT_EQ(takeSnack(), "حاول مجدداً بعد قليل، إذا استمر الخطأ تواصل مع فريق الدعم");
    // A failed save leaves the typed text and the dirty state in place, so the user can try again
    // without retyping.
    EXPECT_TRUE(c->hasChanges.peek());
    EXPECT_EQ(c->firstNameController.peek(), "محمد");
}

TEST(ProfileCountriesTest, FortyThreeCountriesFilteredByNameOrCode) {
    EXPECT_EQ(ProfileController::countries().size(), 43);
    EXPECT_EQ(ProfileController::countries().first().code, "+966");
    EXPECT_EQ(ProfileController::countries().first().flag(), QString::fromUtf8("🇸🇦"));
    QStringList codes;
    for (const CountryCode& c : ProfileController::filterCountries("+9")) codes << c.code;
    EXPECT_EQ(codes.size(), 14);
    EXPECT_EQ(codes.first(), "+966");
    codes.clear();
    for (const CountryCode& c : ProfileController::filterCountries("97")) codes << c.code;
    // The match works without the plus sign, and the result keeps the order of the country list:
    // +970 comes last here although it is the smallest.
    EXPECT_EQ(codes, (QStringList{"+971", "+973", "+974", "+970"}));
    QStringList names;
    for (const CountryCode& c : ProfileController::filterCountries("ال")) names << c.name;
    EXPECT_TRUE(names.contains("السعودية"));
    EXPECT_FALSE(names.contains("قطر"));
    EXPECT_EQ(ProfileController::filterCountries("").size(), 43);
}

}  // namespace
