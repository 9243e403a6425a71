/*
 * Loads the roots, the topic indexes and the content of one index, and feeds the roots into the
 * index group cache of QuranService. Public loads wrap their Unguarded counterparts in safeCall;
 * the inner loads call each other directly and let exceptions steer the fallbacks between offline
 * database, repository and an index built from the offline roots. Each inner load copies alive_
 * before its first wait and checks it afterwards, because the service may be gone by then. Loads
 * that fill a cache also note generation_ and store their value only if no cache was cleared
 * meanwhile.
 */
#include "app/data/services/root_index.service.h"

#include <stdexcept>

#include "app/data/offline/offline_readers.h"
#include "app/data/offline/offline_database.h"
#include "app/data/services/offline/offline_download.service.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/topic_index_catalog.service.h"
#include "app/infrastructure/utils/safe_call.h"
#include "platform/registry/registry.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace app {

namespace {

OfflineDatabase* offlineDatabase() { return platform::tryFind<OfflineDatabase>(); }

// The refresh behind a served catalogue: only the catalogue changes, and its errors are dropped.
QCoro::Task<> refreshCatalog(TopicRepository* repository) {
    try {
        auto request = repository->fetchTopicIndexes();
        const QList<TopicIndexModel> reply = co_await std::move(request);
        // The catalogue service is looked up after the wait, not before, so that no pointer to it
        // is held while the request runs.
        if (auto* catalog = platform::tryFind<TopicIndexCatalogService>()) catalog->mergeFromIndexes(reply);
    } catch (...) {
    }
}

}  // namespace

// Neither pointer is tested before use in the loads, so both must be given.
RootIndexService::RootIndexService(QuranService* quran, TopicRepository* repository, QObject* parent)
    : QObject(parent), quran_(quran), repository_(repository) {}

// Loads still waiting hold their own copy of this flag and read it on resuming, before they touch
// a member.
RootIndexService::~RootIndexService() { *alive_ = false; }

// Throwing, rather than returning an empty value, ends the whole chain of loads and keeps a
// half-finished one from being taken for a real answer.
void RootIndexService::throwIfClosed(bool alive) {
    if (!alive) throw std::runtime_error("root index service closed");
}

const QStringList& RootIndexService::alphabet() {
    // The order here is the order of the letter groups. Alif stands only in its bare form;
    // buildGroupsFromRoots folds its hamza and madda forms into it.
    static const QStringList letters = {
        QStringLiteral("ا"), QStringLiteral("ب"), QStringLiteral("ت"), QStringLiteral("ث"), QStringLiteral("ج"),
        QStringLiteral("ح"), QStringLiteral("خ"), QStringLiteral("د"), QStringLiteral("ذ"), QStringLiteral("ر"),
        QStringLiteral("ز"), QStringLiteral("س"), QStringLiteral("ش"), QStringLiteral("ص"), QStringLiteral("ض"),
        QStringLiteral("ط"), QStringLiteral("ظ"), QStringLiteral("ع"), QStringLiteral("غ"), QStringLiteral("ف"),
        QStringLiteral("ق"), QStringLiteral("ك"), QStringLiteral("ل"), QStringLiteral("م"), QStringLiteral("ن"),
        QStringLiteral("ه"), QStringLiteral("و"), QStringLiteral("ي")};
    return letters;
}

void RootIndexService::onInit() {
    if (auto* downloads = platform::tryFind<OfflineDownloadService>())
        connect(downloads, &OfflineDownloadService::changed, this, &RootIndexService::onOfflineChanged);
}

void RootIndexService::onOfflineChanged() {
    // The loads prefer the offline database, so a change there can make cached values outdated.
    // Raising the generation also keeps loads already under way from storing what they read before
    // the change.
    ++generation_;
    indexes_.clear();
    topics_.reset();
    roots_.reset();
    surahGroups_.reset();
    juzGroups_.reset();
}

void RootIndexService::clearRootsCache() {
    // One counter serves all the caches. Clearing one therefore also stops a running load of
    // another from being cached; its caller still gets the value, and the next call loads again.
    ++generation_;
    roots_.reset();
}

