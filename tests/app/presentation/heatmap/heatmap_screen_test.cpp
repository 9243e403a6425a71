// The heatmap screen offscreen over the shipped roots: loading with the caller's counts, the
// failure view and its retry, the layouts by width, band panels, the level filter, the word
// sheet, hover that repaints only the ring layers, the palette switch and the deep link.
#include "tests/support/semantics_audit.h"
#include "tests/app/presentation/heatmap/heatmap_fixture.h"

#include "app/data/models/learning_level_progression.model.h"
#include "app/infrastructure/deep_links/deep_link_target.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/heatmap/full_heatmap.screen.h"
#include "app/infrastructure/widgets/glass_panel.widget.h"
#include "app/presentation/heatmap/widgets/heatmap_desk_panels.h"
#include "app/presentation/heatmap/widgets/heatmap_panels.h"
#include "app/presentation/heatmap/widgets/heatmap_rings.h"
#include "app/presentation/heatmap/widgets/mosaic_grid.h"
#include "app/composition/shell_deep_link_navigator.h"
#include "platform/time/clock.h"
#include "platform/views/backdrop_group.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace heatmap_testing;

namespace {

// Drives the real screen with taps, hovers, resizes and held service answers, then reads the
// outcome from the widgets, the controller and their paint counters. push() returns while the load
// may still be running, which the loading tests need; pushLoaded() waits until the controller's
// loading flag drops, whether roots came or not. Timed motion follows a virtual clock, so a test
// calls run() before it checks where an animation ends. The geometry and painter tests need no
// screen and check the arithmetic and colours directly.
class HeatmapScreenTest : public HeatmapTest {
protected:
    // Hides the base fixture's static of the same name, so the base setup has to be called from
    // here.
    static void SetUpTestSuite() {
        HeatmapTest::SetUpTestSuite();
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    // Palette and motion settings live in the shared theme object and would reach the next test.
    // Pages are popped while the navigator still exists, before the base fixture tears down.
    void TearDown() override {
        AppTheme::instance().mode = ThemeMode::light;
        AppTheme::instance().reduceMotion = false;
        if (nav) {
            while (nav->nav().canPop()) nav->nav().pop();
            navtest::settle();
        }
        HeatmapTest::TearDown();
    }
    // The screen pushed on the navigator at this width.
    FullHeatmap* push(int width, std::optional<std::array<int, 3>> counts = {}) {
        nav->resize(width, 900);
        openFullHeatmap(counts);
        navtest::settle();
        return nav->findChild<FullHeatmap*>();
    }
    // Doesn't advance the virtual clock, so entrance animations may still be under way on return.
    // Null means the screen was not found, and a failure has then been recorded already.
    FullHeatmap* pushLoaded(int width) {
        FullHeatmap* s = push(width);
        EXPECT_TRUE(s);
        if (!s) return nullptr;
        EXPECT_TRUE(FakeService::waitUntil([&] { return !s->controller()->loading.peek(); }, 20000));
        navtest::settle();
        return s;
    }
    // Rounds up to whole steps of 16 ms: 300 gives 19 steps, or 304 ms.
    void run(int ms) {
        for (int t = 0; t < ms; t += 16) {
            clock.advance(16);
            QCoreApplication::processEvents();
        }
    }
    // Without a point the click goes to the centre. QPoint(0, 0) counts as null too, so the top
    // left corner can't be clicked this way. A null widget ends only this helper, not the calling
    // test.
    static void click(QWidget* w, QPoint at = {}) {
        ASSERT_TRUE(w);
        QTest::mouseClick(w, Qt::LeftButton, {}, at.isNull() ? w->rect().center() : at);
        QCoreApplication::processEvents();
    }
    // Sends the move straight to the widget, without the real cursor. The point may therefore lie
    // outside the widget, which a test uses to leave the dots.
    static void hover(QWidget* w, QPointF at) {
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QCoreApplication::processEvents();
    }

    // Must stay above the scope that refers to it: members are destroyed in reverse order.
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
};

TEST_F(HeatmapScreenTest, WhileLoadingTheHeroShowsTheCallersCountsThenTheLoadedOnes) {
    // Becomes null by itself if the exchange is deleted before the test answers it.
    QPointer<FakeExchange> held;
    // Set up before the screen opens, since opening starts the load. The request is kept
    // unanswered, which holds the screen in its loading state.
    service.onDeferred("POST", "/v2/root/occurrences-aggregation", [&](FakeExchange* e) { held = e; });
    // The three counts add up to the number in the hero: 30 + 12 + 5 = 47.
    FullHeatmap* s = push(700, std::array<int, 3>{30, 12, 5});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->body(), FullHeatmap::Body::loading);
    ASSERT_TRUE(s->hero());
    EXPECT_EQ(s->hero()->learnedText(), "47 جذرًا تعلّمته");
    EXPECT_EQ(s->hero()->totalText(), QStringLiteral("من أصل %1 جذرًا").arg(kQuranicRootCount));
    EXPECT_EQ(s->hero()->rings()->centreText(), "3%");
    // The pulse breathes between 0.4 and 1 while loading.
    run(1100);
    EXPECT_NEAR(s->pulseOpacity(), 0.4, 0.05);
    // The request may arrive later than the screen, and there is nothing to answer until it does.
    ASSERT_TRUE(FakeService::waitUntil([&] { return bool(held); }, 20000));
    held->respond(FakeResponse::json(QJsonArray{}));
    ASSERT_TRUE(FakeService::waitUntil([&] { return !s->controller()->loading.peek(); }, 20000));
    navtest::settle();
    EXPECT_EQ(s->body(), FullHeatmap::Body::narrow);
    // The loaded result replaces the caller's 47 instead of being added to it.
    EXPECT_EQ(s->hero()->learnedText(), "0 جذرًا تعلّمته");
    // The pulse stops at full opacity, not wherever it was when the load ended.
    EXPECT_DOUBLE_EQ(s->pulseOpacity(), 1.0);
}

TEST_F(HeatmapScreenTest, WithoutCountsTheHeroStartsAtZero) {
    holdTotals();
    FullHeatmap* s = push(700);
    ASSERT_TRUE(s && s->hero());
    EXPECT_EQ(s->hero()->learnedText(), "0 جذرًا تعلّمته");
    // Without counts even the total is 0, while with the caller's counts it is the full number of
    // roots during loading.
    EXPECT_EQ(s->hero()->totalText(), "من أصل 0 جذرًا");
    EXPECT_EQ(s->hero()->rings()->centreText(), "0%");
}

TEST_F(HeatmapScreenTest, TheLayoutFollowsTheWidth) {
    FullHeatmap* s = pushLoaded(899);
    ASSERT_TRUE(s);
    // Both sides of each limit, 899 and 900, then 1279 and 1280. The order matters: the 600 row
    // must follow the wide ones, because it checks that the bands the desk opened stay open in a
    // narrow body.
    const struct {
        int width;
        FullHeatmap::Body body;
    } cases[] = {{899, FullHeatmap::Body::narrow},
                 {900, FullHeatmap::Body::wide},
                 {1279, FullHeatmap::Body::wide},
                 {1280, FullHeatmap::Body::wideWithInspector},
                 {600, FullHeatmap::Body::narrow}};
    for (const auto& c : cases) {
        nav->resize(c.width, 900);
        navtest::settle();
        EXPECT_EQ(s->body(), c.body) << c.width;
        const bool narrow = c.body == FullHeatmap::Body::narrow;
        // A control that is missing and one that is hidden both count as absent.
        EXPECT_EQ(s->learnNewRootsControl() != nullptr && s->learnNewRootsControl()->isVisibleTo(s), narrow) << c.width;
        EXPECT_EQ(s->inspector() != nullptr, c.body == FullHeatmap::Body::wideWithInspector) << c.width;
        EXPECT_EQ(s->searchField() != nullptr, !narrow) << c.width;
        // Narrow bands start closed; the desk opens them all, and they stay open after it.
        ASSERT_TRUE(s->bandPanel(0));
        // Only the first row, before the desk was ever shown, has its bands closed.
        EXPECT_EQ(s->bandPanel(0)->isOpen(), c.width != 899) << c.width;
    }
}

// The band list is made again when the window crosses the desk's width: it opens where the
// last one was, in both directions.
TEST_F(HeatmapScreenTest, TheBandListKeepsItsPlaceAcrossTheDesksWidth) {
    FullHeatmap* s = pushLoaded(700);
    ASSERT_TRUE(s);
    s->toggleLevelFilter(2);  // every band open: the narrow list is long
    // The range grows as the opened bands are laid out. A position set too early would be clamped
    // to the shorter list.
    ASSERT_TRUE(FakeService::waitUntil([&] { return s->bandList()->verticalScrollBar()->maximum() >= 200; }, 10000));
    navtest::settle();
    // Short of where the same list, reflowed wider before it is made again, would have to clamp.
    s->bandList()->verticalScrollBar()->setValue(80);
    navtest::settle();
    // Read back from the bar, so the comparison uses the position it really took.
    const int place = s->bandList()->verticalScrollBar()->value();
    ASSERT_GT(place, 0);
    for (const int width : {1000, 700}) {
        nav->resize(width, 1000);
        // The list is asked for again on each poll, because crossing the width replaces it and a
        // kept pointer would dangle. It may also be null for a moment.
        EXPECT_TRUE(FakeService::waitUntil([&] { return s->bandList() && s->bandList()->verticalScrollBar()->value() == place; }, 10000))
            << width << ": at " << (s->bandList() ? s->bandList()->verticalScrollBar()->value() : -1) << " instead of " << place;
    }
}

// Each widget of a body is made in its place: one put into another parent later is restyled
// down its tree with the app's style sheet, which took a tenth of the first paint.
TEST_F(HeatmapScreenTest, ABodyIsMadeWithoutRestylingWidgetsAlreadyPolished) {
    // Installed on the application, it sees the events of every object in this thread. It only
    // counts and returns false, so each event still reaches its receiver.
    struct Restyles : QObject {
        int polishedRestyled = 0, made = 0;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (!o->isWidgetType()) return false;
            if (e->type() == QEvent::Polish) ++made;
            // A style change before the first polish belongs to making a widget. Only one that
            // hits an already polished widget is the repeated work this test forbids.
            if (e->type() == QEvent::StyleChange && static_cast<QWidget*>(o)->testAttribute(Qt::WA_WState_Polished)) ++polishedRestyled;
            return false;
        }
    };
    FullHeatmap* s = pushLoaded(700);
    ASSERT_TRUE(s);
    // Starting from 700, each width asks for another body than the one before, so each pass has
    // one to build.
    for (const auto& [width, body] : {std::pair{1400, FullHeatmap::Body::wideWithInspector}, std::pair{1000, FullHeatmap::Body::wide},
                                      std::pair{700, FullHeatmap::Body::narrow}}) {
        // New counters for each width, in place only during the resize, so the first load isn't
        // counted.
        Restyles restyles;
        qApp->installEventFilter(&restyles);
        nav->resize(width, 900);
        navtest::settle();
        qApp->removeEventFilter(&restyles);
        EXPECT_EQ(s->body(), body) << width;
        // Without this, a resize that built nothing would pass the zero check below.
        EXPECT_GT(restyles.made, 20) << width;  // a new body was made and polished
        EXPECT_EQ(restyles.polishedRestyled, 0) << width;
    }
}

