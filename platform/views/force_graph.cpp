/*
 * Moves the nodes of a graph step by step under mutual repulsion and edge springs until they rest,
 * and shows them in a widget with node drag, panning and zoom. On each tick the view runs a few
 * steps of stepForceLayout, which works on the graph held by the controller and cools its run,
 * then repaints. A change signalled by the controller, or a node drag, goes through resume(),
 * which restores full heat and restarts the counters and the ticker. Positions stay in view units,
 * so zooming changes the drawing and not the layout.
 */
#include "platform/views/force_graph.h"

#include "platform/accessibility/semantics.h"

#include <QGestureEvent>
#include <QHash>
#include <QLineF>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPinchGesture>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Forces are in units of this many (units per second squared per unit of mass), so that a fresh
// layout of a few hundred nodes unfolds within the warm steps of its run.
constexpr double kForceGain = 100;
// A step never moves a node faster than this (units per second), so that a node dropped on
// top of another cannot fly off.
constexpr double kMaxSpeed = 4000;
// Two nodes on one spot are pushed apart along a fixed direction rather than not at all.
constexpr double kMinDistance = 0.01;

double length(QPointF p) { return std::hypot(p.x(), p.y()); }

}  // namespace

bool ForceEdge::operator==(const ForceEdge& other) const {
    // An edge with a missing end equals nothing, not even itself, so a search by value cannot find
    // it.
    if (!source || !destination || !other.source || !other.destination) return false;
    return (*source == *other.source && *destination == *other.destination) ||
           (*source == *other.destination && *destination == *other.source);
}

bool ForceGraph::addEdge(ForceNodePtr source, ForceNodePtr destination) {
    // Nodes compare by data, so two separate objects with equal data also count as a loop here.
    if (!source || !destination || *source == *destination) return false;
    ForceEdge edge{std::move(source), std::move(destination)};
    if (edges.contains(edge)) return false;
    edges.append(std::move(edge));
    return true;
}

bool ForceGraph::removeEdge(const ForceEdge& edge) {
    const qsizetype i = edges.indexOf(edge);
    if (i < 0) return false;
    edges.removeAt(i);
    return true;
}

// Matches by data, so the argument may be another object than the one in the list. Edges joined to
// the node stay in the graph.
bool ForceGraph::removeNode(const ForceNode& node) {
    for (qsizetype i = 0; i < nodes.size(); ++i)
        if (*nodes[i] == node) {
            nodes.removeAt(i);
            return true;
        }
    return false;
}

// Per unit of mass, like ForceStep::energy: a rest speed of 10 gives a creep of 5 and an energy of
// 12.5.
double restEnergy(const ForceLayoutSettings& settings) {
    const double creep = settings.restSpeed / 2;
    return 0.5 * creep * creep;
}

