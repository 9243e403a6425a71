/*
 * Takes pictures of the roots tree and its full screen, and separately measures how long the
 * canvas takes to paint. Each case skips itself unless its environment variable is set. Fonts and
 * theme are installed once for the suite, while a virtual clock is put in place for each test and
 * moves only through frames(), so pictures don't depend on how fast the machine is. The picture
 * case drives one screen through a chain of states, so a grab depends on the calls before it.
 */
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/roots/screens/roots_tree.screen.h"
#include "app/presentation/roots/widgets/tree/leaf_card.widget.h"
#include "app/presentation/roots/widgets/tree/roots_tree.widget.h"
#include "app/presentation/roots/widgets/tree/roots_tree_canvas.widget.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/roots/tree/tree_fixture.h"
#include "tests/support/shots.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace app;
using testing_support::saveShot;
using tree_testing::sampleRoots;
using tree_testing::settle;

namespace {

class RootsTreeShots : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    // The theme object is shared by the whole process and the picture loop ends on dark, so light
    // is put back for whichever test runs next.
    void TearDown() override { AppTheme::instance().mode = ThemeMode::light; }
    platform::VirtualClock clock;
    // Must stay declared after clock: members are destroyed in reverse order, so the installation
    // ends before the clock it refers to.
    platform::ScopedClock installed{clock};
    void frames(qint64 ms) {
        // Time moves in whole steps of 16 ms, with one round of events after each, so the total
        // rounds up: frames(900) takes 57 steps and advances 912 ms.
        for (qint64 t = 0; t < ms; t += 16) {
            clock.advance(16);
            settle(1);
        }
        settle();
    }
};

}  // namespace

// Both cases are slow: they run when a person asks for the pictures or the figures.
TEST_F(RootsTreeShots, HomeTreeAndTreeScreenInBothThemes) {
    if (qEnvironmentVariableIsEmpty("TAVREL_SHOT_DIR")) GTEST_SKIP() << "set TAVREL_SHOT_DIR to take the pictures";
    const QList<TreeRoot> roots = sampleRoots(1642);
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance().mode = mode;
        const QString theme = mode == ThemeMode::light ? "light" : "dark";
        for (const int width : {390, 1280}) {
            const QString base = QStringLiteral("%1-%2").arg(width).arg(theme);
            {
                RootsTree tree(roots, width < 600 ? 232 : 300);
                tree.resize(width, tree.height());
                tree.show();
                frames(900);
                EXPECT_TRUE(saveShot(tree.grab(), base + "-home-tree-growing.png"));
                frames(1000);
                EXPECT_TRUE(saveShot(tree.grab(), base + "-home-tree.png"));
            }
            RootsTreeScreen screen(roots, {QStringLiteral("سمع"), QStringLiteral("بصر")});
            screen.resize(width, width < 600 ? 844 : 860);
            screen.show();
            settle();
            EXPECT_TRUE(saveShot(screen.grab(), base + "-tree-zoom1.png"));
            screen.onLeafTap(QStringLiteral("رحم"));
            frames(800);
            EXPECT_TRUE(saveShot(screen.grab(), base + "-leaf-card.png"));
            screen.closeCard();
            frames(800);
            screen.onLeafTap(QStringLiteral("سمع"));
            frames(800);
            EXPECT_TRUE(saveShot(screen.grab(), base + "-bud-card.png"));
            screen.closeCard();
            frames(800);
            screen.flyTo(screen.leafPositions().value(QStringLiteral("قول")));
            frames(700);
            EXPECT_TRUE(saveShot(screen.grab(), base + "-tree-zoom6.png"));
            screen.enterSearch();
            // Four letters can't match, as the sampled roots have three and the two buds also have
            // three.
            screen.runSearch(QStringLiteral("ظظظظ"));
            settle();
            EXPECT_TRUE(saveShot(screen.grab(), base + "-no-match.png"));
        }
    }
}

TEST_F(RootsTreeShots, PaintTimesAtZoomOneFourAndTen) {
    if (qEnvironmentVariableIsEmpty("TAVREL_BENCH")) GTEST_SKIP() << "set TAVREL_BENCH to measure";
    RootsTreeScreen screen(sampleRoots(1642), {});
    screen.resize(1280, 860);
    screen.show();
    settle();
    QImage target(screen.canvas()->size(), QImage::Format_ARGB32_Premultiplied);
    const QPointF centre = screen.leafPositions().value(QStringLiteral("قول"));
    for (const double zoom : {1.0, 4.0, 10.0}) {
        const QSizeF view(screen.canvas()->size());
        const QTransform camera = RootsTreeScreen::viewAt(centre, zoom, view);
        screen.canvas()->setCamera(camera);
        screen.canvas()->setZoom(zoom);
        // Undoes the camera to get the visible part in canvas coordinates: at zoom 4 a view 1280
        // wide covers 320 units, and a dx of -640 puts its left edge at 160.
        screen.canvas()->setVisibleRect(QRectF(QPointF(-camera.dx(), -camera.dy()) / zoom, view / zoom));
        screen.canvas()->setDetail(RootsTreeScreen::detailAt(1642, zoom));
        std::vector<double> ms;
        for (int f = 0; f < 15; ++f) {
            // A pan of one pixel per frame: every frame paints anew.
            QTransform t = screen.canvas()->camera();
            // Even frames step left and odd ones right, so the view stays within a pixel of its
            // start. The camera is set before the timer starts, which leaves only render() in the
            // figure.
            screen.canvas()->setCamera(QTransform(t.m11(), 0, 0, t.m22(), t.dx() + (f % 2 ? 1 : -1), t.dy()));
            const auto t0 = std::chrono::steady_clock::now();
            screen.canvas()->render(&target);
            ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        // With 15 sorted samples, index 7 is the median; the figures are printed and not checked
        // against a limit.
        std::printf("tree screen paint at zoom %.0f (1642 roots, 1280 wide): median %.2f ms, worst %.2f ms\n", zoom,
                    ms[ms.size() / 2], ms.back());
    }
}