TEST_F(HeatmapScreenTest, AHeaderTapOpensItsBandAndBuildsTheMosaicOnlyWhileOpen) {
    FullHeatmap* s = pushLoaded(700);
    ASSERT_TRUE(s);
    BandPanel* panel = s->bandPanel(3);
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->mosaic());
    // Taps 30 pixels from the right edge. In a right-to-left header the learn button sits at the
    // left, so the tap reaches the header itself.
    click(panel->header(), QPoint(panel->header()->width() - 30, panel->header()->height() / 2));
    EXPECT_TRUE(panel->isOpen());
    ASSERT_TRUE(panel->mosaic());
    // The mosaic exists from the tap on, but the panel is still growing because the clock has not
    // moved.
    EXPECT_LT(panel->openness(), 1.0);
    run(300);
    EXPECT_DOUBLE_EQ(panel->openness(), 1.0);
    // One dot for each level the painter holds.
    EXPECT_EQ(panel->mosaic()->count(), panel->mosaic()->dots()->painter().levels.size());
    click(panel->header(), QPoint(panel->header()->width() - 30, panel->header()->height() / 2));
    run(300);
    EXPECT_FALSE(panel->isOpen());
    EXPECT_FALSE(panel->mosaic());
}

TEST_F(HeatmapScreenTest, ALevelFilterOpensEveryBandAndGreysOtherLevels) {
    auth->signIn();
    // This first opening only serves to learn the names of two roots in the first band. They are
    // copied out before it is closed.
    HeatmapController& probe = openLoaded();
    const QString read = *probe.bands()[0].roots[0].root, known = *probe.bands()[0].roots[1].root;
    // Progress 2 counts as reading, level 1 of the filter, and progress 3 as understanding, level
    // 2.
    setProgress({{read, 2}, {known, 3}});
    // Closed here so that the screen pushed next loads with the new progress.
    closeHeatmap();
    FullHeatmap* s = pushLoaded(700);
    ASSERT_TRUE(s && s->legend());
    click(s->legend()->chip(2));
    EXPECT_EQ(s->levelFilter(), 2);
    for (int b = 0; b < 7; ++b) EXPECT_TRUE(s->bandPanel(b)->isOpen()) << b;
    run(300);
    const MosaicPainter& dots = s->bandPanel(0)->mosaic()->dots()->painter();
    // colorOf takes a level, not a dot's index. With filter 2, level 1 falls back to the colour of
    // new roots and level 2 keeps its own.
    EXPECT_EQ(dots.colorOf(1), dots.theme->levelNew);
    EXPECT_EQ(dots.colorOf(2), dots.theme->levelUnderstanding);
    EXPECT_TRUE(s->legend()->chip(2)->isSelected());
    run(300);
    // The chips that are not chosen fade to 0.55 while the chosen one is marked.
    EXPECT_DOUBLE_EQ(s->legend()->chip(1)->fade(), 0.55);
    // A second tap on the chosen chip clears the filter, and the bands it opened close again.
    click(s->legend()->chip(2));
    EXPECT_EQ(s->levelFilter(), std::nullopt);
    run(300);
    for (int b = 0; b < 7; ++b) EXPECT_FALSE(s->bandPanel(b)->isOpen()) << b;
}

