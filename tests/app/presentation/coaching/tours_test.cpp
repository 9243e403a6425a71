// The guided tours over real widgets offscreen, with a real key-value file and the virtual clock:
// the seen store, the start rule with its dialog, skips, a control gone mid-tour, the tools
// tour's scroll before its goals step, the roots tours, and the reader's tour by its own rules.

#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/shared/coaching/flow_tutorial.h"
#include "app/presentation/shared/coaching/coach_keys.h"
#include "app/presentation/mushaf/mushaf.tour.h"
#include "app/presentation/roots/root_tutorial.tour.h"
#include "app/presentation/shared/coaching/coach_targets.h"
#include "app/presentation/tools/tool_tutorial.tour.h"
#include "app/composition/tutorial_coach.h"
#include "app/presentation/mushaf/screen/mushaf_lifecycle.h"
#include "app/presentation/mushaf/screen/mushaf_tutorial.h"
#include "app/presentation/roots/widgets/roots.tour.h"
#include "app/presentation/tools/widgets/tools.tour.h"
#include "platform/navigation/nav_root.h"
#include "platform/time/clock.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/shots.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace app;

namespace {

// A screen with the three dashboard cards in a scroll column, the goals card far below the fold.
QWidget* dashboard() {
    auto* screen = new QWidget;
    screen->setObjectName(QStringLiteral("dashboard"));
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("dashboard.scroll"));
    // The content follows the scroll area's width, while its height comes from the fixed card
    // heights: 220 + 260 + 1400 + 200 = 2080 without the gaps, far more than the 800 of the test
    // window, so there is something to scroll.
    scroll->setWidgetResizable(true);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    const ToolTourKeys keys;
    // The entry with the empty key is a spacer. With the two cards before it, it puts the goals
    // card at least 220 + 260 + 1400 = 1880 down the column.
    for (const auto& [key, height] : {std::pair{keys.heatmap, 220}, std::pair{keys.chart, 260}, std::pair{QString(), 1400},
                                      std::pair{keys.group, 200}}) {
        auto* card = new QLabel(key.isEmpty() ? QStringLiteral("spacer") : key);
        // The tour finds these cards by object name, so the spacer gets none and cannot be taken
        // for a target.
        if (!key.isEmpty()) card->setObjectName(key);
        card->setFixedHeight(height);
        column->addWidget(card);
    }
    scroll->setWidget(content);
    outer->addWidget(scroll);
    return screen;
}

// The reader's chrome, by the names the tour looks for.
QWidget* reader() {
    auto* screen = new QWidget;
    screen->setObjectName(QStringLiteral("reader"));
    // No layout holds these widgets, so a test can hide, move or resize one without shifting the
    // others.
    auto place = [screen](const QString& name, QRect r) {
        auto* w = new QLabel(name, screen);
        w->setObjectName(name);
        w->setGeometry(r);
    };
    // Four controls serve a tour of five steps: the word step has no widget here and takes its
    // cut-out from the area constants of MushafTour.
    place(MushafKeys::menuKey, {1200, 20, 44, 44});
    place(MushafKeys::legendKey, {400, 20, 480, 36});
    place(MushafKeys::playerKey, {440, 640, 400, 56});
    place(MushafKeys::minimapKey, {200, 720, 880, 40});
    return screen;
}

