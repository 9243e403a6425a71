/*
 * Fills one list of root groups from the first source that yields any, and serves the games
 * filtered views of it. ensureLoaded runs load, which waits for the root pool and then goes
 * through the sources in turn. Groups from packs, service and seeds pass through clean, while the
 * stored copy was written from cleaned groups and is read back without it. The owner may be
 * destroyed during a wait, so load checks a QPointer before touching members again.
 */
#include "app/data/services/root_topics.service.h"

#include "app/data/offline/offline_readers.h"
#include "app/data/offline/offline_database.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/owned_flight.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/helpers/offline_json.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace app {

namespace {

bool hasType(const RootTopicGroup& g, std::initializer_list<qint64> types) {
    return std::find(types.begin(), types.end(), g.typeId) != types.end();
}

}  // namespace

RootTopicsService::RootTopicsService(std::shared_ptr<TopicRepository> repository, std::shared_ptr<StorageProvider> storage,
                                     std::shared_ptr<RootPoolService> pool, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), storage_(std::move(storage)), pool_(std::move(pool)) {}

RootTopicsService::~RootTopicsService() = default;

QList<RootTopicGroup> RootTopicsService::byType() const {
    QList<RootTopicGroup> out;
    for (const RootTopicGroup& g : groups_)
        if (g.typeId == 1 && g.roots.size() >= kMinGameRoots) out << g;
    return out;
}

QList<RootTopicGroup> RootTopicsService::swapGroups() const {
    QList<RootTopicGroup> out;
    for (const RootTopicGroup& g : groups_)
        if (hasType(g, {59, 60, 22}) && g.roots.size() >= kMinGameRoots) out << g;
    return out;
}

// Seeded groups are told apart by type name, matched exactly. An unlisted name gives 0, which
// neither byType nor swapGroups accepts.
qint64 RootTopicsService::seededTypeId(const QString& typeName) {
    if (typeName == QStringLiteral("تقليب")) return 1;
    if (typeName == QStringLiteral("المشترك بحرفين")) return 3;
    if (typeName == QStringLiteral("الفصل المعجمي")) return 22;
    return 0;
}

QList<RootTopicGroup> RootTopicsService::flattenIndex(const RootTopicsByIndexModel& index) {
    auto texts = [](const QList<RootModel>& roots) {
        QStringList out;
        for (const RootModel& r : roots) out << r.root.value_or(QString());
        return out;
    };
    QList<RootTopicGroup> out;
    for (const RootTopicTypeModel& type : index.types)
        for (const RootTopicItemModel& item : type.topics)
            out << RootTopicGroup{item.id, item.topic, type.typeId, type.typeName.trimmed(), index.id, texts(item.roots)};
    for (const RootTopicItemModel& item : index.topicItems)
        out << RootTopicGroup{item.id, item.topic, item.typeId, QString(), index.id, texts(item.roots)};
    return out;
}

// Rebuilds the groups with root keys in place of the original spellings, in their original order.
// A group needs two distinct keys to survive: five texts that reduce to one key leave a single
// root, and the group goes.
QList<RootTopicGroup> RootTopicsService::clean(const QList<RootTopicGroup>& groups) const {
    // Without a loaded pool every root is kept.
    const QSet<QString>* known = pool_ && pool_->keys() ? &*pool_->keys() : nullptr;
    QSet<qint64> seen;
    QList<RootTopicGroup> out;
    for (const RootTopicGroup& g : groups) {
        // The first group with an id wins, also across indexes, since load and fetchAll pass the
        // groups of several indexes in one list.
        if (seen.contains(g.id)) continue;
        seen.insert(g.id);
        QStringList roots;
        for (const QString& text : g.roots) {
            const QString key = RootPoolService::rootKey(text);
            if (key.isEmpty() || roots.contains(key)) continue;
            if (known && !known->contains(key)) continue;
            roots << key;
        }
        if (roots.size() < 2) continue;
        RootTopicGroup kept = g;
        kept.roots = roots;
        out << kept;
    }
    return out;
}

QList<RootTopicGroup> RootTopicsService::readStored() const {
    try {
        const QString text = storage_ ? storage_->getString(QString::fromLatin1(kStorageKey)).value_or(QString()) : QString();
        if (text.isEmpty()) return {};
        const QJsonValue decoded = offline_json::decode(text);
        if (!decoded.isArray()) return {};
        QList<RootTopicGroup> out;
        for (const QJsonValue& e : decoded.toArray()) {
            if (!e.isObject()) continue;
            RootTopicGroup g = RootTopicGroup::fromJson(e.toObject());
            if (g.roots.size() >= 2) out << g;
        }
        return out;
    } catch (...) {
        return {};  // one malformed group spoils the copy as a whole
    }
}

void RootTopicsService::writeStored(const QList<RootTopicGroup>& groups) {
    if (!storage_) return;
    // A failed write is swallowed: the groups in memory stay usable, and just the copy for a later
    // start is not updated.
    try {
        QList<OrderedJsonMembers> objects;
        for (const RootTopicGroup& g : groups) objects << g.toJson();
        storage_->setString(QString::fromLatin1(kStorageKey), writeOrderedJsonArray(objects));
    } catch (...) {
    }
}

QCoro::Task<bool> RootTopicsService::ensureLoaded() {
    if (isLoaded()) co_return true;
    auto task = runOwnedFlight(flight_, this, &RootTopicsService::load);
    const bool loaded = co_await std::move(task);
    co_return loaded;
}

