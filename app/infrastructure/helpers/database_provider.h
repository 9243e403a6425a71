#pragma once
// Row access to the read-only Quran database. DatabaseProviderImpl copies the shipped asset into
// the application-support folder when the copy is missing or of another version, opens it
// read-only in the background, and makes every query wait until it is open. A failed copy or
// open is a final state: waiting and later queries fail with its error instead of waiting for
// ever.

#include "platform/registry/rx.h"
#include "platform/sql/sqlite.h"

#include <QList>
#include <QFutureInterface>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace app {

// A row: column name to value (integer, real, text, bytes or null).
using DbRow = QVariantMap;

// The named arguments of getTableData.
struct TableQuery {
    QString where;  // with "?" placeholders, or empty
    QVariantList whereArgs;
    QString orderBy;  // or empty
    std::optional<int> limit;
};

class DatabaseProvider {
public:
    virtual ~DatabaseProvider() = default;
    // The rows of a plain query on one table. Throws platform::sql::SqlError for a bad query,
    // DatabaseUnavailable when the database could not be prepared.
    virtual QCoro::Task<QList<DbRow>> getTableData(QString table, TableQuery query = {}) = 0;
    virtual QCoro::Task<QList<DbRow>> rawQuery(QString sql, QVariantList arguments = {}) = 0;
    // Runs fn with the open database on the database's own thread: dependent queries in one trip
    // there and back instead of one each. Throws as rawQuery does.
    virtual QCoro::Task<> runOnDatabase(std::function<void(platform::sql::Database&)> fn) = 0;
};

// The copy or the open of the database failed; every query fails with this.
class DatabaseUnavailable : public std::runtime_error {
public:
    explicit DatabaseUnavailable(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

class DatabaseProviderImpl final : public QObject, public DatabaseProvider {
    Q_OBJECT
public:
    static constexpr int kVersion = 3;
    static constexpr const char kAssetKey[] = "assets/data/quran-v4.db";

    // folder defaults to the application-support folder; assetFile to the shipped asset.
    explicit DatabaseProviderImpl(QString folder = {}, QString assetFile = {});
    ~DatabaseProviderImpl() override;

    // Copies when needed and opens. Never throws: a failure becomes the failed state.
    QCoro::Task<> init();

    QCoro::Task<QList<DbRow>> getTableData(QString table, TableQuery query = {}) override;
    QCoro::Task<QList<DbRow>> rawQuery(QString sql, QVariantList arguments = {}) override;
    QCoro::Task<> runOnDatabase(std::function<void(platform::sql::Database&)> fn) override;

    platform::Rx<bool> isReady = false;
    // The error of a failed copy or open, once it happened.
    const std::optional<QString>& failure() const { return failure_; }

    QString databasePath() const;
    QString versionPath() const;

signals:
    // Ready or failed.
    void settled();

private:
    QCoro::Task<> waitUntilSettled();

    QString folder_;
    QString assetFile_;
    std::unique_ptr<platform::sql::DatabaseWorker> worker_;
    std::optional<QString> failure_;
    bool started_ = false;
    // Finished once ready or failed; waiting queries await its future.
    QFutureInterface<void> settledFuture_;
};

}  // namespace app