// Runs the tours in a window of 1280 by 800 on a virtual clock, so that waits and animations pass
// when turn() says so. A test starts a tour, presses its buttons through press() and reads the
// outcome from the overlay, the current route and the stored ids. Both the runners and the
// registry are global, which is why SetUp() and TearDown() clear up around each test.
class ToursTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Entries that an earlier test left in the global registry must not reach this one.
        platform::Registry::instance().reset();
        AppTheme::loadFonts();
        AppTheme::instance().install();
        // Steps then stand in place after a turn() of 0 ms. The scroll test switches motion on
        // again for itself.
        AppTheme::instance().reduceMotion = true;
        ASSERT_TRUE(dir.isValid());
        storage = StorageProviderImpl::open(QStringLiteral("tours"), dir.path());
        platform::Registry::instance().put<StorageProvider>(std::static_pointer_cast<StorageProvider>(storage));
        TutorialCoach::install();
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->resize(1280, 800);
        root->nav().setAnimationsEnabled(false);
        // The builders make a new widget at each call, so a reader opened again has its controls
        // visible and in their first places, whatever an earlier opening did to them.
        root->nav().setRoutes({platform::Page{QStringLiteral("/main"), [] { return dashboard(); }, nullptr, std::nullopt},
                               platform::Page{QStringLiteral("/mushaf"), [] { return reader(); }, nullptr, std::nullopt},
                               navtest::page(QStringLiteral("/other"))});
        navtest::resultOf(root->nav().offAll(QStringLiteral("/main")));
        root->show();
        navtest::settle();
    }
    void TearDown() override {
        // Goes from the user to the used: first the overlay that points at controls, then the
        // lifecycle that holds a pointer to the reader, then the window that owns both pages.
        if (auto* o = currentCoachOverlay()) o->stop();
        lifecycle.reset();
        root.reset();
        navtest::settle();
        // The runners are static and would outlive this fixture, so they are emptied for the tests
        // that follow.
        ToolTutorial::runner() = {};
        RootsTour::runner() = {};
        MushafTutorial::runner() = {};
        platform::Registry::instance().reset();
        AppTheme::instance().reduceMotion = false;
    }

    // Follows the navigator: after a push this is the new page, and while the dialog is up it is
    // no longer the dashboard. Tests that start several tours on the dashboard therefore keep its
    // pointer in a variable.
    QWidget* screen() const { return root->nav().surfaceOf(root->nav().current().id); }
    platform::CoachMarkOverlay* overlay() const { return currentCoachOverlay(); }
    QPushButton* button(const char* name) const {
        // Null means that no tour is running or that the present step has no such button.
        auto* o = overlay();
        if (!o) return nullptr;
        for (QWidget* b : o->blocks())
            if (auto* found = b->findChild<QPushButton*>(QString::fromLatin1(name))) return found;
        return nullptr;
    }
    void press(const char* name) {
        QPushButton* b = button(name);
        // A failed ASSERT returns from press() alone, so the test goes on and its next check runs
        // against the unchanged step.
        ASSERT_TRUE(b) << name;
        QTest::mouseClick(b, Qt::LeftButton);
        turn();
    }
    void turn(qint64 ms = 0) {
        clock.advance(ms);
        navtest::settle();
        // The first settle may run code that sets new timers without a delay. Advancing by 0 lets
        // those fire while the time stands still, so a test can count exact milliseconds over
        // several turns.
        clock.advance(0);
        navtest::settle();
    }
    // An empty optional means that nothing is stored under the key, which differs from a stored
    // empty text.
    std::optional<QString> stored(const QString& key) const { return storage->getString(key); }
    void startTools() {
        ToolTutorial::startShow(screen(), ToolTourKeys{});
        turn();
    }
    void answerDialog(bool yes) {
        // The dialog is a route of its own, so its presence shows in the navigator and not in the
        // overlay.
        ASSERT_EQ(root->nav().current().name, "/confirm");
        auto* b = root->findChild<QPushButton*>(yes ? QStringLiteral("confirm.yes") : QStringLiteral("confirm.no"));
        ASSERT_TRUE(b);
        QTest::mouseClick(b, Qt::LeftButton);
        turn();
    }
    void openReader() {
        navtest::resultOf(root->nav().push(QStringLiteral("/mushaf")));
        turn();
        // Created after the turn, so the tour's wait counts from here and a test can advance by
        // exactly kTourDelayMs.
        lifecycle = std::make_unique<MushafLifecycle>(screen(), nullptr, nullptr);
    }
    void leaveReader() {
        // The lifecycle holds a pointer to the reader's screen, so it goes before the pop that
        // takes the screen away.
        lifecycle.reset();
        root->nav().pop();
        turn();
    }
    QStringList mushafSeen() const {
        QStringList seen;
        // The result follows the order of this list and not the order in which the steps were
        // seen, so tests can compare it with a fixed list.
        for (const char* id : {"index", "legend", "word", "player", "minimap"})
            if (stored(QStringLiteral("mushaf_tut_") + QString::fromLatin1(id)) == QStringLiteral("true")) seen << QString::fromLatin1(id);
        return seen;
    }

    QTemporaryDir dir;
    platform::VirtualClock clock;
    // Installs the clock above, so it must be declared after it. Members are destroyed in reverse
    // order, which lets the lifecycle, the window and the store go before the clock and the folder
    // they use.
    platform::ScopedClock useClock{clock};
    std::shared_ptr<StorageProviderImpl> storage;
    std::unique_ptr<platform::NavRoot> root;
    std::unique_ptr<MushafLifecycle> lifecycle;
};

