#pragma once
// A force-directed graph: nodes that carry a data item, a position (view units around the view's
// centre, y pointing up) and a mass, joined by undirected edges; a controller that holds the
// graph, its layout settings and the view's scale; and the view that simulates and draws it.
//
// The lists are edited in place by the owner, which then calls notifyListeners(): the view takes
// up the lists as they are and resumes its simulation, which runs on the frame clock and stops
// ticking once the layout is at rest. Each run starts hot and cools, so that a layout whose
// forces never balance exactly (many leaves pushing on one another) still comes to rest. The view draws through builders that its owner supplies,
// and has its own node drag, canvas drag and pinch.

#include "platform/views/ticker.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QPen>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace platform {

// What a node carries; nodes and edges compare through it.
class ForceNodeData {
public:
    virtual ~ForceNodeData() = default;
    virtual bool equals(const ForceNodeData& other) const = 0;
    virtual size_t hash() const = 0;
    virtual QString text() const = 0;
};

class ForceNode {
public:
    ForceNode(std::shared_ptr<const ForceNodeData> data, QPointF position, double mass)
        : position(position), mass(mass), data_(std::move(data)) {}
    const ForceNodeData& data() const { return *data_; }
    const std::shared_ptr<const ForceNodeData>& dataPtr() const { return data_; }
    template <typename T>
    const T* dataAs() const { return dynamic_cast<const T*>(data_.get()); }

    QPointF position;
    double mass = 1;
    QPointF velocity;
    // Held by the pointer: the simulation leaves it where it is.
    bool pinned = false;

    bool operator==(const ForceNode& other) const { return data_->equals(*other.data_); }

private:
    std::shared_ptr<const ForceNodeData> data_;
};
using ForceNodePtr = std::shared_ptr<ForceNode>;

// Undirected: equal when it joins the same two nodes in either order.
struct ForceEdge {
    ForceNodePtr source, destination;
    bool operator==(const ForceEdge& other) const;
};

struct ForceLayoutSettings {
    // A node slower than the rest speed stays at rest while the net force on it is below this; a
    // moving node is slowed by a force of this size.
    double staticFriction = 20;
    double repulsion = 60;
    // Nodes farther apart than this do not repel.
    double repulsionRadius = 150;
    double restSpeed = 10;
    // An edge pulls its ends together when longer and pushes them apart when shorter.
    double edgeLength = 50;
    double timeStep = 0.01;
    // Multiplies every force.
    double factor = 1.0;
    // Kept of the velocity per step.
    double damping = 0.93;
    bool operator==(const ForceLayoutSettings&) const = default;
};

// The state of one simulation run: its steps and its heat, the share of the forces still applied.
struct ForceRun {
    // Full forces for the first steps, while a fresh layout unfolds; then the heat cools by
    // kCooling per step, and below kMinHeat the forces no longer move anything.
    static constexpr int kWarmSteps = 90;
    static constexpr double kCooling = 0.95;
    static constexpr double kMinHeat = 0.002;
    int steps = 0;
    double heat = 1.0;
    bool isCold() const { return heat < kMinHeat; }
};

class ForceGraph {
public:
    explicit ForceGraph(ForceLayoutSettings settings = {}) : settings(settings) {}

    QList<ForceNodePtr> nodes;
    QList<ForceEdge> edges;
    ForceLayoutSettings settings;
    ForceRun run;
    // Starts a new run at full heat (a change to the graph, a drag).
    void reheat() { run = ForceRun{}; }

    void addNode(ForceNodePtr node) { nodes.append(std::move(node)); }
    // Refuses an edge from a node to itself and an edge equal to one already there.
    bool addEdge(ForceNodePtr source, ForceNodePtr destination);
    // The first equal edge / the first node with an equal data item.
    bool removeEdge(const ForceEdge& edge);
    bool removeNode(const ForceNode& node);
};

struct ForceStep {
    // Whether any node moved.
    bool moving = false;
    // The largest speed after the step, and the kinetic energy per unit of mass (half the mean
    // square speed, weighted by mass).
    double maxSpeed = 0;
    double energy = 0;
};

