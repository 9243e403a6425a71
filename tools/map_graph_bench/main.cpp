// The relation map with a 200-node graph: the median ms of one simulation step, the frames per
// second the map screen paints while the layout settles, the time until it comes to rest and the
// paint of the graph at rest; each against a plain reference measured in the same run:
//   step          a bare pass over the same 200 positions that only measures every pair's distance
//   frame work    the work inside each frame while the layout settles (the frame's steps and its
//                 paint), against a plain widget on the same frame ticker that draws the same
//                 discs and lines each frame (its tick and its paint)
//   time to rest  the same number of frames of a plain widget that only fills itself
//   paint         200 bare discs and 199 lines on the same canvas
//
//   map_graph_bench [--runs 5] [--width 1400 --height 820]
//
// The graph is a first node that arrives open with 9 branches and 190 leaves, as the lemma graph
// of a large root does, laid out by the graph controller as the app lays it out.

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/ui_fonts.h"
#include "app/presentation/map/controllers/generic_graph.controller.h"
#include "app/presentation/map/controllers/map.controller.h"
#include "app/presentation/map/graph_providers/graph_data_provider.h"
#include "app/presentation/map/map.screen.h"
#include "platform/registry/registry.h"
#include "platform/views/force_graph.h"
#include "platform/views/ticker.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPointer>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <cstdio>
#include <vector>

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

// The least a step must do: the distance of every pair of nodes.
double barePairPass(const std::vector<QPointF>& at) {
    double sum = 0;
    for (size_t i = 0; i < at.size(); ++i)
        for (size_t j = i + 1; j < at.size(); ++j) {
            const double dx = at[i].x() - at[j].x(), dy = at[i].y() - at[j].y();
            sum += std::sqrt(dx * dx + dy * dy);
        }
    return sum;
}

// 200 bare discs and 199 lines where the graph's nodes and edges are.
void paintBare(QPainter& p, const QRect& area, const platform::ForceGraph& g, const platform::ForceGraphView& view) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(area, Qt::white);
    p.setPen(QPen(Qt::gray, 1));
    for (const auto& e : g.edges) p.drawLine(view.toScreen(e.source->position), view.toScreen(e.destination->position));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::darkCyan);
    for (const auto& n : g.nodes) p.drawEllipse(view.toScreen(n->position), 6, 6);
}

// A widget repainted on every tick of the frame ticker: it only fills itself, or, given a graph,
// draws the bare discs and lines.
class PlainFrames : public QWidget {
public:
    PlainFrames() {
        connect(&ticker, &platform::Ticker::tick, this, [this] {
            ++ticks;
            update();
        });
    }
    platform::Ticker ticker{this};
    int paints = 0;
    qint64 ticks = 0;
    const platform::ForceGraph* graph = nullptr;
    const platform::ForceGraphView* view = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter p(this);
        if (graph && view) paintBare(p, rect(), *graph, *view);
        else p.fillRect(rect(), Qt::white);
    }
};

// Times the work inside the frames of one widget as the event loop delivers it: each paint event
// of the widget, and each timer event whose handling moved the widget's count of ticks (the
// frame's tick: steps, for the graph). A frame is a paint with the ticks since the paint before.
class FrameWorkApplication : public QApplication {
public:
    using QApplication::QApplication;
    void watch(QWidget* widget, std::function<qint64()> ticks) {
        watched_ = widget;
        ticks_ = std::move(ticks);
        pendingTickMs_ = 0;
        frames.clear();
    }
    void unwatch() { watch(nullptr, {}); }
    std::vector<double> frames;

    bool notify(QObject* receiver, QEvent* e) override {
        if (!watched_) return QApplication::notify(receiver, e);
        const bool paint = e->type() == QEvent::Paint && receiver == watched_;
        const bool timer = e->type() == QEvent::Timer && ticks_;
        if (!paint && !timer) return QApplication::notify(receiver, e);
        const qint64 before = timer ? ticks_() : 0;
        QElapsedTimer t;
        t.start();
        const bool handled = QApplication::notify(receiver, e);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (paint) {
            frames.push_back(pendingTickMs_ + ms);
            pendingTickMs_ = 0;
        } else if (ticks_ && ticks_() != before) {
            pendingTickMs_ += ms;
        }
        return handled;
    }

private:
    QPointer<QWidget> watched_;
    std::function<qint64()> ticks_;
    double pendingTickMs_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    FrameWorkApplication application(argc, argv);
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
    std::printf("graph: %lld nodes, %lld edges, canvas %d x %d, spread %.2f, %d steps per frame\n",
                (long long)graph->graphViewController()->graph().nodes.size(),
                (long long)graph->graphViewController()->graph().edges.size(), screen.canvas()->width(),
                screen.canvas()->height(), graph->spread, platform::ForceGraphView::kStepsPerFrame);