QCoro::Task<bool> RootTopicsService::load() {
    QPointer<RootTopicsService> self(this);
    // The pool comes first because clean checks roots against its keys. Its result is ignored,
    // since clean also works without them.
    if (pool_) {
        auto pooling = pool_->ensureLoaded();
        co_await std::move(pooling);
        if (!self) co_return false;
    }
    // The installed packs of the wanted indexes.
    QList<RootTopicGroup> offline;
    QList<qint64> installed;
    try {
        if (OfflineDatabase* db = platform::tryFind<OfflineDatabase>()) {
            OfflineTopicIndexReader reader(*db);
            for (qint64 id : kWantedIndexes) {
                auto reading = reader.loadIndex(id);
                const std::optional<RootTopicsByIndexModel> index = co_await std::move(reading);
                if (!index) continue;
                // An index counts as installed once its pack is read, even if clean later drops
                // all of its groups, so the stored copy does not fill in for it.
                installed << id;
                offline << flattenIndex(*index);
            }
        }
    } catch (...) {
        // A throw midway discards the indexes already read, so load falls through to the stored
        // copy instead of dealing from a partial set.
        offline.clear();
        installed.clear();
    }
    if (!self) co_return false;
    offline = clean(offline);
    if (!offline.isEmpty()) {
        QList<qint64> missing;
        for (qint64 id : kWantedIndexes)
            if (!installed.contains(id)) missing << id;
        // With indexes 1 and 3 installed, missing holds 9 and 8, and the stored groups of those
        // two are appended.
        if (!missing.isEmpty()) {
            // Only the stored copy can stand in for an index that is not installed.
            for (const RootTopicGroup& g : readStored())
                if (missing.contains(g.indexId)) offline << g;
            // The stored groups join after clean has run, so an id may now occur twice. Installed
            // groups stand first in the list, so the installed one stays.
            QSet<qint64> seen;
            offline.erase(std::remove_if(offline.begin(), offline.end(),
                                         [&](const RootTopicGroup& g) {
                                             const bool repeated = seen.contains(g.id);
                                             seen.insert(g.id);
                                             return repeated;
                                         }),
                          offline.end());
        }
        groups_ = offline;
        startRefresh();
        co_return true;
    }
    // Reached when the packs gave no group. The stored copy is served at once and the refresh
    // catches up behind it.
    const QList<RootTopicGroup> stored = readStored();
    if (!stored.isEmpty()) {
        groups_ = stored;
        startRefresh();
        co_return true;
    }
    auto fetching = fetchAll();
    const QList<RootTopicGroup> fetched = co_await std::move(fetching);
    if (!self) co_return false;
    if (!fetched.isEmpty()) {
        groups_ = fetched;
        // Service groups are the ones that get stored, here and in the refresh. No refresh
        // follows, because these have just been fetched.
        writeStored(fetched);
        co_return true;
    }
    // Seeded groups are not stored, so a later start without packs asks the service again before
    // falling back to them.
    auto seeding = readSeeded();
    const QList<RootTopicGroup> seeded = co_await std::move(seeding);
    if (!self) co_return false;
    if (seeded.isEmpty()) co_return false;
    groups_ = seeded;
    co_return true;
}

QCoro::Task<QList<RootTopicGroup>> RootTopicsService::fetchAll() {
    QPointer<RootTopicsService> self(this);
    // The copy keeps the repository alive across the waits even if this service goes.
    std::shared_ptr<TopicRepository> repository = repository_;
    QList<RootTopicGroup> all;
    for (qint64 id : kWantedIndexes) {
        // Each index has its own try, so one failure costs that index alone. The answers are
        // cleaned together afterwards, so an id shared by two indexes counts for the one asked
        // first, in the order 1, 3, 9, 8.
        try {
            auto request = repository->fetchRootTopicsByIndex(id);
            const RootTopicsByIndexModel index = co_await std::move(request);
            all << flattenIndex(index);
        } catch (...) {
            // a failing index is skipped
        }
        if (!self) co_return {};
    }
    co_return clean(all);
}

QCoro::Task<QList<RootTopicGroup>> RootTopicsService::readSeeded() {
    QList<RootTopicGroup> seeded;
    try {
        if (OfflineDatabase* db = platform::tryFind<OfflineDatabase>()) {
            OfflineRootsReader reader(*db);
            auto reading = reader.loadBundledTopicGroups();
            seeded = co_await std::move(reading);
        }
    } catch (...) {
        co_return {};
    }
    for (RootTopicGroup& g : seeded) g.typeId = seededTypeId(g.typeName);
    co_return clean(seeded);
}

void RootTopicsService::startRefresh() {
    // Runs behind the games; a failure keeps what is loaded.
    platform::detach([](QPointer<RootTopicsService> self) -> QCoro::Task<> {
        // The lambda captures nothing and takes the pointer as a parameter, because parameters
        // live in the coroutine's frame while the closure is gone after this statement.
        auto fetching = self->fetchAll();
        const QList<RootTopicGroup> fetched = co_await std::move(fetching);
        // An empty fetch, as when every index failed, leaves groups_ alone, so isLoaded does not
        // turn back to false.
        if (!self || fetched.isEmpty()) co_return;
        self->groups_ = fetched;
        self->writeStored(fetched);
    }(QPointer<RootTopicsService>(this)));
}

}  // namespace app
