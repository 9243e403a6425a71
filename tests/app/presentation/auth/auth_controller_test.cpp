// The sign-in controller's rules without a screen: the registration form's messages, the e-mail
// pattern, and the stored key of the name confirmation.
#include "app/data/models/user.model.h"
#include "app/presentation/auth/controllers/auth.controller.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// Checks the controller's rules and form state by direct calls, with no service or window. The
// e-mail and sign-up rules run over tables of inputs and expected results, and a failing row
// prints its text and lets the later rows run. The other tests cover which user field goes into
// the stored key, and how toggling, switching modes and closing change the state.
TEST(AuthControllerRulesTest, EmailPatternMatchesTheWholeText) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {"a@example.org", true},
        {"first.last@mail.example.co", true},
        {"أحمد@example.org", true},            // letters outside ASCII before the "@"
        {"\"any text\"@example.org", true},    // a quoted local part
        {"a@[192.168.0.1]", true},
        {"a@example.o", false},                // the last label needs two letters
        {"a@exämple.org", false},              // no letters outside ASCII after the "@"
        {"a@example.org ", false},             // the whole text, untrimmed
        {" a@example.org", false},
        {"a..b@example.org", false},
        {".a@example.org", false},
        {"a@@example.org", false},
        {"a b@example.org", false},
        {"a@example", false},
        {"a@192.168.0.1", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AuthController::isValidEmail(QString::fromUtf8(c.text)), c.valid) << c.text;
}

// The password column is filled only in the confirmPassword rows, where the text is the repeated
// entry and has to equal it exactly: "123456 " fails against "123456" for its trailing space. An
// empty entry gets the request to confirm, not the mismatch message. Five Arabic letters are too
// short although they take ten bytes in UTF-8.
TEST(AuthControllerRulesTest, EachFieldGivesTheMessageOfItsFirstFailingRule) {
    const struct {
        SignupField field;
        const char* text;
        const char* password;
        const char* message;  // "" for none
    } cases[] = {
        {SignupField::firstName, "", "", "الرجاء إدخال الاسم الأول"},
        {SignupField::firstName, " ", "", ""},  // no trimming
        {SignupField::lastName, "", "", "الرجاء إدخال اسم العائلة"},
        {SignupField::email, "", "", "الرجاء إدخال البريد الإلكتروني"},
        {SignupField::email, "nobody", "", "الرجاء إدخال بريد إلكتروني صحيح"},
        {SignupField::email, "a@example.org", "", ""},
        {SignupField::password, "", "", "الرجاء إدخال كلمة المرور"},
        {SignupField::password, "12345", "", "كلمة المرور يجب أن تكون 6 أحرف على الأقل"},
        {SignupField::password, "123456", "", ""},
        // Length in UTF-16 code units: three characters outside the basic plane are six units.
        {SignupField::password, "😀😀😀", "", ""},
        {SignupField::password, "كلمةس", "", "كلمة المرور يجب أن تكون 6 أحرف على الأقل"},
        {SignupField::confirmPassword, "", "123456", "الرجاء تأكيد كلمة المرور"},
        {SignupField::confirmPassword, "123456 ", "123456", "كلمة المرور غير متطابقة"},
        {SignupField::confirmPassword, "123456", "123456", ""},
    };
    for (const auto& c : cases) {
        const auto message = AuthController::validateSignupField(c.field, QString::fromUtf8(c.text), QString::fromUtf8(c.password));
        // A null QString equals an empty one, so a row with "" passes when the validator returns
        // no value.
        EXPECT_EQ(message.value_or(QString()), QString::fromUtf8(c.message)) << c.text;
    }
}

TEST(AuthControllerRulesTest, TheNameKeyUsesTheIdElseTheEmail) {
    User withId;
    withId.id = 42;
    withId.email = QStringLiteral("a@example.org");
    User withoutId;
    withoutId.email = QStringLiteral("a@example.org");
    // withId carries both values, so this shows that the id wins over the e-mail.
    EXPECT_EQ(AuthController::confirmedNameKey(withId), "confirmed_name_42");
    EXPECT_EQ(AuthController::confirmedNameKey(withoutId), "confirmed_name_a@example.org");
}

TEST(AuthControllerRulesTest, TogglesAndModesAndClosingClearsTheTexts) {
    AuthController c(nullptr);
    c.togglePasswordVisibility();
    // One toggle has to give true, so the password starts hidden.
    EXPECT_TRUE(c.isPasswordVisible.peek());
    // Sign-up is entered first so that the false after goToLogin is a real change and not the
    // starting value.
    c.goToSignUp();
    EXPECT_TRUE(c.isSignupMode.peek());
    c.goToLogin();
    EXPECT_FALSE(c.isSignupMode.peek());
    // Both texts are filled first, so finding them empty afterwards shows that closeNow cleared
    // them.
    c.passwordController = QStringLiteral("secret1");
    c.emailController = QStringLiteral("a@example.org");
    c.closeNow();
    EXPECT_TRUE(c.passwordController.peek().isEmpty());
    EXPECT_TRUE(c.emailController.peek().isEmpty());
}

}  // namespace