TEST_F(HeatmapScreenTest, NoRootsShowsTheFailureViewWhoseRetryLoads) {
    // Has to happen before the push, since the load starts when the screen opens.
    indexWithoutRoots();
    FullHeatmap* s = pushLoaded(700);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->body(), FullHeatmap::Body::failed);
    ASSERT_TRUE(s->retryButton());
    // Puts the database with roots back before the retry, which would otherwise fail again.
    platform::Registry::instance().put<OfflineDatabase>(data->offline);
    click(s->retryButton());
    // Checked without any waiting: the tap itself switches the body to loading.
    EXPECT_EQ(s->body(), FullHeatmap::Body::loading);
    ASSERT_TRUE(FakeService::waitUntil([&] { return !s->controller()->loading.peek(); }, 20000));
    navtest::settle();
    EXPECT_EQ(s->body(), FullHeatmap::Body::narrow);
    EXPECT_EQ(s->controller()->roots().size(), kQuranicRootCount);
}

TEST_F(HeatmapScreenTest, AScreenReaderNamesEveryControlAndReadsAMosaicAsATableOfRoots) {
    for (const int width : {560, 1400}) {
        FullHeatmap* s = pushLoaded(width);
        ASSERT_TRUE(s);
        const QString at = QString::number(width);
        testing_support::expectReadableScreen(nav.get(), QStringLiteral("heatmap ") + at);
        testing_support::expectReadingTabOrder(nav.get(), QStringLiteral("heatmap ") + at);
        // Both widths get the audit above; the table checks below run on the narrow body only.
        if (width != 560) continue;  // the wide desk opens a band in its inspector
        BandPanel* panel = s->bandPanel(6);
        ASSERT_TRUE(panel);
        panel->toggle();
        run(300);
        MosaicGrid* grid = panel->mosaic();
        ASSERT_TRUE(grid);
        // Audited again, because the open mosaic adds its cells to what a screen reader meets.
        testing_support::expectReadableScreen(nav.get(), QStringLiteral("heatmap band open ") + at);
        QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
        ASSERT_TRUE(table && table->tableInterface());
        EXPECT_EQ(table->role(), QAccessible::Table);
        const int columns = grid->geometry().columns, count = grid->count();
        // More dots than columns means at least two rows, so the row arithmetic below is really
        // tested.
        ASSERT_GT(count, columns);
        EXPECT_EQ(table->tableInterface()->columnCount(), columns);
        // Rounds up: 25 dots in 24 columns give (25 + 23) / 24 = 2 rows.
        EXPECT_EQ(table->tableInterface()->rowCount(), (count + columns - 1) / columns);
        // Only real dots are children; the empty places of a part-filled last row are not.
        EXPECT_EQ(table->childCount(), count);
        // The last cell, by its row and column, is the last dot: its root, where it is drawn.
        const int last = count - 1;
        QAccessibleInterface* cell = table->tableInterface()->cellAt(last / columns, last % columns);
        ASSERT_TRUE(cell && cell->tableCellInterface());
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->tableCellInterface()->rowIndex(), last / columns);
        EXPECT_EQ(cell->tableCellInterface()->columnIndex(), last % columns);
        EXPECT_TRUE(testing_support::isArabicText(cell->text(QAccessible::Name)));
        // Accessible rectangles are in screen coordinates, so the dot's centre is mapped there
        // before the test.
        EXPECT_TRUE(cell->rect().contains(grid->mapToGlobal(grid->geometry().centerOf(last).toPoint())));
        // One row past the end gives null and not an empty cell.
        EXPECT_FALSE(table->tableInterface()->cellAt(last / columns + 1, 0));
        // Pressed, it opens the root's sheet as a tap on the dot does.
        cell->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        navtest::settle();
        EXPECT_EQ(nav->nav().current().name, "/heatmap-word");
        while (nav->nav().canPop()) nav->nav().pop();
        navtest::settle();
    }
}

