/*
 * Exercises the home page's widgets without a server: the daily harvest sheet, the quick-learn
 * button, the progress and membership cards, the board carousel and the tree. Progress reaches the
 * widgets through one LearningService in the registry; Harvest puts it there, and a test assigns
 * its progress list and then looks at what the widgets show. Tests that navigate build a NavRoot
 * with animations off, and tests that depend on time install a VirtualClock before building the
 * widget and then advance it by hand. settle() comes between an action and its checks wherever the
 * result needs the event loop. The registry and AppTheme are shared by the whole process, so what
 * a test changes there it also puts back.
 */
#include "app/data/repositories/learning.repository.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/roots/screens/empty_search.screen.h"
#include "app/presentation/roots/screens/roots_tree.screen.h"
#include "app/presentation/roots/widgets/home/daily_harvest.sheet.h"
#include "app/presentation/roots/widgets/home/home_cards.widget.h"
#include "app/presentation/progress/statistics.screen.h"
#include "app/presentation/membership/widgets/membership_cards.widget.h"
#include "platform/navigation/nav_root.h"
#include "tests/support/user_input.h"
#include "platform/time/clock.h"
#include "platform/views/page_view.h"
#include "platform/views/scrolling.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "tests/app/data/learning/learning_fixture.h"
#include "tests/app/presentation/roots/tree/tree_fixture.h"

#include "app/presentation/roots/widgets/tree/roots_tree.widget.h"

#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

using namespace app;
using tree_testing::settle;

namespace {

// Sets three fields and leaves the others at their defaults; the tree test adds progressNextRoots
// itself afterwards.
ProgressLevel learnedAt(const QString& root, double level, QDateTime at) {
    ProgressLevel p;
    p.root = root;
    p.level = level;
    p.updatedAt = at;
    return p;
}

// The order of the members matters: installed is built from clock, so clock has to be declared
// first and is destroyed after it. The destructor's body runs before any member goes, so the
// service leaves the registry while the session it was built on still exists.
struct Harvest {
    learning_testing::LearningSession session;
    // Three in the afternoon local time, turned into UTC. The roots of learnToday carry 08:00
    // local time on the same date, so they count as learned today, and in the past, in whatever
    // time zone the test runs.
    platform::VirtualClock clock{QDateTime(QDate(2026, 5, 4), QTime(15, 0), Qt::LocalTime).toUTC()};
    platform::ScopedClock installed{clock};
    LearningService* learning = nullptr;
    Harvest() {
        // The registry is handed the shared pointer; learning is a plain pointer to the same
        // service and is valid until the destructor removes it.
        learning = platform::Registry::instance().put(
            std::make_shared<LearningService>(std::make_shared<LearningRepository>(session.rest())));
    }
    ~Harvest() { platform::Registry::instance().remove<LearningService>({}, true); }
    // n is the new total for the day, not an addition: learnToday(2) followed by learnToday(3)
    // leaves three roots, not five. The index is also the minute of the time stamp, so n must stay
    // at 60 or below for QTime(8, i) to be valid. Zero gives an empty list.
    void learnToday(int n, double level = 2) {
        QList<ProgressLevel> list;
        for (int i = 0; i < n; ++i)
            list << learnedAt(QString("جذر%1").arg(i), level, QDateTime(QDate(2026, 5, 4), QTime(8, i), Qt::LocalTime));
        learning->progress = list;
    }
};

}  // namespace

