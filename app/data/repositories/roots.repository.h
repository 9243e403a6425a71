#pragma once
// The roots calls of the maker's service: a root's record, names and letters, definitions,
// lemmas, verse lists (plain, by occurrences, by context), the advanced search and the heat map. It maps JSON
// to records and throws (ServerException, ParsingException, TypeError); it never catches. Root
// and name texts go into paths as one encoded segment each.

#include "app/data/models/ayah.model.h"
#include "app/data/models/offline/offline_records.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/roots/advanced_search.model.h"
#include "app/data/models/roots/feature_contains.model.h"
#include "app/data/models/roots/filters.model.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

class HttpHelper;

class RootsRepository {
public:
    explicit RootsRepository(HttpHelper* http) : http_(http) {}
    virtual ~RootsRepository() = default;

    virtual QCoro::Task<RootSearchResult> search(QString root);
    virtual QCoro::Task<RootSearchResult> getRootById(qint64 id);
    virtual QCoro::Task<RootSearchResult> lookupAsmaHorof(QString name);
    virtual QCoro::Task<QList<Ayah>> getAyahsForAsmaHorof(QString name);
    // An empty answer list throws (there is no first item).
    virtual QCoro::Task<QList<RootDefinitionModel>> getRootDefinitions(QString root);
    virtual QCoro::Task<Lemmas> getLemmasForRoot(QString root);
    virtual QCoro::Task<QList<Ayah>> getAyahsForRoot(QString root, FeatureContainsModel model, FilterRange range);
    virtual QCoro::Task<QList<Ayah>> getAyahsForRootOccurrences(QString root, QStringList conjugations, FilterRange range,
                                                                QStringList lemmas);
    virtual QCoro::Task<QList<Ayah>> getAyahsForRootWithContext(QString root, QStringList conjugations, QString context,
                                                                FeatureContainsModel model, FilterRange range,
                                                                QStringList nounLemmas, QStringList verbLemmas);
    virtual QCoro::Task<QList<AdvancedSearchResult>> advancedSearch(QString root, std::optional<QStringList> with,
                                                                    std::optional<QStringList> without);
    // The roots and occurrence sums of each frequency section, in the order given.
    virtual QCoro::Task<QList<RootsHeatmapSectionModel>> fetchHeatmap(QList<RootsHeatmapSectionModel> sections);

    // The entry of a names-and-letters answer: its "data" object, else the answer itself; empty
    // for anything that is not an object.
    static QJsonObject asAsmaHorofMap(const QJsonValue& value);
    static QList<Ayah> asmaHorofOccurrences(const QJsonObject& entry);

private:
    HttpHelper* http_;
};

}  // namespace app