// One simulation step over the graph at the heat of its run, which then cools.
ForceStep stepForceLayout(ForceGraph& graph);
// A layout is at rest once its energy stays below this (nodes creeping at under half the rest
// speed on average) for ForceGraphView::kQuietSteps steps.
double restEnergy(const ForceLayoutSettings& settings);

class ForceGraphController : public QObject {
    Q_OBJECT
public:
    static constexpr double kMinScale = 0.1;
    static constexpr double kMaxScale = 2.0;

    explicit ForceGraphController(std::shared_ptr<ForceGraph> graph = std::make_shared<ForceGraph>(),
                                  QObject* parent = nullptr)
        : QObject(parent), graph_(std::move(graph)) {}

    ForceGraph& graph() { return *graph_; }
    const ForceGraph& graph() const { return *graph_; }
    // Takes the node and edge lists of another graph; keeps its own layout settings.
    void setGraph(const ForceGraph& other);

    double scale() const { return scale_; }
    // Stored within [0.1, 2.0].
    void setScale(double scale);

    // The view takes up the current lists and resumes its simulation.
    void notifyListeners() { emit changed(); }

signals:
    void changed();
    void scaleChanged(double scale);

private:
    std::shared_ptr<ForceGraph> graph_;
    double scale_ = 1.0;
};

class ForceGraphView : public QWidget {
    Q_OBJECT
public:
    struct Builders {
        // The node's box relative to its position on screen (its anchor).
        std::function<QRectF(const ForceNode&)> nodeBox;
        std::function<void(QPainter&, const ForceNode&, const QRectF& box)> paintNode;
        // The pen of every edge, a line between its two anchors on screen; none: no edges drawn.
        std::function<QPen()> edgePen;
        std::function<void(const ForceNodePtr&)> onNodeTap;
        // Whether the node is the one picked (read as selected); none: no node is.
        std::function<bool(const ForceNode&)> isSelected;
    };
    // Steps per frame: a step costs a small part of a frame's paint, and three of them settle
    // a fresh 200-node layout in about a second.
    static constexpr int kStepsPerFrame = 3;
    // A safety stop for a run that has not come to rest by then (cooling ends every run well
    // before it).
    static constexpr int kMaxStepsPerRun = 1250;
    // A layout whose energy stays below the rest energy for this many steps is at rest: the last
    // slow creep is not worth a frame.
    static constexpr int kQuietSteps = 30;
    // A press that moves less than this is a tap.
    static constexpr double kTapSlop = 6;

    ForceGraphView(ForceGraphController* controller, Builders builders, QWidget* parent = nullptr);

    ForceGraphController* controller() const { return controller_; }
    QPointF toScreen(QPointF viewPosition) const;
    QPointF toView(QPointF screen) const;
    // The topmost node whose box holds the point.
    ForceNodePtr nodeAt(QPointF screen) const;
    QRectF boxOnScreen(const ForceNode& node) const;

    bool isSimulating() const { return ticker_.isActive(); }
    // Steps since the simulation last resumed, and in all.
    int stepsThisRun() const { return runSteps_; }
    qint64 totalSteps() const { return totalSteps_; }
    // Resumes the simulation (what notifyListeners does).
    void resume();
    // Runs one step now, as a frame does kStepsPerFrame times; false once the layout is at rest
    // (tests, the benchmark).
    bool stepOnce();

signals:
    void nodeDragStarted(const platform::ForceNodePtr& node);
    void nodeDragEnded(const platform::ForceNodePtr& node);
    // The simulation has come to rest.
    void settled();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void onTick();
    void zoomTo(double scale);
    void paintEdges(QPainter& p, QPen pen);
    QPointer<ForceGraphController> controller_;
    Builders builders_;
    Ticker ticker_{this};
    int runSteps_ = 0;
    int quietSteps_ = 0;
    qint64 totalSteps_ = 0;
    // Pointer state
    ForceNodePtr pressed_;
    QPointF pressAt_, lastAt_;
    // Translucent edges are drawn opaque here, then laid on at their opacity.
    QImage edgeLayer_;
    bool dragging_ = false, panning_ = false;
    double pinchStart_ = 1;
};

}  // namespace platform