TEST(DailyHarvest, CountsAgainstTheGoal) {
    Harvest f;
    struct Case {
        int count, goal;
        const char* line;
        const char* button;
    };
    // The button counts down goal minus count, and the Arabic noun changes with the number: 10 - 1
    // = 9 takes the plural, 10 - 8 = 2 the dual without a numeral, 10 - 9 = 1 the singular, and 20
    // - 3 = 17 the singular form used from 11 up. From the goal onwards, at 10 and at 12, the text
    // invites to new roots, so a negative remainder never shows.
    const Case cases[] = {
        {0, 10, "", "ابدأ التعلّم"},
        {1, 10, "تعلّمت اليوم جذرًا واحدًا — المس جذرًا لترى معناه", "تابع تعلّمك — بقيت 9 جذور"},
        {8, 10, "تعلّمت اليوم 8 جذور — المس جذرًا لترى معناه", "تابع تعلّمك — بقي جذران"},
        {9, 10, "تعلّمت اليوم 9 جذور — المس جذرًا لترى معناه", "تابع تعلّمك — بقي جذر واحد"},
        {10, 10, "تعلّمت اليوم 10 جذور — المس جذرًا لترى معناه", "تعلّم جذورًا جديدة"},
        {12, 10, "تعلّمت اليوم 12 جذرًا — المس جذرًا لترى معناه", "تعلّم جذورًا جديدة"},
        {3, 20, "تعلّمت اليوم 3 جذور — المس جذرًا لترى معناه", "تابع تعلّمك — بقي 17 جذرًا"},
    };
    for (const Case& c : cases) {
        // Replaces the roots of the previous row before the new sheet is built, so the rows don't
        // add up.
        f.learnToday(c.count);
        DailyHarvestSheet sheet(c.goal);
        sheet.resize(390, 600);
        sheet.show();
        settle();
        EXPECT_EQ(sheet.count(), c.count);
        EXPECT_EQ(sheet.countLine(), QString::fromUtf8(c.line)) << c.count;
        EXPECT_EQ(sheet.buttonLabel(), QString::fromUtf8(c.button)) << c.count;
        // One chip for each root learned today, also beyond the goal: 12 roots against a goal of
        // 10 give 12 chips, and 0 roots give none.
        EXPECT_EQ(sheet.chipRoots().size(), c.count);
    }
}

// On a narrow window the harvest is a bottom sheet the user drags: it opens at 0.72 of the
// height and moves between 0.45 and 0.92.
TEST(DailyHarvest, AsABottomSheetItIsDraggedBetweenItsExtents) {
    Harvest f;
    f.learnToday(3);
    platform::NavRoot root;
    // Without animations the page and the sheet have their final geometry once settle() returns,
    // which the exact extents below rely on.
    root.nav().setAnimationsEnabled(false);
    root.nav().setRoutes({{QStringLiteral("/main"), [] { return new QLabel(QStringLiteral("main")); }, nullptr, std::nullopt}});
    root.nav().offAll(QStringLiteral("/main"));
    root.resize(420, 800);
    root.show();
    settle();
    // The task is kept in a variable instead of being awaited, because the test has to work on the
    // sheet while it is still open.
    QCoro::Task<> showing = showDailyHarvestSheet(10);
    settle();
    auto* sheet = root.findChild<DailyHarvestSheet*>();
    ASSERT_TRUE(sheet);
    platform::DraggableSheet* drag = sheet->draggable();
    ASSERT_TRUE(drag);
    EXPECT_DOUBLE_EQ(drag->extent(), 0.72);
    EXPECT_DOUBLE_EQ(drag->minExtent(), 0.45);
    EXPECT_DOUBLE_EQ(drag->maxExtent(), 0.92);
    EXPECT_EQ(sheet->count(), 3);
    // Dragged up by its grab handle past the top, it stops at 0.92; down, it settles above 0.45.
    auto* handle = sheet->findChild<SheetGrabber*>();
    ASSERT_TRUE(handle);
    const QPoint grip = handle->rect().center();
    // 500 px of an 800 px window is 0.625 of its height, which would carry 0.72 to about 1.35. The
    // drag therefore runs well past the upper bound and shows that the extent is held at 0.92.
    testing_support::userDrag(handle, grip, grip - QPoint(0, 500));
    settle();
    EXPECT_DOUBLE_EQ(drag->extent(), 0.92);
    // 280 px is 0.35 of the height, so from 0.92 the finger ends near 0.57, inside the bounds. The
    // checks ask for a range rather than a number, which leaves room for where the sheet comes to
    // rest.
    testing_support::userDrag(handle, handle->rect().center(), handle->rect().center() + QPoint(0, 280));
    settle();
    EXPECT_LT(drag->extent(), 0.72);
    EXPECT_GE(drag->extent(), 0.45);
    // Closes the sheet while root and the waiting task are both still there.
    root.nav().pop();
    settle();
}

