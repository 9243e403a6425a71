/*
 * Declares awaitable lookups over the local SQL database for roots, definitions, tafsir books,
 * topic indexes and recitation audio. Each reader is built from an OfflineDatabase and keeps a
 * reference to a worker; the instance methods return QCoro tasks, so a caller has to co_await or
 * otherwise consume the result. The static members need no reader object: most turn ids into asset
 * keys or directory names and back, and two in the roots reader convert rows for code that already
 * holds a Database. Arguments of the tasks are taken by value, because a coroutine can still be
 * suspended after the caller's own variables are gone.
 */
#pragma once
// The read side of offline.db. Each reader is a stateless object over the open database's
// worker; every query runs off the UI thread. "Nothing" (an empty optional) tells the caller to
// ask the service; an empty list or map is an answer.

#include "app/data/models/offline/offline_records.model.h"
#include "app/data/models/audio/reciter_ref.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/offline/topic.model.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <utility>

#include <QCoro/QCoroTask>

namespace platform::sql {
// Forward declarations are enough here, since the header uses both types by reference alone;
// includers do not have to pull in the SQL layer.
class DatabaseWorker;
class Database;
}  // namespace platform::sql

namespace app {

class OfflineDatabase;

// Offers two depths of record. The full loaders also fetch the lemma occurrences, which costs two
// more queries when the root has any; the summary loaders leave that list empty, so an empty list
// in a summary does not mean the root has none.
class OfflineRootsReader {
public:
    explicit OfflineRootsReader(const OfflineDatabase& db);

    // The text may be given as stored or in a spelling that normalises to the stored one, and it
    // is compared with both the root_key and the root column.
    QCoro::Task<std::optional<RootSearchResult>> loadRootByRootKey(QString text);
    QCoro::Task<std::optional<RootSearchResult>> loadRootByServerId(qint64 id);
    QCoro::Task<std::optional<RootSearchResult>> loadRootSummaryByRootKey(QString text);
    QCoro::Task<QMap<QString, RootSearchResult>> loadRootSummariesByRootKeys(QStringList texts);
    QCoro::Task<std::optional<Lemmas>> loadLemmasForRoot(QString text);
    QCoro::Task<QList<MorphologicalForm>> loadMorphologicalFormsByRootKey(QString text);
    // The forms of each text in order, in one trip to the worker.
    QCoro::Task<QList<QList<MorphologicalForm>>> loadMorphologicalFormsByRootKeys(QStringList texts);

    // Rows whose root text is null or blank are left out, so the list can be shorter than the
    // table.
    QCoro::Task<QList<RootModel>> loadAllRootsForIndex();
    QCoro::Task<QList<RootModel>> loadRootsForTopicRootId(qint64 topicId);
    QCoro::Task<QList<RootSearchResult>> loadEasyRoots();
    QCoro::Task<QList<RootTopicGroup>> loadBundledTopicGroups();
    // Keyed by root_key. A root without a non-blank meaning has no entry, so look keys up with a
    // default.
    QCoro::Task<QMap<QString, QString>> loadSemanticMeanings();
    QCoro::Task<QMap<QString, QString>> loadClueWords();
    QCoro::Task<QMap<QString, qint64>> loadRootsConfinedToOneSurah();

