#pragma once
// The taxonomy graphs: a tree of categories, subcategories and roots of meaning, the same for
// every root, asked level by level from one of two variants ("gpt" or the vector one).

#include "app/presentation/map/graph_providers/graph_data_provider.h"

#include <memory>

namespace app {

class MapService;

class TaxonomyGraphProvider : public GraphDataProvider {
public:
    TaxonomyGraphProvider(std::shared_ptr<MapService> service, QString variant)
        : service_(std::move(service)), variant_(std::move(variant)) {}

    const QString& variant() const { return variant_; }
    QString typeId() const override { return QStringLiteral("taxonomy_") + variant_; }
    QString displayName() const override;
    QString description() const override;
    GraphNodeStyles getNodeStyles() const override;
    // Asks nothing: the tree's own first node.
    QCoro::Task<GraphNodePtr> getRootNode(QString root) override;
    QCoro::Task<QList<GraphNodePtr>> expandNode(GraphNodePtr node) override;

private:
    bool isGpt() const { return variant_ == QLatin1String("gpt"); }
    std::shared_ptr<MapService> service_;
    QString variant_;
};

}  // namespace app