TEST_F(HeatmapScreenTest, ADotOpensItsWordSheetWhoseButtonLearnsTheRoot) {
    FullHeatmap* s = pushLoaded(700);
    ASSERT_TRUE(s);
    BandPanel* panel = s->bandPanel(6);
    panel->toggle();
    run(300);
    MosaicGrid* grid = panel->mosaic();
    ASSERT_TRUE(grid);
    // The grid is one widget for all its dots, so the tap is aimed by geometry at the first dot's
    // centre.
    const QPoint dot = grid->geometry().centerOf(0).toPoint();
    click(grid, dot);
    navtest::settle();
    ASSERT_EQ(nav->nav().current().name, "/heatmap-word");
    QWidget* sheet = nav->findChild<QWidget*>("heatmap.wordSheet");
    ASSERT_TRUE(sheet);
    auto* action = sheet->findChild<GlassButton*>("heatmap.sheet.action");
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text(), "تعلّم الجذر");
    // Copied before the tap, which leads away from this screen.
    const QString root = *s->controller()->bands()[6].roots[0].root;
    click(action);
    // The journey page may not be open as soon as the click returns, so its name is polled.
    ASSERT_TRUE(FakeService::waitUntil([&] { return nav->nav().current().name == "/learning-journey"; }));
    EXPECT_EQ(nav->nav().current().argument.toMap().value("title").toString(), root);
}

