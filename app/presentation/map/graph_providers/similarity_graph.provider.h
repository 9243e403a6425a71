#pragma once
// The similarity graph: roots close in meaning to a root by vector similarity, each opened in
// turn, with the similarity score as a percentage.

#include "app/presentation/map/graph_providers/graph_data.provider.h"

#include <memory>

namespace app {

class MapService;

class SimilarityGraphProvider : public GraphDataProvider {
public:
    explicit SimilarityGraphProvider(std::shared_ptr<MapService> service) : service_(std::move(service)) {}

    QString typeId() const override { return QStringLiteral("similarity"); }
    QString displayName() const override { return QStringLiteral("التماثل الشعاعي"); }
    QString description() const override;
    GraphNodeStyles getNodeStyles() const override;
    QCoro::Task<GraphNodePtr> getRootNode(QString root) override;
    QCoro::Task<QList<GraphNodePtr>> expandNode(GraphNodePtr node) override;

private:
    std::shared_ptr<MapService> service_;
};

}  // namespace app
