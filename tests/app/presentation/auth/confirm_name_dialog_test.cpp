// The name confirmation dialog against the fake service: unchanged names close it without a
// request, an empty first name is refused, changes are trimmed and sent, and a failure keeps it
// open with the failure's text.
#include "account_fixture.h"

#include "app/presentation/auth/widgets/confirm_name.dialog.h"
#include "tests/support/shots.h"

using namespace app;
using namespace account_testing;

namespace {

// Opens the dialog directly for a user built here, without a sign-in or its delay, and records
// when the dialog's task ends.
class ConfirmNameDialogTest : public AccountFixture {
protected:
    // The default first name has spaces around it, so that a plain open() already tests the
    // trimming. The family name is optional, as it is in User.
    void open(const QString& first = QStringLiteral("  أحمد "), const std::optional<QString>& last = QStringLiteral("Saleh")) {
        User user;
        user.id = 7;
        user.firstName = first;
        user.lastName = last;
        closed = std::make_shared<bool>(false);
        // Without captures, for the coroutine outlives this lambda; its parameters are kept in its
        // own frame until the dialog closes.
        auto wrap = [](QCoro::Task<> t, std::shared_ptr<bool> done) -> QCoro::Task<> {
            co_await std::move(t);
            *done = true;
        };
        wrap(showConfirmNameDialog(user), closed);
        settle();
        ASSERT_TRUE(root->findChild<ConfirmNameDialog*>());
    }
    std::shared_ptr<bool> closed;
};

TEST_F(ConfirmNameDialogTest, FieldsStartTrimmedAndUnchangedNamesSendNothing) {
    open();
    EXPECT_EQ(find<FormField>("confirmFirstName")->text(), "أحمد");
    EXPECT_EQ(find<FormField>("confirmLastName")->text(), "Saleh");
    testing_support::saveShot(root->grab(), "confirm_name.png");
    // Different spaces around the same name: trimmed, it equals the old one, so this counts as
    // unchanged.
    type("confirmFirstName", " أحمد  ");
    press("confirmNameButton");
    // No wait is needed, as nothing is sent and the dialog closes on the press itself.
    EXPECT_TRUE(*closed);
    EXPECT_EQ(session.service.count("PATCH", "/v2/auth/update"), 0);
}

TEST_F(ConfirmNameDialogTest, AFirstNameOfSpacesIsRefused) {
    open();
    // Three spaces trim to nothing, so this is refused as an empty name, although the field has
    // text in it.
    type("confirmFirstName", "   ");
    press("confirmNameButton");
    EXPECT_EQ(takeSnack(), "يرجى إدخال الاسم الأول");
    EXPECT_FALSE(*closed);
}

TEST_F(ConfirmNameDialogTest, ChangesAreTrimmedAndSentAnEmptyFamilyNameToo) {
    // Answers with the names it was sent, so the user checked at the end shows what the app made
    // of the request.
    session.service.on("PATCH", "/v2/auth/update", [](const FakeRequest& r) {
        QJsonObject user = session_testing::userJson(7, r.jsonObject().value("first_name").toString());
        user.insert("last_name", r.jsonObject().value("last_name"));
        return FakeResponse::json(user);
    });
    open();
    type("confirmFirstName", "  محمد ");
    // Trims to an empty text, which differs from "Saleh" and so is a change: this is how a family
    // name is removed.
    type("confirmLastName", "   ");
    QTest::keyClick(find<FormField>("confirmLastName")->edit(), Qt::Key_Return);  // done: confirms
    ASSERT_TRUE(waitUntil([&] { return *closed; }));
    const QJsonObject body = session.service.requests("PATCH", "/v2/auth/update").first().jsonObject();
    EXPECT_EQ(body.value("first_name").toString(), "محمد");
    // Checked apart from the value, because a missing key would also read as an empty string on
    // the next line.
    EXPECT_TRUE(body.contains("last_name"));
    EXPECT_EQ(body.value("last_name").toString(), "");
    // Only the names are sent; the dialog must not touch other parts of the account.
    EXPECT_FALSE(body.contains("mobile"));
    EXPECT_EQ(takeSnack(), "تم حفظ اسمك");
    // The signed-in user held by the app is updated too, not just the one on the service.
    EXPECT_EQ(auth->user.peek()->firstName, "محمد");
}

TEST_F(ConfirmNameDialogTest, AFailureKeepsTheDialogAndItsFields) {
    session.service.on("PATCH", "/v2/auth/update", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "boom"}}, 500);
    });
    open();
    type("confirmFirstName", "محمد");
    press("confirmNameButton");
    // The count alone would be true while the answer is still being handled, so the dialog must be
    // idle as well.
    ASSERT_TRUE(waitUntil([&] { return session.service.count("PATCH", "/v2/auth/update") == 1 &&
                                       !root->findChild<ConfirmNameDialog*>()->isBusy(); }));
    EXPECT_EQ(takeSnack(), "حدث خطأ غير متوقع، إذا استمر الخطأ تواصل مع فريق الدعم");
    EXPECT_FALSE(*closed);
    EXPECT_EQ(find<FormField>("confirmFirstName")->text(), "محمد");
    // After a failure the user can still leave without saving.
    press("confirmNameLaterButton");
    EXPECT_TRUE(*closed);
}

}  // namespace