TEST(DailyHarvest, FollowsTheProgressListAndReplaysTheChips) {
    Harvest f;
    f.learnToday(2);
    DailyHarvestSheet sheet(10);
    sheet.show();
    settle();
    // Long enough for the first entrance of two chips to finish, so that the fall to 0 further
    // down can be told from an entrance that was still under way.
    f.clock.advance(2000);
    EXPECT_EQ(sheet.chipsEntrance(), 1);
    f.learnToday(3);  // learned while the sheet is open
    EXPECT_EQ(sheet.count(), 3);
    // The virtual clock has not moved since the list changed, so a restarted entrance must stand
    // at exactly 0.
    EXPECT_EQ(sheet.chipsEntrance(), 0);
    // 646 ms in all: 60 ms for each of the three chips, 450 ms, and 16 ms to spare. If the number
    // of chips above changes, the first factor has to follow.
    f.clock.advance(3 * 60 + 450 + 16);
    EXPECT_EQ(sheet.chipsEntrance(), 1);
    AppTheme::instance().reduceMotion = true;
    f.learnToday(4);
    EXPECT_EQ(sheet.chipsEntrance(), 1);  // at once
    // AppTheme is one instance for the whole process, so a value left at true would reach the
    // tests that run after this one.
    AppTheme::instance().reduceMotion = false;
}

TEST(DailyHarvest, QuickLearnShowsItsSpinnerUntilPlanLearningHasOpened) {
    QuickLearnButton button(QStringLiteral("ابدأ التعلّم"));
    // Empty until the action has run, so it may be called only after the first click.
    std::optional<std::function<void()>> finish;
    int runs = 0;
    // The gate lives in the coroutine's frame and finish holds a reference to it. finish is
    // therefore good only while the action is suspended at the co_await; once the coroutine has
    // ended, the timer is gone.
    button.action = [&]() -> QCoro::Task<> {
        ++runs;
        QTimer gate;
        gate.setSingleShot(true);
        // A timer of 0 ms fires from the event loop, not inside this call, so the button stays
        // busy until settle() runs the loop.
        finish = [&gate] { gate.start(0); };
        co_await qCoro(&gate, &QTimer::timeout);
    };
    // The click runs the action up to its co_await before returning, which is why the busy state
    // can be checked without settling first.
    button.click();
    EXPECT_TRUE(button.isBusy());
    button.click();  // a second tap while busy does nothing
    EXPECT_EQ(runs, 1);
    (*finish)();
    settle();
    EXPECT_FALSE(button.isBusy());
}

TEST(HomeCards, ProgressCardQuarters) {
    ProgressCard partly(4, {}, 3, 10);
    EXPECT_EQ(partly.missionSubtitle(), QStringLiteral("3 من 10"));
    EXPECT_FALSE(partly.goalReached());
    EXPECT_EQ(partly.missionSpokenLabel(), QStringLiteral("مهمّة اليوم، أنجزت 3 من 10، يفتح تعلّمك اليوم"));
    // Past the goal the subtitle drops the "n of goal" form and names the count alone: 12 against
    // 10 reads as 12 done today.
    ProgressCard met(20, {}, 12, 10);
    EXPECT_EQ(met.missionSubtitle(), QStringLiteral("أنجزت 12 اليوم"));
    EXPECT_TRUE(met.goalReached());
    EXPECT_EQ(met.statsSpokenLabel(), QStringLiteral("20 كلمة تعلّمتها، 0 أيام متتالية، يفتح الإحصائيات"));
    ProgressLevel familiar, mastered, opened;
    familiar.level = 0.5;
    mastered.level = 4;
    opened.level = 1;
    const ProgressCard::Rings r = ProgressCard::ringsOf({familiar, mastered, opened});
    // Three roots at levels 0.5, 4 and 1 give a total of two over the rings, so at least one root
    // counts in none of them.
    EXPECT_EQ(r.reading, 1);  // familiar counts toward the outer ring only
    EXPECT_EQ(r.mastery, 1);
    EXPECT_EQ(r.understanding, 0);
}

// The learned-count quarter opens the statistics, as its hand cursor and its label say.
TEST(HomeCards, TheLearnedCountQuarterOpensTheStatistics) {
    platform::NavRoot root;
    root.nav().setAnimationsEnabled(false);
    // The statistics page is a plain label here, so the test depends on the route's name and not
    // on what that screen needs in order to load.
    root.nav().setRoutes({{QStringLiteral("/main"), [] { return new QLabel(QStringLiteral("main")); }, nullptr, std::nullopt},
                          {QString::fromLatin1(kStatisticsRoute), [] { return new QLabel(QStringLiteral("statistics")); }, nullptr,
                           std::nullopt}});
    root.nav().offAll(QStringLiteral("/main"));
    root.resize(420, 300);
    root.show();
    settle();
    // The card is a child of the current page's surface, which places it inside the navigator and
    // lets Qt delete it along with that parent.
    auto* card = new ProgressCard(20, {}, 3, 10, root.nav().surfaceOf(root.nav().current().id));
    card->setGeometry(10, 10, 380, ProgressCard::kHeight);
    card->show();
    settle();
    EXPECT_EQ(card->statsTile()->cursor().shape(), Qt::PointingHandCursor);
    testing_support::userClick(card->statsTile());
    settle();
    EXPECT_EQ(root.nav().current().name, QString::fromLatin1(kStatisticsRoute));
}

