/*
 * Fills an offline database from JSON and records what was installed. Each seeding function passes
 * its JSON to OfflineContentImporter and then writes the matching installed_assets row, whose
 * version later decides whether the names package is outdated. OfflineSeedBuilder runs these
 * functions on a new file inside one transaction, after creating the schema they write to.
 */
#include "app/data/offline/offline_seeder.h"

#include "app/data/models/offline/offline_asset_kind.h"
#include "app/data/offline/offline_content_importer.h"
#include "app/data/offline/offline_readers.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "app/infrastructure/helpers/offline_json.h"
#include "app/data/offline/offline_schema.h"
#include "platform/sql/sqlite.h"

#include <QDateTime>
#include <QFile>
#include <QVersionNumber>

namespace app {
namespace {

void recordBundle(platform::sql::Database& txn, const QString& key, OfflineAssetKind kind, qint64 size,
                  const char* version) {
    // REPLACE swaps out an existing row for the same asset_key, so a package recorded earlier with
    // other storage becomes a bundle with no local path.
    txn.execute(QStringLiteral(
                    "INSERT OR REPLACE INTO installed_assets (asset_key, kind, storage, local_path, size_bytes, version, "
                    "updated_at) VALUES (?, ?, 'bundle', NULL, ?, ?, ?)"),
                {key, offlineAssetKindName(kind), size, QString::fromLatin1(version), QDateTime::currentMSecsSinceEpoch()});
}

QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw OfflineError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

}  // namespace

void seedBundledRoots(platform::sql::Database& txn, const QString& json) {
    // The import comes first: if it throws, no row claims that the package is installed.
    OfflineContentImporter(txn).ingestRootsBundle(json, QString::fromLatin1(kBundledRootsKey));
    recordBundle(txn, QString::fromLatin1(kBundledRootsKey), OfflineAssetKind::roots, json.size(), kRootsSeedVersion);
}

void seedBundledAsmaHorof(platform::sql::Database& txn, const QString& json) {
    OfflineContentImporter(txn).ingestAsmaHorofBundle(json, QString::fromLatin1(kBundledAsmaHorofKey));
    recordBundle(txn, QString::fromLatin1(kBundledAsmaHorofKey), OfflineAssetKind::asmaHorof, json.size(),
                 kAsmaHorofSeedVersion);
}

bool bundledAsmaHorofIsOutdated(platform::sql::Database& db) {
    const auto row = db.queryOne(QStringLiteral("SELECT storage, version FROM installed_assets WHERE asset_key = ?"),
                                 {QString::fromLatin1(kBundledAsmaHorofKey)});
    // Storage other than 'bundle' ends the check here, whatever version that row holds.
    if (!row || row->value(QStringLiteral("storage")).toString() != QStringLiteral("bundle")) return false;
    // Versions compare number by number, not as text: 1.0.0 is older than 1.1.0, and 1.9.0 would
    // be older than 1.10.0. A missing version parses to an empty number, which also counts as
    // older. After reseeding, the row holds the shipped version and the answer turns false.
    const QVersionNumber installed = QVersionNumber::fromString(row->value(QStringLiteral("version")).toString());
    return installed < QVersionNumber::fromString(QString::fromLatin1(kAsmaHorofSeedVersion));
}

void seedBundledDefinitionSources(platform::sql::Database& txn, const QString& json) {
    const QJsonValue decoded = offline_json::decode(json);
    const QJsonArray sources = decoded.toObject().value(QStringLiteral("sources")).toArray();
    for (const QJsonValue& value : sources) {
        const QJsonObject source = value.toObject();
        const qint64 id = offline_json::reqInt(source, QStringLiteral("id"));
        const QString key = OfflineDefinitionsReader::assetKeyForSource(id);
        // The importer takes a document with a "definitions" member, so this source's list is
        // wrapped in one of its own.
        const QString definitions =
            offline_json::encode(QJsonObject{{QStringLiteral("definitions"), source.value(QStringLiteral("definitions"))}});
        const int count = OfflineContentImporter(txn).ingestDefinitionSourceDownload(
            definitions, key, id, offline_json::optString(source, QStringLiteral("info")),
            offline_json::reqString(source, QStringLiteral("name")), offline_json::reqString(source, QStringLiteral("slug")));
        // Throwing here makes build() abandon the whole seed, earlier sources included. A missing
        // or empty "sources" list, by contrast, skips the loop and installs nothing.
        if (count == 0) throw OfflineError(QStringLiteral("definition source %1 holds no definition").arg(id));
        recordBundle(txn, key, OfflineAssetKind::definitions, definitions.size(), kDefinitionSourcesSeedVersion);
    }
}

void OfflineSeedBuilder::build(const QString& rootsJson, const QString& asmaHorofJson, const QString& outPath,
                               const QString& definitionSourcesJson) {
    QFile::remove(outPath);
    // SQLite could take a journal left by an interrupted run for that of the new file and roll it
    // back into it.
    QFile::remove(outPath + QStringLiteral("-journal"));
    try {
        auto db = platform::sql::Database::open(outPath);
        db->transaction(
            [&] {
                createOfflineSchema(*db);
                seedBundledRoots(*db, rootsJson);
                seedBundledAsmaHorof(*db, asmaHorofJson);
                if (!definitionSourcesJson.isEmpty()) seedBundledDefinitionSources(*db, definitionSourcesJson);
                // Set within the transaction, so the version number is committed together with the
                // tables and rows it describes.
                db->setUserVersion(kOfflineSchemaVersion);
            },
            true);
        // SQLite refuses VACUUM inside a transaction, so it has to follow the commit.
        db->exec(QStringLiteral("VACUUM"));
        db->close();
    } catch (...) {
        QFile::remove(outPath);
        throw;
    }
}

void OfflineSeedBuilder::buildFromFiles(const QString& rootsJsonPath, const QString& asmaHorofJsonPath,
                                        const QString& outPath, const QString& definitionSourcesJsonPath) {
    // The inputs are read before build() starts removing files, so an unreadable one throws while
    // an earlier database at outPath is still in place.
    build(readText(rootsJsonPath), readText(asmaHorofJsonPath), outPath,
          definitionSourcesJsonPath.isEmpty() ? QString() : readText(definitionSourcesJsonPath));
}

}  // namespace app
