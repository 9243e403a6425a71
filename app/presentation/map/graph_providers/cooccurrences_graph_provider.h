#pragma once
// The co-occurrence graph: roots that share verses with a root, each opened in turn, with the
// Jaccard index of the two verse sets as a percentage.

#include "app/presentation/map/graph_providers/neighbour_roots_graph_provider.h"

namespace app {

class CooccurrencesGraphProvider : public NeighbourRootsGraphProvider<CooccurrenceRoot> {
public:
    using NeighbourRootsGraphProvider::NeighbourRootsGraphProvider;

    QString typeId() const override { return QStringLiteral("cooccurrences"); }
    QString displayName() const override { return QStringLiteral("التلازم في السياق"); }
    QString description() const override;
    GraphNodeStyles getNodeStyles() const override;

protected:
    QCoro::Task<Result<QList<CooccurrenceRoot>>> neighboursOf(QString root) override;
    QString rootIdPrefix() const override { return QStringLiteral("cooccurrences_root_"); }
    CooccurrenceRoot firstRecord(const QString& root) const override { return {root, std::nullopt, std::nullopt}; }
    QString childType() const override { return QStringLiteral("cooccurrence"); }
    QString subtitleOf(const CooccurrenceRoot& neighbour) const override;
};

}  // namespace app