TEST_F(ToursTest, AStepIsSeenOnlyUnderTheExactTextTrue) {
    // Near misses in letter case and an empty text count as unseen, as does the missing key
    // checked after the loop.
    const std::pair<const char*, bool> cases[] = {{"true", true}, {"True", false}, {"1", false}, {"TRUE", false}, {"false", false}, {"", false}};
    for (const auto& [value, seen] : cases) {
        storage->setString(QStringLiteral("tools.tour.heatmap"), QString::fromLatin1(value));
        EXPECT_EQ(FlowTutorial::isSeen(QStringLiteral("tools.tour.heatmap")), seen) << value;
    }
    storage->remove(QStringLiteral("tools.tour.heatmap"));
    EXPECT_FALSE(FlowTutorial::isSeen(QStringLiteral("tools.tour.heatmap")));
    // A store that refuses the write leaves the step unseen.
    struct Refusing final : StorageProvider {
        std::optional<QString> getString(const QString&) const override { return std::nullopt; }
        // The exception must not get out of markSeenId(): the caller gets false and the tour can
        // go on without a store that works.
        void setString(const QString&, const QString&) override { throw std::runtime_error("disk full"); }
        std::optional<qint64> getInt(const QString&) const override { return std::nullopt; }
        void setInt(const QString&, qint64) override {}
        std::optional<bool> getBool(const QString&) const override { return std::nullopt; }
        void setBool(const QString&, bool) override {}
        void remove(const QString&) override {}
        bool contains(const QString&) const override { return false; }
        QStringList keys() const override { return {}; }
    };
    // Takes the place of the file store after TutorialCoach::install() has run. The checks below
    // hold because FlowTutorial reaches the store through the registry when it is called.
    platform::Registry::instance().put<StorageProvider>(std::make_shared<Refusing>());
    EXPECT_FALSE(FlowTutorial::markSeenId(QStringLiteral("x")));
    EXPECT_FALSE(FlowTutorial::isSeen(QStringLiteral("x")));
}

TEST_F(ToursTest, TheToolsTourRunsOnceThenAsksBeforeShowingItAgain) {
    startTools();
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->currentId(), "tools.tour.heatmap");
    EXPECT_FALSE(overlay()->skipButton()->text().isEmpty());
    press("coach.next");
    EXPECT_EQ(overlay()->currentId(), "tools.tour.chart");
    press("coach.next");
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->currentId(), "tools.tour.group");
    press("coach.next");
    EXPECT_FALSE(overlay());
    for (const char* id : {"tools.tour.heatmap", "tools.tour.chart", "tools.tour.group"})
        EXPECT_EQ(stored(QString::fromLatin1(id)), QStringLiteral("true")) << id;

    // All seen: the dialog. "إلغاء" shows nothing.
    startTools();
    // With all three ids stored as "true", the start opened the dialog in place of the first step.
    EXPECT_FALSE(overlay());
    answerDialog(false);
    EXPECT_FALSE(overlay());
    // "أريد رأيته مجدداََ" shows all three again; passing them changes nothing in the store.
    startTools();
    answerDialog(true);
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->currentId(), "tools.tour.heatmap");
    // The replay has its three steps although all are marked. Each press needs a running step, so
    // a shorter replay would fail here.
    for (int i = 0; i < 3; ++i) press("coach.next");
    EXPECT_FALSE(overlay());
    EXPECT_EQ(stored(QStringLiteral("tools.tour.group")), QStringLiteral("true"));
}

