#pragma once
// What the installed offline database holds, read for the screens: roots by topic, the whole
// index, summaries and records by root, the easy roots, and a surah's downloaded verse audio.
// Each read holds the database in shared ownership until it ends, and raises what the offline
// readers raise (a database that is not open yet, a failed query).

#include "app/data/models/audio/reciter_ref.model.h"
#include "app/data/models/offline/offline_records.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/data/models/offline/topic.model.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class OfflineDatabase;
class OfflineDefinitionsReader;

class OfflineLibraryService {
public:
    // A database is registered / registered and open.
    static bool isRegistered();
    static bool isOpen();

    // These raise std::runtime_error "OfflineDatabase.init() must be called first" when no
    // database is registered.
    static QCoro::Task<QList<RootModel>> rootsForTopic(qint64 topicRootId);
    static QCoro::Task<QList<RootModel>> allRootsForIndex();
    static QCoro::Task<std::optional<RootSearchResult>> rootSummary(QString rootKey);
    static QCoro::Task<std::optional<RootSearchResult>> root(QString rootKey);
    static QCoro::Task<QList<RootSearchResult>> easyRoots();
    static QCoro::Task<QMap<int, QString>> downloadedAyahFiles(ReciterRef reciter, int surah);
};

// The downloaded definition sources and their texts, over the registered database, held while
// this lives; each task must end before it is destroyed.
class OfflineDefinitions {
public:
    // None without a registered database; raises while the database was never opened.
    static std::unique_ptr<OfflineDefinitions> open();
    ~OfflineDefinitions();

    QCoro::Task<QList<DefinitionSource>> loadOfflineSources();
    QCoro::Task<QSet<qint64>> loadDownloadedSourceIds();
    QCoro::Task<QSet<qint64>> loadSourceIdsWithDefinitionFor(QString root);
    // Source ids in the given order; the first definition found per source wins.
    QCoro::Task<QMap<qint64, QString>> loadDefinitionsBySourceFor(QString root, QList<qint64> sourceIds);
    QCoro::Task<std::optional<RootDefinitionModel>> loadDefinitionForSource(QString root, qint64 sourceId);

private:
    explicit OfflineDefinitions(std::shared_ptr<OfflineDatabase> db);

    std::shared_ptr<OfflineDatabase> db_;
    std::unique_ptr<OfflineDefinitionsReader> reader_;
};

}  // namespace app
