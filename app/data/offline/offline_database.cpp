#include "app/data/offline/offline_database.h"

#include "app/data/models/offline/offline_asset_kind.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/offline/offline_schema.h"
#include "app/data/offline/offline_seeder.h"
#include "app/infrastructure/text/arabic_fold.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

namespace app {
namespace {

using platform::sql::Database;

void copyBundledSeed(const QString& path) {
    try {
        const QByteArray bytes = loadOfflineAsset(QString::fromLatin1(kSeedDatabaseAsset));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw OfflineError(out.errorString());
        if (out.write(bytes) != bytes.size() || !out.flush()) throw OfflineError(out.errorString());
        out.close();
    } catch (...) {
        qDebug().noquote() << QStringLiteral("bundled seed copy failed: ") + errorText(std::current_exception()) + '\n';
        QFile::remove(path);
    }
}

// A seed that fails part-way leaves none of its rows: it runs under a savepoint of the open
// create or upgrade transaction.
template <typename F>
void runSeed(Database& txn, const char* failureLine, F seed) {
    try {
        txn.exec(QStringLiteral("SAVEPOINT offline_seed"));
    } catch (...) {
        qDebug().noquote() << QLatin1String(failureLine) + errorText(std::current_exception()) + '\n';
        return;
    }
    try {
        seed();
        txn.exec(QStringLiteral("RELEASE offline_seed"));
    } catch (...) {
        qDebug().noquote() << QLatin1String(failureLine) + errorText(std::current_exception()) + '\n';
        try {
            txn.exec(QStringLiteral("ROLLBACK TO offline_seed"));
            txn.exec(QStringLiteral("RELEASE offline_seed"));
        } catch (...) {
        }
    }
}

void seedBundledRootsIfNeeded(Database& txn) {
    runSeed(txn, "bundled roots seed failed: ", [&] {
        seedBundledRoots(txn, QString::fromUtf8(loadOfflineAsset(QString::fromLatin1(kRootsSeedAsset))));
    });
}

void seedBundledAsmaHorofIfNeeded(Database& txn) {
    runSeed(txn, "bundled asma-horof seed failed: ", [&] {
        if (txn.queryOne(QStringLiteral("SELECT asset_key FROM installed_assets WHERE asset_key = ? LIMIT 1"),
                         {QString::fromLatin1(kBundledAsmaHorofKey)}))
            return;
        seedBundledAsmaHorof(txn, QString::fromUtf8(loadOfflineAsset(QString::fromLatin1(kAsmaHorofSeedAsset))));
    });
}

// A names-and-letters package from an older bundled seed (إن and أن merged into one row) gives
// way to the shipped seed; on any failure the old rows stay and the next start tries again.
void refreshOutdatedAsmaHorofSeed(Database& db) {
    try {
        if (!bundledAsmaHorofIsOutdated(db)) return;
        const QString json = QString::fromUtf8(loadOfflineAsset(QString::fromLatin1(kAsmaHorofSeedAsset)));
        db.transaction([&] { seedBundledAsmaHorof(db, json); }, true);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("bundled asma-horof refresh failed: ") + errorText(std::current_exception()) + '\n';
    }
}

void backfillDefinitionRootKeys(Database& txn) {
    try {
        const auto rows = txn.query(QStringLiteral(
            "SELECT package_asset_key, id, root FROM offline_root_definitions WHERE root IS NOT NULL AND root_key IS NULL"));
        for (const auto& row : rows) {
            const QString root = row.value(QStringLiteral("root")).toString();
            if (root.trimmed().isEmpty()) continue;
            txn.execute(QStringLiteral("UPDATE offline_root_definitions SET root_key = ? WHERE package_asset_key = ? AND id = ?"),
                        {normalizeArabicRoot(root), row.value(QStringLiteral("package_asset_key")), row.value(QStringLiteral("id"))});
        }
    } catch (...) {
        qDebug().noquote() << QStringLiteral("definition root_key backfill failed: ") + errorText(std::current_exception()) + '\n';
    }
}

void onCreate(Database& txn) {
    createOfflineSchema(txn);
    seedBundledRootsIfNeeded(txn);
    seedBundledAsmaHorofIfNeeded(txn);
}

void onUpgrade(Database& txn, int oldVersion) {
    if (oldVersion < 2) {
        createOfflineAsmaHorofTable(txn);
        seedBundledAsmaHorofIfNeeded(txn);
    }
    if (oldVersion < 3) {
        addOfflineRootsV3Columns(txn);
        seedBundledRootsIfNeeded(txn);
    }
    if (oldVersion < 4) {
        txn.exec(QStringLiteral("ALTER TABLE offline_root_definitions ADD COLUMN root_key TEXT;"));
        backfillDefinitionRootKeys(txn);
        createOfflineDefinitionsRootKeyIndex(txn);
        createOfflineTafsirBookVerseIndex(txn);
    }
    if (oldVersion < 5) createOfflineTopicIndexPayloadsTable(txn);
    if (oldVersion < 6) addOfflineRootsDifficultyIndexColumn(txn);
    if (oldVersion < 7) createOfflineRootsTextIndex(txn);
}

// A header that opens but damaged pages behind it would fail every later statement on every
// start; quick_check reads each page and the schema, so such a file takes the set-aside path.
void checkIntegrity(Database& db) {
    const QVariant verdict = db.scalar(QStringLiteral("PRAGMA quick_check(1)"));
    if (verdict.toString() != QStringLiteral("ok"))
        throw OfflineError(QStringLiteral("offline database integrity check failed: ") + verdict.toString());
}

// A file this app closed, unchanged since, skips the full check at its next open (its schema is
// still read): the check reads every page, tens of milliseconds before the first screen. A crash, a copy or an edit from outside
// leaves no matching mark, so such a file is checked.
QString closedMarkPath(const QString& path) { return path + QStringLiteral(".closed"); }

QByteArray fileStamp(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists() || QFileInfo::exists(path + QStringLiteral("-journal"))) return {};
    return QByteArray::number(info.size()) + ':' + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
}

bool closedCleanlyAsIs(const QString& path) {
    QFile mark(closedMarkPath(path));
    if (!mark.open(QIODevice::ReadOnly)) return false;
    const QByteArray stamp = fileStamp(path);
    return !stamp.isEmpty() && mark.read(64) == stamp;
}

// Read at every open (a fraction of a millisecond): a damaged schema page keeps the file's size
// and time, so the clean-close mark alone cannot tell.
bool schemaReads(Database& db) {
    try {
        db.query(QStringLiteral("SELECT type, name, tbl_name, rootpage, sql FROM sqlite_master"));
        return true;
    } catch (...) {
        return false;
    }
}

std::unique_ptr<Database> openAndMigrate(const QString& path, bool checked = true) {
    auto db = Database::open(path, Database::Mode::ReadWriteCreate);
    if (checked || !schemaReads(*db)) checkIntegrity(*db);
    db->exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    migrateOfflineDatabase(*db);
    refreshOutdatedAsmaHorofSeed(*db);
    return db;
}

void removeQuietly(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

}  // namespace

void migrateOfflineDatabase(Database& db) {
    const int stored = db.userVersion();
    if (stored == kOfflineSchemaVersion) return;
    // A file written by a newer version keeps its schema and its label: relabelling it with this version would
    // make that newer version skip its own upgrade steps later.
    if (stored > kOfflineSchemaVersion) return;
    db.transaction(
        [&] {
            if (stored == 0)
                onCreate(db);
            else
                onUpgrade(db, stored);
            db.setUserVersion(kOfflineSchemaVersion);
        },
        true);
}

namespace {

// A full disk or a folder that cannot be written is no damage: the file must stay as it is.
bool isStorageRefusal(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const platform::sql::SqlError& e) {
        // SQLITE_PERM, SQLITE_READONLY, SQLITE_IOERR, SQLITE_FULL, SQLITE_CANTOPEN
        const int primary = e.code() & 0xff;
        return primary == 3 || primary == 8 || primary == 10 || primary == 13 || primary == 14;
    } catch (...) {
        return false;
    }
}

// What can be read when nothing can be written: the user's file when it needs no upgrade, else
// the shipped seed in place. Both are opened read-only, so neither changes.
std::unique_ptr<Database> openReadable(const QString& path) {
    try {
        auto own = Database::open(path, Database::Mode::ReadOnly);
        if (own->userVersion() == kOfflineSchemaVersion && schemaReads(*own)) return own;
    } catch (...) {
    }
    auto seed = Database::open(QDir(offlineAssetRoot()).filePath(QString::fromLatin1(kSeedDatabaseAsset)),
                               Database::Mode::ReadOnly);
    if (!schemaReads(*seed)) throw OfflineError(QStringLiteral("the shipped seed database cannot be read"));
    return seed;
}

}  // namespace

