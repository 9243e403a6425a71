#pragma once
// The shape shared by the co-occurrence and the similarity graphs: roots related to a root by one
// score from the map service, each opened in turn, the score shown as a percentage. A kind says
// which call, which names and which texts.

#include "app/data/models/map/map_records.model.h"
#include "app/infrastructure/errors/failures.h"
#include "app/presentation/map/graph_providers/graph_data_provider.h"

#include <memory>

namespace app {

class MapService;

template <typename Record>
class NeighbourRootsGraphProvider : public GraphDataProvider {
public:
    explicit NeighbourRootsGraphProvider(std::shared_ptr<MapService> service) : service_(std::move(service)) {}

    QCoro::Task<GraphNodePtr> getRootNode(QString root) override {
        auto asking = neighboursOf(root);
        const Result<QList<Record>> result = co_await std::move(asking);
        if (!result) {
            showRootFailure(result.error());
            co_return GraphNodePtr();
        }
        auto node = std::make_shared<GraphNode>();
        node->id = rootIdPrefix() + root;
        node->data = firstRecord(root);
        node->label = root;
        node->type = QStringLiteral("root");
        node->hasChildren = !result->isEmpty();
        co_return node;
    }

    QCoro::Task<QList<GraphNodePtr>> expandNode(GraphNodePtr parent) override {
        QList<GraphNodePtr> out;
        const Record* own = parent ? parent->payload<Record>() : nullptr;
        if (!own) co_return out;
        const QString parentId = parent->id;
        auto asking = neighboursOf(own->root);
        const Result<QList<Record>> result = co_await std::move(asking);
        if (!result) {
            showFailure(result.error());
            co_return out;
        }
        for (const Record& neighbour : *result) {
            auto node = std::make_shared<GraphNode>();
            node->id = parentId + QStringLiteral("_") + neighbour.root;
            node->data = neighbour;
            node->label = neighbour.root;
            node->subtitle = subtitleOf(neighbour);
            node->type = childType();
            node->hasChildren = true;
            node->metadata = QVariantMap{{QStringLiteral("mass"), randomMass()}};
            out << node;
        }
        co_return out;
    }

protected:
    virtual QCoro::Task<Result<QList<Record>>> neighboursOf(QString root) = 0;
    // "cooccurrences_root_", "similarity_root_".
    virtual QString rootIdPrefix() const = 0;
    // The first node's record: the root and no score of its own.
    virtual Record firstRecord(const QString& root) const = 0;
    virtual QString childType() const = 0;
    virtual QString subtitleOf(const Record& neighbour) const = 0;

    std::shared_ptr<MapService> service_;
};

}  // namespace app
