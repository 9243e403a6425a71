/*
 * Converts a recent-search entry to and from JSON, with the category stored as its
 * wordCategoryName text.
 */
#include "app/data/models/roots/recent_search.model.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"

namespace app {

RecentSearch RecentSearch::fromJson(const QJsonObject& json) {
    const QString query = json::requireString(json, QStringLiteral("query"));
    const QString name = json::requireString(json, QStringLiteral("category"));
    // The name is looked up by trying these categories in turn. A category added to the enum must
    // be added here too, or entries that toJson writes with it will throw on reading.
    for (WordCategory c : {WordCategory::root, WordCategory::name, WordCategory::harf})
        if (wordCategoryName(c) == name) return {query, c};
    throw TypeError(QStringLiteral("unknown category ") + name);
}

QJsonObject RecentSearch::toJson() const {
    return {{QStringLiteral("query"), query}, {QStringLiteral("category"), wordCategoryName(category)}};
}

}  // namespace app