TEST_F(HeatmapScreenTest, AHoverRepaintsOnlyTheRingLayer) {
    // At this width the desk has the bands open, so their mosaics exist without a tap.
    FullHeatmap* s = pushLoaded(1400);
    ASSERT_TRUE(s);
    // Lets the entrance finish, so later rasters can't be blamed on it.
    run(1000);
    MosaicGrid* grid = s->bandPanel(0)->mosaic();
    ASSERT_TRUE(grid);
    // Paints once before the counters are read, so a first paint doesn't show up as a change.
    grid->repaint();
    QCoreApplication::processEvents();
    std::array<int, 7> dots{};
    for (int b = 0; b < 7; ++b) dots[b] = s->bandPanel(b)->mosaic()->dots()->rasterCount();
    const int background = s->background()->rasterCount();
    const int rings = grid->highlight()->paintCount();
    hover(grid, grid->geometry().centerOf(2));
    EXPECT_EQ(s->controller()->hovered.peek(), (HeatmapCell{0, 2}));
    // repaint() paints at once, where update() would leave it to the event loop.
    grid->highlight()->repaint();
    QCoreApplication::processEvents();
    EXPECT_GT(grid->highlight()->paintCount(), rings);
    // The dots of all seven bands must keep the raster they had; the hover touches the ring layer
    // alone.
    for (int b = 0; b < 7; ++b) EXPECT_EQ(s->bandPanel(b)->mosaic()->dots()->rasterCount(), dots[b]) << b;
    EXPECT_EQ(s->background()->rasterCount(), background);
    // The inspector reads the hovered root.
    ASSERT_TRUE(s->inspector());
    EXPECT_EQ(s->inspector()->rootText(), *s->controller()->bands()[0].roots[2].root);
    // Beyond the last dot of the row nothing is hovered.
    hover(grid, QPointF(grid->width() + 5, 2));
    EXPECT_EQ(s->controller()->hovered.peek(), std::nullopt);
}

