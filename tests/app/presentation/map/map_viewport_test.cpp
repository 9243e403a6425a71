// The map viewport: fitting, zooming about a point, the wheel factor, the spread of a canvas and
// its layout settings; and the graph controller applying them.
#include "app/presentation/map/map_viewport.h"
#include "tests/app/presentation/map/map_fixture.h"

#include <cmath>

using namespace map_testing;

namespace {

// A fit is the centre of the points' bounding box with the smaller of the two side ratios as its
// scale, capped by the 1.5 passed in. The expected scales use 128 less than each canvas side: a
// width of 528 leaves 400, and 400 over a span of 800 gives 0.5. A side without any span sets no
// limit, and no points means no fit.
TEST(MapViewportFit, Table) {
    struct Case {
        const char* name;
        QList<QPointF> points;
        QSizeF canvas;
        std::optional<QPointF> centre;
        double scale;
    };
    const std::vector<Case> cases = {
        {"no points", {}, {800, 600}, std::nullopt, 0},
        {"one node", {{30, -40}}, {800, 600}, QPointF(30, -40), 1.5},
        {"one spot", {{5, 5}, {5, 5}}, {800, 600}, QPointF(5, 5), 1.5},
        {"a horizontal line", {{-100, 10}, {100, 10}}, {528, 300}, QPointF(0, 10), 2.0 * 0 + 1.5},  // 400/200 = 2 → 1.5
        {"the width limits", {{-400, 0}, {400, 50}}, {528, 1000}, QPointF(0, 25), 0.5},
        {"the height limits", {{0, -100}, {10, 100}}, {1000, 228}, QPointF(5, 0), 0.5},
        {"a tiny canvas", {{0, 0}, {100, 100}}, {100, 100}, QPointF(50, 50), 0.1},
        {"a tiny canvas, a small span", {{0, 0}, {0.5, 0.5}}, {100, 100}, QPointF(0.25, 0.25), 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On a canvas smaller than that margin the usable side still counts as positive: a span of
        // 100 falls to the lower bound 0.1, while a span of 0.5 reaches the 1.5 cap.
        const auto fit = MapViewport::fit(c.points, c.canvas, 1.5);
        // Presence is compared before anything is dereferenced, so the row without points ends at
        // the next line.
        ASSERT_EQ(fit.has_value(), c.centre.has_value());
        if (!fit) continue;
        EXPECT_EQ(fit->centre, *c.centre);
        EXPECT_DOUBLE_EQ(fit->scale, c.scale);
    }
}

TEST(MapViewportZoom, Table) {
    struct Case {
        QPointF focal;
        double factor, current, scale;
    };
    const std::vector<Case> cases = {
        {{0, 0}, 1.25, 1.0, 1.25}, {{100, 50}, 1.25, 1.8, 2.0}, {{100, 50}, 1.25, 2.0, 2.0},
        {{-30, 20}, 0.8, 0.1, 0.1}, {{-30, 20}, 0.8, 1.0, 0.8},
    };
    for (const Case& c : cases) {
        const auto z = MapViewport::zoomAbout(c.focal, c.factor, c.current);
        EXPECT_DOUBLE_EQ(z.scale, c.scale);
        // The shift follows from the scale reached, not from the factor asked for. From 1.8 a
        // factor of 1.25 asks for 2.25 and gets 2.0, so k is 1/2 − 1/1.8 ≈ −0.056 and a focus at x
        // = 100 shifts by about −5.6. At a bound k is 0 and nothing shifts.
        const double k = 1.0 / c.scale - 1.0 / c.current;
        EXPECT_DOUBLE_EQ(z.shift.x(), c.focal.x() * k);
        EXPECT_DOUBLE_EQ(z.shift.y(), -c.focal.y() * k);
    }
    // The point under the focus stays there: screen = centre + s·(x, −y).
    const QPointF focal(120, -80);
    const double before = 1.0;
    const auto z = MapViewport::zoomAbout(focal, 1.5, before);
    // Screen y runs down and graph y runs up, hence the sign. The focus (120, −80) is graph point
    // (120, 80); the zoom shifts it to (80, 53.3), and 1.5 times that is back under the focus.
    const QPointF graphPoint(focal.x() / before, -focal.y() / before);
    const QPointF moved = graphPoint + z.shift;
    EXPECT_NEAR(moved.x() * z.scale, focal.x(), 1e-9);
    EXPECT_NEAR(-moved.y() * z.scale, focal.y(), 1e-9);
}

// The rows fit the shorter side divided by 600, rounded down to a quarter and held between 1 and
// 2: 700 gives 1.17 and so 1.0, 750 gives 1.25. An infinite side falls back to 1.0 although the
// other side is 800.
TEST(MapViewportSpread, TableAndSettings) {
    const std::vector<std::pair<QSizeF, double>> cases = {
        {{500, 400}, 1.0}, {{700, 2000}, 1.0}, {{750, 900}, 1.25}, {{900, 1000}, 1.5}, {{1050, 1100}, 1.75},
        {{1200, 1300}, 2.0}, {{4000, 3000}, 2.0}, {{INFINITY, 800}, 1.0},
    };
    for (const auto& [size, spread] : cases) EXPECT_DOUBLE_EQ(MapViewport::spreadFor(size), spread) << size.width();
    EXPECT_EQ(MapViewport::configFor(1.0), platform::ForceLayoutSettings{});
    // Divided by the spread of 1.25, the first five values below are 20, 60, 150, 10 and 50.
    const platform::ForceLayoutSettings s = MapViewport::configFor(1.25);
    EXPECT_DOUBLE_EQ(s.staticFriction, 25);
    EXPECT_DOUBLE_EQ(s.repulsion, 75);
    EXPECT_DOUBLE_EQ(s.repulsionRadius, 187.5);
    EXPECT_DOUBLE_EQ(s.restSpeed, 12.5);
    EXPECT_DOUBLE_EQ(s.edgeLength, 62.5);
    EXPECT_DOUBLE_EQ(s.timeStep, 0.01);
    EXPECT_DOUBLE_EQ(s.factor, 1.0);
    EXPECT_DOUBLE_EQ(s.damping, 0.93);
}

// A negative delta zooms in and a positive one zooms out. The values fit 2^(−delta/500), so equal
// steps there and back cancel out: 1.1487 × 0.8706 ≈ 1.
TEST(MapViewportWheel, Factors) {
    EXPECT_NEAR(MapViewport::wheelZoomFactor(nullptr, -100), 1.1487, 1e-4);
    EXPECT_NEAR(MapViewport::wheelZoomFactor(nullptr, 100), 0.8706, 1e-4);
    EXPECT_DOUBLE_EQ(MapViewport::wheelZoomFactor(nullptr, 0), 1.0);
}

class MapViewportControllerTest : public MapTest {
protected:
    // Builds four nodes: the root at index 0 and its children a, b and c after it. The graph has
    // to be initialised first, because expandNode is given the root that this sets.
    std::shared_ptr<GenericGraphController> drawnGraph() {
        auto provider = std::make_shared<ScriptedProvider>();
        provider->roots = {{"ر", "r"}};
        provider->children = {{"r", {"a", "b", "c"}}};
        auto c = graphFor(provider);
        runTask(c->initializeGraph("ر"));
        runTask(c->expandNode(c->rootNode.peek()));
        return c;
    }
};

// Fitting moves the nodes themselves, so that the middle of their box lands on the graph's origin.
// With no nodes it leaves the scale at 1.0.
TEST_F(MapViewportControllerTest, FitMovesTheBoundingBoxToTheCentre) {
    auto empty = graphFor(std::make_shared<ScriptedProvider>());
    empty->fitToView({800, 600});
    EXPECT_DOUBLE_EQ(empty->graphViewController()->scale(), 1.0);
    auto c = drawnGraph();
    auto& nodes = c->graphViewController()->graph().nodes;
    // These three positions span x −300 to 500 and y −180 to 220, a box of 800 by 400 around (100,
    // 20). The root is left where it was placed, inside that box.
    nodes[1]->position = QPointF(-300, 20);
    nodes[2]->position = QPointF(100, 220);
    nodes[3]->position = QPointF(500, -180);
    c->fitToView({928, 528});
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const auto& n : nodes) {
        minX = std::min(minX, n->position.x());
        maxX = std::max(maxX, n->position.x());
        minY = std::min(minY, n->position.y());
        maxY = std::max(maxY, n->position.y());
    }
    // A box centred on the origin has opposite edges that cancel out, here −400 and 400.
    EXPECT_DOUBLE_EQ(minX + maxX, 0);
    EXPECT_DOUBLE_EQ(minY + maxY, 0);
    EXPECT_DOUBLE_EQ(c->graphViewController()->scale(), 1.0);  // 800/800 and 400/400
}

TEST_F(MapViewportControllerTest, ZoomStopsAtTheBoundsWithoutMovingAnything) {
    auto c = drawnGraph();
    auto* view = c->graphViewController();
    view->setScale(2.0);
    // A copy, since zooming changes the node's position in place.
    const QPointF before = view->graph().nodes[1]->position;
    c->zoomBy(1.25, {100, 100});
    EXPECT_EQ(view->graph().nodes[1]->position, before);
    EXPECT_DOUBLE_EQ(view->scale(), 2.0);
    // From 1.8 the step is cut short at 2.0, but the scale does change, so the nodes must shift as
    // well.
    view->setScale(1.8);
    c->zoomBy(1.25, {100, 100});
    EXPECT_DOUBLE_EQ(view->scale(), 2.0);
    EXPECT_NE(view->graph().nodes[1]->position, before);
    // The zero focus keeps every position.
    const QPointF at = view->graph().nodes[1]->position;
    c->zoomBy(0.8);
    EXPECT_EQ(view->graph().nodes[1]->position, at);
    EXPECT_DOUBLE_EQ(view->scale(), 1.6);
    // setScale keeps to the same bounds as zooming, 0.1 and 2.0.
    view->setScale(5);
    EXPECT_DOUBLE_EQ(view->scale(), 2.0);
    view->setScale(0.01);
    EXPECT_DOUBLE_EQ(view->scale(), 0.1);
}

TEST_F(MapViewportControllerTest, ALargerCanvasSpreadsTheSameNodes) {
    auto c = drawnGraph();
    // 700 / 600 rounds down to a spread of 1.0, so the graph is not rebuilt and the revision stays
    // at 0.
    c->updateCanvasSize({900, 700});
    EXPECT_EQ(c->graphRevision.peek(), 0);  // still 1.0
    auto* old = c->graphViewController();
    old->setScale(0.7);
    const platform::ForceNodePtr a = c->nodeMap.value("a");
    // Taken before the resize, which scales the position of this same node object.
    const QPointF at = a->position;
    // 760 / 600 is 1.27 and gives 1.25, the first step up. The view controller is replaced, and
    // the scale has to carry over to the new one.
    c->updateCanvasSize({900, 760});
    EXPECT_DOUBLE_EQ(c->spread, 1.25);
    EXPECT_EQ(c->graphRevision.peek(), 1);
    auto* fresh = c->graphViewController();
    EXPECT_NE(fresh, old);
    EXPECT_DOUBLE_EQ(fresh->scale(), 0.7);
    EXPECT_EQ(fresh->graph().nodes.size(), 4);
    EXPECT_EQ(fresh->graph().nodes[1], a);  // the same node objects: nodeMap stays valid
    EXPECT_DOUBLE_EQ(a->position.x(), at.x() * 1.25);
    EXPECT_DOUBLE_EQ(fresh->graph().settings.edgeLength, 62.5);
    // 890 / 600 is 1.48, which still rounds down to 1.25, so nothing is rebuilt.
    c->updateCanvasSize({900, 890});  // the same step
    EXPECT_EQ(c->graphRevision.peek(), 1);
    // New nodes are placed at distances scaled by the spread.
    runTask(c->expandNode(c->rootNode.peek()->children[0]));
}

}  // namespace