void RootIndexService::clearSurahGroupsCache() {
    ++generation_;
    surahGroups_.reset();
}

void RootIndexService::clearJuzGroupsCache() {
    ++generation_;
    juzGroups_.reset();
}

void RootIndexService::clearRootTopicsByIndexCache(qint64 indexId) {
    ++generation_;
    indexes_.remove(indexId);
}

// --- public loads

QCoro::Task<Result<QList<RootModel>>> RootIndexService::fetchRoots() {
    co_return co_await safeCall([this] { return rootsUnguarded(); });
}

QCoro::Task<Result<QList<TopicIndexModel>>> RootIndexService::fetchTopicIndexes() {
    co_return co_await safeCall([this] { return topicIndexesUnguarded(); });
}

QCoro::Task<Result<RootTopicsByIndexModel>> RootIndexService::fetchRootTopicsByIndex(qint64 indexId) {
    return safeCall([this, indexId] { return rootTopicsByIndexUnguarded(indexId); });
}

QCoro::Task<Result<RootTopicsByIndexModel>> RootIndexService::fetchAlphabetIndexData(TopicIndexModel index) {
    return safeCall([this, index] { return alphabetIndexUnguarded(index); });
}

QCoro::Task<Result<RootTopicsByIndexModel>> RootIndexService::buildAlphabetIndexFromOfflineRoots(qint64 indexId,
                                                                                                 QString indexName) {
    return safeCall([this, indexId, indexName] { return offlineAlphabetIndexUnguarded(indexId, indexName); });
}

QCoro::Task<Result<void>> RootIndexService::primeIndexCachesFromRoots(QList<RootModel> roots) {
    return safeCall([this, roots] { return primeUnguarded(roots); });
}

// --- the loads

QCoro::Task<QList<RootModel>> RootIndexService::rootsUnguarded() {
    auto alive = alive_;
    // Cached values leave as const: the task's return_value moves from any other lvalue, which
    // would empty the cache for every later caller.
    if (roots_) co_return std::as_const(*roots_);
    // Noted before the first wait. If a clear raises the counter from 4 to 5 meanwhile, the roots
    // are still returned but not kept.
    const quint64 noted = generation_;
    QList<RootModel> roots;
    try {
        if (OfflineDatabase* db = offlineDatabase()) {
            OfflineRootsReader reader(*db);
            auto reading = reader.loadAllRootsForIndex();
            roots = co_await std::move(reading);
            throwIfClosed(*alive);
        }
    } catch (...) {
        roots.clear();  // the seed cannot be read: the alphabetical index stands in
    }
    // The catch above also swallows the error thrown for a closed service, so the check is
    // repeated before any member is used.
    throwIfClosed(*alive);
    if (roots.isEmpty()) {
        // Reached without a database, with an unreadable one, or with one that holds no roots. An
        // error from the catalogue is not caught here: the load fails instead of caching an empty
        // list.
        auto catalogue = topicIndexesUnguarded();
        const QList<TopicIndexModel> indexes = co_await std::move(catalogue);
        throwIfClosed(*alive);
        if (const auto alphabetical = findAlphabetTopicIndex(indexes)) {
            auto loading = alphabetIndexUnguarded(*alphabetical);
            const RootTopicsByIndexModel index = co_await std::move(loading);
            throwIfClosed(*alive);
            // Roots are taken from the typed topics when the index has types, otherwise from its
            // plain items. The index built by offlineAlphabetIndexUnguarded has only plain items.
            if (!index.types.isEmpty()) {
                for (const RootTopicTypeModel& type : index.types)
                    for (const RootTopicItemModel& item : type.topics) roots << item.roots;
            } else {
                for (const RootTopicItemModel& item : index.topicItems) roots << item.roots;
            }
        }
    }
    // A missing root text sorts as empty and so comes first. Equal texts keep the order in which
    // they were loaded.
    std::stable_sort(roots.begin(), roots.end(), [](const RootModel& a, const RootModel& b) {
        return a.root.value_or(QString()) < b.root.value_or(QString());
    });
    // Priming comes before the roots are cached, so if it fails, the load fails too and the next
    // call does both again.
    auto priming = primeUnguarded(roots);
    co_await std::move(priming);
    throwIfClosed(*alive);
    if (noted == generation_) roots_ = roots;
    co_return roots;
}

