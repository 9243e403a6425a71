// The dashboard's three layouts, its history sweep and the donut reveal.

#include "app/presentation/progress/progress.tab.h"
#include "app/presentation/progress/widgets/learning_log_card.widget.h"
#include "app/presentation/progress/widgets/level_donut_card.widget.h"
#include "app/presentation/progress/widgets/numbers_card.widget.h"
#include "app/presentation/progress/widgets/progress_hero_card.widget.h"
#include "app/presentation/progress/widgets/words_journey_card.widget.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/progress/progress_fixture.h"
#include "tests/support/shifted_clock.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace progress_testing {

TEST(ProgressTiersTest, WidthsAcrossTheTiers) {
    const std::pair<int, ProgressDashboardTier> cases[] = {
        {751, ProgressDashboardTier::column},     {752, ProgressDashboardTier::twoColumns},
        {1071, ProgressDashboardTier::twoColumns}, {1072, ProgressDashboardTier::rows},
    };
    for (const auto& [w, tier] : cases) EXPECT_EQ(ProgressTabBody::tierFor(w), tier) << w;
}

class ProgressTabBodyTest : public ProgressTest {
protected:
    // The dashboard in a scrolling list as the progress section shows it.
    ProgressTabBody* dashboard(int width, int height = 700) {
        area = new QScrollArea(root.get());
        area->setWidgetResizable(true);
        area->setFrameShape(QFrame::NoFrame);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* body = new ProgressTabBody(ToolTourKeys{}, area);
        area->setWidget(body);
        area->setLayoutDirection(Qt::RightToLeft);
        area->resize(width, height);
        area->show();
        settle();
        return body;
    }
    void widen(int width) {
        area->resize(width, area->height());
        settle();
    }
    QScrollArea* area = nullptr;
};

TEST_F(ProgressTabBodyTest, ResizingKeepsCardsAndTheirState) {
    AppTheme::instance().reduceMotion = true;
    setProgress({{"أ", 1}, {"ب", 3}});
    auto* body = dashboard(752);
    EXPECT_EQ(body->tier(), ProgressDashboardTier::twoColumns);
    ASSERT_NE(body->donut(), nullptr);
    EXPECT_EQ(body->log()->mode(), LearningLogMode::column);
    ProgressHeroCard* hero = body->hero();
    LearningLogCard* log = body->log();
    LevelDonutCard* donut = body->donut();
    donut->toggleStage(2);
    log->setView(LearningLogCard::RootsView::details);

    widen(1072);
    EXPECT_EQ(body->tier(), ProgressDashboardTier::rows);
    EXPECT_EQ(body->hero(), hero);
    EXPECT_EQ(body->log(), log);
    EXPECT_EQ(body->donut(), donut);
    EXPECT_EQ(donut->selected(), 2);
    EXPECT_EQ(log->view(), LearningLogCard::RootsView::details);
    EXPECT_EQ(log->mode(), LearningLogMode::split);
    EXPECT_EQ(hero->chartHeight(), 64);

    widen(751);
    EXPECT_EQ(body->tier(), ProgressDashboardTier::column);
    EXPECT_EQ(body->donut(), nullptr);
    EXPECT_EQ(body->numbers(), nullptr);
    EXPECT_EQ(log->view(), LearningLogCard::RootsView::details);
    EXPECT_FALSE(hero->hasTapAction());
    EXPECT_EQ(hero->chartHeight(), 46);

    widen(900);
    ASSERT_NE(body->donut(), nullptr);
    EXPECT_FALSE(body->donut()->selected());  // made afresh
}

TEST_F(ProgressTabBodyTest, WithoutSystemGroupsTheDonutKeepsItsHalfOfTheRow) {
    auto* body = dashboard(1280);
    ASSERT_EQ(body->tier(), ProgressDashboardTier::rows);
    ASSERT_NE(body->numbers(), nullptr);
    EXPECT_FALSE(body->numbers()->isVisible());
    const int half = (1232 - 2 * 16 - 16) / 2;  // the rows are capped at 1232
    EXPECT_NEAR(body->spotlight()->width(), half, 1);
    // Groups arriving fill the other half.
    groupService->groups.assignAll({GroupModel::fromJson(groupJson(QStringLiteral("الأنبياء"), true, 40, 5))});
    settle();
    EXPECT_TRUE(body->numbers()->isVisible());
    EXPECT_NEAR(body->numbers()->width(), half, 1);
    EXPECT_NEAR(body->spotlight()->width(), half, 1);
}