TEST_F(HeatmapScreenTest, SwitchingThePaletteRepaintsDotsRingsAndBackgroundInTheOther) {
    // The new palette applies at once, with no blended colours between the two.
    AppTheme::instance().transitionMs = 0;
    FullHeatmap* s = pushLoaded(1000);
    ASSERT_TRUE(s);
    MosaicGrid* grid = s->bandPanel(0)->mosaic();
    ASSERT_TRUE(grid);
    // Painters hold a pointer to one of two shared palettes, so comparing addresses tells which is
    // in use.
    EXPECT_EQ(grid->dots()->painter().theme, &LiquidTheme::light());
    const int background = s->background()->rasterCount();
    AppTheme::instance().mode = ThemeMode::dark;
    QCoreApplication::processEvents();
    // Grabbing makes the screen paint now, so the background is rastered in the new palette before
    // its counter is read.
    s->grab();
    EXPECT_EQ(grid->dots()->painter().theme, &LiquidTheme::dark());
    EXPECT_GT(s->background()->rasterCount(), background);
    EXPECT_TRUE(grid->dots()->painter().glows(1));
    AppTheme::instance().mode = ThemeMode::light;
    QCoreApplication::processEvents();
    EXPECT_FALSE(grid->dots()->painter().glows(1));
}

TEST_F(HeatmapScreenTest, ReduceMotionShowsEverythingAtOnce) {
    AppTheme::instance().reduceMotion = true;
    FullHeatmap* s = pushLoaded(700);
    ASSERT_TRUE(s);
    // True without a single clock step, as are the ring values and the openness checked below.
    EXPECT_TRUE(s->entered());
    EXPECT_EQ(s->hero()->rings()->values(), s->controller()->totals().rings);
    s->bandPanel(2)->toggle();
    EXPECT_DOUBLE_EQ(s->bandPanel(2)->openness(), 1.0);
}

TEST_F(HeatmapScreenTest, TheStaggerRunsEachItemInItsOwnSlice) {
    // Item 0 is finished at 0.45, while item 1 is still at zero at 0.08. Items 7 and 9 are both
    // still at zero at 0.55, and item 7 is complete at 1.
    const struct {
        int item;
        double intro, progress;
    } cases[] = {{0, 0, 0}, {0, 0.45, 1}, {1, 0.08, 0}, {7, 0.55, 0}, {7, 1, 1}, {9, 0.55, 0}};
    for (const auto& c : cases) EXPECT_NEAR(FullHeatmap::revealProgress(c.item, c.intro), c.progress, 1e-9) << c.item;
    // At 0.3, item 2 is inside its slice, so its progress is strictly between the ends.
    EXPECT_GT(FullHeatmap::revealProgress(2, 0.3), 0.0);
    EXPECT_LT(FullHeatmap::revealProgress(2, 0.3), 1.0);
}

TEST_F(HeatmapScreenTest, TheDeepLinkPushesTheHeatmap) {
    ShellDeepLinkNavigator links;
    runTask(links.open(std::make_shared<HeatmapLink>()));
    navtest::settle();
    EXPECT_TRUE(nav->findChild<FullHeatmap*>());
}

