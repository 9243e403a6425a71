// Pictures of the heatmap for a person to look at, light and dark: loading, failure, the narrow
// list at 600 with a band open and a filter on, the desk at 1000 and at 1400 with the inspector
// and a pinned root, and the word sheet.
#include "tests/app/presentation/heatmap/heatmap_fixture.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/heatmap/full_heatmap.screen.h"
#include "app/presentation/heatmap/widgets/heatmap_panels.h"
#include "app/presentation/heatmap/widgets/mosaic_grid.h"
#include "platform/time/clock.h"
#include "tests/support/shots.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace heatmap_testing;

namespace {

// The bool parameter is the palette, true for dark. The cases run on a virtual clock, so a picture
// is taken at a chosen moment of an animation.
class HeatmapShotsTest : public HeatmapTest, public ::testing::WithParamInterface<bool> {
protected:
    // A static of the same name hides the base one, so the base set-up has to be called here by
    // hand.
    static void SetUpTestSuite() {
        HeatmapTest::SetUpTestSuite();
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    void SetUp() override {
        HeatmapTest::SetUp();
        // A skip raised in the base set-up returns only from that function, so it is checked again
        // here before the theme is touched.
        if (IsSkipped()) return;
        // With no transition time, the palette is switched at once and no picture catches a blend
        // of the two.
        AppTheme::instance().transitionMs = 0;
        AppTheme::instance().mode = GetParam() ? ThemeMode::dark : ThemeMode::light;
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        AppTheme::instance().mode = ThemeMode::light;
        // nav may still be null here when the set-up was skipped. Otherwise the pushed screens are
        // popped before the base takes the fixture down.
        if (nav) {
            while (nav->nav().canPop()) nav->nav().pop();
            navtest::settle();
        }
        HeatmapTest::TearDown();
    }
    QString name(const char* what) const { return QStringLiteral("heatmap_%1_%2.png").arg(what, GetParam() ? "dark" : "light"); }
    // Widths below 900 get a height of 1000, the others 900. Pass wait as false when the load is
    // being held, since it would not finish. The result can be null, so callers assert it.
    FullHeatmap* open(int width, bool wait = true) {
        nav->resize(width, width < 900 ? 1000 : 900);
        openFullHeatmap();
        navtest::settle();
        FullHeatmap* s = nav->findChild<FullHeatmap*>();
        if (s && wait) {
            EXPECT_TRUE(FakeService::waitUntil([&] { return !s->controller()->loading.peek(); }, 20000));
            navtest::settle();
            run(1200);
        }
        return s;
    }
    // Levels for some roots, so that every colour shows.
    void someLevels() {
        auth->signIn();
        HeatmapController& probe = openLoaded();
        QList<std::pair<QString, double>> levels;
        for (int b = 0; b < probe.bands().size(); ++b) {
            const QList<RootModel>& roots = probe.bands()[b].roots;
            // Takes every third root and cycles its level through 2, 3 and 4: index 0 gets 2,
            // index 3 gets 3, index 6 gets 4, index 9 gets 2 again.
            for (int i = 0; i < roots.size(); i += 3) levels.append({*roots[i].root, double(2 + (i / 3) % 3)});
        }
        setProgress(levels);
        closeHeatmap();
    }
    // Moves in whole steps of 16 ms, so the time is rounded up: run(50) takes four steps and
    // advances 64 ms.
    void run(int ms) {
        for (int t = 0; t < ms; t += 16) {
            clock.advance(16);
            QCoreApplication::processEvents();
        }
    }
    void shot(const char* what) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(testing_support::saveShot(nav->grab(), name(what)));
    }

    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
};

TEST_P(HeatmapShotsTest, LoadingAndFailure) {
    holdTotals();
    FullHeatmap* s = open(700, false);
    ASSERT_TRUE(s);
    // Waits until the request for the totals has gone out, so the picture shows a load that is
    // truly under way.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !service.requests("POST", "/v2/root/occurrences-aggregation").isEmpty(); }, 20000));
    run(500);
    shot("loading");
    nav->nav().pop();
    navtest::settle();
    // Has to come before the second open, which then ends in the failed body.
    indexWithoutRoots();
    FullHeatmap* failed = open(1000);
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->body(), FullHeatmap::Body::failed);
    shot("failure");
}

TEST_P(HeatmapShotsTest, NarrowWithABandOpenAndAFilterOn) {
    someLevels();
    FullHeatmap* s = open(600);
    ASSERT_TRUE(s);
    shot("narrow_600");
    s->bandPanel(1)->toggle();
    run(400);
    shot("narrow_600_band_open");
    s->toggleLevelFilter(2);
    run(400);
    // The chosen chip and the opened bands below it.
    s->bandList()->verticalScrollBar()->setValue(0);
    run(50);
    EXPECT_TRUE(s->legend()->chip(2)->isSelected());
    shot("narrow_600_filter");
    s->bandList()->verticalScrollBar()->setValue(600);
    run(50);
    shot("narrow_600_filter_scrolled");
    // The same call a second time takes the filter off again.
    s->toggleLevelFilter(2);
    // The list is widened to 1000 and brought back, so the next picture shows a layout that has
    // been through a resize, not one opened at 700.
    nav->resize(1000, 1000);
    run(400);
    nav->resize(700, 1000);
    run(400);
    shot("narrow_700");
    MosaicGrid* grid = s->bandPanel(1)->mosaic();
    ASSERT_TRUE(grid);
    s->bandList()->verticalScrollBar()->setValue(0);
    run(50);
    QTest::mouseClick(grid, Qt::LeftButton, {}, grid->geometry().centerOf(0).toPoint());
    navtest::settle();
    run(400);
    shot("word_sheet");
}

TEST_P(HeatmapShotsTest, TheDeskAt1000And1400) {
    someLevels();
    FullHeatmap* s = open(1000);
    ASSERT_TRUE(s);
    s->controller()->pin(HeatmapCell{1, 4});
    run(400);
    shot("wide_1000");
    nav->resize(1400, 900);
    navtest::settle();
    run(400);
    s->controller()->pin(HeatmapCell{2, 7}, true);
    run(400);
    MosaicGrid* grid = s->bandPanel(2)->mosaic();
    ASSERT_TRUE(grid);
    // The hover is a hand-made move event sent straight to the grid, so it does not depend on
    // where the real pointer is.
    QMouseEvent move(QEvent::MouseMove, grid->geometry().centerOf(12), grid->mapToGlobal(grid->geometry().centerOf(12)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    run(50);
    shot("wide_1400_hover");
    // Ends the hover, so the last picture shows the pinned state without it.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid, &leave);
    run(50);
    shot("wide_1400_pinned");
}

INSTANTIATE_TEST_SUITE_P(Palettes, HeatmapShotsTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Dark" : "Light"; });

}  // namespace
