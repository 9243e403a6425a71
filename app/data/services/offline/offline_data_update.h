#pragma once
// What the settings screen's data update needs of the downloads: the coordinator's step that
// enqueues a fresh download of the offline roots pack and the names-and-letters pack, the sync
// service's forced refresh of the topic indexes, and the download-task rows it follows (read here
// from the offline store, so the screen never reaches the store itself). The
// downloads register the two interfaces when they start; until then the update is unavailable.

#include <QHash>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class OfflineDatabase;

class OfflineDataUpdateCoordinator {
public:
    virtual ~OfflineDataUpdateCoordinator() = default;
    // True when the roots pack was enqueued (the names-and-letters pack follows it).
    virtual QCoro::Task<bool> enqueueOfflineDataUpdate() = 0;
};

// The download-task rows of the packs the update fetches, as the settings screen follows them.
class OfflineDataUpdateTasks {
public:
    virtual ~OfflineDataUpdateTasks() = default;
    // The roots pack's key, then the names-and-letters pack's.
    static const QStringList& packKeys();
    // Each pack's row (column name to value), or none when it has no row; an empty map when the
    // offline store is not there. A store registered but not yet opened fails its caller.
    virtual QCoro::Task<QHash<QString, std::optional<QVariantMap>>> packRows();
};

class OfflineIndexRefresher {
public:
    virtual ~OfflineIndexRefresher() = default;
    // A forced refresh of the topic indexes; never throws.
    virtual QCoro::Task<> refreshIndexes() = 0;
};


}  // namespace app
