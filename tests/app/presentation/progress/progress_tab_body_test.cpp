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

// Checks the dashboard body at its layout bounds, while its history and counts load or fail, and
// when a tap on the hero scrolls to the donut. Tests put their fake service answers, history or
// clock in place first, because building the body starts the loading. They then resize, sign out,
// retry or advance the clock, and read the state back from the same body and its cards.
// ProgressCountsTest builds on the same scrolling setup to tell an unknown count from a real zero.
TEST(ProgressTiersTest, WidthsAcrossTheTiers) {
    // Each bound is tried from both sides: 751 is still one column and 752 is two, 1071 is still
    // two and 1072 is rows.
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
        // Root owns the area and the area owns the body it is given, so tests do not delete
        // either.
        area = new QScrollArea(root.get());
        // The body follows the viewport's width, which is how resizing the area reaches the tier
        // choice. With no frame and no scroll bar the viewport is exactly as wide as asked; a few
        // pixels lost would put 752 in the wrong tier.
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
    // Resizes the area that dashboard() made, so dashboard() must come first. The height stays,
    // and so does the body.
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
    // Sets a selection and a view that are not fresh state, so that a card rebuilt during the
    // resize would be noticed.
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

    // The single column has no donut or numbers card, so the donut pointer taken earlier must not
    // be used from here on. The hero and log pointers stay good.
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
    // The numbers card exists but is hidden while there are no groups. The donut must not stretch
    // into the free space, or it would jump when groups arrive.
    EXPECT_FALSE(body->numbers()->isVisible());
    // 1232 less 48 leaves 1184, so each half is 592. The checks allow one pixel for rounding.
    const int half = (1232 - 2 * 16 - 16) / 2;  // the rows are capped at 1232
    EXPECT_NEAR(body->spotlight()->width(), half, 1);
    // Groups arriving fill the other half.
    groupService->groups.assignAll({GroupModel::fromJson(groupJson(QStringLiteral("الأنبياء"), true, 40, 5))});
    settle();
    EXPECT_TRUE(body->numbers()->isVisible());
    EXPECT_NEAR(body->numbers()->width(), half, 1);
    EXPECT_NEAR(body->spotlight()->width(), half, 1);
}

// Both widths lie within the two-column tier (752 to 1071), so the chart height has its own bound
// at 888, apart from the tier change.
TEST_F(ProgressTabBodyTest, ChartHeightInTwoColumns) {
    auto* body = dashboard(887);
    EXPECT_EQ(body->hero()->chartHeight(), 46);
    widen(888);
    EXPECT_EQ(body->hero()->chartHeight(), 64);
}

TEST_F(ProgressTabBodyTest, ASweepFailureIsSaidNotShownAsNoData) {
    // Replaces the answer before the body exists, since the body's sweep asks for the history
    // without further prompting.
    service.on("GET", "/v2/progress/history", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
    });
    auto* body = dashboard(600);
    EXPECT_FALSE(body->stats().loaded);
    // hasSwept() means the sweep has ended, not that it worked: here it turns true while the
    // statistics stay unloaded.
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
    // Declared after the clock it refers to, so it is destroyed first and never outlives it.
    platform::ScopedClock scoped{clock};
    auth->signIn();
    historyRows = QJsonArray{historyRow(1, QStringLiteral("كتب"), 2, clock.now())};
    auto* body = dashboard(600);
    ASSERT_TRUE(FakeService::waitUntil([&] { return body->hasSwept(); }));
    EXPECT_EQ(body->stats().thisWeek, 1);
    EXPECT_TRUE(body->hero()->showsChart());
    signOut();
    // Signing out empties the history but leaves the statistics loaded with a count of 0. That is
    // what separates this case from a failed sweep, and why the hint appears here and the failure
    // message does not.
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
    // The history is set before the body is built, and the test does not wait for hasSwept(): the
    // statistics must come from what is already held.
    learning->history = QList<ProgressHistoryItem>{item};
    auto* body = dashboard(600);
    EXPECT_TRUE(body->stats().loaded);
    EXPECT_EQ(body->stats().thisWeek, 1);
}

