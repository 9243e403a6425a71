#pragma once
// What the download manager reads of the offline store: the installed and queued rows of asset
// keys, the installed definition sources, tafsir books and topic indexes, the recitations on
// this device, and what an asset key names. Each read is over the registered offline database,
// held until it ends; without one the reads give nothing, and a failing store raises.

#include "app/data/models/audio/reciter_ref.model.h"
#include "app/data/models/definitions/definition_sources_catalog.model.h"
#include "app/data/models/offline/offline_records.model.h"
#include "app/data/models/offline/topic.model.h"
#include "app/data/models/tafsir/tafsir_books_catalog.model.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace app {

class TafsirBooksCatalogService;

class InstalledAssetsService {
public:
    static bool isAvailable();

    // The installed and task rows of many keys in one worker call; with books, the content
    // version of each key's tafsir book too.
    struct Rows {
        QHash<QString, QVariantMap> installed;
        QHash<QString, QVariantMap> tasks;
        QHash<qint64, QString> bookVersions;
    };
    static QCoro::Task<Rows> rowsOf(QStringList keys, bool books);

    // By name; a source without a stored name or slug gets one made from its id.
    static QCoro::Task<QList<DefinitionSourceLite>> installedDefinitionSources();
    // Grouped by their stored category (otherCategory for none), the groups in order of first
    // appearance, each group's books by title; ids count from 1.
    static QCoro::Task<QList<TafsirBookCategoryLite>> installedBooksAsCategories(QString otherCategory);
    static QCoro::Task<QList<TopicIndexModel>> installedIndexSummaries();
    // Fills the books installed without a type from the catalogue.
    static QCoro::Task<> repairBookMetadata(TafsirBooksCatalogService& catalog);
    // A source's stored name and slug, and the installed version of its key.
    struct SourceRecord {
        std::optional<QString> name, slug, version;
    };
    static QCoro::Task<SourceRecord> definitionSourceRecord(qint64 sourceId, QString key);
    // The stored row of a book's package.
    static QCoro::Task<std::optional<QVariantMap>> tafsirBookRow(qint64 bookId, QString key);

    static QCoro::Task<QMap<int, InstalledSurahAudio>> installedAudioFor(ReciterRef reciter);
    static QCoro::Task<QMap<int, QVariantMap>> audioTasksFor(ReciterRef reciter);
    static QCoro::Task<QMap<QString, QMap<int, InstalledSurahAudio>>> installedAudioByReciter();
    static QCoro::Task<QMap<QString, qint64>> partialAudioBytesByReciter();

    // A stored row's column as text or as a whole number; none when missing, null or not a number.
    static std::optional<QString> textOf(const QVariantMap& row, const char* column);
    static std::optional<qint64> intOf(const QVariantMap& row, const char* column);

    // What the keys name.
    static QString audioKey(const ReciterRef& reciter, int surah);
    static std::optional<std::pair<int, ReciterRef>> parseAudioKey(const QString& key);
    static QString reciterDirName(const ReciterRef& reciter);
    static QString definitionSourceKey(qint64 id);
    static std::optional<qint64> definitionSourceIdOf(const QString& key);
    static QString tafsirBookKey(qint64 id);
    static std::optional<qint64> tafsirBookIdOf(const QString& key);
    static QString topicIndexKey(qint64 id);
    static std::optional<qint64> topicIndexIdOf(const QString& key);
};

}  // namespace app
