/*
 * Turns a provider's node tree into the nodes and edges of a force-directed view. A first-node
 * load sets rootNode and buildGraph draws from it; later expansions add children in place and
 * collapses take them out again. nodeMap and drawnParent_ change together with the view's graph,
 * and the other steps rely on them to tell what is drawn. Either coroutine that asks the provider
 * can be overtaken while it waits, so it compares loadRequest_ or generation_ with the value taken
 * before.
 */
#include "app/presentation/map/controllers/generic_graph.controller.h"

#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/map/graph_providers/graph_data_provider.h"
#include "app/presentation/map/map_viewport.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace app {

namespace {
const char* kNoResults = "لا يوجد نتائج";
const char* kLoadFailed = "حدث خطأ أثناء تحميل البيانات";
constexpr qint64 kMessageMs = 2000;

// Spreads n items evenly round the unit circle: item 1 of 4 has the angle π/2 and lands at about
// (0, 1). The max keeps the division defined when n is 0.
QPointF direction(qsizetype i, qsizetype n) {
    const double angle = 2 * std::numbers::pi * double(i) / double(std::max<qsizetype>(n, 1));
    return QPointF(std::cos(angle), std::sin(angle));
}
}  // namespace

bool GraphNodeWrapper::equals(const platform::ForceNodeData& other) const {
    const auto* o = dynamic_cast<const GraphNodeWrapper*>(&other);
    return o && node && o->node && *node == *o->node;
}

GenericGraphController::GenericGraphController(std::shared_ptr<GraphDataProvider> provider, QObject* parent)
    : platform::Controller(parent), provider_(std::move(provider)) {}

GenericGraphController::~GenericGraphController() = default;

std::unique_ptr<platform::ForceGraphController> GenericGraphController::createGraphController(
    std::shared_ptr<platform::ForceGraph> graph) const {
    return std::make_unique<platform::ForceGraphController>(std::move(graph));
}

// Must run before the first load, since buildGraph uses the view controller without checking for
// null.
void GenericGraphController::onInit() {
    graphViewController_ = createGraphController(std::make_shared<platform::ForceGraph>(MapViewport::configFor(spread)));
}

void GenericGraphController::onReady() {
    if (graphViewController_) graphViewController_->notifyListeners();
}

// Loads and expansions still waiting read this flag when they resume and stop before changing the
// graph.
void GenericGraphController::onClose() { ended_ = true; }

std::function<double()> GenericGraphController::freshSource() const {
    if (random_) return random_();
    return [] { return QRandomGenerator::global()->generateDouble(); };
}

// To be called after each change of loading_ or expanding_. With two expansions under way the flag
// stays up until both have ended.
void GenericGraphController::refreshLoading() { isLoading = loading_ || expanding_ > 0; }

GraphNodeStyle GenericGraphController::getNodeStyle(const QString& type) const { return provider_->getNodeStyle(type); }

QCoro::Task<> GenericGraphController::initializeGraph(QString root) {
    if (root.isEmpty()) {
        clearGraph();
        co_return;
    }
    auto alive = keepAlive();
    const int request = ++loadRequest_;
    lastRoot_ = root;
    loading_ = true;
    loadState = LoadState::loading;
    refreshLoading();
    GraphNodePtr node;
    bool failed = false;
    // Drops a failure left from an earlier load, so that the answer taken after the await belongs
    // to this one.
    provider_->takeRootFailure();
    try {
        auto asking = provider_->getRootNode(root);
        node = co_await std::move(asking);
    } catch (...) {
        failed = true;
    }
    // The provider reports its own service failures, and answers nothing.
    const bool serviceFailed = provider_->takeRootFailure();
    // A newer load (or a clear) owns the graph and the busy flag now.
    if (ended_ || request != loadRequest_) co_return;
    loading_ = false;
    if (failed) {
        GetSnackbars::shortSnackbar(QString::fromUtf8(kLoadFailed), kMessageMs);
        loadState = LoadState::failed;
    } else if (!node) {
        GetSnackbars::shortSnackbar(QString::fromUtf8(kNoResults), kMessageMs);
        loadState = serviceFailed ? LoadState::failed : LoadState::empty;
    } else {
        // Only a found node replaces the graph; the branches above leave the earlier root,
        // selection and drawn nodes as they were.
        rootNode = node;
        selectedNode = nullptr;
        expandedNodes.clear();
        loadState = LoadState::shown;
        try {
            buildGraph();
        } catch (...) {
            GetSnackbars::shortSnackbar(QString::fromUtf8(kLoadFailed), kMessageMs);
        }
    }
    refreshLoading();
}

