/*
 * Converts one found verse between JSON and its record, with the same three keys in both
 * directions.
 */
#include "app/data/models/roots/advanced_search.model.h"

#include "app/infrastructure/helpers/json_values.h"

#include <QJsonArray>

namespace app {

AdvancedSearchResult AdvancedSearchResult::fromJson(const QJsonObject& json) {
    AdvancedSearchResult r;
    // The key is given twice: once to find the value and once to name it to boundedInt.
    r.surahId = json::boundedInt(json::requireDouble(json, QStringLiteral("surah_id")), QStringLiteral("surah_id"));
    r.ayahId = json::boundedInt(json::requireDouble(json, QStringLiteral("ayah_id")), QStringLiteral("ayah_id"));
    // The roots keep their order and their repeats.
    for (const auto& v : json::requireArray(json, QStringLiteral("roots"))) r.roots << json::toString(v, QStringLiteral("roots"));
    return r;
}

QJsonObject AdvancedSearchResult::toJson() const {
    return {{QStringLiteral("surah_id"), surahId},
            {QStringLiteral("ayah_id"), ayahId},
            {QStringLiteral("roots"), QJsonArray::fromStringList(roots)}};
}

}  // namespace app