std::unique_ptr<Database> openOfflineDatabaseFile(const QString& path, std::optional<OfflineRecovery>* recovery,
                                                 std::optional<QString>* readOnlyBecause) {
    if (!QFileInfo::exists(path)) copyBundledSeed(path);
    const bool closedCleanly = closedCleanlyAsIs(path);
    QFile::remove(closedMarkPath(path));  // open from now on: a crash must not find a mark
    try {
        return openAndMigrate(path, !closedCleanly);
    } catch (...) {
        if (isStorageRefusal(std::current_exception())) {
            const QString why = errorText(std::current_exception());
            qWarning().noquote() << QStringLiteral("offline database kept as it is, opened read-only: ") + why;
            auto readable = openReadable(path);
            if (readOnlyBecause) *readOnlyBecause = why;
            return readable;
        }
        OfflineRecovery report;
        report.error = errorText(std::current_exception());
        const QString aside =
            path + QStringLiteral(".broken-") + QString::number(QDateTime::currentMSecsSinceEpoch());
        if (QFile::rename(path, aside)) {
            report.movedAsideTo = aside;
            QFile::rename(path + QStringLiteral("-journal"), aside + QStringLiteral("-journal"));
        } else {
            removeQuietly(path);
        }
        qWarning().noquote() << QStringLiteral("offline database could not be opened (%1); moved aside to %2 and recreated")
                                    .arg(report.error, report.movedAsideTo.isEmpty() ? QStringLiteral("nowhere") : report.movedAsideTo);
        removeQuietly(path);
        copyBundledSeed(path);
        std::unique_ptr<Database> fresh;
        try {
            fresh = openAndMigrate(path);
        } catch (...) {
            // The shipped seed itself fails: start from the JSON seeds alone.
            removeQuietly(path);
            fresh = openAndMigrate(path);
        }
        restoreAfterSetAside(*fresh, QFileInfo(path).absolutePath(), report);
        if (recovery) *recovery = report;
        return fresh;
    }
}

