// The force-directed graph's simulation: large trees come to rest well before the safety cap,
// with their nodes spread apart, and a change starts a fresh run at full heat.

#include "platform/time/clock.h"
#include "platform/views/force_graph.h"

#include <gtest/gtest.h>

#include <QLineF>
#include <QSignalSpy>

#include <cmath>
#include <numbers>
#include <random>

using namespace platform;

namespace {

class Id : public ForceNodeData {
public:
    explicit Id(int id) : id(id) {}
    int id;
    bool equals(const ForceNodeData& other) const override {
        const auto* o = dynamic_cast<const Id*>(&other);
        return o && o->id == id;
    }
    size_t hash() const override { return size_t(id); }
    QString text() const override { return QString::number(id); }
};

ForceLayoutSettings scaled(double spread) {
    ForceLayoutSettings s;
    s.staticFriction *= spread;
    s.repulsion *= spread;
    s.repulsionRadius *= spread;
    s.restSpeed *= spread;
    s.edgeLength *= spread;
    return s;
}

QPointF around(int i, int n, double distance) {
    const double a = 2 * std::numbers::pi * i / std::max(n, 1);
    return QPointF(std::cos(a), std::sin(a)) * distance;
}

// A first node of mass 100 with `branches` open branches sharing the leaves, every node placed
// 150 to 200 units (× spread) from the centre, as a tree that arrives open is placed.
std::shared_ptr<ForceGraph> tree(int nodes, int branches, double spread, unsigned seed) {
    auto g = std::make_shared<ForceGraph>(scaled(spread));
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> u(0, 1);
    int next = 0;
    auto root = std::make_shared<ForceNode>(std::make_shared<Id>(next++), QPointF(), 100);
    g->addNode(root);
    const int leaves = nodes - 1 - branches;
    for (int b = 0; b < branches; ++b) {
        auto branch = std::make_shared<ForceNode>(std::make_shared<Id>(next++), around(b, branches, (150 + 50 * u(random)) * spread),
                                                  0.5 + u(random));
        g->addNode(branch);
        g->addEdge(root, branch);
        const int count = leaves / branches + (b < leaves % branches ? 1 : 0);
        for (int l = 0; l < count; ++l) {
            auto leaf = std::make_shared<ForceNode>(std::make_shared<Id>(next++), around(l, count, (150 + 50 * u(random)) * spread),
                                                    0.5 + u(random));
            g->addNode(leaf);
            g->addEdge(branch, leaf);
        }
    }
    return g;
}

// Frames on the virtual clock until the view stops ticking; the frames it took.
int framesToRest(VirtualClock& clock, ForceGraphView& view, int limit) {
    int frames = 0;
    while (view.isSimulating() && frames < limit) {
        clock.advance(Ticker::kFrameMs);
        ++frames;
    }
    return frames;
}

double closestPair(const ForceGraph& g) {
    double best = 1e18;
    for (qsizetype i = 0; i < g.nodes.size(); ++i)
        for (qsizetype j = i + 1; j < g.nodes.size(); ++j)
            best = std::min(best, QLineF(g.nodes[i]->position, g.nodes[j]->position).length());
    return best;
}

}  // namespace

TEST(ForceGraphTest, LargeTreesComeToRestSpreadApart) {
    struct Case {
        int nodes, branches;
        double spread;
        unsigned seed;
    };
    for (const Case& c : {Case{200, 9, 1.0, 1}, Case{200, 9, 1.25, 2}, Case{200, 9, 2.0, 3}, Case{120, 4, 1.5, 4},
                          Case{40, 1, 1.0, 5}}) {
        SCOPED_TRACE(testing::Message() << c.nodes << " nodes, spread " << c.spread);
        VirtualClock clock;
        ScopedClock scoped{clock};
        ForceGraphController controller(tree(c.nodes, c.branches, c.spread, c.seed));
        ForceGraphView view(&controller, {});
        QSignalSpy settled(&view, &ForceGraphView::settled);
        const int frames = framesToRest(clock, view, 2000);
        EXPECT_FALSE(view.isSimulating());
        EXPECT_EQ(settled.count(), 1);
        // Cooling ends the run long before the safety cap: within about two seconds of frames.
        EXPECT_LT(view.stepsThisRun(), ForceGraphView::kMaxStepsPerRun / 3);
        EXPECT_LE(frames, 140);
        // Unfolded and held together: no two nodes on top of one another, and no edge stretched
        // far beyond what the leaves crowding a branch push it to.
        const ForceGraph& g = controller.graph();
        EXPECT_GT(closestPair(g), 8 * c.spread);
        for (const ForceEdge& e : g.edges)
            EXPECT_LT(QLineF(e.source->position, e.destination->position).length(), 12 * g.settings.edgeLength);
        for (const ForceNodePtr& n : g.nodes) EXPECT_EQ(n->velocity, QPointF());
    }
}