TEST_F(ProgressTabBodyTest, HeroTapRevealsTheDonutThenItGlowsOnce) {
    // This clock moves only through advance(), so the reveal and the glow can be stepped exactly,
    // without real waiting.
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    // A height of 500 makes the content taller than the viewport. Without room to scroll, the
    // reveal would have nothing to show.
    auto* body = dashboard(900, 500);
    QScrollBar* bar = area->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    body->hero()->setFocus();
    QTest::keyClick(body->hero(), Qt::Key_Return);
    EXPECT_TRUE(body->isRevealing());
    // Steps of 16 ms, at least 64 ms past the reveal's length, so that the last frame has surely
    // run.
    for (int t = 0; t < ProgressTabBody::kRevealMs + 64; t += 16) clock.advance(16);
    EXPECT_FALSE(body->isRevealing());
    EXPECT_GT(bar->value(), 0);
    // The reveal ends with the card's lower edge exactly on the viewport's lower edge, measured in
    // viewport coordinates.
    const QPoint bottom = body->spotlight()->mapTo(area->viewport(), QPoint(0, body->spotlight()->height()));
    EXPECT_EQ(bottom.y(), area->viewport()->height());
    EXPECT_EQ(body->spotlightTrigger(), 1);
    EXPECT_TRUE(body->spotlight()->isGlowing());
    // 27 steps of 16 ms make 432 ms, a point within the glow where the border is strong. The next
    // loop adds a whole glow length on top, which carries it past the end.
    for (int t = 0; t < 432; t += 16) clock.advance(16);
    EXPECT_GT(body->spotlight()->borderOpacity(), 0.7);
    for (int t = 0; t < ProgressSpotlight::kGlowMs; t += 16) clock.advance(16);
    EXPECT_FALSE(body->spotlight()->isGlowing());
    EXPECT_DOUBLE_EQ(body->spotlight()->borderOpacity(), 0);
}

// No clock is stepped: with reduced motion the scroll is complete as soon as the key is handled.
// The trigger still counts the reveal, but no glow starts.
TEST_F(ProgressTabBodyTest, ReducedMotionJumpsAndDoesNotGlow) {
    AppTheme::instance().reduceMotion = true;
    auto* body = dashboard(900, 500);
    QTest::keyClick(body->hero(), Qt::Key_Return);
    EXPECT_FALSE(body->isRevealing());
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    EXPECT_EQ(body->spotlightTrigger(), 1);
    EXPECT_FALSE(body->spotlight()->isGlowing());
}

// In the single column there is no donut to reveal, so a click on the hero leads to the statistics
// route instead.
TEST_F(ProgressTabBodyTest, ColumnHeroOpensTheStatistics) {
    auto* body = dashboard(600);
    click(body->hero());
    EXPECT_EQ(routeNames(), QStringList({"/main", "/statistics"}));
}

// The dashboard as an offline guest sees it, and again once the service answers.
class ProgressCountsTest : public ProgressTabBodyTest {
protected:
    // Fails both the counts and the history. Call it before loaded(); a test brings a route back
    // by registering it again.
    void failProgress() {
        service.on("GET", "/v2/progress", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
        });
        service.on("GET", "/v2/progress/history", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
        });
    }
    // Waits for two separate loads, the history sweep and the journey card. It uses EXPECT because
    // ASSERT only works in functions that return void.
    ProgressTabBody* loaded(int width) {
        auto* body = dashboard(width);
        EXPECT_TRUE(FakeService::waitUntil([&] { return body->hasSwept() && !body->journey()->isLoading(); }, 20000));
        settle();
        return body;
    }
    static QStringList legend(const WordsJourneyCard* card) {
        QStringList out;
        for (int i = 0; i < WordsGroup::all().size(); ++i) out << card->legendText(i);
        return out;
    }
};

TEST_F(ProgressCountsTest, AFailedLoadClaimsNoCountOnTheLevelAndGroupCards) {
    AppTheme::instance().reduceMotion = true;
    failProgress();
    auto* body = loaded(1280);
    ProgressHeroCard* hero = body->hero();
    EXPECT_TRUE(hero->countUnknown());
    EXPECT_EQ(hero->countText(), QStringLiteral("—"));
    // Level one would be a claim too: with the count unknown, neither title may name the first
    // level.
    EXPECT_FALSE(hero->levelTitle().contains(QStringLiteral("الأول")));
    EXPECT_TRUE(hero->remainingText().isEmpty());
    EXPECT_TRUE(hero->footerStartText().isEmpty());
    EXPECT_TRUE(hero->footerEndText().isEmpty());
    EXPECT_EQ(hero->trackFraction(), 0);
    EXPECT_TRUE(hero->showsHistoryFailure());
    EXPECT_FALSE(hero->accessibleName().contains(QStringLiteral("0")));

    LevelDonutCard* donut = body->donut();
    ASSERT_NE(donut, nullptr);
    EXPECT_EQ(donut->centreNumber(), QStringLiteral("—"));
    EXPECT_FALSE(donut->levelTitle().contains(QStringLiteral("الأول")));
    EXPECT_NE(donut->hintText(), QStringLiteral("ابدأ التعلّم لتنمو الحلقة"));
    for (const DonutStage& s : donut->stages()) EXPECT_EQ(s.countText(), QStringLiteral("—"));
    // Selecting a stage must not turn the unknown centre into a number either.
    donut->toggleStage(1);
    EXPECT_EQ(donut->centreNumber(), QStringLiteral("—"));

    WordsJourneyCard* journey = body->journey();
    EXPECT_EQ(journey->percentLabel(), QStringLiteral("—"));
    // The left-to-right mark U+200E before the count keeps "—/" in reading order inside Arabic
    // text.
    for (const QString& line : legend(journey)) EXPECT_TRUE(line.contains(QStringLiteral("\u200E—/"))) << line.toStdString();
    EXPECT_TRUE(journey->needsRetry());
    EXPECT_FALSE(journey->retryButton()->isHidden());
}

