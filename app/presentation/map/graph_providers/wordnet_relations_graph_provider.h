#pragma once
// The lexical relations graph: a root's meanings, each meaning's relations, and each relation's
// related words. The meanings come in one answer with the first node and are kept for opening.

#include "app/presentation/map/graph_providers/graph_data_provider.h"

#include <memory>
#include <optional>

namespace app {

class MapService;

class WordnetRelationsGraphProvider : public GraphDataProvider {
public:
    explicit WordnetRelationsGraphProvider(std::shared_ptr<MapService> service) : service_(std::move(service)) {}

    QString typeId() const override { return QStringLiteral("wordnet_relations"); }
    QString displayName() const override { return QStringLiteral("العلاقات المعجمية"); }
    QString description() const override;
    GraphNodeStyles getNodeStyles() const override;
    QCoro::Task<GraphNodePtr> getRootNode(QString root) override;
    QCoro::Task<QList<GraphNodePtr>> expandNode(GraphNodePtr node) override;

private:
    GraphNodePtr child(const GraphNode& parent, const QString& key, GraphPayload data, const QString& label,
                       const QString& type, bool hasChildren) const;
    std::shared_ptr<MapService> service_;
    std::optional<QList<WordnetRelations>> meanings_;
};

}  // namespace app
