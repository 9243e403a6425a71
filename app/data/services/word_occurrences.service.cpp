/*
 * Builds one table of occurrence counts from two offline tables and answers lookups by word type
 * and text. Both load overloads go through readCounts and replaceCounts; one reads on the caller's
 * thread, the other on the database worker. Readers watch countsVersion to learn that the table
 * has changed.
 */
#include "app/data/services/word_occurrences.service.h"

#include "platform/registry/registry.h"

#include <QDebug>

namespace app {

WordOccurrencesService* WordOccurrencesService::instanceOrNull() {
    return platform::Registry::instance().tryFind<WordOccurrencesService>();
}

QHash<QString, int> WordOccurrencesService::readCounts(platform::sql::Database& offline) {
        QHash<QString, int> next;
        for (const auto& row : offline.query(
                 "SELECT root, occurrences_count FROM offline_roots WHERE package_asset_key = ?", {"bundled_roots"})) {
            const QString root = row.value("root").toString().trimmed();
            const QVariant count = row.value("occurrences_count");
            // A root without text or count is left out, so countFor answers none for it rather
            // than 0.
            if (root.isEmpty() || count.isNull()) continue;
            // The type prefix keeps a root and a name with the same spelling apart in the one
            // table.
            next.insert("root|" + root, static_cast<int>(count.toDouble()));
        }
        for (const auto& row : offline.query("SELECT name, category, occurrences_count FROM offline_asma_horof "
                                             "WHERE package_asset_key = ?",
                                             {"bundled_asma_horof"})) {
            const QString name = row.value("name").toString().trimmed();
            const QVariant category = row.value("category");
            const QVariant count = row.value("occurrences_count");
            if (name.isEmpty() || category.isNull() || count.isNull()) continue;
            // Lower-cased because countFor builds its key from wordTypeName; a category is found
            // only if its lower-case form equals that name.
            next.insert(category.toString().toLower() + '|' + name, static_cast<int>(count.toDouble()));
        }
        // The two tables are read once; their pages need not stay in the connection's cache.
        offline.exec(QStringLiteral("PRAGMA shrink_memory"));
        return next;
}

void WordOccurrencesService::load(platform::sql::Database& offline) {
    try {
        // readCounts finishes before anything is replaced, so an error halfway leaves the old
        // counts whole.
        replaceCounts(readCounts(offline));
    } catch (const std::exception& e) {
        qDebug().noquote() << "WordOccurrencesService: load failed: " << e.what();
    }
}

QCoro::Task<> WordOccurrencesService::load(platform::sql::DatabaseWorker& offline) {
    const auto alive = alive_;
    try {
        // The lambda captures nothing, so the worker never touches this service, which may be
        // destroyed during the read.
        QHash<QString, int> counts = co_await offline.run([](platform::sql::Database& db) { return readCounts(db); });
        if (!*alive) co_return;
        replaceCounts(std::move(counts));
    } catch (const std::exception& e) {
        qDebug().noquote() << "WordOccurrencesService: load failed: " << e.what();
    }
}

void WordOccurrencesService::replaceCounts(QHash<QString, int> counts) {
    // Equal counts leave the version alone, so a repeated load does not wake its watchers.
    if (counts == counts_) return;
    counts_ = std::move(counts);
    // Moved after the new counts are in place, so whoever reacts to the version reads the new
    // table.
    countsVersion.set(countsVersion.peek() + 1);
}

std::optional<int> WordOccurrencesService::countFor(WordType type, const std::optional<QString>& text) const {
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // The key must have the form readCounts wrote: type name, a bar, trimmed text.
    auto it = counts_.constFind(wordTypeName(type) + '|' + trimmed);
    if (it == counts_.cend()) return std::nullopt;
    return *it;
}

}  // namespace app
