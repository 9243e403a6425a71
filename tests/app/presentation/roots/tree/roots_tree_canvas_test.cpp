/*
 * Checks the tree canvas and the growing tree widget around it, without a screen above them. The
 * canvas tests set size, roots, zoom and detail directly, then ask it for its fit and model, or
 * probe it with points and rendered pictures. Positions in the model are design units, and the
 * fit's scale and offset turn them into canvas pixels. The growth tests install a virtual clock
 * before the tree is made, so animation time moves only when a test advances it. Expected values
 * are mostly worked out from the leaf the model returned, not from fixed coordinates.
 */
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/roots/widgets/tree/roots_tree.widget.h"
#include "app/presentation/roots/widgets/tree/roots_tree_canvas.widget.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/roots/tree/tree_fixture.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

using namespace app;
using tree_testing::sampleRoots;
using tree_testing::settle;

namespace {

// One leaf alone on a 500 × 400 canvas (fit scale 1, design = the canvas).
struct OneLeaf {
    RootsTreeCanvas canvas;
    TreeLeaf leaf;
    explicit OneLeaf(double zoom = 1) {
        canvas.resize(500, 400);
        canvas.setRoots({{QStringLiteral("كتب"), 4}});
        canvas.setZoom(zoom);
        canvas.setOnLeafTap([](const QString&) {});
        // The leaf is taken by value once size, roots and zoom are set, so every probe starts from
        // the place and radius this canvas really uses.
        leaf = canvas.model()->leaves.first();
    }
    // A point at a distance from the leaf, straight below it.
    std::optional<TreeLeaf> at(double distance) { return canvas.leafAt(leaf.position + QPointF(0, distance)); }
};

}  // namespace

// Each edge is tried from both sides: a hair inside must hit, so rounding in the distance cannot
// decide it, and a hundredth of a unit outside must miss.
TEST(RootsTreeCanvas, HitsAtTheToleranceEdges) {
    OneLeaf one;
    // With another scale the tolerance would no longer be 22 design units, and the distances below
    // would prove nothing.
    ASSERT_EQ(one.canvas.fit().scale, 1);
    // At zoom 1 and scale 1 the tolerance is 22 design units on top of the leaf's radius.
    EXPECT_TRUE(one.at(one.leaf.radius + 22 - 1e-6));
    EXPECT_FALSE(one.at(one.leaf.radius + 22 + 0.01));
    // At zoom 4 it is the floor of 10 (22 / 4 is less).
    OneLeaf zoomed(4);
    // 22 / 4 is 5.5, so a probe at the radius plus almost 10 hits only because of the floor.
    EXPECT_TRUE(zoomed.at(zoomed.leaf.radius + 10 - 1e-6));
    EXPECT_FALSE(zoomed.at(zoomed.leaf.radius + 10 + 0.01));
}

TEST(RootsTreeCanvas, HiddenByDetailIsNeverHitButTheCardsLeafIs) {
    RootsTreeCanvas canvas;
    canvas.resize(500, 400);
    canvas.setRoots(sampleRoots(40));
    canvas.setOnLeafTap([](const QString&) {});
    const auto model = canvas.model();
    // The loop has no break, so this ends on the last leaf whose reveal lies above 0.5. It points
    // into the model's list and is good only as long as that list is.
    const TreeLeaf* high = nullptr;
    for (const TreeLeaf& l : model->leaves)
        if (l.reveal > 0.5) high = &l;
    ASSERT_TRUE(high);
    canvas.setDetail(0.5);
    const auto found = canvas.leafAt(high->position);
    // A neighbour may lie within the tolerance of the same point, so finding another root is fine;
    // only the undrawn leaf itself must not answer.
    EXPECT_TRUE(!found || found->root != high->root);
    // Full detail comes first, so that being the hidden root is the one thing that could still
    // keep this leaf from being hit.
    canvas.setDetail(1);
    canvas.setHiddenRoot(high->root);
    ASSERT_TRUE(canvas.leafAt(high->position));
    EXPECT_EQ(canvas.leafAt(high->position)->root, high->root);
}