TEST(HeatmapGeometry, TheColumnRuleAndHitTesting) {
    EXPECT_EQ(MosaicGrid::columnsFor(300, true), 24);
    EXPECT_EQ(MosaicGrid::columnsFor(700, false), 31);
    EXPECT_EQ(MosaicGrid::columnsFor(500, false), 24);
    const MosaicGeometry g = MosaicGeometry::fit(24, 300);
    // 24 columns have 23 gaps of 2.5, or 57.5 in all, which leaves 242.5 for the cells: about 10.1
    // each.
    EXPECT_NEAR(g.cell, (300 - 57.5) / 24, 1e-9);
    EXPECT_NEAR(g.cell / 2 - 0.4, 4.65, 0.01);
    // 31 columns have 30 gaps, or 75, which leaves 625 for the cells.
    EXPECT_NEAR(MosaicGeometry::fit(31, 700).cell, (700 - 75.0) / 31, 1e-9);
    // 25 dots in 24 columns: two rows.
    EXPECT_NEAR(g.sizeFor(25).height(), 2 * g.cell + 2.5, 1e-9);
    EXPECT_EQ(g.sizeFor(0).height(), 0);
    // Index 24 is the first dot of the second row, as a row holds 0 to 23.
    EXPECT_EQ(g.indexAt(g.centerOf(24), 25), 24);
    EXPECT_EQ(g.indexAt(g.centerOf(25), 25), std::nullopt);  // right of the last dot of the second row
    // The gap right of a cell and below it belongs to that cell.
    EXPECT_EQ(g.indexAt(QPointF(g.cell + 1.0, 1), 25), 0);
    EXPECT_EQ(g.indexAt(QPointF(1, g.cell + 1.0), 25), 0);
    // Just past the last column. Taken as column 24 of the first row it would give index 24, a
    // real dot, so the column has to be checked and not only the index.
    EXPECT_EQ(g.indexAt(QPointF(24 * (g.cell + 2.5) + 1, 1), 25), std::nullopt);
    // Rounding toward zero would turn -1 into column 0, so negative points need their own check.
    EXPECT_EQ(g.indexAt(QPointF(-1, 1), 25), std::nullopt);
    EXPECT_EQ(MosaicGeometry::fit(24, 300), MosaicGeometry::fit(24, 300));
    // Equal geometries must have equal hashes for the type to work as a hash key.
    EXPECT_EQ(qHash(MosaicGeometry::fit(24, 300)), qHash(MosaicGeometry::fit(24, 300)));
    EXPECT_FALSE(MosaicGeometry::fit(24, 300) == MosaicGeometry::fit(25, 300));
}

TEST(HeatmapPainters, RingsRadiiHighlightAndClamping) {
    const auto r104 = RingsPainter::radiiFor(104);
    EXPECT_NEAR(r104[0], 47.5, 0.05);
    EXPECT_NEAR(r104[1], 36.0, 0.05);
    EXPECT_NEAR(r104[2], 24.5, 0.05);
    const auto r44 = RingsPainter::radiiFor(44);
    EXPECT_NEAR(r44[0], 20.1, 0.05);
    EXPECT_NEAR(r44[1], 15.2, 0.05);
    EXPECT_NEAR(r44[2], 10.4, 0.05);
    // The painter of band 2, which has 10 dots, with both marks on dot 4.
    MosaicHighlightPainter h{2, MosaicGeometry::fit(24, 300), 10, HeatmapCell{2, 4}, HeatmapCell{2, 4}, Qt::white, Qt::red};
    EXPECT_EQ(h.ringCount(), 1);  // pinned and hovered on one dot: one ring
    h.hovered = HeatmapCell{2, 5};
    EXPECT_EQ(h.ringCount(), 2);
    // The pin is now in another band, and index 10 is one past the last of ten dots, so neither is
    // drawn.
    h.pinned = HeatmapCell{3, 0};
    h.hovered = HeatmapCell{2, 10};
    EXPECT_EQ(h.ringCount(), 0);
    // A full circle for 1.3, only the track for 0 or less: both draw without trouble.
    QImage img(104, 104, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    RingsPainter{{1.3, 0, -1}, {Qt::red, Qt::green, Qt::blue}, Qt::gray, true}.paint(p, 104);
    // The painter is ended before the image is read, so nothing is left pending on it.
    p.end();
    // The outer radius is about 47.5 around the centre at 52, so the pixel at y 5 lies on the
    // ring's stroke.
    const QColor top = QColor::fromRgba(img.pixel(52, 52 - 47));
    EXPECT_GT(top.alpha(), 200);
    // The grey track has equal red and green; more red shows that the ring was drawn over it.
    EXPECT_GT(top.red(), top.green());
    // With filter 3, the other levels neither glow nor keep their colour, even in the dark
    // palette.
    MosaicPainter m{&LiquidTheme::dark(), {0, 1, 2, 3}, 3, MosaicGeometry::fit(24, 300)};
    EXPECT_FALSE(m.glows(1));
    EXPECT_TRUE(m.glows(3));
    EXPECT_EQ(m.colorOf(2), LiquidTheme::dark().levelNew);
    MosaicPainter light{&LiquidTheme::light(), {3}, std::nullopt, MosaicGeometry::fit(24, 300)};
    // In the light palette no glow is expected, even for level 3 without a filter.
    EXPECT_FALSE(light.glows(3));
}

}  // namespace