// Sums all forces from one snapshot of the positions before any node moves, so the outcome does
// not favour nodes early in the list. The velocity is updated first and the new velocity then
// moves the node.
ForceStep stepForceLayout(ForceGraph& graph) {
    const ForceLayoutSettings& s = graph.settings;
    const qsizetype n = graph.nodes.size();
    ForceStep out;
    if (n == 0) return out;
    std::vector<QPointF> force(static_cast<size_t>(n));
    std::vector<QPointF> at(static_cast<size_t>(n));
    for (qsizetype i = 0; i < n; ++i) at[size_t(i)] = graph.nodes[i]->position;
    ForceRun& run = graph.run;
    // Heat scales repulsion and springs but not the friction below, so friction wins as the run
    // cools.
    const double gain = kForceGain * s.factor * run.heat;

    // Repulsion: strongest on one spot, nothing beyond the radius.
    const double radius = s.repulsionRadius, radius2 = radius * radius;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF pi = at[size_t(i)];
        // Each pair is visited once and pushed both ways, which makes the cost grow with the
        // square of the node count.
        for (qsizetype j = i + 1; j < n; ++j) {
            QPointF d = pi - at[size_t(j)];
            double d2 = d.x() * d.x() + d.y() * d.y();
            if (d2 >= radius2) continue;
            double dist = std::sqrt(d2);
            if (dist < kMinDistance) {
                // Coincident nodes part along a direction that depends on their indexes.
                const double a = double(i * 7 + j * 13);
                // The offset has the length kMinDistance, so d / dist below is a unit vector
                // instead of zero divided by zero.
                d = QPointF(std::cos(a), std::sin(a)) * kMinDistance;
                dist = kMinDistance;
            }
            // Falls off linearly: with the default settings at full heat, 6000 on one spot, 3000
            // at 75 units, nothing at 150.
            const double f = gain * s.repulsion * (1.0 - dist / radius);
            const QPointF push = d / dist * f;
            force[size_t(i)] += push;
            force[size_t(j)] -= push;
        }
    }
    // Edges: springs towards their rest length.
    QHash<const ForceNode*, qsizetype> index;
    index.reserve(n);
    // Keyed by address, not by data: an edge end that is merely equal to a listed node is not
    // found, and its edge is skipped.
    for (qsizetype i = 0; i < n; ++i) index.insert(graph.nodes[i].get(), i);
    for (const ForceEdge& e : graph.edges) {
        const qsizetype a = index.value(e.source.get(), -1), b = index.value(e.destination.get(), -1);
        if (a < 0 || b < 0) continue;
        const QPointF d = at[size_t(b)] - at[size_t(a)];
        // With both ends on one spot d is zero and so is the pull; the repulsion above parts them
        // first.
        const double dist = std::max(length(d), kMinDistance);
        // The sign gives the direction: at gain 100 and rest length 50, a distance of 80 pulls
        // with 3000 and one of 30 pushes with 2000.
        const QPointF pull = d / dist * (gain * (dist - s.edgeLength));
        force[size_t(a)] += pull;
        force[size_t(b)] -= pull;
    }

    const double dt = s.timeStep;
    double energy = 0, mass = 0;
    for (qsizetype i = 0; i < n; ++i) {
        ForceNode& node = *graph.nodes[i];
        // A mass of zero or less counts as 1, since f / m would otherwise divide by zero or turn
        // the force round.
        const double m = node.mass > 0 ? node.mass : 1.0;
        mass += m;
        // A pinned node still acts on the others through its position. Its mass is already
        // counted, so it lowers the mean energy.
        if (node.pinned) {
            node.velocity = QPointF();
            continue;
        }
        QPointF f = force[size_t(i)];
        const double speed = length(node.velocity);
        if (speed < s.restSpeed && length(f) < s.staticFriction) {
            node.velocity = QPointF();
            continue;
        }
        // Friction acts against the motion; a node at rest has no direction to divide by its
        // speed.
        if (speed > 0) f -= node.velocity / speed * s.staticFriction;
        // From rest, a force of 1000 on mass 1 gives 1000 * 0.01 * 0.93 = 9.3 units per second, a
        // move of 0.093 units.
        QPointF v = (node.velocity + f / m * dt) * s.damping;
        double vs = length(v);
        if (vs > kMaxSpeed) {
            v *= kMaxSpeed / vs;
            vs = kMaxSpeed;
        }
        node.velocity = v;
        node.position += v * dt;
        out.maxSpeed = std::max(out.maxSpeed, vs);
        energy += 0.5 * m * vs * vs;
        out.moving = true;
    }
    out.energy = mass > 0 ? energy / mass : 0;
    // The first 90 steps keep full heat. The next 122 bring it below 0.002 (0.95^122 is about
    // 0.0019), so a run is cold after 212 steps.
    if (++run.steps > ForceRun::kWarmSteps) run.heat *= ForceRun::kCooling;
    return out;
}

// ---------------------------------------------------------------------------------------------