// The home's tree as a new learner meets it: bare, it takes no click and says how it grows; with
// a root learned, a click anywhere on it opens the full tree with those roots and the buds.
TEST(HomeTree, ABareTreeSaysHowItGrowsALearnedOneOpensTheFullTree) {
    Harvest h;
    platform::NavRoot root;
    root.nav().setAnimationsEnabled(false);
    root.nav().setRoutes({{QStringLiteral("/main"), [] { return new EmptySearchScreen; }, nullptr, std::nullopt}});
    root.nav().offAll(QStringLiteral("/main"));
    root.resize(420, 900);
    root.show();
    settle();
    // Both lambdas look the widgets up again on each use, so no pointer taken before the progress
    // list changes is used after it.
    const auto home = [&] { return root.findChild<EmptySearchScreen*>(); };
    const auto block = [&] { return home()->tree()->parentWidget(); };
    ASSERT_TRUE(home() && home()->tree());
    auto* bare = block()->findChild<QLabel*>(QStringLiteral("bareTreeText"));
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->isVisible());
    EXPECT_FALSE(bare->text().isEmpty());
    EXPECT_NE(block()->cursor().shape(), Qt::PointingHandCursor);
    testing_support::userClick(block());
    settle();
    EXPECT_EQ(root.nav().current().name, QStringLiteral("/main"));

    ProgressLevel learned = learnedAt(QStringLiteral("علم"), 3, QDateTime(QDate(2026, 5, 1), QTime(9, 0), Qt::LocalTime));
    // The roots that follow a learned one are what the full tree draws as buds, as the last check
    // of this test shows.
    learned.progressNextRoots = {QStringLiteral("كتب"), QStringLiteral("قرأ")};
    // Assigned while the home is already open: the same screen has to turn from the bare tree to
    // the grown one.
    h.learning->progress = QList<ProgressLevel>{learned};
    settle();
    ASSERT_TRUE(home()->tree());
    EXPECT_EQ(home()->tree()->roots().size(), 1);
    // findChild also finds hidden widgets, so the text must be gone and not merely invisible.
    EXPECT_FALSE(block()->findChild<QLabel*>(QStringLiteral("bareTreeText")));
    EXPECT_EQ(block()->cursor().shape(), Qt::PointingHandCursor);
    // A point a third of the way across, away from the centre, shows that the block as a whole
    // takes the click.
    testing_support::userClick(block(), QPoint(block()->width() / 3, block()->height() / 2));
    settle();
    EXPECT_EQ(root.nav().current().name, QStringLiteral("/roots-tree"));
    auto* full = root.findChild<RootsTreeScreen*>();
    ASSERT_TRUE(full);
    EXPECT_EQ(full->subtitle()->text(), QStringLiteral("جذر واحد تعلّمتها حتى الآن"));
    EXPECT_TRUE(full->leafPositions().contains(QStringLiteral("علم")));
    EXPECT_TRUE(full->buds().contains(QStringLiteral("كتب")));
}

TEST(HomeCards, DailyRingFillsOnTheClock) {
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    DailyRing quarter(1, 4, Qt::green);
    // The extra 16 ms carries the clock past the end of the fill, so the ring is compared at its
    // final value: 1 of 4 is 0.25.
    clock.advance(DailyRing::kFillMs + 16);
    EXPECT_DOUBLE_EQ(quarter.progress(), 0.25);
    DailyRing none(0, 4, Qt::green);
    clock.advance(DailyRing::kFillMs + 16);
    EXPECT_DOUBLE_EQ(none.progress(), 0);
    // 6 of 4 would be 1.5; the ring stops at 1.
    DailyRing full(6, 4, Qt::green);
    clock.advance(DailyRing::kFillMs + 16);
    EXPECT_DOUBLE_EQ(full.progress(), 1);
}

