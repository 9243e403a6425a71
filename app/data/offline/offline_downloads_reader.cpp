/*
 * Answers questions about download tasks and installed assets with short reads on the offline
 * database's worker. Each query first finds the OfflineDatabase, either the one given or the
 * registered one, and returns an empty answer when there is none. Otherwise it hands the worker a
 * job that owns copies of its arguments, and awaits the result. hasActiveTask is built on tasksFor
 * and judges the rows with isActiveRow.
 */
#include "app/data/offline/offline_downloads_reader.h"

#include "app/data/models/offline/offline_asset_kind.h"
#include "app/data/offline/download_task_dao.h"
#include "app/data/offline/offline_database.h"
#include "platform/registry/registry.h"
#include "platform/sql/sqlite.h"

namespace app {

OfflineDownloadsReader::OfflineDownloadsReader() : database_(nullptr) {}

// A given database wins over the registry. The lookup is repeated at each call, so a database
// registered after this reader was made is still found.
OfflineDatabase* OfflineDownloadsReader::database() const {
    return database_ ? database_ : platform::tryFind<OfflineDatabase>();
}

bool OfflineDownloadsReader::isAvailable() const { return database() != nullptr; }

bool OfflineDownloadsReader::isActiveRow(const std::optional<QVariantMap>& row) {
    if (!row) return false;
    const auto state = downloadTaskStateFromWire(row->value(QStringLiteral("state")).toString());
    return state && isActiveDownloadTaskState(*state);
}

QCoro::Task<std::optional<QVariantMap>> OfflineDownloadsReader::taskFor(QString assetKey) {
    OfflineDatabase* db = database();
    if (!db) co_return std::nullopt;
    auto job = [assetKey](platform::sql::Database& d) { return DownloadTaskDao(d).getByAssetKey(assetKey); };
    auto run = db->database().run(std::move(job));
    co_return co_await std::move(run);
}

QCoro::Task<QHash<QString, std::optional<QVariantMap>>> OfflineDownloadsReader::tasksFor(QStringList assetKeys) {
    QHash<QString, std::optional<QVariantMap>> out;
    OfflineDatabase* db = database();
    // Registered but not open: the run fails with OfflineStateError, not an empty answer.
    if (!db) co_return out;
    // All keys are read in a single job, so the worker is visited once. A key listed twice still
    // has one entry, as the second insert replaces the first.
    auto job = [assetKeys](platform::sql::Database& d) {
        QHash<QString, std::optional<QVariantMap>> rows;
        DownloadTaskDao dao(d);
        for (const QString& key : assetKeys) rows.insert(key, dao.getByAssetKey(key));
        return rows;
    };
    auto run = db->database().run(std::move(job));
    out = co_await std::move(run);
    co_return out;
}

QCoro::Task<bool> OfflineDownloadsReader::hasActiveTask(QStringList assetKeys) {
    // Goes through the virtual tasksFor, so a subclass that overrides it also decides what is seen
    // here.
    auto reading = tasksFor(assetKeys);
    const auto rows = co_await std::move(reading);
    for (const auto& row : rows)
        if (isActiveRow(row)) co_return true;
    co_return false;
}

QCoro::Task<std::optional<QVariantMap>> OfflineDownloadsReader::installedAsset(QString assetKey) {
    OfflineDatabase* db = database();
    if (!db) co_return std::nullopt;
    auto job = [assetKey](platform::sql::Database& d) { return InstalledAssetsDao(d).get(assetKey); };
    auto run = db->database().run(std::move(job));
    co_return co_await std::move(run);
}

}  // namespace app
