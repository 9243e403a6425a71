#include "app/infrastructure/helpers/database_provider.h"
#include "platform/storage/whole_file.h"

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/utils/asset_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace app {

namespace {

std::optional<int> readVersion(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    bool ok = false;
    const int v = QString::fromUtf8(file.readAll()).trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// The copy goes to a temporary file that is renamed into place, so a half-written copy never
// passes for the database. The version file is written only after the copy is in place.
void copyAsset(const QString& asset, const QString& target, const QString& versionFile, int version) {
    QFile source(asset);
    if (!source.open(QIODevice::ReadOnly))
        throw DatabaseUnavailable(QStringLiteral("cannot read asset ") + asset + QStringLiteral(": ") +
                                  source.errorString());
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(versionFile);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw DatabaseUnavailable(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + out.errorString());
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            out.cancelWriting();
            throw DatabaseUnavailable(QStringLiteral("cannot read asset ") + asset);
        }
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            throw DatabaseUnavailable(QStringLiteral("cannot write ") + target + QStringLiteral(": ") +
                                      out.errorString());
        }
    }
    // Checked before the commit: a disk that took only part of the copy must not leave it in place.
    if (!out.flush() || out.size() != source.size()) {
        const QString why = out.errorString();
        out.cancelWriting();
        throw DatabaseUnavailable(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + why);
    }
    if (!out.commit())
        throw DatabaseUnavailable(QStringLiteral("cannot write ") + target + QStringLiteral(": ") + out.errorString());
    if (!platform::storage::writeFileWhole(versionFile, QByteArray::number(version)))
        throw DatabaseUnavailable(QStringLiteral("cannot write ") + versionFile);
}

QString quoteIdentifier(const QString& name) {
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

}  // namespace

DatabaseProviderImpl::DatabaseProviderImpl(QString folder, QString assetFile)
    : folder_(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) : folder),
      assetFile_(assetFile.isEmpty() ? app::assetPath(QString::fromLatin1(kAssetKey)) : assetFile) {
    settledFuture_.reportStarted();
}

DatabaseProviderImpl::~DatabaseProviderImpl() {
    if (!settledFuture_.isFinished()) settledFuture_.reportFinished();
}

QString DatabaseProviderImpl::databasePath() const { return QDir(folder_).filePath(QStringLiteral("quran.db")); }

QString DatabaseProviderImpl::versionPath() const {
    return QDir(folder_).filePath(QStringLiteral("quran.db.version"));
}

QCoro::Task<> DatabaseProviderImpl::init() {
    if (isReady.peek() || failure_ || started_) co_return;
    started_ = true;
    const QString dbPath = databasePath();
    const QString verPath = versionPath();
    const QString asset = assetFile_;
    const bool needsCopy = readVersion(verPath) != kVersion || !QFileInfo::exists(dbPath);
    if (needsCopy) AppLog::debug(QStringLiteral("DatabaseProvider"), QStringLiteral("Updating database to v3..."));

    // The copy runs off the UI thread; start-up does not wait for it.
    // Futures and jobs are named before co_await: g++ 12 destroys temporaries of a co_await
    // expression twice.
    auto copy = QtConcurrent::run([=]() -> QString {
        try {
            if (needsCopy) copyAsset(asset, dbPath, verPath, kVersion);
            return {};
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
    });
    QString error = co_await copy;
    QString openPath = dbPath;
    if (!error.isEmpty() && QFileInfo(asset).isReadable()) {
        // No room or no right to copy it (a full or read-only disk): the shipped file itself,
        // read in place, serves the same rows.
        AppLog::debug(QStringLiteral("DatabaseProvider"), QStringLiteral("copy failed, reading the shipped database in place: ") + error);
        openPath = asset;
        error.clear();
    }
    if (error.isEmpty()) {
        try {
            auto db = platform::sql::Database::open(openPath, platform::sql::Database::Mode::ReadOnly);
            // No index of this file can serve a LIKE, so its plans need not look at bound patterns
            // (the word search runs the same statements at every keystroke).
            db->planWithoutBoundValues();
            worker_ = std::make_unique<platform::sql::DatabaseWorker>(std::move(db));
            // A file that is not a database fails here rather than in the first query.
            auto check = worker_->run([](platform::sql::Database& db) {
                db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            });
            co_await std::move(check);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            if (error.isEmpty()) error = QStringLiteral("the Quran database could not be opened");
        }
    }
    if (!error.isEmpty()) {
        worker_.reset();
        // A copy that cannot be opened is not trusted: the next start copies again.
        QFile::remove(verPath);
        failure_ = error;
        AppLog::error(QStringLiteral("DatabaseProvider"), QStringLiteral("Quran database unavailable"), error);
        settledFuture_.reportFinished();
        emit settled();
        co_return;
    }
    isReady = true;
    settledFuture_.reportFinished();
    emit settled();
}

QCoro::Task<> DatabaseProviderImpl::waitUntilSettled() {
    if (!isReady.peek() && !failure_) co_await settledFuture_.future();
    if (failure_) throw DatabaseUnavailable(*failure_);
}

QCoro::Task<QList<DbRow>> DatabaseProviderImpl::getTableData(QString table, TableQuery query) {
    QString sql = QStringLiteral("SELECT * FROM ") + quoteIdentifier(table);
    if (!query.where.isEmpty()) sql += QStringLiteral(" WHERE ") + query.where;
    if (!query.orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + query.orderBy;
    QVariantList args = query.whereArgs;
    if (query.limit) {
        sql += QStringLiteral(" LIMIT ?");
        args << *query.limit;
    }
    auto task = rawQuery(sql, args);
    co_return co_await std::move(task);
}

QCoro::Task<QList<DbRow>> DatabaseProviderImpl::rawQuery(QString sql, QVariantList arguments) {
    co_await waitUntilSettled();
    auto job = [sql, arguments](platform::sql::Database& db) { return db.query(sql, arguments); };
    auto task = worker_->run(std::move(job));
    co_return co_await std::move(task);
}

QCoro::Task<> DatabaseProviderImpl::runOnDatabase(std::function<void(platform::sql::Database&)> fn) {
    co_await waitUntilSettled();
    auto task = worker_->run(std::move(fn));
    co_await std::move(task);
}

}  // namespace app
