#pragma once
// The relation maps' road to the service: each repository call through safeCall, so
// that a failure comes back as a value. It keeps no state.

#include "app/data/models/map/map_records.model.h"
#include "app/infrastructure/errors/failures.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class MapRepository;

class MapService {
public:
    explicit MapService(std::shared_ptr<MapRepository> repository) : repository_(std::move(repository)) {}
    virtual ~MapService() = default;

    QCoro::Task<Result<QList<CooccurrenceRoot>>> getCooccurrenceRoots(QString root);
    QCoro::Task<Result<QList<SimilarRoot>>> getSimilarRoots(QString root);
    QCoro::Task<Result<QList<WordnetRelations>>> getWordnetRelationsForRoot(QString root);
    // "gpt" asks the GPT taxonomy; any other variant the vector one.
    QCoro::Task<Result<TaxonomyResponse>> getTaxonomy(QString variant, std::optional<QString> category = std::nullopt,
                                                      std::optional<QString> subcategory = std::nullopt);

private:
    std::shared_ptr<MapRepository> repository_;
};

}  // namespace app
