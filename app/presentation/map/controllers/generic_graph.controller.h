#pragma once
// The state behind one relation graph: asks its provider for the first node of a root and for
// the children of a node, turns the opened part of the node tree into the graph view's nodes and
// edges, places new nodes, remembers what is open and what is selected, closes subtrees and
// finds a node's parent; and fits, zooms and spaces the graph for its canvas.
//
// Loads are numbered: only the newest first-node answer is applied, and the busy flag stays
// until the newest load has ended. Every drawn node but the first remembers the node through
// which it was first drawn, so that closing a node removes only what was drawn through it.

#include "app/data/models/map/graph_node.model.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"
#include "platform/views/force_graph.h"

#include <QHash>
#include <QSizeF>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace app {

class GraphDataProvider;

// The data item the graph view carries for a node: equal by the node's payload kind and id.
class GraphNodeWrapper : public platform::ForceNodeData {
public:
    explicit GraphNodeWrapper(GraphNodePtr node) : node(std::move(node)) {}
    GraphNodePtr node;
    bool equals(const platform::ForceNodeData& other) const override;
    size_t hash() const override { return qHash(node->id); }
    QString text() const override { return node->label; }
};

class GenericGraphController : public platform::Controller {
    Q_OBJECT
public:
    // The first node's mass, and the distances (× spread) at which placements put new nodes.
    static constexpr double kRootMass = 100;
    static constexpr double kOpenSubtreeDistance = 150, kOpenSubtreeJitter = 50;
    static constexpr double kChildDistance = 10, kChildJitter = 10;
    static constexpr double kFitMaxScale = 1.5;

    // A fresh uniform source in [0, 1) for each placement (tests give seeded ones).
    using RandomSourceFactory = std::function<std::function<double()>()>;

    explicit GenericGraphController(std::shared_ptr<GraphDataProvider> provider, QObject* parent = nullptr);
    ~GenericGraphController() override;

    GraphDataProvider& provider() const { return *provider_; }
    const std::shared_ptr<GraphDataProvider>& providerPtr() const { return provider_; }
    platform::ForceGraphController* graphViewController() const { return graphViewController_.get(); }

    platform::Rx<bool> isLoading = false;
    platform::Rx<GraphNodePtr> rootNode;
    platform::RxMap<QString, GraphNodePtr> expandedNodes;
    // Every node on the graph by id: the only record of what is drawn.
    QHash<QString, platform::ForceNodePtr> nodeMap;
    platform::Rx<GraphNodePtr> selectedNode;
    platform::Rx<int> graphRevision = 0;
    double spread = 1.0;

    // How the newest first-node load ended, for the canvas while nothing is drawn: under way, a
    // graph, nothing to show, or a failure that retry() asks again.
    enum class LoadState { idle, loading, shown, empty, failed };
    platform::Rx<LoadState> loadState = LoadState::idle;
    const QString& lastRoot() const { return lastRoot_; }

    void onInit() override;
    void onReady() override;
    void onClose() override;

    QCoro::Task<> initializeGraph(QString root);
    // The newest load again (after a failure).
    QCoro::Task<> retry();
    QCoro::Task<> expandNode(GraphNodePtr node);
    void collapseNode(GraphNodePtr node);
    QCoro::Task<> toggleNode(GraphNodePtr node);
    QCoro::Task<> tapNode(GraphNodePtr node);
    void clearSelection() { selectedNode = nullptr; }
    void clearGraph();
    // The open node whose children hold the node; null for the first node or under a closed one.
    GraphNodePtr parentOf(const GraphNodePtr& node) const;
    GraphNodeStyle getNodeStyle(const QString& type) const;

    // The viewport.
    void fitToView(QSizeF canvas);
    void zoomBy(double factor, QPointF focal = {});
    void updateCanvasSize(QSizeF canvas);

    // The id of the node through which a drawn node was first drawn (empty for the first node).
    QString drawnParentOf(const QString& id) const { return drawnParent_.value(id); }
    void setRandomSourceFactory(RandomSourceFactory factory) { random_ = std::move(factory); }

private:
    std::unique_ptr<platform::ForceGraphController> createGraphController(std::shared_ptr<platform::ForceGraph> graph) const;
    void buildGraph();
    void addExpandedNodes(const GraphNodePtr& parent, platform::ForceGraph& graph, const std::function<double()>& u);
    void addChildrenToGraph(const GraphNodePtr& parent);
    void removeChildrenFromGraph(const GraphNodePtr& node);
    platform::ForceNodePtr makeViewNode(const GraphNodePtr& node, QPointF at, const std::function<double()>& u) const;
    std::function<double()> freshSource() const;
    void refreshLoading();

    std::shared_ptr<GraphDataProvider> provider_;
    std::unique_ptr<platform::ForceGraphController> graphViewController_;
    QHash<QString, QString> drawnParent_;
    RandomSourceFactory random_;
    QString lastRoot_;
    int loadRequest_ = 0;
    bool loading_ = false;
    int expanding_ = 0;
    // Raised by every new graph, so that an expansion answered for an older one is dropped.
    quint64 generation_ = 0;
    bool ended_ = false;
};

}  // namespace app
