/*
 * Keeps the rows that track downloads and reads the installed-asset rows. A download gets its row
 * from insertQueued, and the id returned there is what later state changes address. The two
 * coroutines wrap updateState in a job for the database worker and differ in what becomes of a
 * failure.
 */
#include "app/data/offline/download_task_dao.h"

#include "app/data/offline/offline_database.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "platform/sql/sqlite.h"

#include <QDateTime>
#include <QDebug>

namespace app {

qint64 DownloadTaskDao::insertQueued(const QString& assetKey, const QString& kind, const QString& url,
                                     std::optional<qint64> bytesTotalHint) {
    qint64 id = 0;
    // Deleting and inserting in one transaction keeps the old row if the insert fails.
    db_.transaction([&] {
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        db_.execute(QStringLiteral("DELETE FROM download_tasks WHERE asset_key = ?"), {assetKey});
        // A size hint that is missing, zero or negative is stored as NULL. Both times come from
        // one clock reading, so they are equal on a new row.
        db_.execute(QStringLiteral(
                        "INSERT INTO download_tasks (asset_key, url, kind, state, bytes_total, created_at, updated_at) "
                        "VALUES (?, ?, ?, 'queued', ?, ?, ?)"),
                    {assetKey, url, kind, bytesTotalHint && *bytesTotalHint > 0 ? QVariant(*bytesTotalHint) : QVariant(),
                     now, now});
        id = db_.lastInsertId();
    });
    return id;
}

void DownloadTaskDao::updateState(qint64 rowId, DownloadTaskState state, const Update& update) {
    QString sql = QStringLiteral("UPDATE download_tasks SET state = ?, updated_at = ?");
    QVariantList params{downloadTaskStateName(state), QDateTime::currentMSecsSinceEpoch()};
    // Appends a column and its value together, which keeps markers and parameters in step. With
    // only bytesReceived = 10 the text becomes "SET state = ?, updated_at = ?, bytes_received = ?
    // WHERE id = ?" and the parameters are the state name, the time, 10 and the row id. The column
    // name goes into the text unbound, so it must stay a literal.
    auto add = [&](const char* column, const QVariant& v) {
        sql += QStringLiteral(", %1 = ?").arg(QLatin1String(column));
        params << v;
    };
    // A field left unset keeps its stored value, so passing none does not reset a column to NULL.
    if (update.bytesReceived) add("bytes_received", *update.bytesReceived);
    if (update.bytesTotal) add("bytes_total", *update.bytesTotal);
    if (update.errorMessage) add("error_message", *update.errorMessage);
    if (update.nativeTaskId) add("native_task_id", *update.nativeTaskId);
    sql += QStringLiteral(" WHERE id = ?");
    params << rowId;
    db_.execute(sql, params);
}

std::optional<QVariantMap> DownloadTaskDao::getByAssetKey(const QString& assetKey) {
    return db_.queryOne(QStringLiteral("SELECT * FROM download_tasks WHERE asset_key = ? LIMIT 1"), {assetKey});
}

QList<QVariantMap> DownloadTaskDao::activeOrRunning() {
    // These texts must equal the names that downloadTaskStateName stores, or the rows of that
    // state are silently left out.
    return db_.query(QStringLiteral("SELECT * FROM download_tasks WHERE state IN (?, ?, ?)"),
                     {QStringLiteral("queued"), QStringLiteral("running"), QStringLiteral("pendingIngest")});
}

QCoro::Task<> writeTaskState(const OfflineDatabase& db, qint64 rowId, DownloadTaskState state, DownloadTaskDao::Update update) {
    auto set = [rowId, state, update](platform::sql::Database& d) { DownloadTaskDao(d).updateState(rowId, state, update); };
    // The task gets a name before it is awaited, like the job above, so that no lambda temporary
    // lives inside the co_await expression.
    auto run = db.database().run(std::move(set));
    co_await std::move(run);
}

QCoro::Task<> writeTaskStateQuietly(const OfflineDatabase& db, qint64 rowId, DownloadTaskState state, DownloadTaskDao::Update update,
                                    QString failure) {
    try {
        auto writing = writeTaskState(db, rowId, state, std::move(update));
        co_await std::move(writing);
    } catch (...) {
        // The exception ends here, so the awaiter cannot tell a failed write from a successful
        // one.
        qDebug().noquote() << failure.arg(rowId).arg(errorText(std::current_exception()));
    }
}

std::optional<QVariantMap> InstalledAssetsDao::get(const QString& assetKey) {
    return db_.queryOne(QStringLiteral("SELECT * FROM installed_assets WHERE asset_key = ? LIMIT 1"), {assetKey});
}

}  // namespace app
