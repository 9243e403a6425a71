#pragma once
// The co-occurrence graph: roots that share verses with a root, each opened in turn, with the
// Jaccard index of the two verse sets as a percentage.

#include "app/presentation/map/graph_providers/graph_data.provider.h"

#include <memory>

namespace app {

class MapService;

class CooccurrencesGraphProvider : public GraphDataProvider {
public:
    explicit CooccurrencesGraphProvider(std::shared_ptr<MapService> service) : service_(std::move(service)) {}

    QString typeId() const override { return QStringLiteral("cooccurrences"); }
    QString displayName() const override { return QStringLiteral("التلازم في السياق"); }
    QString description() const override;
    GraphNodeStyles getNodeStyles() const override;
    QCoro::Task<GraphNodePtr> getRootNode(QString root) override;
    QCoro::Task<QList<GraphNodePtr>> expandNode(GraphNodePtr node) override;

private:
    std::shared_ptr<MapService> service_;
};

}  // namespace app