TEST_F(ToursTest, OnlyTheUnseenStepsShowAndALaterSkipMarksNothing) {
    // Marks the first step by hand, as if an earlier visit had ended there.
    storage->setString(QStringLiteral("tools.tour.heatmap"), QStringLiteral("true"));
    startTools();
    ASSERT_TRUE(overlay());  // no dialog first
    EXPECT_EQ(root->nav().current().name, "/main");
    EXPECT_EQ(overlay()->currentId(), "tools.tour.chart");
    storage->remove(QStringLiteral("tools.tour.heatmap"));
    // Stopping is not passing: the chart step on show gets no mark, and the second half of this
    // test relies on that when it expects the chart right after the heatmap.
    overlay()->stop();
    turn();

    // Skip on the second step: the first stays seen, the others unseen.
    startTools();
    press("coach.next");
    // Here the skip comes on the chart step, after the press before it has stored the heatmap.
    press("coach.later");
    EXPECT_FALSE(overlay());
    EXPECT_EQ(stored(QStringLiteral("tools.tour.heatmap")), QStringLiteral("true"));
    EXPECT_FALSE(stored(QStringLiteral("tools.tour.chart")));
    EXPECT_FALSE(stored(QStringLiteral("tools.tour.group")));
}

TEST_F(ToursTest, AControlGoneAtItsTurnEndsTheTourAndItsStepsStayUnseen) {
    startTools();
    ASSERT_TRUE(overlay());
    // Hidden after the start, so the control was there when the tour began and is missing when its
    // turn comes.
    screen()->findChild<QWidget*>(ToolTourKeys{}.chart)->hide();
    press("coach.next");
    // The tour ends at the missing control and does not jump on to the goals card, which is still
    // visible.
    EXPECT_FALSE(overlay());
    EXPECT_EQ(stored(QStringLiteral("tools.tour.heatmap")), QStringLiteral("true"));
    EXPECT_FALSE(stored(QStringLiteral("tools.tour.chart")));
    // With none of its controls on screen, a start does nothing at all.
    for (const QString& k : {ToolTourKeys{}.heatmap, ToolTourKeys{}.group}) screen()->findChild<QWidget*>(k)->hide();
    // Two steps are unseen at this point, yet with no control to point at there is neither an
    // overlay nor a dialog.
    startTools();
    EXPECT_FALSE(overlay());
    EXPECT_EQ(root->nav().current().name, "/main");
}

TEST_F(ToursTest, TheChartStepScrollsTheGoalsCardIntoViewBeforeItsHighlight) {
    // The scroll and the moves of the cut-out now take time on the virtual clock, so the test can
    // look in the middle of them.
    AppTheme::instance().reduceMotion = false;
    auto* scroll = screen()->findChild<QScrollArea*>(QStringLiteral("dashboard.scroll"));
    QWidget* goals = screen()->findChild<QWidget*>(ToolTourKeys{}.group);
    ASSERT_TRUE(scroll && goals);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    startTools();
    // Lets the cut-out arrive at its card before the next press.
    turn(platform::CoachMarkOverlay::kMoveMs);
    press("coach.next");
    turn(platform::CoachMarkOverlay::kMoveMs);
    // Leaving the chart step starts the scroll first; the goals step takes over when the scroll is
    // done.
    press("coach.next");
    // Mid-scroll the chart step still shows.
    turn(ToolFlow::kScrollMs / 2);
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->currentId(), "tools.tour.chart");
    const int mid = scroll->verticalScrollBar()->value();
    EXPECT_GT(mid, 0);
    // Half of the scroll time has passed already, so another full one goes to 1.5 times its length
    // and surely past its end.
    turn(ToolFlow::kScrollMs);
    EXPECT_EQ(overlay()->currentId(), "tools.tour.group");
    EXPECT_GT(scroll->verticalScrollBar()->value(), mid);
    // Measured after the scroll, because mapTo() gives the place at the time of the call. The
    // overlay's cut-out is compared with it in the window's coordinates.
    const QRect card(goals->mapTo(root.get(), QPoint(0, 0)), goals->size());
    EXPECT_TRUE(root->rect().contains(card)) << card.y();
    turn(platform::CoachMarkOverlay::kMoveMs);
    EXPECT_EQ(overlay()->targetRect(), QRectF(card));
    // Its buttons are above the card.
    EXPECT_LT(button("coach.next")->mapTo(root.get(), QPoint(0, 0)).y(), card.top());
}