TEST_F(HeatmapScreenTest, TheFloatingControlBlursWhatScrollsUnderItAndIsOpaqueWithoutTransparency) {
    AppTheme::instance().reduceMotion = true;
    // The dark accent lets the most of the backdrop through.
    AppTheme::instance().mode = ThemeMode::dark;
    FullHeatmap* s = pushLoaded(600);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->body(), FullHeatmap::Body::narrow);
    GlassButton* pill = s->learnNewRootsControl();
    ASSERT_TRUE(pill);
    ASSERT_TRUE(pill->isVisible());
    // A filter opens every band: mosaics all the way down, so what lies under the pill changes
    // as the list scrolls.
    s->toggleLevelFilter(1);
    run(400);
    navtest::settle();
    QScrollBar* bar = s->bandList()->verticalScrollBar();
    // Half of this range is more than 300 pixels, so the two scroll positions compared below are
    // well apart.
    ASSERT_GT(bar->maximum(), 600);
    // The pill's end, clear of its label.
    const QRect side(pill->mapTo(s->window(), QPoint(12, pill->height() / 2 - 6)), QSize(48, 12));
    // Takes the picture from the window and not from the pill, because the pill's look depends on
    // what is drawn behind it.
    auto under = [&](int scroll) {
        bar->setValue(scroll);
        navtest::settle();
        testing_support::saveShot(s->window()->grab(), QStringLiteral("floating_%1_%2.png")
                                                            .arg(scroll)
                                                            .arg(AppTheme::instance().removeTransparency.peek() ? "opaque" : "glass"));
        return s->window()->grab(side).toImage();
    };
    auto* group = platform::BackdropGroup::of(s);
    // Glass: each picture of the pill takes a fresh blur of the window's shared capture, so the
    // blur follows the scroll.
    int captures = group->captureCount();
    under(0);
    EXPECT_GT(group->captureCount(), captures);
    captures = group->captureCount();
    const QImage lower = under(bar->maximum() / 2);
    EXPECT_GT(group->captureCount(), captures);
    // No sharp dot edges come through: neighbouring pixels along a row differ only a little.
    int steepest = 0;
    for (int x = 1; x < lower.width(); ++x) {
        const QColor a = lower.pixelColor(x - 1, lower.height() / 2), b = lower.pixelColor(x, lower.height() / 2);
        steepest = std::max({steepest, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    }
    EXPECT_LT(steepest, 24);
    // Over the blur, the accent and the white label are drawn.
    const QImage face = s->window()->grab(QRect(pill->mapTo(s->window(), QPoint(0, 0)), pill->size())).toImage();
    // Counts nearly white pixels in the middle third of the pill, where the label stands.
    int white = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = face.width() / 3; x < face.width() * 2 / 3; ++x) white += qGray(face.pixel(x, y)) > 235;
    EXPECT_GT(white, 20);
    // Sampled a sixth of the way in, away from the label: more blue than red shows the accent over
    // the blur.
    EXPECT_GT(face.pixelColor(face.width() / 6, face.height() / 2).blue(), face.pixelColor(face.width() / 6, face.height() / 2).red());

    // Without transparency: an opaque pill, the same whatever is under it.
    AppTheme::instance().removeTransparency = true;
    // Read again here, because the pictures taken since the last count may have added captures.
    captures = group->captureCount();
    const QImage opaqueTop = under(0);
    const QImage opaqueLower = under(bar->maximum() / 2);
    // Put back in the test itself, since TearDown resets only the palette and the motion setting.
    AppTheme::instance().removeTransparency = false;
    EXPECT_EQ(opaqueTop, opaqueLower);
    EXPECT_NE(opaqueLower, lower);
    // The opaque pill reads nothing from behind it, so two more pictures must not add a single
    // capture.
    EXPECT_EQ(group->captureCount(), captures);
}
