// The hero, level donut and numbers cards over the learning service's progress and the tools
// controller's groups.

#include "app/presentation/progress/statistics.screen.h"
#include "app/presentation/progress/widgets/level_donut_card.widget.h"
#include "app/presentation/progress/widgets/numbers_card.widget.h"
#include "app/presentation/progress/widgets/progress_hero_card.widget.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/progress/progress_fixture.h"

#include <QPushButton>
#include <QScrollArea>

#include <numbers>

namespace progress_testing {

namespace {

// Gives n distinct roots, "ج0" to "ج(n-1)", all at one level. The default level 2 counts as
// learned on the cards; n of 0 gives an empty list, which clears the progress when set.
QList<std::pair<QString, double>> rootsAt(int n, double level = 2) {
    QList<std::pair<QString, double>> rows;
    for (int i = 0; i < n; ++i) rows.append({QStringLiteral("ج%1").arg(i), level});
    return rows;
}

}  // namespace

TEST(WordsCountTest, ArabicCountForms) {
    // The cases sit on the edges of the forms: 1 and 2 are words without a digit, 3 to 10 take the
    // plural, and 0 and 11 upwards take the singular after the number.
    const std::pair<int, QString> cases[] = {
        {0, "0 كلمة"}, {1, "كلمة واحدة"}, {2, "كلمتان"}, {3, "3 كلمات"}, {10, "10 كلمات"}, {11, "11 كلمة"}, {40, "40 كلمة"},
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(wordsCount(n), text) << n;
}

using HeroCardTest = ProgressTest;

TEST_F(HeroCardTest, LevelTextsFollowTheLearnedCount) {
    struct Case {
        int learned;
        QString level, remaining, footer, percent;
    };
    // The left-to-right mark keeps number and sign in order inside right-to-left text. It is part
    // of the card's string, so the comparison needs it.
    const QString lrm = QStringLiteral("\u200E");
    // The percent is the share of the current level's span, not of all words: 28 lies between 10
    // and 30, so (28 - 10) / 20 gives 90%. A count on a threshold already belongs to the next
    // level: 30 starts level three at 0%, with 70 - 30 = 40 to go.
    const Case cases[] = {
        {0, "المستوى الأول", "تبقّى 10 كلمات للمستوى الثاني", "المستوى الثاني عند 10", lrm + "0%"},
        {30, "المستوى الثالث", "تبقّى 40 كلمة للمستوى الرابع", "المستوى الرابع عند 70", lrm + "0%"},
        {9, "المستوى الأول", "تبقّى كلمة واحدة للمستوى الثاني", "المستوى الثاني عند 10", lrm + "90%"},
        {28, "المستوى الثاني", "تبقّى كلمتان للمستوى الثالث", "المستوى الثالث عند 30", lrm + "90%"},
    };
    // One card lives through all the cases, so each pass also proves that it follows a change of
    // progress, downwards too (30 to 9), with no event loop turn in between.
    auto* card = mount(new ProgressHeroCard);
    for (const Case& c : cases) {
        setProgress(rootsAt(c.learned));
        EXPECT_EQ(card->count(), c.learned);
        EXPECT_EQ(card->levelTitle(), c.level);
        EXPECT_EQ(card->remainingText(), c.remaining);
        EXPECT_EQ(card->footerStartText(), c.footer);
        EXPECT_EQ(card->footerEndText(), c.percent);
    }
    // Past the last threshold there is no next level to name, so both texts switch to their
    // closing form.
    setProgress(rootsAt(1400));
    EXPECT_TRUE(card->info().isTop);
    EXPECT_EQ(card->remainingText(), "أكملت المستوى الأخير");
    EXPECT_EQ(card->footerStartText(), "اكتملت رحلة المستويات");
}

TEST_F(HeroCardTest, PillsAndChartFollowTheStatistics) {
    auto* card = mount(new ProgressHeroCard);
    EXPECT_TRUE(card->streakPillText().isEmpty());
    EXPECT_TRUE(card->weekPillText().isEmpty());
    EXPECT_FALSE(card->showsChart());
    EXPECT_FALSE(card->showsChartHint());  // not loaded: an empty area

    ProgressHistoryStats stats;
    stats.loaded = true;
    // Loaded, but with nothing learned in six weeks: the hint takes the chart's place.
    stats.weeklyTotals = {0, 0, 0, 0, 0, 0};
    card->setStats(stats);
    EXPECT_TRUE(card->showsChartHint());

    // A flat line is still a chart: totals above zero are enough, growth is not needed.
    stats.weeklyTotals = {4, 4, 4, 4, 4, 4};
    stats.streakDays = 3;
    stats.thisWeek = 2;
    card->setStats(stats);
    EXPECT_TRUE(card->showsChart());
    EXPECT_EQ(card->streakPillText(), QStringLiteral("\u200E3 أيام"));
    EXPECT_EQ(card->weekPillText(), QStringLiteral("\u200E+2 هذا الأسبوع"));
}

TEST_F(HeroCardTest, TrackGrowsOnTheFrameClockOrAtOnce) {
    platform::VirtualClock clock;
    // The clock is put in place before the card is mounted, so that the growth starts on virtual
    // time and moves only when the test advances it.
    platform::ScopedClock scoped{clock};
    setProgress(rootsAt(5));  // half of level one
    auto* card = mount(new ProgressHeroCard);
    EXPECT_LT(card->trackFraction(), 0.5);
    // Frame-sized steps, run 64 ms past the duration so that a last frame surely falls after the
    // end.
    for (int t = 0; t < ProgressHeroCard::kTrackMs + 64; t += 16) clock.advance(16);
    EXPECT_DOUBLE_EQ(card->trackFraction(), 0.5);

    AppTheme::instance().reduceMotion = true;
    // No advance of the clock here: with reduced motion a new card stands at its final value from
    // the start.
    auto* still = mount(new ProgressHeroCard);
    EXPECT_DOUBLE_EQ(still->trackFraction(), 0.5);
}

TEST_F(HeroCardTest, TapRunsTheActionOrOpensTheStatistics) {
    auto* card = mount(new ProgressHeroCard);
    int taps = 0;
    card->setOnTap([&] { ++taps; });
    click(card);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(routeNames(), QStringList({"/main"}));
    // An empty function removes the action, and the tap falls back to opening the statistics.
    card->setOnTap({});
    click(card);
    EXPECT_EQ(routeNames(), QStringList({"/main", "/statistics"}));
}

TEST(DonutCountsTest, FamiliarCountsAsUnderstanding) {
    QList<ProgressLevel> list;
    // Levels 0, 1 and none count as the first stage (3 roots), 0.5 and 2 as the second (2), 3 and
    // 4 as the third (2). The blank root is dropped, otherwise the third stage would be 3 and the
    // total 8.
    const QList<std::pair<QString, LearningLevel>> rows = {
        {"أ", 0.0}, {"ب", 1.0}, {"ت", 0.5}, {"ث", 2.0}, {"ج", 3.0}, {"ح", 4.0}, {"   ", 4.0}, {"خ", std::nullopt},
    };
    for (const auto& [root, level] : rows) {
        ProgressLevel p;
        p.root = root;
        p.level = level;
        list.append(p);
    }
    EXPECT_EQ(donutCountsOf(list), (DonutCounts{3, 2, 2, 7}));
}

TEST(DonutHitTest, RingBandsAndClockwiseStages) {
    // Shares of 1, 1 and 2 out of 4 make the first quarter, the second quarter and the whole left
    // half.
    std::array<DonutStage, 3> stages{DonutStage{"a", Qt::red, 1}, DonutStage{"b", Qt::green, 1}, DonutStage{"c", Qt::blue, 2}};
    const QPointF c(68, 68);
    const auto at = [&](double angle, double r) {  // clockwise from twelve o'clock
        // Screen y grows downwards, hence the minus before the cosine: angle 0 is straight up and
        // larger angles turn right.
        return c + QPointF(std::sin(angle), -std::cos(angle)) * r;
    };
    const double pi = std::numbers::pi;
    // The quarters end at pi/2 and pi, so 0.3, 0.75 pi and 1.5 pi each lie well inside their
    // slice.
    EXPECT_EQ(donutSliceAt(at(0.3, 56), stages, 4), 0);
    EXPECT_EQ(donutSliceAt(at(pi * 0.75, 56), stages, 4), 1);
    EXPECT_EQ(donutSliceAt(at(pi * 1.5, 56), stages, 4), 2);
    EXPECT_EQ(donutSliceAt(at(0.3, 24), stages, 4), std::nullopt);  // the empty middle
    // The same angle at other distances tests the band alone: it opens between 24 and 24.5 and
    // closes between 84.3 and 84.4.
    EXPECT_EQ(donutSliceAt(at(0.3, 24.5), stages, 4), 0);
    EXPECT_EQ(donutSliceAt(at(0.3, 84.3), stages, 4), 0);
    EXPECT_EQ(donutSliceAt(at(0.3, 84.4), stages, 4), std::nullopt);
    // A total of zero leaves no shares to cut the ring by, so even a point on it hits nothing.
    EXPECT_EQ(donutSliceAt(at(0.3, 56), stages, 0), std::nullopt);
}

using DonutCardTest = ProgressTest;

TEST_F(DonutCardTest, EmptyAndSelection) {
    AppTheme::instance().reduceMotion = true;
    auto* card = mount(new LevelDonutCard);
    EXPECT_EQ(card->centreNumber(), "0");
    EXPECT_EQ(card->centreCaption(), "كلمة تعلّمتها");
    EXPECT_EQ(card->hintText(), "ابدأ التعلّم لتنمو الحلقة");
    EXPECT_EQ(card->levelTitle(), "المستوى الأول");
    // The point is on the ring, 56 above its centre at (68, 68), yet an empty ring has no stage to
    // select.
    card->tapRing(QPointF(68, 12));
    EXPECT_FALSE(card->selected());

    setProgress({{"أ", 1}, {"ب", 2}, {"ت", 3}, {"ث", 4}});
    EXPECT_EQ(card->hintText(), "المس الحلقة لتستكشف مراحل الإتقان");
    // The offset (28, -28) is about 39.6 from the centre at 45 degrees; with one root of four, the
    // first stage covers 90.
    card->tapRing(QPointF(68 + 28, 68 - 28));  // half past one: inside the first quarter
    EXPECT_EQ(card->selected(), 0);
    EXPECT_EQ(card->centreNumber(), "1");
    EXPECT_EQ(card->centreCaption(), "قراءة");
    card->tapRing(QPointF(68, 68));  // the middle clears it
    EXPECT_FALSE(card->selected());

    // The legend chips: a tap, then Enter and Space on the focused chip.
    QWidget* mastery = card->legendChips()[2];
    click(mastery);
    EXPECT_EQ(card->selected(), 2);
    EXPECT_EQ(card->centreNumber(), "2");
    mastery->setFocus();
    // A chip toggles: Enter on the selected stage clears it, and Space selects it again.
    QTest::keyClick(mastery, Qt::Key_Return);
    EXPECT_FALSE(card->selected());
    QTest::keyClick(mastery, Qt::Key_Space);
    EXPECT_EQ(card->selected(), 2);

    // Hover shows the hand.
    card->hoverRing(QPointF(68, 14));
    // Hover is kept apart from the selection: stage 2 was selected just before, and the pointer
    // reports stage 0.
    EXPECT_EQ(card->hovered(), 0);
    EXPECT_EQ(card->ring()->cursor().shape(), Qt::PointingHandCursor);
    card->hoverRing(std::nullopt);
    EXPECT_FALSE(card->hovered());
    EXPECT_EQ(card->ring()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(DonutCardTest, RingGrowsOnTheClockAndOpensTheRoadmap) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    setProgress({{"أ", 1}});
    auto* card = mount(new LevelDonutCard);
    EXPECT_LT(card->growth(), 1);
    for (int t = 0; t < LevelDonutCard::kGrowMs + 64; t += 16) clock.advance(16);
    EXPECT_DOUBLE_EQ(card->growth(), 1);
    card->roadmapButton()->click();
    settle();
    EXPECT_EQ(routeNames(), QStringList({"/main", "/levels-roadmap"}));
}

using NumbersCardTest = ProgressTest;

TEST_F(NumbersCardTest, ColumnsFollowTheWidth) {
    EXPECT_EQ(NumbersCard::columnsFor(500), 3);
    EXPECT_EQ(NumbersCard::columnsFor(468), 2);
    EXPECT_EQ(NumbersCard::columnsFor(300), 2);
    EXPECT_EQ(NumbersCard::columnsFor(1000), 5);
}

TEST_F(NumbersCardTest, SystemGroupsOnlyWithPaletteAndBars) {
    // The card's padding takes 16 on each side, which leaves the 500 that columnsFor turns into
    // three columns.
    auto* card = mount(new NumbersCard, 532);  // 500 inside
    EXPECT_TRUE(card->shown().isEmpty());
    EXPECT_EQ(card->heightForWidth(532), 0);
    QList<GroupModel> groups;
    for (int i = 0; i < 7; ++i) groups << GroupModel::fromJson(groupJson(QStringLiteral("م%1").arg(i), true, 10, i));
    // The user's own group sits among the system ones and must be left out: ten groups go in, nine
    // are shown, in their order.
    groups.insert(2, GroupModel::fromJson(groupJson("mine", false, 5, 5)));
    groups << GroupModel::fromJson(groupJson("no counts", true, 0, 0)) << GroupModel::fromJson(groupJson("over", true, 0, 5));
    groupService->groups.assignAll(groups);
    settle();
    EXPECT_FALSE(card->isHidden());
    ASSERT_EQ(card->shown().size(), 9);
    EXPECT_EQ(card->columns(), 3);
    EXPECT_EQ(NumbersCard::paletteAt(6), NumbersCard::paletteAt(0));
    // Without roots there is nothing to divide by: no progress gives 0, and progress above the
    // count is held at 1.
    EXPECT_DOUBLE_EQ(NumbersCard::fractionOf(card->shown()[7]), 0);
    EXPECT_DOUBLE_EQ(NumbersCard::fractionOf(card->shown()[8]), 1);
    // The first cell lies at the start (right) side.
    EXPECT_GT(card->cellRect(0).left(), card->cellRect(1).left());
    // With three columns, cell 3 is the first of the second row.
    click(card, card->cellRect(3).center().toPoint());
    EXPECT_EQ(routeNames(), QStringList({"/main", "/group-info"}));
    EXPECT_EQ(numbersCardIcon(QStringLiteral("no such icon")).asset(), "book-open");
    EXPECT_EQ(numbersCardIcon(std::nullopt).asset(), "book-open");
    const QString known = islamicIconSet().first().name;
    EXPECT_EQ(numbersCardIcon(known), islamicIconSet().first().icon);
}

using StatisticsScreenTest = ProgressTest;

TEST_F(StatisticsScreenTest, SideBySideFrom900) {
    groupService->groups.assignAll(QList<GroupModel>{GroupModel::fromJson(groupJson("م", true, 10, 3))});
    // The two widths on either side of the breakpoint.
    for (int width : {899, 900}) {
        auto* screen = new StatisticsScreen(root.get());
        screen->setLayoutDirection(Qt::RightToLeft);
        screen->resize(width, 800);
        screen->show();
        settle();
        EXPECT_EQ(screen->isSideBySide(), width >= 900) << width;
        if (width < 900) {
            EXPECT_EQ(screen->numbers()->columns(), 2);
        }
        // The navigator root would own the screen until the test ends, so it goes before the next
        // width is tried.
        delete screen;
    }
}

TEST_F(StatisticsScreenTest, WithoutSystemGroupsTheDonutKeepsItsHalf) {
    auto* screen = new StatisticsScreen(root.get());
    screen->setLayoutDirection(Qt::RightToLeft);
    screen->resize(1000, 800);
    screen->show();
    settle();
    ASSERT_TRUE(screen->isSideBySide());
    EXPECT_FALSE(screen->numbers()->isVisible());
    // (1000 - 32 - 14) / 2 = 477: margins and gap come off first, and the donut does not spread
    // into the hidden card's half. The tolerance of 1 covers rounding.
    EXPECT_NEAR(screen->donut()->width(), (1000 - 32 - 14) / 2, 1);
    delete screen;
}

}  // namespace progress_testing