void ForceGraphController::setGraph(const ForceGraph& other) {
    // The lists copy shared pointers, so both graphs then move the same node objects. No signal is
    // sent here: notifyListeners() must follow for the view to resume.
    graph_->nodes = other.nodes;
    graph_->edges = other.edges;
}

void ForceGraphController::setScale(double scale) {
    // NaN would pass through the clamp unchanged, so a scale that is not finite becomes 1 first.
    const double clamped = std::clamp(std::isfinite(scale) ? scale : 1.0, kMinScale, kMaxScale);
    if (clamped == scale_) return;
    scale_ = clamped;
    emit scaleChanged(scale_);
}

// ---------------------------------------------------------------------------------------------

ForceGraphView::ForceGraphView(ForceGraphController* controller, Builders builders, QWidget* parent)
    : QWidget(parent), controller_(controller), builders_(std::move(builders)) {
    // Without tracking, moves with no button down would not arrive and the cursor could not change
    // over a node.
    setMouseTracking(true);
    grabGesture(Qt::PinchGesture);
    connect(&ticker_, &Ticker::tick, this, [this] { onTick(); });
    // The nodes are read as the items of a list, in the graph's order, named by their data's
    // text; a press on one is its tap.
    Semantics s;
    s.role = QAccessible::List;
    s.merged = false;
    s.parts = [this] {
        QList<Semantics::Part> parts;
        if (!controller_) return parts;
        for (const ForceNodePtr& n : controller_->graph().nodes)
            parts.append({QAccessible::ListItem, n->data().text(), builders_.isSelected && builders_.isSelected(*n),
                          boxOnScreen(*n).toAlignedRect(), [this, weak = std::weak_ptr<ForceNode>(n)] {
                              // The action holds the node weakly: it neither keeps a removed node
                              // alive nor taps one that is gone.
                              if (const ForceNodePtr node = weak.lock(); node && builders_.onNodeTap) builders_.onNodeTap(node);
                          }});
        return parts;
    };
    declareSemantics(this, std::move(s));
    if (controller_) {
        connect(controller_, &ForceGraphController::changed, this, [this] {
            resume();
            update();
        });
        connect(controller_, &ForceGraphController::scaleChanged, this, [this] { update(); });
    }
    resume();
}

// The origin is the widget's centre and y is flipped: in a 400 by 300 view at scale 2, (10, 20)
// lands on (220, 110). toView is the exact inverse and must change with it.
QPointF ForceGraphView::toScreen(QPointF p) const {
    const double s = controller_ ? controller_->scale() : 1.0;
    return QPointF(width() / 2.0 + s * p.x(), height() / 2.0 - s * p.y());
}

QPointF ForceGraphView::toView(QPointF screen) const {
    const double s = controller_ ? controller_->scale() : 1.0;
    return QPointF((screen.x() - width() / 2.0) / s, -(screen.y() - height() / 2.0) / s);
}

// Only the anchor follows the scale; the box keeps its size in pixels at every zoom.
QRectF ForceGraphView::boxOnScreen(const ForceNode& node) const {
    const QRectF box = builders_.nodeBox ? builders_.nodeBox(node) : QRectF(-8, -8, 16, 16);
    return box.translated(toScreen(node.position));
}

// Searches from the end because paintEvent draws in list order, which leaves the last node on top.
ForceNodePtr ForceGraphView::nodeAt(QPointF screen) const {
    if (!controller_) return nullptr;
    const auto& nodes = controller_->graph().nodes;
    for (qsizetype i = nodes.size() - 1; i >= 0; --i)
        if (boxOnScreen(*nodes[i]).contains(screen)) return nodes[i];
    return nullptr;
}

void ForceGraphView::resume() {
    runSteps_ = 0;
    quietSteps_ = 0;
    // A graph left cold by its last run would otherwise be stopped again at its first step.
    if (controller_) controller_->graph().reheat();
    if (!ticker_.isActive()) ticker_.start();
}

