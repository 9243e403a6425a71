#pragma once
// The store's download bookkeeping as the services ask for it: the download_tasks row of an
// asset key, the rows of several keys, whether any of them is still downloading, and the
// installed_assets row of a key. It reads only offline.db, so it is part of the store, under the
// services. It holds no state; each user makes its own.

#include <QHash>
#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

class OfflineDatabase;

class OfflineDownloadsReader {
public:
    // The registered offline database, looked up at each call.
    OfflineDownloadsReader();
    explicit OfflineDownloadsReader(OfflineDatabase* database) : database_(database) {}
    virtual ~OfflineDownloadsReader() = default;

    // The offline database is registered (or was given).
    bool isAvailable() const;

    // None also when the offline database is not available. A registered database that has not
    // been opened fails with OfflineStateError.
    QCoro::Task<std::optional<QVariantMap>> taskFor(QString assetKey);
    // Each key with its row (column name to value), or none when it has no row; an empty map
    // when the offline database is not available. A registered database that has not been
    // opened fails with OfflineStateError.
    virtual QCoro::Task<QHash<QString, std::optional<QVariantMap>>> tasksFor(QStringList assetKeys);
    // True when the row of any key is queued, running or pendingIngest.
    QCoro::Task<bool> hasActiveTask(QStringList assetKeys);
    QCoro::Task<std::optional<QVariantMap>> installedAsset(QString assetKey);

    // A row whose state is queued, running or pendingIngest; unknown states and none are not.
    static bool isActiveRow(const std::optional<QVariantMap>& row);

private:
    OfflineDatabase* database() const;
    OfflineDatabase* database_;
};

}  // namespace app
