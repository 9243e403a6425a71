// The guest sign-in sheet on a real navigator offscreen: its texts, its two buttons and a
// dismissal, and the bare prompt without feature lines.
#include "app/presentation/shared/guest_sign_in.sheet.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/async.h"
#include "tests/support/shots.h"

#include <QLabel>
#include <QPushButton>
#include "test_dirs.h"

using namespace app;

namespace {

// Checks what the guest sign-in sheet shows and what it answers. Each test starts on /main; open()
// shows the sheet and waits for its result in the background, press() clicks a button by object
// name, and the result lands in answer. The helpers settle the event loop before they return, so
// checks can follow directly. The last test goes round the navigator's sheet and builds the prompt
// widget itself.
class GuestSheetTest : public navtest::NavFixture {
protected:
    static void SetUpTestSuite() {
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    void SetUp() override {
        qputenv("TAVREL_DATA_DIR", testdirs::data().toUtf8());
        NavFixture::SetUp();
        nav().setRoutes({navtest::page("/main")});
        navtest::resultOf(nav().offAll("/main"));
        // texts() takes visible labels only, and a label inside a hidden window does not count as
        // visible.
        root->show();
        navtest::settle();
    }
    // Opens the sheet and keeps its answer.
    void open(std::function<void()> onSignIn, std::optional<QString> title = std::nullopt) {
        // A captureless lambda with parameters taken by value: the coroutine outlives open(), and
        // its frame keeps the task and the shared answer alive.
        auto wrap = [](QCoro::Task<std::optional<bool>> t, std::shared_ptr<std::optional<std::optional<bool>>> out)
            -> QCoro::Task<> { *out = co_await std::move(t); };
        // A new holder for each sheet, so an earlier answer cannot pass for this one.
        answer = std::make_shared<std::optional<std::optional<bool>>>();
        if (title) wrap(showGuestProgressSignInSheet(std::move(onSignIn), *title, QStringLiteral("رسالة")), answer);
        else wrap(showGuestProgressSignInSheet(std::move(onSignIn)), answer);
        navtest::settle();
    }
    QStringList texts() const {
        QStringList out;
        for (QLabel* l : root->findChildren<QLabel*>())
            if (l->isVisible()) out << l->text();
        return out;
    }
    void press(const char* name) {
        // A failed ASSERT returns from press() only; the calling test goes on to its own checks.
        auto* b = root->findChild<QPushButton*>(name);
        ASSERT_TRUE(b) << name;
        b->click();
        navtest::settle();
    }
    // Empty outside: the sheet has not returned yet. Set outside but empty inside: dismissed.
    // Otherwise false for continuing as a guest and true for signing in.
    std::shared_ptr<std::optional<std::optional<bool>>> answer;
};

TEST_F(GuestSheetTest, DefaultsShowTheTitleMessageAndFourFeatures) {
    open({});
    ASSERT_TRUE(isAppSheetOpen());
    const QString all = texts().join('\n');
    EXPECT_TRUE(all.contains("تقدمك غير محفوظ!"));
    EXPECT_TRUE(all.contains("أنت تتصفح كزائر، ولا يتم حفظ تقدمك."));
    for (const GuestSignInFeature& f : guestProgressFeatures()) {
        EXPECT_TRUE(all.contains(f.title)) << f.title.toStdString();
        EXPECT_TRUE(all.contains(f.description)) << f.title.toStdString();
    }
    // The loop above would also pass on an empty list; this holds the count at four.
    EXPECT_EQ(guestProgressFeatures().size(), 4);
    testing_support::saveShot(root->grab(), "guest_sheet.png");
}

TEST_F(GuestSheetTest, ButtonsAnswerAndSignInRunsOnceAfterTheSheetCloses) {
    const struct {
        const char* button;
        std::optional<bool> answer;
        int signIns;
    } cases[] = {{"guestContinueButton", false, 0}, {"guestSignInButton", true, 1}};
    for (const auto& c : cases) {
        int signIns = 0;
        // Starts as true, so the check below passes only if the callback ran and found the sheet
        // closed.
        bool openWhenCalled = true;
        open([&] {
            ++signIns;
            openWhenCalled = isAppSheetOpen();
        }, QStringLiteral("عنوان"));
        EXPECT_TRUE(texts().contains("عنوان"));
        press(c.button);
        ASSERT_TRUE(answer->has_value()) << c.button;
        EXPECT_EQ(**answer, c.answer) << c.button;
        EXPECT_EQ(signIns, c.signIns) << c.button;
        if (signIns) { EXPECT_FALSE(openWhenCalled); }
        EXPECT_FALSE(isAppSheetOpen());
    }
    // Dismissed by the barrier: no answer.
    int signIns = 0;
    open([&] { ++signIns; });
    nav().pop();
    navtest::settle();
    ASSERT_TRUE(answer->has_value());
    EXPECT_FALSE(answer->value().has_value());
    EXPECT_EQ(signIns, 0);
}

TEST_F(GuestSheetTest, APromptWithoutFeaturesGoesFromTheMessageToTheButton) {
    int signIns = 0;
    GuestSignInPrompt prompt("عنوان", "رسالة", {}, [&] { ++signIns; }, "lock");
    prompt.resize(360, prompt.sizeHint().height());
    prompt.show();
    navtest::settle();
    QStringList shown;
    // Hidden labels are counted too, so two means the title and the message and no label for a
    // feature.
    for (QLabel* l : prompt.findChildren<QLabel*>()) shown << l->text();
    EXPECT_EQ(shown.size(), 2);
    auto* button = prompt.findChild<QPushButton*>("guestSignInButton");
    ASSERT_TRUE(button);
    button->click();
    EXPECT_EQ(signIns, 1);
}

}  // namespace