bool ForceGraphView::stepOnce() {
    if (!controller_) return false;
    ForceGraph& graph = controller_->graph();
    ++runSteps_;
    ++totalSteps_;
    const ForceStep step = stepForceLayout(graph);
    // One step above the rest energy starts the count again, so only an unbroken stretch of quiet
    // steps ends the run.
    quietSteps_ = step.energy < restEnergy(graph.settings) ? quietSteps_ + 1 : 0;
    if (step.moving && (quietSteps_ >= kQuietSteps || graph.run.isCold())) {
        // Clears the leftover creep, so that the next run does not start with it.
        for (const ForceNodePtr& n : graph.nodes) n->velocity = QPointF();
        return false;
    }
    return step.moving;
}

void ForceGraphView::onTick() {
    bool moving = true;
    for (int i = 0; i < kStepsPerFrame && moving && runSteps_ < kMaxStepsPerRun; ++i) moving = stepOnce();
    update();
    if (!moving || runSteps_ >= kMaxStepsPerRun) {
        // At rest (or a layout that never settles): no more ticks until the next change.
        if (!dragging_) {
            // Stopped before the signal, so a slot sees isSimulating() as false and may call
            // resume() without having its ticks cut off.
            ticker_.stop();
            emit settled();
        }
    }
}

void ForceGraphView::paintEvent(QPaintEvent*) {
    if (!controller_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ForceGraph& g = controller_->graph();
    // Edges go first, so that the nodes cover the line ends at their anchors.
    if (builders_.edgePen && !g.edges.isEmpty()) paintEdges(p, builders_.edgePen());
    if (builders_.paintNode) {
        const QRectF visible = QRectF(rect()).adjusted(-64, -64, 64, 64);
        for (const ForceNodePtr& n : g.nodes) {
            const QRectF box = boxOnScreen(*n);
            if (!visible.intersects(box)) continue;
            builders_.paintNode(p, *n, box);
        }
    }
}

void ForceGraphView::paintEdges(QPainter& p, QPen pen) {
    const ForceGraph& g = controller_->graph();
    QList<QLineF> lines;
    lines.reserve(g.edges.size());
    QRectF reach;
    for (const ForceEdge& e : g.edges) {
        // Both ends must be set: addEdge refuses null ones, but an edge appended to the list
        // directly is not checked.
        const QLineF line(toScreen(e.source->position), toScreen(e.destination->position));
        lines.append(line);
        reach |= QRectF(line.p1(), line.p2()).normalized();
    }
    const int alpha = pen.color().alpha();
    if (alpha == 255) {
        p.setPen(pen);
        p.drawLines(lines);
        return;
    }
    // An antialiased translucent line costs several times an opaque one: the edges are drawn
    // opaque on a layer over the part of the view they reach, laid on at the pen's opacity.
    const double margin = std::max(1.0, pen.widthF()) + 1;
    // Clipped to the widget, so edges reaching far outside do not enlarge the layer.
    const QRect area = reach.adjusted(-margin, -margin, margin, margin).toAlignedRect() & rect();
    if (area.isEmpty()) return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(area.size()) * dpr).toSize();
    // The layer only grows, which avoids a new image whenever the edges reach a little less or
    // more. Its size is in device pixels: 100 by 50 at a ratio of 2 needs 200 by 100.
    if (edgeLayer_.width() < pixels.width() || edgeLayer_.height() < pixels.height())
        edgeLayer_ = QImage(pixels.expandedTo(edgeLayer_.size()), QImage::Format_ARGB32_Premultiplied);
    edgeLayer_.setDevicePixelRatio(dpr);
    QColor opaque = pen.color();
    opaque.setAlpha(255);
    pen.setColor(opaque);
    {
        QPainter lp(&edgeLayer_);
        // Source mode overwrites what an earlier paint left; blending transparent over it would
        // change nothing.
        lp.setCompositionMode(QPainter::CompositionMode_Source);
        lp.fillRect(QRect(QPoint(0, 0), area.size()), Qt::transparent);
        lp.setCompositionMode(QPainter::CompositionMode_SourceOver);
        lp.setRenderHints(p.renderHints());
        lp.translate(-area.topLeft());
        lp.setPen(pen);
        lp.drawLines(lines);
    }
    p.save();
    // Applied once to the whole layer, so crossing edges do not darken where they overlap.
    p.setOpacity(p.opacity() * alpha / 255.0);
    // The source rectangle is in the image's own pixels, hence the device size and not that of the
    // area.
    p.drawImage(QRectF(area), edgeLayer_, QRectF(QPointF(0, 0), QSizeF(pixels)));
    p.restore();
}