TEST(RootsTreeCanvas, ModelIsRebuiltOnlyForANewDesignSizeOrSignature) {
    RootsTreeCanvas canvas;
    canvas.resize(700, 400);
    canvas.setRoots(sampleRoots(30));
    canvas.model();
    // Counted after the first model() call, so the checks below measure only what each later
    // change costs. Every change is followed by model() too, so a build put off until the model is
    // asked for is counted as well.
    const int builds = canvas.modelBuilds();
    // 702 × 400 maps to the same 600-wide design.
    canvas.resize(702, 401);
    canvas.model();
    EXPECT_EQ(canvas.modelBuilds(), builds);
    QList<TreeRoot> changed = sampleRoots(30);
    // Level 4 becomes 1 and any other level becomes 4, so the list differs from the first one
    // whatever the sample holds at index 3.
    changed[3].level = changed[3].level == 4 ? 1 : 4;
    canvas.setRoots(changed);
    canvas.model();
    EXPECT_EQ(canvas.modelBuilds(), builds + 1);
    // Scaled to 600 wide, 700 × 400 is about 342.9 high and 702 × 401 about 342.7, which share a
    // model; a canvas as high as it is wide is far from both and needs its own.
    canvas.resize(700, 700);
    canvas.model();
    EXPECT_EQ(canvas.modelBuilds(), builds + 2);
}

TEST(RootsTreeCanvas, LayoutIsReportedAfterTheFrameOncePerFit) {
    RootsTreeCanvas canvas;
    canvas.resize(900, 500);
    canvas.setRoots(sampleRoots(20));
    canvas.show();
    int reports = 0;
    QHash<QString, QPointF> last;
    canvas.setOnLayout([&](const QHash<QString, QPointF>& points) {
        ++reports;
        last = points;
    });
    EXPECT_EQ(reports, 0);  // never during the build itself
    settle();
    ASSERT_EQ(reports, 1);
    const TreeFit fit = canvas.fit();
    const TreeLeaf leaf = canvas.model()->leaves.first();
    // Points are reported in canvas pixels: the design position times the fit's scale, plus its
    // offset. A caller can place things over the leaves without knowing the design size.
    EXPECT_EQ(last.value(leaf.root), leaf.position * fit.scale + fit.offset);
    // Neither a plain repaint nor a newly hidden leaf changes the fit, so the count must stay at 1
    // after both.
    canvas.update();
    canvas.setHiddenRoot(leaf.root);  // the hidden leaf stays in the report
    settle();
    EXPECT_EQ(reports, 1);
    // The wider canvas has a new fit, so exactly one more report follows, and the leaf hidden
    // above is still in it.
    canvas.resize(1200, 500);
    settle();
    EXPECT_EQ(reports, 2);
    EXPECT_TRUE(last.contains(leaf.root));
}

TEST(RootsTreeCanvas, HoverShowsTheHandOverALeaf) {
    RootsTreeCanvas canvas;
    canvas.resize(500, 400);
    canvas.setRoots({{QStringLiteral("رحم"), 2}});
    canvas.setInteractive(true);
    QStringList taps;
    canvas.setOnLeafTap([&](const QString& r) { taps << r; });
    canvas.show();
    settle();
    // The design position serves as a mouse position without conversion because a 500 × 400 canvas
    // has a fit scale of 1.
    const QPoint on = canvas.model()->leaves.first().position.toPoint();
    QTest::mouseMove(&canvas, on);
    EXPECT_EQ(canvas.hoveredRoot.peek(), std::optional<QString>(QStringLiteral("رحم")));
    EXPECT_EQ(canvas.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&canvas, QPoint(2, 2));
    EXPECT_EQ(canvas.hoveredRoot.peek(), std::nullopt);
    EXPECT_EQ(canvas.cursor().shape(), Qt::ArrowCursor);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, on);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(2, 2));
    // One click landed on the leaf and one in the corner, so a single entry proves both that a hit
    // is told and that a miss is not.
    EXPECT_EQ(taps, QStringList{QStringLiteral("رحم")});
}