QCoro::Task<> GenericGraphController::retry() {
    if (lastRoot_.isEmpty() || loadState.peek() == LoadState::loading) co_return;
    auto alive = keepAlive();
    const QString root = lastRoot_;
    auto loading = initializeGraph(root);
    co_await std::move(loading);
}

// A numeric "mass" in the node's meta is used as it is. Otherwise the mass is drawn from 0.5 up to
// 1.5, so u() = 0.25 gives 0.75; only this case advances the source.
platform::ForceNodePtr GenericGraphController::makeViewNode(const GraphNodePtr& node, QPointF at,
                                                           const std::function<double()>& u) const {
    const QVariant mass = node->meta(QStringLiteral("mass"));
    bool isNumber = false;
    const double given = mass.isValid() ? mass.toDouble(&isNumber) : 0;
    const double m = isNumber ? given : 0.5 + u();
    return std::make_shared<platform::ForceNode>(std::make_shared<GraphNodeWrapper>(node), at, m);
}

// Raising generation_ makes expansions still waiting drop their answers. Both maps are emptied
// before drawing because addExpandedNodes skips ids found in nodeMap. With no root the view gets
// an empty graph.
void GenericGraphController::buildGraph() {
    ++generation_;
    platform::ForceGraph graph;
    nodeMap.clear();
    drawnParent_.clear();
    if (const GraphNodePtr root = rootNode.peek()) {
        auto first = std::make_shared<platform::ForceNode>(std::make_shared<GraphNodeWrapper>(root), QPointF(0, 0), kRootMass);
        graph.addNode(first);
        nodeMap.insert(root->id, first);
        const std::function<double()> u = freshSource();
        addExpandedNodes(root, graph, u);
    }
    graphViewController_->setGraph(graph);
    graphViewController_->notifyListeners();
}

// Draws the open part of the tree depth first, stopping at closed nodes. Positions are measured
// from the origin: with spread 1 and u() = 0.5 the distance is 150 + 25 = 175. The parent must
// already be in nodeMap, where its view node is looked up for the edge.
void GenericGraphController::addExpandedNodes(const GraphNodePtr& parent, platform::ForceGraph& graph,
                                              const std::function<double()>& u) {
    if (!parent->isExpanded) return;
    const qsizetype n = parent->children.size();
    for (qsizetype i = 0; i < n; ++i) {
        const GraphNodePtr& child = parent->children[i];
        // An id is drawn once, through the parent met first. This also ends the recursion when a
        // descendant lists an ancestor.
        if (nodeMap.contains(child->id)) continue;
        const double distance = (kOpenSubtreeDistance + kOpenSubtreeJitter * u()) * spread;
        auto viewNode = makeViewNode(child, direction(i, n) * distance, u);
        graph.addNode(viewNode);
        nodeMap.insert(child->id, viewNode);
        drawnParent_.insert(child->id, parent->id);
        graph.addEdge(nodeMap.value(parent->id), viewNode);
        addExpandedNodes(child, graph, u);
    }
}