TEST_F(ToursTest, TheRootsHomeTourShowsTheSearchStepAloneAndTheRootTourItsThree) {
    QWidget* home = screen();
    auto* search = new QLabel(QStringLiteral("search"), home);
    search->setGeometry(300, 20, 600, 48);
    search->show();
    // These controls carry their key as a mark, while the dashboard's cards are found by object
    // name.
    markCoachTarget(search, RootKeys::searchKey);
    RootsTour::startHome(home);
    turn();
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->currentId(), "root.tour.search");
    press("coach.next");
    EXPECT_FALSE(overlay());  // no control carries the index key: that step never shows
    EXPECT_EQ(stored(QStringLiteral("root.tour.search")), QStringLiteral("true"));
    EXPECT_FALSE(stored(QStringLiteral("root.tour.index")));

    // The shown root's tour: statistics, then filter (a circle), then the first surah.
    search->hide();
    // The filter's rectangle is a small square, 40 by 40, which suits the circle expected for its
    // step.
    const std::pair<QString, QRect> targets[] = {{RootCoachKeys::statisticKey, {200, 120, 880, 90}},
                                                 {RootCoachKeys::filterKey, {1100, 330, 40, 40}},
                                                 {RootCoachKeys::ayahsKey, {200, 420, 880, 48}}};
    for (const auto& [key, r] : targets) {
        auto* w = new QLabel(key, home);
        w->setGeometry(r);
        w->show();
        markCoachTarget(w, key);
    }
    RootsTour::startRootPage(home);
    turn();
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->currentId(), "root_statistic");
    auto* list = overlay()->blocks().first()->findChild<QScrollArea*>(QStringLiteral("coach.scroll"));
    ASSERT_TRUE(list);
    // The list's height is a share of the window's 800, cut down to a whole number. Another window
    // height in SetUp() would need another number here.
    EXPECT_EQ(list->height(), int(800 * RootTutorialCoach::kStatisticList));
    press("coach.next");
    EXPECT_EQ(overlay()->currentId(), "root_filter");
    EXPECT_EQ(overlay()->currentShape(), platform::CoachShape::circle);
    // The filter step is on show, so this skip leaves it and the verses unseen, while the
    // statistics step passed before it keeps its mark.
    press("coach.later");
    EXPECT_EQ(stored(QStringLiteral("root_statistic")), QStringLiteral("true"));
    // The next start shows the filter and the verses only.
    RootsTour::startRootPage(home);
    turn();
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->currentId(), "root_filter");
}