// The arguments are the leaf's own radius, the common radius and the zoom. Up to 1.6 a leaf keeps
// its own size and from 4 on it has the common one, both divided by zoom^0.6. For 3 and 5 that
// gives about 2.26 at zoom 1.6 and 2.18 at zoom 4. Times the zoom, leaves still grow on the view,
// but more slowly than the distances between them.
TEST(RootsTreeCanvas, LeafSizeConvergesWithZoom) {
    EXPECT_DOUBLE_EQ(RootsTreeCanvas::leafRadius(3, 5, 1), 3);
    EXPECT_DOUBLE_EQ(RootsTreeCanvas::leafRadius(3, 5, 1.6), 3 / std::pow(1.6, 0.6));
    EXPECT_DOUBLE_EQ(RootsTreeCanvas::leafRadius(3, 5, 4), 5 / std::pow(4, 0.6));
    EXPECT_DOUBLE_EQ(RootsTreeCanvas::leafRadius(7, 5, 10), 5 / std::pow(10, 0.6));
}

TEST(RootsTreeCanvas, ALabelShowsItsTextBelowTheLeafWhileFadingInAndOnceShown) {
    // Zoom 4 is mid-fade (the label layer), 6 past it (drawn straight); the highlighted label is
    // drawn apart from the label pictures.
    for (const double zoom : {4.0, 6.0}) {
        for (const bool highlighted : {false, true}) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << (highlighted ? ", highlighted" : ""));
            OneLeaf one(zoom);
            if (highlighted) one.canvas.setHighlightedRoot(one.leaf.root);
            ASSERT_GT(one.canvas.labelFade(), 0);
            QImage shot(one.canvas.size(), QImage::Format_ARGB32_Premultiplied);
            shot.fill(Qt::white);
            one.canvas.render(&shot);
            const TreeFit fit = one.canvas.fit();
            // Only the zoom was set, not the camera, so the leaf is still painted at its fitted
            // place even at zoom 4 or 6.
            const QPointF at = one.leaf.position * fit.scale + fit.offset;
            // The text's ink is the theme's neutral on-surface colour; branches and leaves are tinted.
            int ink = 0;
            // The window starts at the leaf's centre and goes 80 rows down and 40 columns to each
            // side, cut at the picture's edges so that no pixel outside it is read.
            for (int y = int(at.y()); y < std::min(shot.height(), int(at.y()) + 80); ++y)
                for (int x = std::max(0, int(at.x()) - 40); x < std::min(shot.width(), int(at.x()) + 40); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
                    // Nearly equal channels mean grey, which leaves out the tinted tree; a value
                    // under 160 leaves out the white ground, whose spread is 0 as well.
                    if (spread < 12 && c.value() < 160) ++ink;
                }
            EXPECT_GT(ink, 15);
        }
    }
}

TEST(RootsTree, GrowsOnceOnTheClockAndAtOnceUnderReducedMotion) {
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    {
        RootsTree tree(sampleRoots(50), 220);
        tree.resize(390, 220);
        tree.show();
        EXPECT_EQ(tree.growth(), 0);
        // Half the time need not give exactly half the growth, as the curve may ease, hence the
        // loose bounds of 0.4 and 0.6.
        clock.advance(RootsTree::kGrowMs / 2);
        EXPECT_GT(tree.growth(), 0.4);
        EXPECT_LT(tree.growth(), 0.6);
        // One and a half times the duration has now passed, so growth must stop at 1 and not run
        // past it.
        clock.advance(RootsTree::kGrowMs);
        EXPECT_EQ(tree.growth(), 1);
        EXPECT_FALSE(tree.isGrowing());
        tree.hide();
        tree.show();  // a grown tree does not grow again
        EXPECT_EQ(tree.growth(), 1);
        EXPECT_DOUBLE_EQ(tree.canvas()->detail(), 1);  // 50 roots: all shown
    }
    // The flag belongs to the whole theme, so it is set after the first tree is gone and put back
    // below. Only EXPECT checks stand between, so a failed one does not skip the reset.
    AppTheme::instance().reduceMotion = true;
    {
        RootsTree tree(sampleRoots(400), 220);
        tree.resize(390, 220);
        tree.show();
        EXPECT_EQ(tree.growth(), 1);
        // 197 of the 400 leaves are shown at first, a detail of 0.4925, where the 50 roots above
        // all fit.
        EXPECT_DOUBLE_EQ(tree.canvas()->detail(), 197.0 / 400);
    }
    AppTheme::instance().reduceMotion = false;
}

