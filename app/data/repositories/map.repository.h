#pragma once
// The relation-map calls of the maker's service: a root's co-occurring and similar roots, its
// lexical relations, and the two taxonomies of meanings level by level. Answers are read whole
// and strictly; it throws and never catches, and caches nothing.

#include "app/data/models/map/map_records.model.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

class HttpHelper;

class MapRepository {
public:
    explicit MapRepository(HttpHelper* http) : http_(http) {}
    virtual ~MapRepository() = default;

    // GET "/v1/mindmap/cooccurrence/<root>": the objects under "neighbors".
    virtual QCoro::Task<QList<CooccurrenceRoot>> getCooccurrenceRoots(QString root);
    // GET "/v1/mindmap/vector_similarity/<root>": the objects under "neighbors".
    virtual QCoro::Task<QList<SimilarRoot>> getSimilaritiesForRoot(QString root);
    // GET "/v1/wordnet/<root>": a bare list, no envelope.
    virtual QCoro::Task<QList<WordnetRelations>> getWordnetRelationsForRoot(QString root);
    // GET "/v1/taxonomy_gpt" and "/v1/taxonomy_vector"; "category" and "subcategory" are query
    // items present only when given.
    virtual QCoro::Task<TaxonomyResponse> getTaxonomyGpt(std::optional<QString> category, std::optional<QString> subcategory);
    virtual QCoro::Task<TaxonomyResponse> getTaxonomyVector(std::optional<QString> category,
                                                            std::optional<QString> subcategory);

private:
    QCoro::Task<TaxonomyResponse> taxonomy(QString endpoint, std::optional<QString> category,
                                           std::optional<QString> subcategory);
    HttpHelper* http_;
};

}  // namespace app
