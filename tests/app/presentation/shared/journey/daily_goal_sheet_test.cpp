// The daily goal sheet on a real navigator: the preselected option, confirming and dismissing,
// the keyboard, haptics, the revision colours, the revision round's goal step, and screenshots.
#include "tests/app/presentation/learning_path/path_fixture.h"
#include "app/infrastructure/utils/counted_phrases.h"

#include "app/presentation/shared/journey/daily_goal.sheet.h"
#include "app/presentation/revision/revision.open.h"
#include "app/infrastructure/theme/revision_theme.h"

// A named namespace keeps the path fixture's names to this file when files are compiled together.
namespace daily_goal_testing {
using namespace path_testing;

namespace {

// Opens the daily goal sheet over the path fixture's navigator and follows the chosen goal back to
// the caller. ask() awaits the sheet and writes into a shared Answer; open() starts it and hands
// that Answer to the test, which taps, sends keys or pops the sheet and waits for done before it
// reads goal. The revision round's test starts a session instead, so there the goal is read from
// paths.
struct Answer {
    bool done = false;
    // Empty both before the sheet returns and after a dismissal; done tells the two apart.
    std::optional<int> goal;
};

// The arguments are taken by value because the coroutine goes on after open() has returned; the
// shared pointer keeps the Answer alive for it.
QCoro::Task<> ask(std::optional<int> current, bool review, std::shared_ptr<Answer> out) {
    QCoro::Task<std::optional<int>> sheet = showDailyGoalSheet(current, review);
    out->goal = co_await std::move(sheet);
    // Set last, so a test that sees done finds the goal already written.
    out->done = true;
}

class DailyGoalSheetTest : public PathTest {
protected:
    // Looked up on each call, since every open() makes a new sheet; null when none is there.
    DailyGoalSheetContent* sheet() const { return find<DailyGoalSheetContent>(); }
    std::shared_ptr<Answer> open(std::optional<int> current, bool review = false) {
        auto out = std::make_shared<Answer>();
        ask(current, review, out);
        settle();
        return out;
    }
};

TEST_F(DailyGoalSheetTest, AGoalOutsideTheOptionsOpensAtTenAndConfirmingAnswersIt) {
    // The fallback is neither the nearest option nor a cap: 25 lies between 20 and 30 and 100 lies
    // above them all, yet both open at 10.
    for (std::optional<int> current : {std::optional<int>(), std::optional<int>(7), std::optional<int>(25), std::optional<int>(100)}) {
        auto answer = open(current);
        ASSERT_TRUE(sheet());
        EXPECT_EQ(sheet()->selected(), 10);
        EXPECT_TRUE(sheet()->option(10)->isSelected());
        EXPECT_EQ(sheet()->confirmButton()->text(), "اعتمد 10 جذور يومياً");
        tap(sheet()->confirmButton());
        ASSERT_TRUE(FakeService::waitUntil([&] { return answer->done; }));
        EXPECT_EQ(answer->goal, 10);
        // done tells only that the answer came; settling lets the closed sheet go before it is
        // looked up and the next one opens.
        settle();
        EXPECT_FALSE(sheet());
    }
}

TEST_F(DailyGoalSheetTest, EachOptionSelectsItselfAndTheLabelFollows) {
    auto answer = open(30);
    ASSERT_TRUE(sheet());
    EXPECT_EQ(sheet()->selected(), 30);
    // The counted noun changes its form with the number, plural for 10 and singular for 30, so the
    // loop below builds its expected label with arabicCount.
    EXPECT_EQ(sheet()->confirmButton()->text(), "اعتمد 30 جذرًا يومياً");
    for (int goal : kDailyGoalOptions) {
        tap(sheet()->option(goal));
        EXPECT_EQ(sheet()->selected(), goal);
        // Checks the other options too, so a tap must also clear the earlier choice.
        for (int other : kDailyGoalOptions) EXPECT_EQ(sheet()->option(other)->isSelected(), other == goal);
        EXPECT_EQ(sheet()->confirmButton()->text(), QStringLiteral("اعتمد ") + arabicCount(goal, nouns::root(), ArabicCase::accusative) + QStringLiteral(" يومياً"));
    }
    // A selection click per tap, a medium impact on confirming.
    haptics->impacts.clear();
    tap(sheet()->option(15));
    tap(sheet()->confirmButton());
    EXPECT_EQ(haptics->impacts, (QList<HapticImpact>{HapticImpact::selectionClick, HapticImpact::medium}));
    ASSERT_TRUE(FakeService::waitUntil([&] { return answer->done; }));
    EXPECT_EQ(answer->goal, 15);
}

TEST_F(DailyGoalSheetTest, DismissingAfterAChangeAnswersNone) {
    auto answer = open(5);
    tap(sheet()->option(20));
    // Neither the 5 it opened with nor the 20 tapped since may come back.
    nav().pop();
    ASSERT_TRUE(FakeService::waitUntil([&] { return answer->done; }));
    EXPECT_FALSE(answer->goal);
}

TEST_F(DailyGoalSheetTest, ArrowsFollowTheReadingDirectionAndEnterConfirms) {
    auto answer = open(10);
    ASSERT_TRUE(sheet()->isRightToLeft());
    // Right to left: the smallest goal stands at the right.
    EXPECT_GT(sheet()->option(5)->x(), sheet()->option(30)->x());
    // Left leads to the larger goal, from 10 to 15, because the row runs right to left.
    QTest::keyClick(sheet()->option(10), Qt::Key_Left);
    EXPECT_EQ(sheet()->selected(), 15);
    // Each key goes to the option selected at that moment: 15 to 10, 10 to 5, and then no further.
    QTest::keyClick(sheet()->option(15), Qt::Key_Right);
    QTest::keyClick(sheet()->option(10), Qt::Key_Right);
    QTest::keyClick(sheet()->option(5), Qt::Key_Right);  // stays at the end
    EXPECT_EQ(sheet()->selected(), 5);
    QTest::keyClick(sheet()->option(5), Qt::Key_Return);
    ASSERT_TRUE(FakeService::waitUntil([&] { return answer->done; }));
    EXPECT_EQ(answer->goal, 5);
}

TEST_F(DailyGoalSheetTest, ReviewModeChangesOnlyTheColours) {
    auto plain = open(10);
    // Colour and label are kept as values, because this sheet is gone by the time they are
    // compared.
    const QColor appPrimary = AppTheme::of(sheet()->option(10)).colorScheme.primary;
    const QString plainTitle = sheet()->confirmLabel();
    nav().pop();
    ASSERT_TRUE(FakeService::waitUntil([&] { return plain->done; }));
    settle();
    auto review = open(10, true);
    ASSERT_TRUE(sheet());
    EXPECT_EQ(AppTheme::of(sheet()->option(10)).colorScheme.primary, RevisionTheme::light().colorScheme.primary);
    EXPECT_NE(AppTheme::of(sheet()->option(10)).colorScheme.primary, appPrimary);
    EXPECT_EQ(sheet()->confirmLabel(), plainTitle);
    // The selected option is filled with the revision accent.
    const QImage shot = sheet()->option(10)->grab().toImage();
    // The mask drops alpha, so only red, green and blue are compared.
    EXPECT_EQ(QColor(shot.pixel(shot.width() / 2, 6)).rgb() & 0xFFFFFF, RevisionTheme::light().colorScheme.primary.rgb() & 0xFFFFFF);
    nav().pop();
    ASSERT_TRUE(FakeService::waitUntil([&] { return review->done; }));
}

TEST_F(DailyGoalSheetTest, TheRevisionRoundAsksItsGoalThroughTheSheetInReviewColours) {
    struct Case {
        std::optional<int> stored;
        bool askGoal;
        bool asks;
    };
    // With no goal stored the round asks even when not told to; with 20 stored it asks only on
    // request.
    for (const Case c : {Case{std::nullopt, false, true}, Case{20, true, true}, Case{20, false, false}}) {
        // Without this the 15 confirmed in one case would count as stored in the next.
        kv->values.clear();
        if (c.stored) paths->setDailyGoal(*c.stored);
        // Read after the stored goal is set, so the difference below comes from the session alone.
        const int revisionBefore = paths->goalRevision.peek();
        // Held rather than awaited: the session may be waiting on the sheet, which the test must
        // answer first. runTask then sees it through to the end.
        QCoro::Task<> starting = startRevisionSession(c.askGoal);
        settle();
        ASSERT_EQ(bool(sheet()), c.asks);
        if (c.asks) {
            EXPECT_EQ(sheet()->selected(), c.stored.value_or(10));
            EXPECT_EQ(AppTheme::of(sheet()).colorScheme.primary, RevisionTheme::light().colorScheme.primary);
            tap(sheet()->option(15));
            tap(sheet()->confirmButton());
        }
        runTask(std::move(starting));
        // The stored value is read only in the case that does not ask, and that case has one.
        EXPECT_EQ(paths->dailyGoal(), c.asks ? 15 : *c.stored);
        EXPECT_EQ(paths->goalRevision.peek(), revisionBefore + (c.asks ? 1 : 0));
    }
    // Dismissed: nothing stored, nothing started.
    kv->values.clear();
    QCoro::Task<> starting = startRevisionSession(false);
    settle();
    ASSERT_TRUE(sheet());
    nav().pop();
    runTask(std::move(starting));
    EXPECT_FALSE(paths->dailyGoal());
}

TEST_F(DailyGoalSheetTest, Screenshots) {
    for (int width : {390, 1280}) {
        for (const char* look : {"light", "dark", "review"}) {
            // The review look runs in light mode; only the flag passed to open() sets it apart.
            const bool dark = QString(look) == "dark";
            AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
            // Waits for the blend to end as well, or the picture would catch colours between two
            // themes.
            ASSERT_TRUE(FakeService::waitUntil([dark] { return AppTheme::instance().current().isDark() == dark && !AppTheme::instance().isTransitioning(); }));
        settle();
            root->resize(width, 760);
            settle();
            auto answer = open(15, QString(look) == "review");
            ASSERT_TRUE(sheet());
            settle();
            const QImage image = root->grab().toImage();
            EXPECT_TRUE(testing_support::saveShot(image, QString("daily_goal_%1_%2.png").arg(width).arg(look)));
            nav().pop();
            ASSERT_TRUE(FakeService::waitUntil([&] { return answer->done; }));
            settle();
        }
    }
}

}  // namespace

}  // namespace daily_goal_testing