TEST_F(ProgressTabBodyTest, ChartHeightInTwoColumns) {
    auto* body = dashboard(887);
    EXPECT_EQ(body->hero()->chartHeight(), 46);
    widen(888);
    EXPECT_EQ(body->hero()->chartHeight(), 64);
}

TEST_F(ProgressTabBodyTest, ASweepFailureIsSaidNotShownAsNoData) {
    service.on("GET", "/v2/progress/history", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
    });
    auto* body = dashboard(600);
    EXPECT_FALSE(body->stats().loaded);
    ASSERT_TRUE(FakeService::waitUntil([&] { return body->hasSwept(); }));
    // Not fetched is not "nothing learned": no hint, the failure in the chart's place.
    EXPECT_TRUE(body->historyFailed());
    EXPECT_FALSE(body->stats().loaded);
    EXPECT_FALSE(body->hero()->showsChartHint());
    EXPECT_TRUE(body->hero()->showsHistoryFailure());
}

TEST_F(ProgressTabBodyTest, SigningOutAfterTheSweepShowsTheNoDataHint) {
    // Learned now, counted this week: on a fixed day, so that no week begins in between.
    testing_support::ShiftedClock clock{testing_support::middayOf(QDate(2026, 6, 17))};
    platform::ScopedClock scoped{clock};
    auth->signIn();
    historyRows = QJsonArray{historyRow(1, QStringLiteral("كتب"), 2, clock.now())};
    auto* body = dashboard(600);
    ASSERT_TRUE(FakeService::waitUntil([&] { return body->hasSwept(); }));
    EXPECT_EQ(body->stats().thisWeek, 1);
    EXPECT_TRUE(body->hero()->showsChart());
    signOut();
    EXPECT_FALSE(learning->history.peek().has_value());
    EXPECT_TRUE(body->stats().loaded);
    EXPECT_EQ(body->stats().thisWeek, 0);
    EXPECT_TRUE(body->hero()->showsChartHint());
}

TEST_F(ProgressTabBodyTest, HistoryAlreadyHeldGivesStatisticsAtOnce) {
    testing_support::ShiftedClock clock{testing_support::middayOf(QDate(2026, 6, 17))};
    platform::ScopedClock scoped{clock};
    ProgressHistoryItem item;
    item.root = QStringLiteral("كتب");
    item.learnedAt = clock.now();
    learning->history = QList<ProgressHistoryItem>{item};
    auto* body = dashboard(600);
    EXPECT_TRUE(body->stats().loaded);
    EXPECT_EQ(body->stats().thisWeek, 1);
}

TEST_F(ProgressTabBodyTest, HeroTapRevealsTheDonutThenItGlowsOnce) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    auto* body = dashboard(900, 500);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    body->hero()->setFocus();
    QTest::keyClick(body->hero(), Qt::Key_Return);
    EXPECT_TRUE(body->isRevealing());
    for (int t = 0; t < ProgressTabBody::kRevealMs + 64; t += 16) clock.advance(16);
    EXPECT_FALSE(body->isRevealing());
    EXPECT_GT(bar->value(), 0);
    const QPoint bottom = body->spotlight()->mapTo(area->viewport(), QPoint(0, body->spotlight()->height()));
    EXPECT_EQ(bottom.y(), area->viewport()->height());
    EXPECT_EQ(body->spotlightTrigger(), 1);
    EXPECT_TRUE(body->spotlight()->isGlowing());
    for (int t = 0; t < 432; t += 16) clock.advance(16);
    EXPECT_GT(body->spotlight()->borderOpacity(), 0.7);
    for (int t = 0; t < ProgressSpotlight::kGlowMs; t += 16) clock.advance(16);
    EXPECT_FALSE(body->spotlight()->isGlowing());
    EXPECT_DOUBLE_EQ(body->spotlight()->borderOpacity(), 0);
}

TEST_F(ProgressTabBodyTest, ReducedMotionJumpsAndDoesNotGlow) {
    AppTheme::instance().reduceMotion = true;
    auto* body = dashboard(900, 500);
    QTest::keyClick(body->hero(), Qt::Key_Return);
    EXPECT_FALSE(body->isRevealing());
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    EXPECT_EQ(body->spotlightTrigger(), 1);
    EXPECT_FALSE(body->spotlight()->isGlowing());
}

TEST_F(ProgressTabBodyTest, ColumnHeroOpensTheStatistics) {
    auto* body = dashboard(600);
    click(body->hero());
    EXPECT_EQ(routeNames(), QStringList({"/main", "/statistics"}));
}

}  // namespace progress_testing