    std::vector<double> stepMs, pairMs, frameMs, plainFrameMs, restMs, plainRestMs, steps, restPaintMs, barePaintMs;
    std::vector<double> frameWorkMs, plainFrameWorkMs;
    int capped = 0;
    for (int run = 0; run < runs; ++run) {
        // A fresh layout each run: the graph as the controller places it.
        QCoro::waitFor(graph->initializeGraph(QStringLiteral("كتب")));
        spin([] { return false; }, 50);
        platform::ForceGraphView* view = screen.canvas()->graphView();
        // 1. Steps alone, on a copy of the same placement, until rest by the view's own rule.
        {
            const platform::ForceGraph& shown = graph->graphViewController()->graph();
            platform::ForceGraph copy(shown.settings);
            std::vector<QPointF> at;
            for (const auto& n : shown.nodes) {
                copy.nodes << std::make_shared<platform::ForceNode>(n->dataPtr(), n->position, n->mass);
                at.push_back(n->position);
            }
            QHash<const platform::ForceNode*, platform::ForceNodePtr> twin;
            for (qsizetype i = 0; i < copy.nodes.size(); ++i) twin.insert(shown.nodes[i].get(), copy.nodes[i]);
            for (const auto& e : shown.edges) copy.addEdge(twin.value(e.source.get()), twin.value(e.destination.get()));
            int quiet = 0;
            for (int i = 0; i < platform::ForceGraphView::kMaxStepsPerRun; ++i) {
                QElapsedTimer t;
                t.start();
                const platform::ForceStep step = platform::stepForceLayout(copy);
                stepMs.push_back(double(t.nsecsElapsed()) / 1e6);
                quiet = step.energy < platform::restEnergy(copy.settings) ? quiet + 1 : 0;
                if (!step.moving || quiet >= platform::ForceGraphView::kQuietSteps || copy.run.isCold()) break;
            }
            volatile double sink = 0;
            for (int i = 0; i < 200; ++i) pairMs.push_back(bench::msOf([&] { sink = sink + barePairPass(at); }));
        }
        // 2. The screen settling on the real clock: frames painted and the time to rest.
        bench::PaintCounter counter(view);
        bool settled = false;
        QObject::connect(view, &platform::ForceGraphView::settled, view, [&] { settled = true; });
        const qint64 before = view->totalSteps();
        application.watch(view, [view] { return view->totalSteps(); });
        QElapsedTimer wall;
        wall.start();
        graph->graphViewController()->notifyListeners();
        spin([&] { return settled; }, 60000);
        const double ms = double(wall.nsecsElapsed()) / 1e6;
        frameWorkMs.insert(frameWorkMs.end(), application.frames.begin(), application.frames.end());
        application.unwatch();
        restMs.push_back(ms);
        const double ran = double(view->totalSteps() - before);
        steps.push_back(ran);
        if (ran >= platform::ForceGraphView::kMaxStepsPerRun) ++capped;
        frameMs.push_back(ms / std::max(1, counter.paints));
        // The plain ticker for as many frames as the settling took.
        {
            PlainFrames plain;
            plain.resize(screen.canvas()->size());
            plain.show();
            spin([] { return false; }, 30);
            const int frames = std::max(1, counter.paints);
            QElapsedTimer t;
            t.start();
            plain.paints = 0;
            plain.ticker.start();
            spin([&] { return plain.paints >= frames; }, 60000);
            const double plainMs = double(t.nsecsElapsed()) / 1e6;
            plain.ticker.stop();
            plainRestMs.push_back(plainMs);
            plainFrameMs.push_back(plainMs / std::max(1, plain.paints));
        }
        // The plain widget drawing the bare discs and lines of the graph, as many frames.
        {
            PlainFrames plain;
            plain.graph = &graph->graphViewController()->graph();
            plain.view = view;
            plain.resize(screen.canvas()->size());
            plain.show();
            spin([] { return false; }, 30);
            const int frames = std::max(1, counter.paints);
            plain.paints = 0;
            application.watch(&plain, [&plain] { return plain.ticks; });
            plain.ticker.start();
            spin([&] { return plain.paints >= frames; }, 60000);
            plain.ticker.stop();
            plainFrameWorkMs.insert(plainFrameWorkMs.end(), application.frames.begin(), application.frames.end());
            application.unwatch();
        }
        // 3. The paint of the graph at rest, and bare discs and lines where its nodes and edges are.
        QImage target(view->size(), QImage::Format_ARGB32_Premultiplied);
        const platform::ForceGraph& g = graph->graphViewController()->graph();
        for (int i = 0; i < 30; ++i) {
            restPaintMs.push_back(bench::msOf([&] {
                QPainter p(&target);
                view->render(&p);
            }));
            barePaintMs.push_back(bench::msOf([&] {
                QPainter p(&target);
                paintBare(p, target.rect(), g, *view);
            }));
        }
    }
    std::printf("%zu steps in %d runs; runs stopped by the step cap: %d\n", stepMs.size(), runs, capped);
    bench::reportRatio("simulation step", stepMs, "bare pair pass", pairMs);
    bench::reportRatio("frame work while settling", frameWorkMs, "plain frame, same drawing", plainFrameWorkMs);
    std::printf("%-22s %7.1f fps  (a frame every %.1f ms)  vs %-18s %7.1f fps\n", "frames while settling",
                1000.0 / bench::median(frameMs), bench::median(frameMs),
                "plain ticker", 1000.0 / bench::median(plainFrameMs));
    bench::reportRatio("time to rest", restMs, "plain ticker", plainRestMs);
    std::printf("%-22s %7.0f steps (min %.0f, max %.0f)\n", "steps to rest", bench::median(steps),
                *std::min_element(steps.begin(), steps.end()), *std::max_element(steps.begin(), steps.end()));
    bench::reportRatio("paint at rest", restPaintMs, "bare discs, lines", barePaintMs);
    registry.remove<MapController>({}, true);
    return 0;
}