    // Row conversion, shared with the list operations (synchronous, on the worker).
    static RootSearchResult mapRowToSearchResult(const QVariantMap& row, QList<LemmaOccurrence> occurrences = {});
    // Runs its queries at once on the Database it is given, so call it from inside a lambda that
    // is already on the worker.
    static QList<LemmaOccurrence> loadLemmaOccurrences(platform::sql::Database& db, const QString& rootKey);

private:
    // Not owned: the worker must outlive the reader and the tasks it has started.
    platform::sql::DatabaseWorker& worker_;
};

class OfflineAsmaHorofReader {
public:
    explicit OfflineAsmaHorofReader(const OfflineDatabase& db);
    QCoro::Task<std::optional<RootSearchResult>> lookup(QString text);
    QCoro::Task<QMap<QString, RootSearchResult>> lookupAll(QStringList texts);
    QCoro::Task<std::optional<QList<Ayah>>> occurrences(QString text);

private:
    platform::sql::DatabaseWorker& worker_;
};

class OfflineDefinitionsReader {
public:
    explicit OfflineDefinitionsReader(const OfflineDatabase& db);
    QCoro::Task<QList<DefinitionSource>> loadOfflineSources();
    QCoro::Task<QSet<qint64>> loadDownloadedSourceIds();
    QCoro::Task<QSet<qint64>> loadSourceIdsWithDefinitionFor(QString root);
    // Source ids in the given order; the first definition found per source wins.
    QCoro::Task<QMap<qint64, QString>> loadDefinitionsBySourceFor(QString root, QList<qint64> sourceIds);
    QCoro::Task<std::optional<RootDefinitionModel>> loadDefinitionForSource(QString root, qint64 sourceId);
    static QString assetKeyForSource(qint64 id);
    static std::optional<qint64> sourceIdFromAssetKey(const QString& key);

private:
    platform::sql::DatabaseWorker& worker_;
};

class OfflineTafsirReader {
public:
    explicit OfflineTafsirReader(const OfflineDatabase& db);
    QCoro::Task<QList<std::pair<QString, BookModel>>> loadDownloadedBooks();
    QCoro::Task<QList<TafsirModel>> loadOfflineTafsirModelsForVerse(qint64 surah, qint64 verseId);
    QCoro::Task<QList<qint64>> loadBookIdsMissingType();
    // Only the name is a plain field; the others are optional, so an unknown value can be told
    // apart from an empty text.
    struct BookMetadata {
        QString name;
        std::optional<QString> arabicName, categoryName, type, contentVersion;
    };
    QCoro::Task<> backfillBookMetadata(qint64 bookId, BookMetadata metadata);
    static QString assetKeyForBook(qint64 id);
    static std::optional<qint64> bookIdFromAssetKey(const QString& key);

private:
    platform::sql::DatabaseWorker& worker_;
};

class OfflineTopicIndexReader {
public:
    explicit OfflineTopicIndexReader(const OfflineDatabase& db);
    QCoro::Task<std::optional<RootTopicsByIndexModel>> loadIndex(qint64 indexId);
    QCoro::Task<QList<TopicIndexModel>> loadInstalledIndexSummaries();
    QCoro::Task<QSet<qint64>> loadInstalledIndexIds();
    static QString assetKeyForIndex(qint64 id);
    static std::optional<qint64> indexIdFromAssetKey(const QString& key);

private:
    platform::sql::DatabaseWorker& worker_;
};

class OfflineAudioReader {
public:
    explicit OfflineAudioReader(const OfflineDatabase& db);
    static QString assetKeyFor(const ReciterRef& reciter, int surah);
    // The pair holds the int first and the reciter second, the reverse of the parameter order of
    // assetKeyFor.
    static std::optional<std::pair<int, ReciterRef>> parseAssetKey(const QString& key);
    static QString reciterDirName(const ReciterRef& reciter);
    static std::optional<ReciterRef> refFromDirName(const QString& name);

    QCoro::Task<QMap<QString, QMap<int, InstalledSurahAudio>>> installedByReciter();
    QCoro::Task<QMap<int, InstalledSurahAudio>> installedFor(ReciterRef reciter);
    QCoro::Task<QMap<int, QVariantMap>> tasksFor(ReciterRef reciter);
    QCoro::Task<QMap<QString, qint64>> partialBytesByReciter();
    QCoro::Task<std::optional<QString>> localFileFor(ReciterRef reciter, int surah);
    QCoro::Task<QMap<int, QString>> localAyahFilesFor(ReciterRef reciter, int surah);
    // Only paths that resolve inside the offline folder are answered.
    QCoro::Task<std::optional<QString>> absolutePathOf(QString relativePath);

private:
    platform::sql::DatabaseWorker& worker_;
};

}  // namespace app
