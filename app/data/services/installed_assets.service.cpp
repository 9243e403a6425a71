/*
 * Answers what is installed offline by querying the registered OfflineDatabase, and maps asset
 * keys to ids and back. Each query looks the database up anew and gives an empty answer when none
 * is registered, so callers need no check of their own. Questions over several tables run as one
 * job on the database, with copies of their arguments; others are passed to a reader object.
 * Missing or empty metadata is replaced by names built from the id. Apart from repairBookMetadata,
 * the functions here only read.
 */
#include "app/data/services/installed_assets.service.h"

#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/services/tafsir_books_catalog.service.h"
#include "platform/registry/shared_lookup.h"
#include "platform/sql/sqlite.h"

#include <algorithm>
#include <functional>

namespace app {
using platform::sql::Database;

namespace {

// Callers keep the returned pointer in a local, which holds the database alive while their
// coroutine is suspended.
std::shared_ptr<OfflineDatabase> registered() { return platform::tryFindShared<OfflineDatabase>(); }

// What one reader of the registered database answers; an empty answer when there is none.
template <typename T, typename Reader, typename Read>
QCoro::Task<T> readRegistered(Read read) {
    const std::shared_ptr<OfflineDatabase> db = registered();
    if (!db) co_return T{};
    // The reader lives in the coroutine frame, so it is still there while the read it started is
    // awaited.
    Reader reader(*db);
    // std::invoke lets callers pass either a member function of the reader or a lambda that takes
    // the reader.
    auto reading = std::invoke(read, reader);
    co_return co_await std::move(reading);
}

// The Arabic name wins unless it is missing or empty. The sort in installedBooksAsCategories uses
// this title.
QString bookTitle(const TafsirBookLite& book) {
    return book.arabicName && !book.arabicName->isEmpty() ? *book.arabicName : book.name;
}

}  // namespace

bool InstalledAssetsService::isAvailable() { return registered() != nullptr; }

std::optional<QString> InstalledAssetsService::textOf(const QVariantMap& row, const char* column) {
    const QVariant v = row.value(QLatin1String(column));
    // A column that is not in the row and one that is NULL both give none. An empty text is
    // returned as a value, which is why callers test for emptiness separately.
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toString();
}

std::optional<qint64> InstalledAssetsService::intOf(const QVariantMap& row, const char* column) {
    const QVariant v = row.value(QLatin1String(column));
    if (!v.isValid() || v.isNull()) return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    // A value that is not a number gives none, not 0, so it cannot pass for a real size.
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

QCoro::Task<InstalledAssetsService::Rows> InstalledAssetsService::rowsOf(QStringList keys, bool books) {
    Rows out;
    const std::shared_ptr<OfflineDatabase> db = registered();
    if (!db || keys.isEmpty()) co_return out;
    // One job covers all keys. It owns copies of its inputs and fills a local result, so it relies
    // on nothing in this coroutine's frame.
    auto job = [keys, books](Database& d) {
        Rows r;
        for (const QString& key : keys) {
            // Keys without a row are left out of the map, so a missing entry means not installed,
            // or no task in the case below.
            if (auto row = d.queryOne(QStringLiteral("SELECT * FROM installed_assets WHERE asset_key = ? LIMIT 1"), {key}))
                r.installed.insert(key, *row);
            if (auto row = d.queryOne(QStringLiteral("SELECT * FROM download_tasks WHERE asset_key = ? LIMIT 1"), {key}))
                r.tasks.insert(key, *row);
            if (books) {
                const auto id = OfflineTafsirReader::bookIdFromAssetKey(key);
                // Skipping the rest of the turn is harmless only because the book lookup is the
                // last step; a step added below would be missed for keys that are not books.
                if (!id) continue;
                // The row must match both the package key and the id parsed from it. A NULL
                // version is not recorded, so the caller finds no entry instead of an empty text.
                if (auto row = d.queryOne(QStringLiteral("SELECT content_version FROM offline_tafsir_books WHERE package_asset_key = ? "
                                                         "AND id = ? LIMIT 1"),
                                          {key, *id});
                    row && !row->value(QStringLiteral("content_version")).isNull())
                    r.bookVersions.insert(*id, row->value(QStringLiteral("content_version")).toString());
            }
        }
        return r;
    };
    auto run = db->database().run(std::move(job));
    out = co_await std::move(run);
    co_return out;
}

QCoro::Task<QList<DefinitionSourceLite>> InstalledAssetsService::installedDefinitionSources() {
    const std::shared_ptr<OfflineDatabase> db = registered();
    if (!db) co_return {};
    auto job = [](Database& d) {
        QList<DefinitionSourceLite> out;
        // In LIKE, an underscore matches any single character, so the pattern is only a rough
        // filter; parsing the key below decides whether the row counts.
        for (const auto& row : d.query(QStringLiteral("SELECT asset_key, version FROM installed_assets WHERE kind = 'definitions' "
                                                      "AND asset_key LIKE 'definition_source_%'"))) {
            const auto id = OfflineDefinitionsReader::sourceIdFromAssetKey(row.value(QStringLiteral("asset_key")).toString());
            if (!id) continue;
            DefinitionSourceLite s;
            s.id = *id;
            const auto src = d.queryOne(QStringLiteral("SELECT name, slug, info FROM offline_definition_sources WHERE id = ? LIMIT 1"), {*id});
            s.name = src ? textOf(*src, "name").value_or(QString()) : QString();
            if (s.name.isEmpty()) s.name = QStringLiteral("مصدر ") + QString::number(*id);
            s.slug = src ? textOf(*src, "slug").value_or(QString()) : QString();
            if (s.slug.isEmpty()) s.slug = QStringLiteral("source_") + QString::number(*id);
            if (src) s.info = textOf(*src, "info");
            s.version = textOf(row, "version");
            out << s;
        }
        // Sorted after the fallback names are set, so that they take part in the order too.
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
        return out;
    };
    auto run = db->database().run(std::move(job));
    co_return co_await std::move(run);
}

QCoro::Task<QList<TafsirBookCategoryLite>> InstalledAssetsService::installedBooksAsCategories(QString otherCategory) {
    const std::shared_ptr<OfflineDatabase> db = registered();
    if (!db) co_return {};
    auto job = [otherCategory](Database& d) {
        // A list of pairs, not a map, so categories keep the order in which their first book turns
        // up. The query sets no order of its own.
        QList<std::pair<QString, QList<TafsirBookLite>>> groups;
        for (const auto& row : d.query(QStringLiteral("SELECT asset_key FROM installed_assets WHERE kind = 'books' "
                                                      "AND asset_key LIKE 'tafsir_book_%'"))) {
            const QString key = row.value(QStringLiteral("asset_key")).toString();
            const auto id = OfflineTafsirReader::bookIdFromAssetKey(key);
            if (!id) continue;
            const auto b = d.queryOne(QStringLiteral("SELECT name, arabic_name, type, category_name, expected_size_bytes, content_version "
                                                     "FROM offline_tafsir_books WHERE package_asset_key = ? AND id = ? LIMIT 1"),
                                      {key, *id});
            TafsirBookLite book;
            book.id = *id;
            book.name = b ? textOf(*b, "name").value_or(QString()) : QString();
            // A book without a row or a name stays in the list: id 12 becomes "book_12".
            if (book.name.isEmpty()) book.name = QStringLiteral("book_") + QString::number(*id);
            if (b) {
                book.arabicName = textOf(*b, "arabic_name");
                book.type = textOf(*b, "type");
                book.expectedSizeBytes = intOf(*b, "expected_size_bytes");
                book.version = textOf(*b, "content_version");
            }
            // Trimming keeps names that differ only in outer spaces in one category. A name that
            // is then empty falls into the category given by the caller.
            QString category = b ? textOf(*b, "category_name").value_or(QString()).trimmed() : QString();
            if (category.isEmpty()) category = otherCategory;
            auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == category; });
            if (it == groups.end()) groups.append({category, {book}});
            else it->second.append(book);
        }
        QList<TafsirBookCategoryLite> out;
        // These ids are mere positions, 1 for the first category, 2 for the next. They can change
        // between calls when the installed books change, so they must not be stored.
        qint64 nextId = 1;
        for (auto& [name, books] : groups) {
            std::sort(books.begin(), books.end(), [](const auto& a, const auto& b) { return bookTitle(a) < bookTitle(b); });
            out << TafsirBookCategoryLite{nextId++, name, books};
        }
        return out;
    };
    auto run = db->database().run(std::move(job));
    co_return co_await std::move(run);
}

