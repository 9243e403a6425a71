#pragma once
// The lemma graph: a root with its noun and verb lemmas, and each lemma with the forms it takes
// in the Quran. It draws from the search service's root record (the offline store first), so it
// needs no relation service; its first node arrives already open.

#include "app/data/models/offline/root_search_result.model.h"
#include "app/presentation/map/graph_providers/graph_data_provider.h"

#include <memory>
#include <optional>

namespace app {

class SearchService;

class LemmaGraphProvider : public GraphDataProvider {
public:
    explicit LemmaGraphProvider(std::shared_ptr<SearchService> search) : search_(std::move(search)) {}

    QString typeId() const override { return QStringLiteral("lemmas"); }
    QString displayName() const override { return QStringLiteral("الاشتقاقات"); }
    QString description() const override;
    GraphNodeStyles getNodeStyles() const override;
    // The graph of the root it is given: when the search service's current record is another
    // root, that root is looked up first. An empty text takes the current record as it is.
    QCoro::Task<GraphNodePtr> getRootNode(QString root) override;
    QCoro::Task<QList<GraphNodePtr>> expandNode(GraphNodePtr node) override;

    const std::optional<Lemmas>& currentLemmas() const { return lemmas_; }

private:
    QList<GraphNodePtr> lemmaNodes(const Lemmas& lemmas) const;
    QList<GraphNodePtr> conjugationNodes(const Lemmas& lemmas, const GraphNode& parent) const;

    std::shared_ptr<SearchService> search_;
    std::optional<Lemmas> lemmas_;
};

}  // namespace app
