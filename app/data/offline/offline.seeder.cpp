/*
 * Builds the seed database and imports the bundled packages. Each package is ingested and then
 * recorded as installed within the transaction its caller holds open, so content and record appear
 * together or not at all. The builder creates the schema, runs both imports and sets the version
 * in one transaction, then compacts and closes the file.
 */
#include "app/data/offline/offline.seeder.h"

#include "app/data/offline/offline_asset_kind.h"
#include "app/data/offline/offline_content.importer.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "app/data/offline/offline_schema.h"
#include "platform/sql/sqlite.h"

#include <QDateTime>
#include <QFile>

namespace app {
namespace {

void recordBundle(platform::sql::Database& txn, const QString& key, OfflineAssetKind kind, const QString& json) {
    txn.execute(QStringLiteral(
                    "INSERT OR REPLACE INTO installed_assets (asset_key, kind, storage, local_path, size_bytes, version, "
                    "updated_at) VALUES (?, ?, 'bundle', NULL, ?, '1.0.0', ?)"),
                {key, offlineAssetKindName(kind), static_cast<qint64>(json.size()), QDateTime::currentMSecsSinceEpoch()});
}

QString readText(const QString& path) {
    QFile file(path);
    // A failed open throws, but bytes that are not valid UTF-8 are not reported by the conversion
    // below.
    if (!file.open(QIODevice::ReadOnly)) throw OfflineError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

}  // namespace

void seedBundledRoots(platform::sql::Database& txn, const QString& json) {
    OfflineContentImporter(txn).ingestRootsBundle(json, QString::fromLatin1(kBundledRootsKey));
    recordBundle(txn, QString::fromLatin1(kBundledRootsKey), OfflineAssetKind::roots, json);
}

void seedBundledAsmaHorof(platform::sql::Database& txn, const QString& json) {
    OfflineContentImporter(txn).ingestAsmaHorofBundle(json, QString::fromLatin1(kBundledAsmaHorofKey));
    recordBundle(txn, QString::fromLatin1(kBundledAsmaHorofKey), OfflineAssetKind::asmaHorof, json);
}

void OfflineSeedBuilder::build(const QString& rootsJson, const QString& asmaHorofJson, const QString& outPath) {
    QFile::remove(outPath);
    // SQLite could take a rollback journal left by an interrupted run as belonging to the new file
    // of the same name and replay it.
    QFile::remove(outPath + QStringLiteral("-journal"));
    try {
        auto db = platform::sql::Database::open(outPath);
        db->transaction(
            [&] {
                // The tables must exist before the imports write to them.
                createOfflineSchema(*db);
                seedBundledRoots(*db, rootsJson);
                seedBundledAsmaHorof(*db, asmaHorofJson);
                db->setUserVersion(kOfflineSchemaVersion);
            },
            true);
        // SQLite refuses VACUUM inside a transaction, so it has to follow the commit.
        db->exec(QStringLiteral("VACUUM"));
        db->close();
    } catch (...) {
        // Removes the half-built file, then passes the error on to the caller.
        QFile::remove(outPath);
        throw;
    }
}

void OfflineSeedBuilder::buildFromFiles(const QString& rootsJsonPath, const QString& asmaHorofJsonPath,
                                        const QString& outPath) {
    // Both inputs are read before build deletes anything, so an unreadable one leaves a file
    // already at outPath in place.
    build(readText(rootsJsonPath), readText(asmaHorofJsonPath), outPath);
}

}  // namespace app