void markOfflineDatabaseClosed(const QString& path) {
    const QByteArray stamp = fileStamp(path);
    if (stamp.isEmpty()) return;
    QFile mark(closedMarkPath(path));
    if (mark.open(QIODevice::WriteOnly | QIODevice::Truncate)) mark.write(stamp);
}

OfflineDatabase::OfflineDatabase() = default;

OfflineDatabase::~OfflineDatabase() {
    if (!worker_) return;
    worker_.reset();  // closes the file
    // Opened read-only: the file was not checked, nor is there room to mark it.
    if (!readOnlyBecause_) markOfflineDatabaseClosed(path_);
}

QString OfflineDatabase::defaultPath() { return QDir(appSupportDirectory()).filePath(QStringLiteral("offline.db")); }

namespace {

struct Opened {
    Database* db = nullptr;
    std::optional<OfflineRecovery> recovery;
    std::optional<QString> readOnlyBecause;
    std::exception_ptr error;
};

Opened openOnWorker(const QString& path) {
    Opened o;
    try {
        o.db = openOfflineDatabaseFile(path, &o.recovery, &o.readOnlyBecause).release();
    } catch (...) {
        o.error = std::current_exception();
    }
    return o;
}

// The open that the start began early, for the first init of the same file to take over.
struct OpenAhead {
    QString path;
    QFuture<Opened> opening;
};

OpenAhead& openAhead() {
    static OpenAhead ahead;
    return ahead;
}

}  // namespace

void OfflineDatabase::beginOpening() {
    OpenAhead& ahead = openAhead();
    if (ahead.opening.isValid()) return;
    QDir().mkpath(appSupportDirectory());
    ahead.path = defaultPath();
    ahead.opening = QtConcurrent::run([path = ahead.path] { return openOnWorker(path); });
}

QCoro::Task<> OfflineDatabase::init() {
    if (worker_) co_return;
    QDir().mkpath(appSupportDirectory());
    const QString path = defaultPath();
    // Named future: g++ 12 may destroy temporaries of a co_await expression twice.
    QFuture<Opened> future;
    OpenAhead& ahead = openAhead();
    if (ahead.opening.isValid() && ahead.path == path) {
        future = ahead.opening;
        ahead.opening = QFuture<Opened>();
    } else {
        future = QtConcurrent::run([path] { return openOnWorker(path); });
    }
    Opened opened = co_await future;
    if (opened.error) std::rethrow_exception(opened.error);
    std::unique_ptr<Database> db(opened.db);
    if (worker_) co_return;  // a parallel init won
    path_ = path;
    recovery_ = opened.recovery;
    readOnlyBecause_ = opened.readOnlyBecause;
    worker_ = std::make_unique<platform::sql::DatabaseWorker>(std::move(db));
}

platform::sql::DatabaseWorker& OfflineDatabase::database() const {
    if (!worker_) throw OfflineStateError(QString::fromLatin1(kOfflineNotInitialised));
    return *worker_;
}

}  // namespace app