TEST(ForceGraphTest, ANotifyStartsAFreshRunAtFullHeat) {
    VirtualClock clock;
    ScopedClock scoped{clock};
    ForceGraphController controller(tree(60, 3, 1.0, 7));
    ForceGraphView view(&controller, {});
    framesToRest(clock, view, 2000);
    ASSERT_FALSE(view.isSimulating());
    EXPECT_LT(controller.graph().run.heat, 1.0);

    // A new child beside its parent pushes the layout again, from full heat.
    const ForceNodePtr parent = controller.graph().nodes.at(1);
    auto child = std::make_shared<ForceNode>(std::make_shared<Id>(1000), parent->position + QPointF(12, 0), 1);
    controller.graph().addNode(child);
    controller.graph().addEdge(parent, child);
    controller.notifyListeners();
    EXPECT_TRUE(view.isSimulating());
    EXPECT_EQ(controller.graph().run.heat, 1.0);
    EXPECT_EQ(controller.graph().run.steps, 0);
    const QPointF placed = child->position;
    framesToRest(clock, view, 2000);
    EXPECT_FALSE(view.isSimulating());
    EXPECT_GT(QLineF(placed, child->position).length(), 5);
}

TEST(ForceGraphTest, TheRunCoolsOnlyAfterItsWarmSteps) {
    ForceGraph g = *tree(30, 2, 1.0, 9);
    for (int i = 0; i < ForceRun::kWarmSteps; ++i) stepForceLayout(g);
    EXPECT_EQ(g.run.heat, 1.0);
    stepForceLayout(g);
    EXPECT_DOUBLE_EQ(g.run.heat, ForceRun::kCooling);
    g.reheat();
    EXPECT_EQ(g.run.heat, 1.0);
    EXPECT_EQ(g.run.steps, 0);
    // An empty graph does nothing and moves nothing.
    ForceGraph empty;
    const ForceStep step = stepForceLayout(empty);
    EXPECT_FALSE(step.moving);
    EXPECT_EQ(step.energy, 0);
}

TEST(ForceGraphTest, EdgesShowAtTheirPensOpacityWhereverTheyRun) {
    // A horizontal edge and a vertical one, drawn over white: the middle of each carries the
    // pen's colour at the pen's opacity, and nothing is drawn away from them.
    struct Case {
        int alpha;
        int expectedGrey;  // the ink over white
    };
    for (const Case& c : {Case{255, 0}, Case{128, 127}, Case{64, 191}}) {
        SCOPED_TRACE(c.alpha);
        VirtualClock clock;
        ScopedClock scoped{clock};
        auto g = std::make_shared<ForceGraph>();
        auto a = std::make_shared<ForceNode>(std::make_shared<Id>(0), QPointF(-80, 40), 1);
        auto b = std::make_shared<ForceNode>(std::make_shared<Id>(1), QPointF(80, 40), 1);
        auto d = std::make_shared<ForceNode>(std::make_shared<Id>(2), QPointF(60, -70), 1);
        for (const auto& n : {a, b, d}) {
            n->pinned = true;
            g->addNode(n);
        }
        g->addEdge(a, b);
        g->addEdge(b, d);
        ForceGraphController controller(g);
        ForceGraphView::Builders builders;
        builders.edgePen = [&] { return QPen(QColor(0, 0, 0, c.alpha), 3); };
        ForceGraphView view(&controller, builders);
        view.resize(300, 240);
        QImage shot(view.size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::white);
        view.render(&shot, {}, {}, QWidget::DrawChildren);
        const auto grey = [&](QPointF graphPoint) { return qRed(shot.pixel(view.toScreen(graphPoint).toPoint())); };
        for (const QPointF& middle : {(a->position + b->position) / 2, (b->position + d->position) / 2})
            EXPECT_NEAR(grey(middle), c.expectedGrey, 12) << middle.x() << "," << middle.y();
        EXPECT_EQ(grey(QPointF(-60, -60)), 255);
        EXPECT_EQ(grey(QPointF(0, 0)), 255);
    }
}