TEST(HomeCards, MembershipCardLinesAndBars) {
    VelvetMembershipCard gold(HomeMembershipLevel::gold, 25, std::nullopt, false);
    EXPECT_EQ(gold.progressLine(), QStringLiteral("★ 25 من 56 · بقي 15 للماسي"));
    // The bar shows the way through the current level and not 25 / 56, which would be about 0.45.
    // With 15 left, diamond begins at 40, and 0.25 fits a gold band that begins at 20: (25 - 20) /
    // (40 - 20).
    EXPECT_DOUBLE_EQ(gold.fraction(), 0.25);
    EXPECT_EQ(gold.title(), QStringLiteral("الذهبي"));  // the level's label
    VelvetMembershipCard diamond(HomeMembershipLevel::diamond, 45, QStringLiteral("سارة"), false);
    EXPECT_EQ(diamond.progressLine(), QStringLiteral("★ 45 من 56 · اكتملت الأوسمة"));
    // Diamond has no next level to count towards, so its bar is measured against all 56, about
    // 0.80.
    EXPECT_DOUBLE_EQ(diamond.fraction(), 45.0 / 56);
    EXPECT_EQ(diamond.title(), QStringLiteral("سارة"));
    // While the membership is loading, the gold level passed in must not show: the title is the
    // neutral one, and the accessible name says that it is loading.
    VelvetMembershipCard pending(HomeMembershipLevel::gold, 0, std::nullopt, true);
    EXPECT_EQ(pending.title(), QStringLiteral("عضويتك"));
    EXPECT_EQ(pending.accessibleName(), QStringLiteral("عضويتك، جارٍ التحميل"));
    VelvetMembershipCard over(HomeMembershipLevel::silver, 30, std::nullopt, false);
    // 30 stars are more than the silver level spans, and the bar is held at 1 instead of running
    // over.
    EXPECT_DOUBLE_EQ(over.fraction(), 1);
}

TEST(HomeCards, TheCarouselTurnsEveryTenSecondsUnlessMotionIsReduced) {
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    {
        HomeBoardCarousel carousel([] { return new QLabel("a"); }, [] { return new QLabel("b"); });
        carousel.resize(390, 158);
        carousel.show();
        settle();
        EXPECT_EQ(carousel.currentPage(), HomeBoardCarousel::kFirstPage);
        EXPECT_TRUE(carousel.hasTimer());
        // Steps of 16 ms let the timer and the page animation run frame by frame instead of in one
        // leap. 663 steps make 10608 ms: the ten seconds up to the turn and about 600 ms for the
        // page to arrive.
        for (int t = 0; t < 10000 + 600; t += 16) clock.advance(16);
        settle();
        EXPECT_EQ(carousel.currentPage(), HomeBoardCarousel::kFirstPage + 1);
        // 625 steps are exactly 10000 ms, which brings the total to 20608 ms, again about 600 ms
        // after a turn is due.
        for (int t = 0; t < 10000; t += 16) clock.advance(16);
        settle();
        EXPECT_EQ(carousel.currentPage(), HomeBoardCarousel::kFirstPage + 2);
    }
    // Set before the second carousel is built, because the check is that it starts without a timer
    // at all. The 30 seconds that follow would otherwise bring three turns.
    AppTheme::instance().reduceMotion = true;
    {
        HomeBoardCarousel carousel([] { return new QLabel("a"); }, [] { return new QLabel("b"); });
        carousel.resize(390, 158);
        carousel.show();
        EXPECT_FALSE(carousel.hasTimer());
        clock.advance(30000);
        EXPECT_EQ(carousel.currentPage(), HomeBoardCarousel::kFirstPage);
    }
    AppTheme::instance().reduceMotion = false;
}

// No Harvest and no signed-in user here. The home still has to become ready and show its content:
// the tree is there but has no roots, and the carousel and the level legend are missing
// altogether, not just empty.
TEST(HomeCards, GuestHomeShowsTheTreeTheGuestCardAndNoBoard) {
    EmptySearchScreen home;
    home.resize(390, 900);
    home.show();
    settle();
    EXPECT_TRUE(home.isReady());  // nobody signed in
    EXPECT_TRUE(home.isShowingContent());
    EXPECT_FALSE(home.carousel());
    ASSERT_TRUE(home.tree());
    EXPECT_TRUE(home.tree()->roots().isEmpty());
    EXPECT_TRUE(home.findChild<HomeGuestCard*>());
    EXPECT_FALSE(home.findChild<HomeLevelLegend*>());
}