TEST_F(ToursTest, TheReaderTourWaitsOnTheReaderAndRemembersWhatWasSeen) {
    // Left within the wait: nothing.
    openReader();
    // The lifecycle goes 500 ms into its wait, and the further 1000 show that no timer of it is
    // left to start a tour.
    turn(500);
    leaveReader();
    turn(1000);
    EXPECT_FALSE(overlay());

    // First opening: the five steps in order, the first named after the menu button.
    openReader();
    // One millisecond short of the delay shows nothing and the next one starts the tour, which
    // pins the wait to its exact length.
    turn(MushafLifecycle::kTourDelayMs - 1);
    EXPECT_FALSE(overlay());
    turn(1);
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->currentId(), "index");
    EXPECT_TRUE(overlay()->blocks().first()->findChild<QLabel*>()->text().contains(QString::fromUtf8("القائمة")));
    EXPECT_EQ(button("coach.later")->text(), QString::fromUtf8("سأراه لاحقًا"));
    press("coach.next");
    EXPECT_EQ(overlay()->currentId(), "legend");
    press("coach.next");
    EXPECT_EQ(overlay()->currentId(), "word");
    // This step highlights a fixed area and not a widget: its size comes from constants, and its
    // centre lies at a share of the window's height of 800.
    EXPECT_EQ(overlay()->targetRect().size(), QSizeF(MushafTour::kAreaWidth, MushafTour::kAreaHeight));
    EXPECT_DOUBLE_EQ(overlay()->targetRect().center().y(), 800 * MushafTour::kAreaCentre);
    // Leaving in the middle of the word step takes the overlay down with the reader. The two steps
    // passed before it are stored and the word step is not.
    leaveReader();
    EXPECT_FALSE(overlay());
    EXPECT_EQ(mushafSeen(), (QStringList{"index", "legend"}));

    // The next opening: the three not seen.
    openReader();
    turn(MushafLifecycle::kTourDelayMs);
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->currentId(), "word");
    // A skip marks every step of this showing; later openings show nothing.
    press("coach.later");
    EXPECT_FALSE(overlay());
    // Two marks are from the opening before and three from this skip. The tools and roots tours
    // differ: a skip there leaves the remaining steps unseen.
    EXPECT_EQ(mushafSeen().size(), 5);
    leaveReader();
    openReader();
    turn(MushafLifecycle::kTourDelayMs);
    EXPECT_FALSE(overlay());

    // A replay shows all five again.
    MushafTutorial::replay(screen());
    // A turn of 0 ms is enough, for a replay neither waits kTourDelayMs nor looks at the marks,
    // which are all set by now.
    turn();
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->currentId(), "index");
    // Not on the reader's route: no replay.
    overlay()->stop();
    leaveReader();
    MushafTutorial::replay(screen());
    turn();
    EXPECT_FALSE(overlay());
}

TEST_F(ToursTest, WithTheLegendHiddenTheReaderTourEndsThere) {
    openReader();
    // Hidden during the wait, before the tour has begun. The first step still shows, and the tour
    // ends when the legend's turn comes, although the player and the minimap are there.
    screen()->findChild<QWidget*>(MushafKeys::legendKey)->hide();
    turn(MushafLifecycle::kTourDelayMs);
    ASSERT_TRUE(overlay());
    press("coach.next");
    EXPECT_FALSE(overlay());
    EXPECT_EQ(mushafSeen(), QStringList{"index"});
}

TEST_F(ToursTest, TheToursLookRightOnTheShade) {
    for (const bool dark : {false, true}) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        for (const int width : {420, 1280}) {
            root->resize(width, 800);
            turn();
            startTools();
            ASSERT_TRUE(overlay());
            // The overlay is checked in each round, so a tour that ends early stops the loop and
            // press() is not called without a step.
            for (int i = 0; i < 3 && overlay(); ++i) {
                turn();
                EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("tour_tools_%1_%2_%3.png").arg(dark ? "dark" : "light").arg(width).arg(i)));
                press("coach.next");
            }
            // Each of the four pairs of theme and width must start as a first visit; with the
            // marks left in place the next start would open the dialog.
            for (const char* id : {"tools.tour.heatmap", "tools.tour.chart", "tools.tour.group"}) storage->remove(QString::fromLatin1(id));
        }
    }
    AppTheme::instance().mode = ThemeMode::system;
}

