#pragma once
// What the settings screen's data update needs of the downloads: the coordinator's step that
// enqueues a fresh download of the offline roots pack and the names-and-letters pack, the sync
// service's forced refresh of the topic indexes, and the download-task rows it follows. The
// downloads register the two interfaces when they start; until then the update is unavailable.

#include "app/data/offline/offline_downloads_reader.h"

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

class OfflineIndexRefresher {
public:
    virtual ~OfflineIndexRefresher() = default;
    // A forced refresh of the topic indexes; never throws.
    virtual QCoro::Task<> refreshIndexes() = 0;
};


}  // namespace app
