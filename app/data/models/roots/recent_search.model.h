#pragma once
// One entry of the recent-searches list: the query as typed and what kind of entry it found.

#include "app/data/models/offline/root_search_result.model.h"

#include <QJsonObject>
#include <QString>

namespace app {

struct RecentSearch {
    QString query;
    WordCategory category = WordCategory::root;
    // {"query", "category"}; a missing key or an unknown category throws TypeError.
    static RecentSearch fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    bool operator==(const RecentSearch&) const = default;
};

}  // namespace app