QCoro::Task<> GenericGraphController::expandNode(GraphNodePtr node) {
    if (!node || !node->hasChildren || node->isExpanded) co_return;
    auto alive = keepAlive();
    const quint64 generation = generation_;
    ++expanding_;
    refreshLoading();
    QList<GraphNodePtr> children;
    try {
        auto asking = provider_->expandNode(node);
        children = co_await std::move(asking);
    } catch (...) {
        // The providers report their own failures.
    }
    // Reached after a failure too, since the catch above swallows it; a missed decrement would
    // leave isLoading true.
    --expanding_;
    if (ended_) co_return;
    // An answer for a graph that has since been replaced has nowhere to go.
    if (!children.isEmpty() && generation == generation_ && !node->isExpanded) {
        // The condition tests isExpanded again because two calls for the same node may both have
        // been waiting; the second answer is dropped.
        node->isExpanded = true;
        node->children = children;
        expandedNodes.update([&](QHash<QString, GraphNodePtr>& map) { map.insert(node->id, node); });
        addChildrenToGraph(node);
    }
    refreshLoading();
}

// Places new children close round the parent's present position, 10 to 20 units times spread away.
// With the parent at (100, 0), two children, spread 1 and u() = 0.5, the second lands at about
// (85, 0).
void GenericGraphController::addChildrenToGraph(const GraphNodePtr& parent) {
    const platform::ForceNodePtr parentView = nodeMap.value(parent->id);
    if (!parentView) return;
    platform::ForceGraph& graph = graphViewController_->graph();
    const std::function<double()> u = freshSource();
    const qsizetype n = parent->children.size();
    for (qsizetype i = 0; i < n; ++i) {
        const GraphNodePtr& child = parent->children[i];
        if (nodeMap.contains(child->id)) continue;
        const double distance = (kChildDistance + kChildJitter * u()) * spread;
        auto viewNode = makeViewNode(child, parentView->position + direction(i, n) * distance, u);
        graph.addNode(viewNode);
        nodeMap.insert(child->id, viewNode);
        drawnParent_.insert(child->id, parent->id);
        graph.addEdge(parentView, viewNode);
    }
    graphViewController_->notifyListeners();
}

void GenericGraphController::collapseNode(GraphNodePtr node) {
    if (!node || !node->isExpanded) return;
    node->isExpanded = false;
    expandedNodes.remove(node->id);
    removeChildrenFromGraph(node);
    // The collapsed node itself is still in nodeMap and keeps its selection; a selected descendant
    // that was removed loses it.
    if (const GraphNodePtr selected = selectedNode.peek(); selected && !nodeMap.contains(selected->id)) selectedNode = nullptr;
}

// Collects first and removes afterwards, so that graph.edges does not change while it is being
// walked. The descent reads node->children, so the caller must leave that list filled.
void GenericGraphController::removeChildrenFromGraph(const GraphNodePtr& node) {
    platform::ForceGraph& graph = graphViewController_->graph();
    QList<platform::ForceNodePtr> nodes;
    QList<platform::ForceEdge> edges;
    std::function<void(const GraphNodePtr&)> collectDescendants = [&](const GraphNodePtr& parent) {
        for (const GraphNodePtr& child : parent->children) {
            auto it = nodeMap.find(child->id);
            if (it == nodeMap.end()) continue;
            // Drawn through another parent, outside this subtree: it stays with its own edge.
            if (drawnParent_.value(child->id) != parent->id) continue;
            const platform::ForceNodePtr viewNode = *it;
            nodes << viewNode;
            // An edge inside the subtree is met from both of its ends; the contains test lists it
            // once.
            for (const platform::ForceEdge& e : graph.edges)
                if ((*e.source == *viewNode || *e.destination == *viewNode) && !edges.contains(e)) edges << e;
            nodeMap.erase(it);
            drawnParent_.remove(child->id);
            if (child->isExpanded) collectDescendants(child);
        }
    };
    collectDescendants(node);
    for (const platform::ForceEdge& e : edges) graph.removeEdge(e);
    for (const platform::ForceNodePtr& n : nodes) graph.removeNode(*n);
    graphViewController_->notifyListeners();
}

QCoro::Task<> GenericGraphController::toggleNode(GraphNodePtr node) {
    if (!node) co_return;
    auto alive = keepAlive();
    const bool wasOpen = node->isExpanded;
    if (wasOpen) {
        collapseNode(node);
    } else {
        auto opening = expandNode(node);
        co_await std::move(opening);
    }
    Track::mapNodeToggled(node->id, node->type, wasOpen ? QStringLiteral("collapse") : QStringLiteral("expand"));
}