QCoro::Task<QList<TopicIndexModel>> RootIndexService::topicIndexesUnguarded() {
    auto alive = alive_;
    auto* catalog = platform::tryFind<TopicIndexCatalogService>();
    const QList<TopicIndexModel> known = catalog ? catalog->lastKnown() : QList<TopicIndexModel>();
    if (!known.isEmpty()) {
        // The known list is returned without waiting for this refresh. A QCoro task starts when
        // called and runs on after its handle is dropped; what it brings is there for a later
        // call.
        refreshCatalog(repository_);
        co_return known;
    }
    // The error is kept because the offline fallback has to wait, and co_await is not allowed in a
    // catch handler.
    std::exception_ptr error;
    QList<TopicIndexModel> reply;
    try {
        auto request = repository_->fetchTopicIndexes();
        reply = co_await std::move(request);
        throwIfClosed(*alive);
    } catch (...) {
        error = std::current_exception();
    }
    // A closed service was caught above like any failed request; without this second check the
    // load would go on to the offline fallback.
    throwIfClosed(*alive);
    if (!error) {
        if (auto* registered = platform::tryFind<TopicIndexCatalogService>()) registered->mergeFromIndexes(reply);
        co_return reply;
    }
    if (OfflineDatabase* db = offlineDatabase()) {
        OfflineTopicIndexReader reader(*db);
        auto reading = reader.loadInstalledIndexSummaries();
        const QList<TopicIndexModel> installed = co_await std::move(reading);
        throwIfClosed(*alive);
        if (!installed.isEmpty()) co_return installed;
    }
    // With no installed index to offer, the caller gets the request's own error, not one about
    // missing offline data.
    std::rethrow_exception(error);
}

QCoro::Task<RootTopicsByIndexModel> RootIndexService::rootTopicsByIndexUnguarded(qint64 indexId) {
    auto alive = alive_;
    // constFind yields a const value, so co_return copies it and the cached entry stays whole.
    if (auto it = indexes_.constFind(indexId); it != indexes_.cend()) co_return *it;
    const quint64 noted = generation_;
    std::optional<RootTopicsByIndexModel> index;
    // An index found offline saves the request. An error while reading it is not caught here and
    // does not lead to the repository; it goes to the caller, where alphabetIndexUnguarded has its
    // own fallback.
    if (OfflineDatabase* db = offlineDatabase()) {
        OfflineTopicIndexReader reader(*db);
        auto reading = reader.loadIndex(indexId);
        index = co_await std::move(reading);
        throwIfClosed(*alive);
    }
    if (!index) {
        auto request = repository_->fetchRootTopicsByIndex(indexId);
        index = co_await std::move(request);
        throwIfClosed(*alive);
    }
    if (noted == generation_) indexes_.insert(indexId, *index);
    co_return *index;
}

QCoro::Task<RootTopicsByIndexModel> RootIndexService::alphabetIndexUnguarded(TopicIndexModel index) {
    auto alive = alive_;
    std::optional<RootTopicsByIndexModel> loaded;
    try {
        auto loading = rootTopicsByIndexUnguarded(index.id);
        loaded = co_await std::move(loading);
        throwIfClosed(*alive);
    } catch (...) {
        loaded.reset();  // any error of the index: the offline roots stand in
    }
    // Needed again because the catch above turns a closed service into a plain missing index.
    throwIfClosed(*alive);
    if (loaded) co_return *loaded;
    // The substitute is not put into indexes_, so the next call tries the real index again.
    auto building = offlineAlphabetIndexUnguarded(index.id, index.name);
    RootTopicsByIndexModel built = co_await std::move(building);
    throwIfClosed(*alive);
    co_return built;
}

