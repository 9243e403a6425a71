// The relation map with a 200-node graph: the median ms of one simulation step, the frames per
// second the map screen paints while the layout settles, and the time until it comes to rest;
// each against its reference (the 16 ms frame the ticker runs on, and the same screen's paint
// of a graph at rest).
//
//   map_graph_bench [--runs 5] [--width 1400 --height 820]
//
// The graph is a first node that arrives open with 9 branches and 190 leaves, as the lemma graph
// of a large root does, laid out by the graph controller as the app lays it out.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/ui_fonts.h"
#include "app/presentation/map/controllers/generic_graph.controller.h"
#include "app/presentation/map/controllers/map.controller.h"
#include "app/presentation/map/graph_providers/graph_data.provider.h"
#include "app/presentation/map/map.screen.h"
#include "platform/registry/registry.h"
#include "platform/views/force_graph.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include <cstdio>

namespace {

using namespace app;

constexpr int kBranches = 9;
constexpr int kNodes = 200;

GraphNodePtr makeNode(const QString& id, const QString& label, const QString& type, bool open) {
    auto n = std::make_shared<GraphNode>();
    n->id = id;
    n->data = label;
    n->label = label;
    n->type = type;
    n->hasChildren = open;
    n->isExpanded = open;
    return n;
}

// One open tree of 200 nodes: the first node, 9 open branches, the leaves shared out among them.
class BenchProvider : public GraphDataProvider {
public:
    QString typeId() const override { return QStringLiteral("lemmas"); }
    QString displayName() const override { return QStringLiteral("الاشتقاقات"); }
    QString description() const override { return QStringLiteral("\n"); }
    GraphNodeStyles getNodeStyles() const override {
        return {{QStringLiteral("root"), GraphNodeStyle::defaultStyle()},
                {QStringLiteral("noun"), {QColor(0xFFFF9800), 12, QStringLiteral("اسم")}},
                {QStringLiteral("conjugation"), {QColor(0xFF9E9E9E), 10, QStringLiteral("تصريف")}}};
    }
    QCoro::Task<GraphNodePtr> getRootNode(QString root) override {
        GraphNodePtr first = makeNode(QStringLiteral("r"), root, QStringLiteral("root"), true);
        const int leaves = kNodes - 1 - kBranches;
        for (int b = 0; b < kBranches; ++b) {
            GraphNodePtr branch = makeNode(QStringLiteral("b%1").arg(b), QStringLiteral("فرع %1").arg(b + 1), QStringLiteral("noun"), true);
            const int count = leaves / kBranches + (b < leaves % kBranches ? 1 : 0);
            for (int l = 0; l < count; ++l)
                branch->children << makeNode(QStringLiteral("b%1l%2").arg(b).arg(l), QStringLiteral("صيغة %1").arg(l + 1),
                                             QStringLiteral("conjugation"), false);
            first->children << branch;
        }
        co_return first;
    }
    QCoro::Task<QList<GraphNodePtr>> expandNode(GraphNodePtr) override { co_return QList<GraphNodePtr>(); }
};

void spin(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QObject* target) { target->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int runs = 5, width = 1400, height = 820;
    const QStringList args = application.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--runs") runs = std::max(1, args[i + 1].toInt());
        if (args[i] == "--width") width = args[i + 1].toInt();
        if (args[i] == "--height") height = args[i + 1].toInt();
    }
    ui_fonts::await();
    AppTheme::instance().install();

    auto provider = std::make_shared<BenchProvider>();
    auto& registry = platform::Registry::instance();
    registry.put<MapController>(std::make_shared<MapController>(nullptr, QList<std::shared_ptr<GraphDataProvider>>{provider}));
    MapController* map = registry.find<MapController>();

    MapScreen screen;
    screen.resize(width, height);
    screen.show();
    spin([] { return false; }, 200);
    QCoro::waitFor(map->search(QStringLiteral("كتب")));
    GenericGraphController* graph = map->currentGraphController();
    std::printf("graph: %lld nodes, %lld edges, canvas %d x %d, spread %.2f\n",
                (long long)graph->graphViewController()->graph().nodes.size(),
                (long long)graph->graphViewController()->graph().edges.size(), screen.canvas()->width(),
                screen.canvas()->height(), graph->spread);

    std::vector<double> stepMs, fps, restMs, steps, restPaintMs;
    for (int run = 0; run < runs; ++run) {
        // A fresh layout each run: the graph as the controller places it.
        QCoro::waitFor(graph->initializeGraph(QStringLiteral("كتب")));
        spin([] { return false; }, 50);
        platform::ForceGraphView* view = screen.canvas()->graphView();
        // 1. Steps alone, on a copy of the same placement, until rest.
        {
            platform::ForceGraph copy(graph->graphViewController()->graph().settings);
            for (const auto& n : graph->graphViewController()->graph().nodes)
                copy.nodes << std::make_shared<platform::ForceNode>(n->dataPtr(), n->position, n->mass);
            QHash<const platform::ForceNode*, platform::ForceNodePtr> twin;
            for (qsizetype i = 0; i < copy.nodes.size(); ++i) twin.insert(graph->graphViewController()->graph().nodes[i].get(), copy.nodes[i]);
            for (const auto& e : graph->graphViewController()->graph().edges) copy.addEdge(twin.value(e.source.get()), twin.value(e.destination.get()));
            bool moving = true;
            for (int i = 0; moving && i < platform::ForceGraphView::kMaxStepsPerRun; ++i) {
                QElapsedTimer t;
                t.start();
                moving = platform::stepForceLayout(copy);
                stepMs.push_back(double(t.nsecsElapsed()) / 1e6);
            }
        }
        // 2. The screen settling on the real clock: frames painted and the time to rest.
        PaintCounter counter(view);
        bool settled = false;
        QObject::connect(view, &platform::ForceGraphView::settled, view, [&] { settled = true; });
        const qint64 before = view->totalSteps();
        QElapsedTimer wall;
        wall.start();
        graph->graphViewController()->notifyListeners();
        spin([&] { return settled; }, 60000);
        const double ms = double(wall.nsecsElapsed()) / 1e6;
        restMs.push_back(ms);
        steps.push_back(double(view->totalSteps() - before));
        fps.push_back(counter.paints / (ms / 1000.0));
        // 3. The reference: the same screen painting the graph at rest.
        QImage target(screen.size(), QImage::Format_ARGB32_Premultiplied);
        for (int i = 0; i < 30; ++i)
            restPaintMs.push_back(bench::msOf([&] {
                QPainter p(&target);
                view->render(&p);
            }));
    }
    std::printf("simulation step (200 nodes): median %.3f ms (max %.3f) over %zu steps; the frame is 16 ms (%.1f%% of it)\n",
                bench::median(stepMs), *std::max_element(stepMs.begin(), stepMs.end()), stepMs.size(),
                100.0 * bench::median(stepMs) / 16.0);
    std::printf("frames while settling: median %.1f fps (min %.1f, max %.1f); the ticker's own rate is 62.5 fps\n",
                bench::median(fps), *std::min_element(fps.begin(), fps.end()), *std::max_element(fps.begin(), fps.end()));
    std::printf("time to rest: median %.0f ms (min %.0f, max %.0f), median %.0f steps (%.0f ms of 16 ms frames)\n",
                bench::median(restMs), *std::min_element(restMs.begin(), restMs.end()),
                *std::max_element(restMs.begin(), restMs.end()), bench::median(steps), bench::median(steps) * 16);
    std::printf("paint of the graph at rest (reference): median %.3f ms per frame\n", bench::median(restPaintMs));
    registry.remove<MapController>({}, true);
    return 0;
}