QCoro::Task<> InstalledAssetsService::repairBookMetadata(TafsirBooksCatalogService& catalog) {
    const std::shared_ptr<OfflineDatabase> db = registered();
    // The catalogue is used again after suspension points, so the caller must keep it alive until
    // the task has finished.
    TafsirBooksCatalogService* service = &catalog;
    if (!db) co_return;
    try {
        OfflineTafsirReader reader(*db);
        auto reading = reader.loadBookIdsMissingType();
        const QList<qint64> ids = co_await std::move(reading);
        if (ids.isEmpty()) co_return;
        // The result is held in one local because the iterators from constFind and cend below must
        // belong to the same container.
        const auto byId = service->booksById();
        for (qint64 id : ids) {
            auto it = byId.constFind(id);
            // A book the catalogue does not know keeps its gaps.
            if (it == byId.cend()) continue;
            OfflineTafsirReader::BookMetadata meta{it->name, it->arabicName, service->categoryNameForBook(id), it->type, it->version};
            auto writing = reader.backfillBookMetadata(id, meta);
            // Books are written one after another, each awaited before the next starts. An
            // exception ends the loop and is swallowed below, so the remaining books are left for
            // a later call and the caller sees no error.
            co_await std::move(writing);
        }
    } catch (...) {
    }
}