TEST_F(ProgressCountsTest, ALoadedZeroStillShowsZero) {
    AppTheme::instance().reduceMotion = true;
    // Only the history fails here. The counts load and come back empty, so the cards show a real
    // 0, level one and the starting hint, where a failed load shows dashes.
    service.on("GET", "/v2/progress/history", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
    });
    auto* body = loaded(1280);
    ProgressHeroCard* hero = body->hero();
    EXPECT_FALSE(hero->countUnknown());
    EXPECT_EQ(hero->countText(), QStringLiteral("0"));
    EXPECT_EQ(hero->levelTitle(), QStringLiteral("المستوى الأول"));
    // The second level begins at 10, so a count of 0 leaves 10 to go and the track stands at 0%.
    EXPECT_EQ(hero->remainingText(), QStringLiteral("تبقّى 10 كلمات للمستوى الثاني"));
    EXPECT_EQ(hero->footerStartText(), QStringLiteral("المستوى الثاني عند 10"));
    EXPECT_EQ(hero->footerEndText(), QStringLiteral("\u200E0%"));
    ASSERT_NE(body->donut(), nullptr);
    EXPECT_EQ(body->donut()->centreNumber(), QStringLiteral("0"));
    EXPECT_EQ(body->donut()->hintText(), QStringLiteral("ابدأ التعلّم لتنمو الحلقة"));
    WordsJourneyCard* journey = body->journey();
    EXPECT_FALSE(journey->needsRetry());
    EXPECT_EQ(journey->percentLabel(), QStringLiteral("0.0%"));
    for (const QString& line : legend(journey)) EXPECT_TRUE(line.contains(QStringLiteral("\u200E0/"))) << line.toStdString();
}

TEST_F(ProgressCountsTest, ARetryThatSucceedsShowsTheCounts) {
    AppTheme::instance().reduceMotion = true;
    failProgress();
    auto* body = loaded(1280);
    WordsJourneyCard* journey = body->journey();
    ASSERT_TRUE(journey->needsRetry());
    QString frequent;
    // Takes a root from the loaded index with a count above 40, so that it falls in the first
    // legend group, whose text is checked below.
    for (const RootModel& r : index->allRoots)
        if (r.root && r.count > 40) {
            frequent = *r.root;
            break;
        }
    ASSERT_FALSE(frequent.isEmpty());
    // Two learned rows, of which the journey card counts just one: "zzz" adds to the hero's and
    // the donut's total of 2 but not to the journey's.
    progressRows = QJsonArray{QJsonObject{{"id", 1}, {"level", 3}, {"root", QJsonObject{{"root", frequent}}}},
                              QJsonObject{{"id", 2}, {"level", 1}, {"root", QJsonObject{{"root", QStringLiteral("zzz")}}}}};
    service.on("GET", "/v2/progress", [this](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"data", progressRows}});
    });
    // The retry on the journey card alone must refresh the hero and the donut as well. The history
    // route still fails, so the new numbers come from the counts.
    journey->retryButton()->click();
    ASSERT_TRUE(FakeService::waitUntil([&] { return !journey->isLoading(); }, 20000));
    settle();
    EXPECT_FALSE(journey->needsRetry());
    EXPECT_EQ(journey->learned(), 1);
    EXPECT_TRUE(journey->legendText(0).contains(QStringLiteral("\u200E1/")));
    ProgressHeroCard* hero = body->hero();
    EXPECT_FALSE(hero->countUnknown());
    EXPECT_EQ(hero->countText(), QStringLiteral("2"));
    // Two learned out of the 10 needed leaves 8.
    EXPECT_EQ(hero->remainingText(), QStringLiteral("تبقّى 8 كلمات للمستوى الثاني"));
    EXPECT_EQ(hero->footerStartText(), QStringLiteral("المستوى الثاني عند 10"));
    ASSERT_NE(body->donut(), nullptr);
    EXPECT_EQ(body->donut()->centreNumber(), QStringLiteral("2"));
    EXPECT_EQ(body->donut()->stages()[2].countText(), QStringLiteral("1"));
}

TEST_F(ProgressCountsTest, TheHistoryComingBackAsksTheFailedCountsAgain) {
    AppTheme::instance().reduceMotion = true;
    failProgress();
    auto* body = loaded(1280);
    ASSERT_TRUE(body->hero()->countUnknown());
    service.on("GET", "/v2/progress", [this](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"data", progressRows}});
    });
    // An empty list still counts as a history that has arrived, unlike no value at all. Setting it
    // makes the failed counts load again without a press on retry, so the working route has to be
    // registered before this line.
    learning->history = QList<ProgressHistoryItem>{};
    ASSERT_TRUE(FakeService::waitUntil([&] { return !body->hero()->countUnknown(); }, 10000));
    EXPECT_EQ(body->hero()->countText(), QStringLiteral("0"));
}

}  // namespace progress_testing