TEST_F(ToursTest, TheRootAndReaderToursAndTheSeenDialogLookRight) {
    QWidget* home = screen();
    // The wide rectangles are centred in 1280: 160 + 960 + 160. The loop below places them again
    // for each width. All four stay visible together, since each start looks for its own keys.
    const std::pair<QString, QRect> targets[] = {{RootKeys::searchKey, {160, 16, 960, 48}},
                                                 {RootCoachKeys::statisticKey, {160, 120, 960, 90}},
                                                 {RootCoachKeys::filterKey, {1080, 330, 40, 40}},
                                                 {RootCoachKeys::ayahsKey, {160, 420, 960, 48}}};
    for (const auto& [key, r] : targets) {
        auto* w = new QLabel(key, home);
        w->setGeometry(r);
        w->show();
        markCoachTarget(w, key);
    }
    for (const bool dark : {false, true}) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        for (const int width : {420, 1280}) {
            root->resize(width, 800);
            // The dashboard's own cards are labels too, but carry no "coachKey" and stay as they
            // are. At 420 the marked ones become min(960, 380) = 380 wide at x = 20, and the
            // filter moves to x = 340, so both fit into the window. At 1280 they keep 960 and the
            // filter goes to x = 1200.
            for (QLabel* w : home->findChildren<QLabel*>())
                if (w->property("coachKey").isValid() && w->property("coachKey") != RootCoachKeys::filterKey)
                    w->setFixedWidth(std::min(960, width - 40)), w->move(20, w->y());
                else if (w->property("coachKey").isValid()) w->move(width - 80, w->y());
            turn();
            const QString tag = QStringLiteral("%1_%2").arg(dark ? "dark" : "light").arg(width);
            RootsTour::startHome(home);
            turn();
            ASSERT_TRUE(overlay());
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("tour_roots_home_%1.png").arg(tag)));
            press("coach.next");
            RootsTour::startHome(home);  // all seen: the dialog
            turn();
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("tour_seen_dialog_%1.png").arg(tag)));
            // The "no" closes the dialog's route, so the dashboard is the current page again when
            // the next tour starts on it.
            answerDialog(false);
            RootsTour::startRootPage(home);
            turn();
            for (int i = 0; i < 3 && overlay(); ++i) {
                turn();
                EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("tour_root_%1_%2.png").arg(tag).arg(i)));
                press("coach.next");
            }
            // Clears the marks of both tours, so that the next width or theme gets the steps and
            // not the dialog.
            for (const char* id : {"root.tour.search", "root_statistic", "root_filter", "root_ayahs"}) storage->remove(QString::fromLatin1(id));
        }
    }
    for (const bool dark : {false, true}) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        for (const int width : {420, 1280}) {
            root->resize(width, 800);
            openReader();
            // Fits the reader to the width. At 420 the menu button goes to x = 356 and the others
            // shrink to at most 380 at x = 20, the legend from 480 for one. At 1280 the limit is
            // 1240, so they keep their widths and just move.
            for (QWidget* w : screen()->findChildren<QLabel*>())
                if (w->objectName() == MushafKeys::menuKey) w->move(width - 64, 20);
                else if (w->objectName() != MushafKeys::menuKey) w->setFixedWidth(std::min(w->width(), width - 40)), w->move(20, w->y());
            // The marks need no clearing in this loop because a replay ignores them. The turns
            // here advance the clock by 0, so the lifecycle's own delayed start does not come in
            // between.
            MushafTutorial::replay(screen());
            turn();
            for (int i = 0; i < 5 && overlay(); ++i) {
                turn();
                EXPECT_TRUE(testing_support::saveShot(root->grab(), QStringLiteral("tour_mushaf_%1_%2_%3.png").arg(dark ? "dark" : "light").arg(width).arg(i)));
                press("coach.next");
            }
            // Five presses must have used up the whole tour, which also shows that each step found
            // its control at this width.
            EXPECT_FALSE(overlay());
            leaveReader();
        }
    }
    AppTheme::instance().mode = ThemeMode::system;
}

}  // namespace