QCoro::Task<InstalledAssetsService::SourceRecord> InstalledAssetsService::definitionSourceRecord(qint64 sourceId, QString key) {
    SourceRecord out;
    const std::shared_ptr<OfflineDatabase> db = registered();
    if (!db) co_return out;
    // The two rows are independent: a source may have details but no installed version, or the
    // reverse. Reading both in one job needs only one wait.
    auto job = [id = sourceId, key](Database& d) {
        std::pair<std::optional<QVariantMap>, std::optional<QVariantMap>> rows;
        rows.first = d.queryOne(QStringLiteral("SELECT name, slug FROM offline_definition_sources WHERE id = ? LIMIT 1"), {id});
        rows.second = d.queryOne(QStringLiteral("SELECT version FROM installed_assets WHERE asset_key = ? LIMIT 1"), {key});
        return rows;
    };
    auto run = db->database().run(std::move(job));
    const auto rows = co_await std::move(run);
    // A missing row or a NULL leaves the field at its default, so a partial record is a normal
    // result.
    if (rows.first && !rows.first->value("name").isNull()) out.name = rows.first->value("name").toString();
    if (rows.first && !rows.first->value("slug").isNull()) out.slug = rows.first->value("slug").toString();
    if (rows.second && !rows.second->value("version").isNull()) out.version = rows.second->value("version").toString();
    co_return out;
}

QCoro::Task<std::optional<QVariantMap>> InstalledAssetsService::tafsirBookRow(qint64 bookId, QString key) {
    const std::shared_ptr<OfflineDatabase> db = registered();
    // None stands for both no database and no matching row; the caller cannot tell them apart.
    if (!db) co_return std::nullopt;
    auto job = [id = bookId, key](Database& d) {
        return d.queryOne(QStringLiteral("SELECT arabic_name, name, type, category_name, expected_size_bytes, content_version "
                                         "FROM offline_tafsir_books WHERE package_asset_key = ? AND id = ? LIMIT 1"),
                          {key, id});
    };
    auto run = db->database().run(std::move(job));
    co_return co_await std::move(run);
}

QCoro::Task<QList<TopicIndexModel>> InstalledAssetsService::installedIndexSummaries() {
    // Not a coroutine itself: it returns the helper's task, and the helper does the database
    // lookup and the waiting.
    return readRegistered<QList<TopicIndexModel>, OfflineTopicIndexReader>(&OfflineTopicIndexReader::loadInstalledIndexSummaries);
}

QCoro::Task<QMap<int, InstalledSurahAudio>> InstalledAssetsService::installedAudioFor(ReciterRef reciter) {
    // The lambda owns a copy of the reciter and is itself held by value in the helper's frame, so
    // both outlast this call, which returns before the read is done.
    return readRegistered<QMap<int, InstalledSurahAudio>, OfflineAudioReader>(
        [reciter](OfflineAudioReader& r) { return r.installedFor(reciter); });
}

QCoro::Task<QMap<int, QVariantMap>> InstalledAssetsService::audioTasksFor(ReciterRef reciter) {
    return readRegistered<QMap<int, QVariantMap>, OfflineAudioReader>([reciter](OfflineAudioReader& r) { return r.tasksFor(reciter); });
}

QCoro::Task<QMap<QString, QMap<int, InstalledSurahAudio>>> InstalledAssetsService::installedAudioByReciter() {
    return readRegistered<QMap<QString, QMap<int, InstalledSurahAudio>>, OfflineAudioReader>(&OfflineAudioReader::installedByReciter);
}

QCoro::Task<QMap<QString, qint64>> InstalledAssetsService::partialAudioBytesByReciter() {
    return readRegistered<QMap<QString, qint64>, OfflineAudioReader>(&OfflineAudioReader::partialBytesByReciter);
}

// This and the functions below forward to static reader functions and need no registered database.
// The key format is thus defined in the readers alone, and the same parsers serve the queries
// above.
QString InstalledAssetsService::audioKey(const ReciterRef& reciter, int surah) { return OfflineAudioReader::assetKeyFor(reciter, surah); }
std::optional<std::pair<int, ReciterRef>> InstalledAssetsService::parseAudioKey(const QString& key) {
    return OfflineAudioReader::parseAssetKey(key);
}
QString InstalledAssetsService::reciterDirName(const ReciterRef& reciter) { return OfflineAudioReader::reciterDirName(reciter); }
QString InstalledAssetsService::definitionSourceKey(qint64 id) { return OfflineDefinitionsReader::assetKeyForSource(id); }
// None means the key is not one of a definition source; installedDefinitionSources skips such rows
// using this same parser.
std::optional<qint64> InstalledAssetsService::definitionSourceIdOf(const QString& key) {
    return OfflineDefinitionsReader::sourceIdFromAssetKey(key);
}
QString InstalledAssetsService::tafsirBookKey(qint64 id) { return OfflineTafsirReader::assetKeyForBook(id); }
std::optional<qint64> InstalledAssetsService::tafsirBookIdOf(const QString& key) { return OfflineTafsirReader::bookIdFromAssetKey(key); }
QString InstalledAssetsService::topicIndexKey(qint64 id) { return OfflineTopicIndexReader::assetKeyForIndex(id); }
std::optional<qint64> InstalledAssetsService::topicIndexIdOf(const QString& key) { return OfflineTopicIndexReader::indexIdFromAssetKey(key); }

}  // namespace app