void ForceGraphView::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    pressAt_ = lastAt_ = e->position();
    // Shared ownership keeps the node alive during the press, even if it leaves the graph
    // meanwhile.
    pressed_ = nodeAt(e->position());
    dragging_ = panning_ = false;
    e->accept();
}

void ForceGraphView::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton)) {
        // A hand over a node.
        setCursor(nodeAt(e->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        return;
    }
    const QPointF at = e->position();
    // lastAt_ still holds the press point until the slop is passed, so the first pan step covers
    // the whole distance.
    if (!dragging_ && !panning_ && QLineF(at, pressAt_).length() < kTapSlop) return;
    if (pressed_) {
        if (!dragging_) {
            dragging_ = true;
            pressed_->pinned = true;
            emit nodeDragStarted(pressed_);
        }
        pressed_->position = toView(at);
        pressed_->velocity = QPointF();
        // Each move reheats the run, so the neighbours keep following for as long as the drag
        // lasts.
        resume();
    } else if (controller_) {
        panning_ = true;
        const double s = controller_->scale();
        const QPointF d = at - lastAt_;
        // Panning shifts the nodes themselves, not a view offset: at scale 0.5, 10 pixels to the
        // right add 20 units to x. Distances between nodes stay the same, so no new run is needed.
        const QPointF shift(d.x() / s, -d.y() / s);
        for (const ForceNodePtr& n : controller_->graph().nodes) n->position += shift;
    }
    lastAt_ = at;
    update();
}

void ForceGraphView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    // Cleared before any signal or tap handler runs, so these find no press in progress.
    ForceNodePtr node = std::exchange(pressed_, nullptr);
    if (dragging_ && node) {
        node->pinned = false;
        emit nodeDragEnded(node);
        resume();
    } else if (!panning_ && node && builders_.onNodeTap && boxOnScreen(*node).contains(e->position())) {
        // The box is tested again at release, as the simulation may have moved the node from under
        // the pointer.
        builders_.onNodeTap(node);
    }
    dragging_ = panning_ = false;
    e->accept();
}

void ForceGraphView::zoomTo(double scale) {
    if (controller_) controller_->setScale(scale);
}

bool ForceGraphView::event(QEvent* e) {
    if (e->type() == QEvent::Gesture) {
        auto* ge = static_cast<QGestureEvent*>(e);
        if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
            // The total factor counts from the start of the pinch, so it multiplies the scale held
            // then; on the current scale it would compound.
            if (pinch->state() == Qt::GestureStarted) pinchStart_ = controller_ ? controller_->scale() : 1.0;
            zoomTo(pinchStart_ * pinch->totalScaleFactor());
            ge->accept(pinch);
            return true;
        }
    }
    if (e->type() == QEvent::NativeGesture) {
        auto* ng = static_cast<QNativeGestureEvent*>(e);
        if (ng->gestureType() == Qt::ZoomNativeGesture && controller_) {
            // This value is the change since the previous event, so it applies to the current
            // scale: 0.1 turns 1.0 into 1.1.
            zoomTo(controller_->scale() * (1.0 + ng->value()));
            return true;
        }
    }
    return QWidget::event(e);
}

}  // namespace platform