QCoro::Task<RootTopicsByIndexModel> RootIndexService::offlineAlphabetIndexUnguarded(qint64 indexId, QString indexName) {
    auto alive = alive_;
    QList<RootModel> roots;
    // Without a database the roots stay empty, and the result is an index with id and name but no
    // items.
    if (OfflineDatabase* db = offlineDatabase()) {
        OfflineRootsReader reader(*db);
        auto reading = reader.loadAllRootsForIndex();
        roots = co_await std::move(reading);
        throwIfClosed(*alive);
    }
    auto priming = primeUnguarded(roots);
    co_await std::move(priming);
    throwIfClosed(*alive);
    RootTopicsByIndexModel index;
    index.id = indexId;
    index.name = indexName;
    // Ids count the items that are kept, not places in the alphabet: if the second letter has no
    // roots, the third gets id 1.
    qint64 next = 0;
    for (const auto& [letter, letterRoots] : buildGroupsFromRoots(roots)) {
        // Groups whose first character is not in alphabet() get no item here, though
        // primeUnguarded has passed them on.
        if (letterRoots.isEmpty() || !alphabet().contains(letter)) continue;
        RootTopicItemModel item;
        item.id = next++;
        // The group key is the bare alif, but the title shows it with hamza.
        item.topic = QStringLiteral("حرف ") + (letter == QStringLiteral("ا") ? QStringLiteral("أ") : letter);
        item.roots = letterRoots;
        item.rootsCount = letterRoots.size();
        index.topicItems << item;
    }
    co_return index;
}

QCoro::Task<> RootIndexService::primeUnguarded(QList<RootModel> roots) {
    auto alive = alive_;
    QMap<QString, QStringList> letters;
    // Letters without roots are passed on too, with an empty list, because buildGroupsFromRoots
    // returns a group for each letter of the alphabet.
    for (const auto& [letter, letterRoots] : buildGroupsFromRoots(roots)) letters.insert(letter, rootTexts(letterRoots));
    auto lettersDone = quran_->indexGroups().refreshIndexGroupCacheForLetters(letters);
    co_await std::move(lettersDone);
    throwIfClosed(*alive);
    // Keyed by how often a root occurs: three roots with count 12 share the list under 12. Roots
    // with a count of zero or less, or without text, are left out.
    QMap<int, QStringList> counts;
    for (const RootModel& r : roots)
        if (r.count > 0 && r.root && !r.root->isEmpty()) counts[int(r.count)] << *r.root;
    auto countsDone = quran_->indexGroups().refreshIndexGroupCacheForFreq(counts);
    co_await std::move(countsDone);
    throwIfClosed(*alive);
}

// --- immediate helpers

QStringList RootIndexService::rootTexts(const QList<RootModel>& roots) {
    QStringList out;
    for (const RootModel& r : roots)
        if (r.root && !r.root->isEmpty()) out << *r.root;
    return out;
}

RootLetterGroups RootIndexService::buildGroupsFromRoots(const QList<RootModel>& roots) {
    RootLetterGroups groups;
    // Groups are created for the whole alphabet first, which fixes their order whatever the order
    // of the roots and leaves empty groups for unused letters.
    for (const QString& letter : alphabet()) groups.emplace_back(letter, QList<RootModel>());
    for (const RootModel& r : roots) {
        const QString text = r.root.value_or(QString()).trimmed();
        if (text.isEmpty()) continue;
        // Only the first character after trimming decides the group. The three alif forms tested
        // next count as bare alif, so roots written with أ and ا end up together.
        QString first = text.left(1);
        if (first == QStringLiteral("أ") || first == QStringLiteral("إ") || first == QStringLiteral("آ"))
            first = QStringLiteral("ا");
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == first; });
        if (it == groups.end()) {
            // An unknown first character gets a group of its own behind the alphabet, so its root
            // is not lost. Adding it may move the vector's storage, which is why the iterator is
            // taken anew.
            groups.emplace_back(first, QList<RootModel>());
            it = groups.end() - 1;
        }
        it->second << r;
    }
    return groups;
}

}  // namespace app
