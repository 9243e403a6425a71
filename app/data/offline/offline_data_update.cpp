/*
 * Looks up the stored download tasks for a list of asset keys by running the query as a job on the
 * offline database and awaiting its result.
 */
#include "app/data/offline/offline_data_update.h"

#include "app/data/offline/download_task.dao.h"
#include "app/data/offline/offline_database.h"
#include "platform/registry/registry.h"
#include "platform/sql/sqlite.h"

namespace app {

DownloadsRepository::DownloadsRepository() : database_(nullptr) {}

QCoro::Task<QHash<QString, std::optional<QVariantMap>>> DownloadsRepository::tasksFor(QStringList assetKeys) {
    QHash<QString, std::optional<QVariantMap>> out;
    // Without a database of its own it reads the registered one, looked up when used.
    OfflineDatabase* database = database_ ? database_ : platform::tryFind<OfflineDatabase>();
    // Without an open database the map is empty rather than an error.
    if (!database || !database->isOpen()) co_return out;
    auto job = [assetKeys](platform::sql::Database& db) {
        QHash<QString, std::optional<QVariantMap>> rows;
        DownloadTaskDao dao(db);
        // Every requested key gets an entry, so a key absent from the result means that no lookup
        // ran.
        for (const QString& key : assetKeys) rows.insert(key, dao.getByAssetKey(key));
        return rows;
    };
    auto run = database->database().run(std::move(job));
    out = co_await std::move(run);
    co_return out;
}

}  // namespace app
