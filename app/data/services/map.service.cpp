/*
 * Turns root lookups and taxonomy queries into repository calls and hands back each outcome as a
 * Result. The calls share only the repository pointer, so no order between them is needed.
 */
#include "app/data/services/map.service.h"

#include "app/data/repositories/map.repository.h"
#include "app/infrastructure/utils/safe_call.h"

namespace app {

QCoro::Task<Result<QList<CooccurrenceRoot>>> MapService::getCooccurrenceRoots(QString root) {
    // The lambda takes its own copy of the shared pointer, so the repository call does not reach
    // back through the service object.
    return safeCall([repository = repository_, root] { return repository->getCooccurrenceRoots(root); });
}

QCoro::Task<Result<QList<SimilarRoot>>> MapService::getSimilarRoots(QString root) {
    return safeCall([repository = repository_, root] { return repository->getSimilaritiesForRoot(root); });
}

QCoro::Task<Result<QList<WordnetRelations>>> MapService::getWordnetRelationsForRoot(QString root) {
    return safeCall([repository = repository_, root] { return repository->getWordnetRelationsForRoot(root); });
}

QCoro::Task<Result<TaxonomyResponse>> MapService::getTaxonomy(QString variant, std::optional<QString> category,
                                                              std::optional<QString> subcategory) {
    // The match is exact and case-sensitive: "GPT" or an empty variant goes to the vector
    // taxonomy.
    const bool gpt = variant == QLatin1String("gpt");
    auto call = [repository = repository_, gpt, category, subcategory] {
        return gpt ? repository->getTaxonomyGpt(category, subcategory) : repository->getTaxonomyVector(category, subcategory);
    };
    auto task = safeCall(call);
    Result<TaxonomyResponse> result = co_await std::move(task);
    co_return result;
}

}  // namespace app
