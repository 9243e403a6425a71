#pragma once
// Access objects of the download_tasks and installed_assets tables. Synchronous: they run on the
// offline database's worker (inside DatabaseWorker::run), on the connection they are given.

#include "app/data/models/offline/offline_asset_kind.h"

#include <QString>
#include <QVariantMap>

#include <optional>

#include <QCoro/QCoroTask>

namespace platform::sql {
class Database;
}

namespace app {

class OfflineDatabase;

class DownloadTaskDao {
public:
    explicit DownloadTaskDao(platform::sql::Database& db) : db_(db) {}

    // Replaces any row of the key with a new queued row; returns its id.
    qint64 insertQueued(const QString& assetKey, const QString& kind, const QString& url,
                        std::optional<qint64> bytesTotalHint = std::nullopt);
    struct Update {
        std::optional<qint64> bytesReceived;
        std::optional<qint64> bytesTotal;
        std::optional<QString> errorMessage;
        std::optional<QString> nativeTaskId;
    };
    void updateState(qint64 rowId, DownloadTaskState state, const Update& update = {});
    std::optional<QVariantMap> getByAssetKey(const QString& assetKey);
    QList<QVariantMap> activeOrRunning();

private:
    platform::sql::Database& db_;
};

// A task row's new state, written on the offline database's worker; a failed write throws to the
// awaiter.
QCoro::Task<> writeTaskState(const OfflineDatabase& db, qint64 rowId, DownloadTaskState state, DownloadTaskDao::Update update = {});
// The same where a failed write is only logged: failure names the row (%1) and the reason (%2).
QCoro::Task<> writeTaskStateQuietly(const OfflineDatabase& db, qint64 rowId, DownloadTaskState state, DownloadTaskDao::Update update,
                                    QString failure);

class InstalledAssetsDao {
public:
    explicit InstalledAssetsDao(platform::sql::Database& db) : db_(db) {}
    std::optional<QVariantMap> get(const QString& assetKey);

private:
    platform::sql::Database& db_;
};

}  // namespace app
