// The recent searches: one JSON array under "recent_searches", newest first. Reading falls back
// to an empty list and writing never fails its caller.
#include "app/data/services/search.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "app/infrastructure/helpers/storage_provider.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace app {

namespace {
const QString kRecentSearchesKey = QStringLiteral("recent_searches");
}

QList<RecentSearch> SearchService::getRecentSearches() const {
    QList<RecentSearch> out;
    if (!storage_) return out;
    try {
        const auto stored = storage_->getString(kRecentSearchesKey);
        if (!stored) return out;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &error);
        // Text that does not parse, or parses to something other than an array, reads as no
        // searches; the next save then replaces it.
        if (error.error != QJsonParseError::NoError || !doc.isArray()) return out;
        const QJsonArray list = doc.array();
        // The older form is a list of plain texts, all root searches.
        if (!list.isEmpty() && list.first().isString()) {
            // The first element alone picks the form for the whole list. The next save or removal
            // writes the entries back through toJson.
            for (const QJsonValue& v : list) out << RecentSearch{v.toVariant().toString(), WordCategory::root};
            return out;
        }
        for (const QJsonValue& v : list) {
            // One element that is not an object empties the whole result, including entries
            // already read.
            if (!v.isObject()) return {};
            out << RecentSearch::fromJson(v.toObject());
        }
    } catch (...) {
        return {};
    }
    return out;
}

// Does not check storage_ itself, so callers must return early when it is null.
void SearchService::storeRecentSearches(const QList<RecentSearch>& list) {
    try {
        // An empty list drops the key; reading a missing key gives an empty list again.
        if (list.isEmpty()) {
            storage_->remove(kRecentSearchesKey);
            return;
        }
        QJsonArray array;
        for (const RecentSearch& r : list) array.append(r.toJson());
        storage_->setString(kRecentSearchesKey, QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
    } catch (...) {
        AppLog::debug(QStringLiteral("SearchService.recent"), QStringLiteral("could not store"), errorText(std::current_exception()));
    }
}

void SearchService::saveRecentSearch(const QString& query, WordCategory category) {
    // Trimming only detects a blank query. The text is kept as given, so "abc" and "abc " are two
    // entries.
    if (!storage_ || query.trimmed().isEmpty()) return;
    QList<RecentSearch> list = getRecentSearches();
    // Removing before prepending moves a repeated query to the front with its new category. With
    // 20 stored, a repeat goes 20, 19, 20 and loses nothing else, while a new query makes 21 and
    // the resize drops the oldest.
    list.removeIf([&](const RecentSearch& r) { return r.query == query; });
    list.prepend(RecentSearch{query, category});
    if (list.size() > kMaxRecentSearches) list.resize(kMaxRecentSearches);
    storeRecentSearches(list);
}

void SearchService::removeRecentSearch(const QString& query) {
    if (!storage_) return;
    QList<RecentSearch> list = getRecentSearches();
    list.removeIf([&](const RecentSearch& r) { return r.query == query; });
    storeRecentSearches(list);
}

void SearchService::clearRecentSearches() {
    if (!storage_) return;
    try {
        storage_->remove(kRecentSearchesKey);
    } catch (...) {
    }
}

}  // namespace app
