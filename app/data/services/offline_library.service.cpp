#include "app/data/services/offline_library.service.h"

#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_readers.h"
#include "platform/registry/shared_lookup.h"

#include <stdexcept>

namespace app {

namespace {

std::shared_ptr<OfflineDatabase> registeredDatabase() {
    std::shared_ptr<OfflineDatabase> db = platform::tryFindShared<OfflineDatabase>();
    if (!db) throw std::runtime_error("OfflineDatabase.init() must be called first");
    return db;
}

}  // namespace

bool OfflineLibraryService::isRegistered() { return platform::tryFindShared<OfflineDatabase>() != nullptr; }

bool OfflineLibraryService::isOpen() {
    const std::shared_ptr<OfflineDatabase> db = platform::tryFindShared<OfflineDatabase>();
    return db && db->isOpen();
}

QCoro::Task<QList<RootModel>> OfflineLibraryService::rootsForTopic(qint64 topicRootId) {
    const std::shared_ptr<OfflineDatabase> db = registeredDatabase();
    OfflineRootsReader reader(*db);
    auto reading = reader.loadRootsForTopicRootId(topicRootId);
    co_return co_await std::move(reading);
}

QCoro::Task<QList<RootModel>> OfflineLibraryService::allRootsForIndex() {
    const std::shared_ptr<OfflineDatabase> db = registeredDatabase();
    OfflineRootsReader reader(*db);
    auto reading = reader.loadAllRootsForIndex();
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<RootSearchResult>> OfflineLibraryService::rootSummary(QString rootKey) {
    const std::shared_ptr<OfflineDatabase> db = registeredDatabase();
    OfflineRootsReader reader(*db);
    auto reading = reader.loadRootSummaryByRootKey(rootKey);
    co_return co_await std::move(reading);
}

QCoro::Task<std::optional<RootSearchResult>> OfflineLibraryService::root(QString rootKey) {
    const std::shared_ptr<OfflineDatabase> db = registeredDatabase();
    OfflineRootsReader reader(*db);
    auto reading = reader.loadRootByRootKey(rootKey);
    co_return co_await std::move(reading);
}

QCoro::Task<QList<RootSearchResult>> OfflineLibraryService::easyRoots() {
    const std::shared_ptr<OfflineDatabase> db = registeredDatabase();
    OfflineRootsReader reader(*db);
    auto reading = reader.loadEasyRoots();
    co_return co_await std::move(reading);
}

QCoro::Task<QMap<int, QString>> OfflineLibraryService::downloadedAyahFiles(ReciterRef reciter, int surah) {
    const std::shared_ptr<OfflineDatabase> db = registeredDatabase();
    OfflineAudioReader reader(*db);
    auto lookup = reader.localAyahFilesFor(reciter, surah);
    co_return co_await std::move(lookup);
}

std::unique_ptr<OfflineDefinitions> OfflineDefinitions::open() {
    std::shared_ptr<OfflineDatabase> db = platform::tryFindShared<OfflineDatabase>();
    if (!db) return nullptr;
    return std::unique_ptr<OfflineDefinitions>(new OfflineDefinitions(std::move(db)));
}

OfflineDefinitions::OfflineDefinitions(std::shared_ptr<OfflineDatabase> db)
    : db_(std::move(db)), reader_(std::make_unique<OfflineDefinitionsReader>(*db_)) {}

OfflineDefinitions::~OfflineDefinitions() = default;

QCoro::Task<QList<DefinitionSource>> OfflineDefinitions::loadOfflineSources() { return reader_->loadOfflineSources(); }
QCoro::Task<QSet<qint64>> OfflineDefinitions::loadDownloadedSourceIds() { return reader_->loadDownloadedSourceIds(); }
QCoro::Task<QSet<qint64>> OfflineDefinitions::loadSourceIdsWithDefinitionFor(QString root) {
    return reader_->loadSourceIdsWithDefinitionFor(std::move(root));
}
QCoro::Task<QMap<qint64, QString>> OfflineDefinitions::loadDefinitionsBySourceFor(QString root, QList<qint64> sourceIds) {
    return reader_->loadDefinitionsBySourceFor(std::move(root), std::move(sourceIds));
}
QCoro::Task<std::optional<RootDefinitionModel>> OfflineDefinitions::loadDefinitionForSource(QString root, qint64 sourceId) {
    return reader_->loadDefinitionForSource(std::move(root), sourceId);
}

}  // namespace app
