#pragma once
// The similarity graph: roots close in meaning to a root by vector similarity, each opened in
// turn, with the similarity score as a percentage.

#include "app/presentation/map/graph_providers/neighbour_roots_graph_provider.h"

namespace app {

class SimilarityGraphProvider : public NeighbourRootsGraphProvider<SimilarRoot> {
public:
    using NeighbourRootsGraphProvider::NeighbourRootsGraphProvider;

    QString typeId() const override { return QStringLiteral("similarity"); }
    QString displayName() const override { return QStringLiteral("التماثل الشعاعي"); }
    QString description() const override;
    GraphNodeStyles getNodeStyles() const override;

protected:
    QCoro::Task<Result<QList<SimilarRoot>>> neighboursOf(QString root) override;
    QString rootIdPrefix() const override { return QStringLiteral("similarity_root_"); }
    // The root itself scores 1.
    SimilarRoot firstRecord(const QString& root) const override { return {root, 1.0}; }
    QString childType() const override { return QStringLiteral("similar"); }
    QString subtitleOf(const SimilarRoot& neighbour) const override;
};

}  // namespace app