// A first tap selects the node and opens it if closed. A node already open stays open until it is
// tapped while selected.
QCoro::Task<> GenericGraphController::tapNode(GraphNodePtr node) {
    if (!node) co_return;
    auto alive = keepAlive();
    if (!sameNode(node, selectedNode.peek())) {
        selectedNode = node;
        if (node->isExpanded) co_return;
    }
    auto toggling = toggleNode(node);
    co_await std::move(toggling);
}

void GenericGraphController::clearGraph() {
    // A load still under way would bring back what was cleared.
    ++loadRequest_;
    // The overtaken load returns without touching loading_, so it has to be reset here.
    loading_ = false;
    ++generation_;
    rootNode = nullptr;
    selectedNode = nullptr;
    expandedNodes.clear();
    nodeMap.clear();
    drawnParent_.clear();
    loadState = LoadState::idle;
    if (graphViewController_) {
        graphViewController_->setGraph(platform::ForceGraph());
        graphViewController_->notifyListeners();
    }
    refreshLoading();
}

// Searches from the root through open nodes, comparing ids, and checks direct children before
// going deeper. When several parents list the node the first one found is returned, which may
// differ from drawnParentOf.
GraphNodePtr GenericGraphController::parentOf(const GraphNodePtr& node) const {
    const GraphNodePtr root = rootNode.peek();
    if (!root || !node || *root == *node) return nullptr;
    std::function<GraphNodePtr(const GraphNodePtr&)> search = [&](const GraphNodePtr& at) -> GraphNodePtr {
        if (!at->isExpanded) return nullptr;
        for (const GraphNodePtr& child : at->children)
            if (child->id == node->id) return at;
        for (const GraphNodePtr& child : at->children)
            if (GraphNodePtr found = search(child)) return found;
        return nullptr;
    };
    return search(root);
}

// ---------------------------------------------------------------------------------------------
// The viewport

void GenericGraphController::fitToView(QSizeF canvas) {
    if (!graphViewController_) return;
    platform::ForceGraph& graph = graphViewController_->graph();
    QList<QPointF> points;
    points.reserve(graph.nodes.size());
    for (const auto& n : graph.nodes) points << n->position;
    const auto fit = MapViewport::fit(points, canvas, kFitMaxScale);
    if (!fit) return;
    for (const auto& n : graph.nodes) n->position -= fit->centre;
    graphViewController_->setScale(fit->scale);
    graphViewController_->notifyListeners();
}

void GenericGraphController::zoomBy(double factor, QPointF focal) {
    if (!graphViewController_) return;
    const double current = graphViewController_->scale();
    const MapViewport::Zoom zoom = MapViewport::zoomAbout(focal, factor, current);
    if (zoom.scale == current) return;
    for (const auto& n : graphViewController_->graph().nodes) n->position += zoom.shift;
    graphViewController_->setScale(zoom.scale);
}

// The configuration is given when a graph is made, so a new spread replaces both graph and
// controller. The view nodes are shared, not remade, which keeps nodeMap valid. Going from spread
// 1 to 1.5 moves a node at (100, 40) to (150, 60).
void GenericGraphController::updateCanvasSize(QSizeF canvas) {
    const double next = MapViewport::spreadFor(canvas);
    if (next == spread || !graphViewController_) return;
    const double ratio = next / spread;
    spread = next;
    auto graph = std::make_shared<platform::ForceGraph>(MapViewport::configFor(next));
    platform::ForceGraph& old = graphViewController_->graph();
    for (const auto& n : old.nodes) n->position *= ratio;
    graph->nodes = old.nodes;
    graph->edges = old.edges;
    auto controller = createGraphController(graph);
    controller->setScale(graphViewController_->scale());
    // Frees the old controller, so its nodes, edges and scale have to be taken over before this.
    graphViewController_ = std::move(controller);
    graphRevision = graphRevision.peek() + 1;
}

}  // namespace app
