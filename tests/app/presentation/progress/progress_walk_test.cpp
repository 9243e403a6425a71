// The dashboard tried as a person would: by mouse and keys on the real widgets, in the real
// navigator, against the fake service, with a picture at every step (kept in the test's own
// folder, and in $TAVREL_SHOT_DIR when it is set). Signed in with a long history, then signed out.

#include "app/infrastructure/widgets/icon_button.widget.h"
#include "app/infrastructure/widgets/simple_app_bar.widget.h"
#include "app/presentation/progress/progress.tab.h"
#include "app/presentation/progress/statistics.screen.h"
#include "app/presentation/progress/widgets/learning_log_card.widget.h"
#include "app/presentation/progress/widgets/learning_log_parts.h"
#include "app/presentation/progress/widgets/level_donut_card.widget.h"
#include "app/presentation/progress/widgets/numbers_card.widget.h"
#include "app/presentation/progress/widgets/progress_hero_card.widget.h"
#include "app/presentation/shared/root_flip_card.widget.h"
#include "tests/app/presentation/progress/progress_learner_fixture.h"
#include "tests/support/semantics_audit.h"

#include <QScrollArea>

namespace progress_testing {

class ProgressWalkTest : public ProgressLearnerTest {
protected:
    // The progress section as the main route's screen, the statistics route beside it.
    void openDashboard(int width) {
        QList<platform::Page> pages{platform::Page{QStringLiteral("/main"),
                                                   [] { return progressSectionBody(nullptr, 0); }, nullptr, std::nullopt},
                                    statisticsPage()};
        for (const char* r : {"/levels-roadmap", "/group-info", "/learning-path", "/learning-journey", "/auth"})
            pages << navtest::page(QString::fromLatin1(r));
        root->nav().setRoutes(pages);
        navtest::resultOf(root->nav().offAll("/main"));
        root->resize(width, 900);
        settle();
        ASSERT_TRUE(FakeService::waitUntil([&] { return body() && journeyLoaded(root.get()) && !log()->isLoading(); }, 20000));
        settle();
    }
    void resizeWindow(int width) {
        root->resize(width, 900);
        settle();
    }
    ProgressTabBody* body() const { return root->findChild<ProgressTabBody*>(); }
    LearningLogCard* log() const { return body()->log(); }
    QScrollArea* list() const {
        for (QWidget* w = body(); w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
        return nullptr;
    }
    // What the person sees: the window, with the list scrolled to a card.
    void step(const QString& name, QWidget* bringIntoView = nullptr, int waitMs = 0) {
        if (bringIntoView) list()->ensureWidgetVisible(bringIntoView, 0, 16);
        if (waitMs > 0) QTest::qWait(waitMs);  // fills and rings that grow or shrink to their values
        const QImage shot = shoot(root.get(), QStringLiteral("walk-%1-%2").arg(++steps_, 2, 10, QLatin1Char('0')).arg(name));
        EXPECT_EQ(shot.width(), root->width()) << name.toStdString();
    }
    void clickAt(QWidget* w, QPoint at) {
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        settle();
    }
    void pickView(LearningLogCard::RootsView view) {
        auto* toggle = static_cast<LogViewToggle*>(log()->viewToggle());
        clickAt(toggle, toggle->segmentRect(int(view)).center());
        EXPECT_EQ(log()->view(), view);
    }
    void clickDay(QDate day) {
        platform::MonthCalendarView* calendar = log()->calendar();
        clickAt(calendar, calendar->cellRect(day).center().toPoint());
    }
    // Keys go where the focus is, as they would from the keyboard.
    void key(Qt::Key k) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k);
        settle();
    }
    // Meanings as the service sends them, with raw HTML and an image that must not reach the card.
    void serveDefinitions() {
        service.on("GET", "/v3/root/search", [this](const FakeRequest& req) {
            ++definitionRequests;
            const QString root = req.query().queryItemValue("q", QUrl::FullyDecoded);
            const QJsonObject source{{"id", 3}, {"name", "الوسيط"}, {"slug", "wasit"}, {"order", 3}};
            const QString text = QStringLiteral("**%1**: أصلٌ يدلّ على معنى واحد.\n\n- وجهٌ أوّل\n- وجهٌ ثانٍ <img src=\"http://127.0.0.1:1/x.png\"> <b>غامق</b>").arg(root);
            return FakeResponse::json(QJsonArray{QJsonObject{{"root", root}, {"sources", QJsonArray{source}},
                                                             {"def", QJsonArray{QJsonObject{{"sourceId", 3}, {"def", text}}}}}});
        });
    }
    RootFlipCardOverlay* flipCard() const { return root->findChild<RootFlipCardOverlay*>(); }
    bool waitFor(const std::function<bool()>& done, int ms = 5000) { return FakeService::waitUntil(done, ms); }

