/*
 * Gives screens read access to the registered offline database through short-lived or longer-lived
 * readers. The static OfflineLibraryService calls go through readWith, which builds a new reader
 * for one query and keeps the database alive in its coroutine frame. OfflineDefinitions instead
 * keeps one reader and a share of the database for its whole life, and its methods forward to that
 * reader.
 */
#include "app/data/services/offline_library.service.h"

#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_readers.h"
#include "platform/registry/shared_lookup.h"

#include <stdexcept>
#include <utility>

namespace app {

namespace {

std::shared_ptr<OfflineDatabase> registeredDatabase() {
    std::shared_ptr<OfflineDatabase> db = platform::tryFindShared<OfflineDatabase>();
    if (!db) throw std::runtime_error("OfflineDatabase.init() must be called first");
    return db;
}

// A read by a reader of the registered database, which the read holds open until it ends.
template <typename Reader, typename Read>
auto readWith(Read read) -> decltype(read(std::declval<Reader&>())) {
    // As this is a coroutine, a missing database surfaces when the caller awaits the task, not at
    // the call itself. The callable, the database share and the reader all live in the coroutine
    // frame, and the reader is destroyed before the database it refers to.
    const std::shared_ptr<OfflineDatabase> db = registeredDatabase();
    Reader reader(*db);
    auto reading = read(reader);
    // The await must happen here: returning the reader's task directly would destroy the reader
    // and release the database while the query still ran.
    co_return co_await std::move(reading);
}

}  // namespace

bool OfflineLibraryService::isRegistered() { return platform::tryFindShared<OfflineDatabase>() != nullptr; }

bool OfflineLibraryService::isOpen() {
    const std::shared_ptr<OfflineDatabase> db = platform::tryFindShared<OfflineDatabase>();
    return db && db->isOpen();
}

QCoro::Task<QList<RootModel>> OfflineLibraryService::rootsForTopic(qint64 topicRootId) {
    return readWith<OfflineRootsReader>([topicRootId](OfflineRootsReader& r) { return r.loadRootsForTopicRootId(topicRootId); });
}

QCoro::Task<QList<RootModel>> OfflineLibraryService::allRootsForIndex() {
    return readWith<OfflineRootsReader>([](OfflineRootsReader& r) { return r.loadAllRootsForIndex(); });
}

QCoro::Task<std::optional<RootSearchResult>> OfflineLibraryService::rootSummary(QString rootKey) {
    return readWith<OfflineRootsReader>([rootKey](OfflineRootsReader& r) { return r.loadRootSummaryByRootKey(rootKey); });
}

QCoro::Task<std::optional<RootSearchResult>> OfflineLibraryService::root(QString rootKey) {
    return readWith<OfflineRootsReader>([rootKey](OfflineRootsReader& r) { return r.loadRootByRootKey(rootKey); });
}

QCoro::Task<QList<RootSearchResult>> OfflineLibraryService::easyRoots() {
    return readWith<OfflineRootsReader>([](OfflineRootsReader& r) { return r.loadEasyRoots(); });
}

// The lambda captures its arguments by value, because the query may run on after this function has
// returned.
QCoro::Task<QMap<int, QString>> OfflineLibraryService::downloadedAyahFiles(ReciterRef reciter, int surah) {
    return readWith<OfflineAudioReader>([reciter, surah](OfflineAudioReader& r) { return r.localAyahFilesFor(reciter, surah); });
}

std::unique_ptr<OfflineDefinitions> OfflineDefinitions::open() {
    std::shared_ptr<OfflineDatabase> db = platform::tryFindShared<OfflineDatabase>();
    // Absence is an ordinary answer here, unlike in the static reads, so callers must check for
    // null.
    if (!db) return nullptr;
    return std::unique_ptr<OfflineDefinitions>(new OfflineDefinitions(std::move(db)));
}

// The reader is built from *db_, which relies on db_ being declared before reader_; the same order
// destroys the reader first.
OfflineDefinitions::OfflineDefinitions(std::shared_ptr<OfflineDatabase> db)
    : db_(std::move(db)), reader_(std::make_unique<OfflineDefinitionsReader>(*db_)) {}

// Defined here because the header only forward-declares OfflineDefinitionsReader, and unique_ptr
// needs the complete type to delete it.
OfflineDefinitions::~OfflineDefinitions() = default;

// These tasks run on the member reader and take no share of the database themselves, so this
// object has to outlive them.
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