TEST(RootsTree, GrowthFramesPaintTimes) {
    if (qEnvironmentVariableIsEmpty("TAVREL_BENCH")) GTEST_SKIP() << "set TAVREL_BENCH to measure";
    platform::VirtualClock clock;
    platform::ScopedClock installed(clock);
    RootsTree tree(sampleRoots(1642), 240);
    tree.resize(1280, 240);
    tree.show();
    settle();
    std::vector<double> ms;
    QImage target(tree.size(), QImage::Format_ARGB32_Premultiplied);
    // 110 frames of 16 ms make 1760 ms of virtual time, which has to cover the whole growth for
    // the check after the loop to hold.
    for (int f = 0; f < 110; ++f) {
        clock.advance(16);
        // The clock was advanced before the timer starts, so only clearing the picture and
        // painting the canvas are measured.
        const auto t0 = std::chrono::steady_clock::now();
        target.fill(Qt::transparent);
        tree.canvas()->render(&target);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    EXPECT_EQ(tree.growth(), 1);
    std::sort(ms.begin(), ms.end());
    std::printf("home tree growth frames (1642 roots, 1280 wide): median %.2f ms, worst %.2f ms\n", ms[ms.size() / 2], ms.back());
}

// A zoom's frames copy the grown blades from pictures made for a size within 2 % of theirs: a
// canvas nudged from zoom 4 by 1 % paints what a new canvas paints at the nudged zoom, but for a
// shade at the blades' edges; and a picture is made again when the size moves further.
TEST(RootsTreeCanvas, ANudgedZoomPaintsTheBladesAsANewCanvasDoes) {
    const auto paintAt = [](RootsTreeCanvas& canvas, double zoom) {
        canvas.setZoom(zoom);
        // Zoomed at the view's centre, as the screen's buttons do.
        const QPointF centre(canvas.width() / 2.0, canvas.height() / 2.0);
        // Scaling about the centre: on a canvas 700 wide at zoom 4 the shift is 350 × (1 − 4) =
        // −1050, and the centre lands at 350 × 4 − 1050 = 350, where it was.
        canvas.setCamera(QTransform::fromTranslate(centre.x() * (1 - zoom), centre.y() * (1 - zoom)).scale(zoom, zoom));
        QImage shot(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::white);
        canvas.render(&shot);
        return shot;
    };
    const auto differing = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
                // A channel must be off by more than 60 of 255 to count, so the softer shades at a
                // blade's edge pass while a missing or misplaced blade does not.
                if (std::max({std::abs(p.red() - q.red()), std::abs(p.green() - q.green()), std::abs(p.blue() - q.blue())}) > 60) ++n;
            }
        return n;
    };
    // 1.01 stays within the 2 % in which a picture is reused; 1.1 goes past it, so the pictures
    // have to be made again.
    for (const double step : {1.01, 1.1}) {
        SCOPED_TRACE(testing::Message() << "nudged by " << step);
        RootsTreeCanvas nudged, fresh;
        for (RootsTreeCanvas* c : {&nudged, &fresh}) {
            c->resize(700, 450);
            c->setRoots(sampleRoots(300));
        }
        // This first frame at zoom 4 gives the canvas its blade pictures; without it the nudged
        // canvas would start as bare as the fresh one and the comparison would be empty.
        const QImage before = paintAt(nudged, 4);
        const QImage after = paintAt(nudged, 4 * step);
        const QImage expected = paintAt(fresh, 4 * step);
        EXPECT_GT(differing(before, after), 0) << "the nudge moved the picture";
        // One pixel in 2000 may differ: for 700 × 450 the count must stay below 157.
        EXPECT_LT(differing(after, expected), after.width() * after.height() / 2000);
    }
}