    int steps_ = 0;
    int definitionRequests = 0;
};

TEST_F(ProgressWalkTest, AScreenReaderNamesEveryControlOfTheDashboardAndTheStatistics) {
    experienced();
    root->activateWindow();
    for (const int width : {560, 1400}) {
        openDashboard(width);
        const QString at = QString::number(width);
        testing_support::expectReadableScreen(root.get(), QStringLiteral("progress ") + at);
        testing_support::expectReadingTabOrder(root.get(), QStringLiteral("progress ") + at);
        navtest::resultOf(root->nav().push(QStringLiteral("/statistics")));
        settle();
        ASSERT_TRUE(root->findChild<StatisticsScreen*>());
        testing_support::expectReadableScreen(root.get(), QStringLiteral("statistics ") + at);
        testing_support::expectReadingTabOrder(root.get(), QStringLiteral("statistics ") + at);
    }
}

TEST_F(ProgressWalkTest, SignedInWithALongHistoryThenSignedOut) {
    experienced();
    serveDefinitions();
    root->activateWindow();
    openDashboard(1280);
    QTest::qWait(1000);  // the cards' first fills and the donut's growth

    // The widest layout: the log beside its calendar, the streak and the week's gain on the hero.
    EXPECT_EQ(body()->tier(), ProgressDashboardTier::rows);
    EXPECT_TRUE(log()->isSideBySide());
    ProgressHeroCard* hero = body()->hero();
    EXPECT_TRUE(hero->stats().loaded);
    EXPECT_GE(hero->stats().streakDays, 5);
    EXPECT_GT(hero->stats().thisWeek, 0);
    EXPECT_EQ(hero->count(), 900);
    ASSERT_NE(body()->numbers(), nullptr);
    EXPECT_TRUE(body()->numbers()->isVisible());
    step("rows");

    // The day's roots in each view, picked with the mouse.
    const QDate today = log()->today();
    EXPECT_EQ(log()->selectedDay(), today);
    // The day's roots come after the log itself: on a busy machine later than the fills' second.
    ASSERT_TRUE(waitFor([&] { return !log()->shownRoots().isEmpty(); }, 20000)) << "the day's roots never showed";
    pickView(LearningLogCard::RootsView::list);
    step("log-list", log());
    pickView(LearningLogCard::RootsView::details);
    step("log-details", log());
    pickView(LearningLogCard::RootsView::grid);

    // A day three back, by mouse; then the keys walk from it (left is the next day right to left).
    const QDate threeBack = today.addDays(-3);
    clickDay(threeBack);
    EXPECT_EQ(log()->selectedDay(), threeBack);
    EXPECT_FALSE(log()->shownRoots().isEmpty());
    step("day-three-back", log());
    key(Qt::Key_Left);
    EXPECT_EQ(log()->selectedDay(), threeBack.addDays(1));
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(log()->selectedDay(), threeBack.addDays(-1));
    key(Qt::Key_PageUp);
    EXPECT_EQ(log()->focusedDay().month(), today.addMonths(-1).month());
    EXPECT_EQ(log()->selectedDay(), threeBack.addDays(-1));  // paging leaves the selection
    step("month-back", log());
    key(Qt::Key_Home);
    EXPECT_EQ(log()->selectedDay(), today);
    EXPECT_EQ(log()->focusedDay(), today);

    // The week format, by its button.
    clickAt(log()->formatButton(), log()->formatButton()->rect().center());
    EXPECT_EQ(log()->format(), LearningLogCard::Format::week);
    step("week", log());

    // A root's flip card, by a click on its chip; Escape closes it.
    ASSERT_FALSE(log()->rootItems().isEmpty());
    QWidget* chip = log()->rootItems().first();
    clickAt(chip, chip->rect().center());
    // Grown out of the chip, it turns to its meaning by itself; a click turns it back.
    ASSERT_TRUE(waitFor([&] {
        return flipCard() && !flipCard()->isGrowing() && !flipCard()->isFlipping() && !flipCard()->isLoading();
    }));
    EXPECT_GT(flipCard()->flipValue(), 0.99);
    EXPECT_EQ(definitionRequests, 1);
    step("flip-back");
    clickAt(flipCard(), flipCard()->cardRect().center().toPoint());
    ASSERT_TRUE(waitFor([&] { return !flipCard()->isFlipping(); }));
    EXPECT_LT(flipCard()->flipValue(), 0.01);
    step("flip-front");
    QTest::keyClick(flipCard(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !flipCard(); }));
    settle();
    EXPECT_EQ(log()->definitionLookups(), 1);
    // The same root again: its meaning comes from the card's own cache.
    clickAt(log()->rootItems().first(), log()->rootItems().first()->rect().center());
    ASSERT_TRUE(waitFor([&] { return flipCard() && !flipCard()->isGrowing(); }));
    QTest::keyClick(flipCard(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !flipCard(); }));
    EXPECT_EQ(definitionRequests, 1);

    // Narrower windows: two columns, then the single column, every card kept with its state.
    resizeWindow(900);
    EXPECT_EQ(body()->tier(), ProgressDashboardTier::twoColumns);
    EXPECT_EQ(log()->mode(), LearningLogMode::column);
    EXPECT_EQ(log()->format(), LearningLogCard::Format::week);
    EXPECT_EQ(body()->hero(), hero);
    step("two-columns");
    resizeWindow(700);
    EXPECT_EQ(body()->tier(), ProgressDashboardTier::column);
    EXPECT_EQ(log()->mode(), LearningLogMode::stacked);
    EXPECT_EQ(body()->donut(), nullptr);
    step("column");
    step("column-log", log());

    // Without the donut on screen the hero opens the statistics; its back button returns.
    list()->ensureWidgetVisible(hero);
    clickAt(hero, hero->rect().center());
    ASSERT_EQ(routeNames(), QStringList({"/main", "/statistics"}));
    settle();
    auto* statistics = root->findChild<StatisticsScreen*>();
    ASSERT_NE(statistics, nullptr);
    ASSERT_NE(statistics->findChild<LevelDonutCard*>(), nullptr);
    EXPECT_EQ(statistics->findChild<LevelDonutCard*>()->total(), 900);
    step("statistics", nullptr, 1000);
    IconButton* back = statistics->findChild<SimpleAppBar*>()->backButton();
    clickAt(back, back->rect().center());
    ASSERT_TRUE(waitFor([&] { return routeNames() == QStringList({"/main"}); }));
    settle();
    EXPECT_EQ(body()->hero(), hero);
    step("back");

    // Signed out: the learner's words, history and streak leave the screen.
    signOut();
    EXPECT_EQ(hero->count(), 0);
    EXPECT_TRUE(hero->streakPillText().isEmpty());
    EXPECT_TRUE(hero->weekPillText().isEmpty());
    EXPECT_TRUE(log()->shownRoots().isEmpty());
    EXPECT_EQ(log()->streak(), 0);
    EXPECT_TRUE(hero->showsChartHint());
    step("signed-out", nullptr, 1000);
    step("signed-out-log", log());
    resizeWindow(1280);
    ASSERT_NE(body()->donut(), nullptr);
    EXPECT_EQ(body()->donut()->total(), 0);
    EXPECT_NEAR(body()->donut()->width(), (1232 - 48) / 2, 1);  // its half of the row, no numbers beside it
    step("signed-out-rows", nullptr, 1000);
}

}  // namespace progress_testing
