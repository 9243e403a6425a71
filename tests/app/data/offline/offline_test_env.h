/*
 * Points the app's support and asset directories into a temporary folder for as long as an Env
 * lives. The overrides are set through free functions and do not belong to the object, so a second
 * Env alive at the same time would replace the first one's paths, and whichever is destroyed first
 * clears them for both. Create the Env before any code that resolves offline paths, and let
 * databases opened under it close before it goes.
 */
#pragma once
// A temporary application-support folder and asset folder for one test, with the JSON seeds of
// fixtures/ in place and, on request, the seed database built from them.

#include "app/data/offline/offline_paths.h"
#include "app/data/offline/offline_seeder.h"
#include "platform/sql/sqlite.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "test_dirs.h"

namespace offline_test {

inline QString fixture(const QString& name) {
    return (testdirs::source() + QStringLiteral("/tests/app/data/offline/fixtures/")) + name;
}

inline QString readFixture(const QString& name) {
    QFile f(fixture(name));
    // A failed open is recorded but does not stop the test; the caller then gets an empty string.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return QString::fromUtf8(f.readAll());
}

class Env {
public:
    explicit Env(bool withJsonSeeds = true) {
        support = root.filePath(QStringLiteral("support"));
        assets = root.filePath(QStringLiteral("assets_root"));
        QDir().mkpath(support);
        QDir().mkpath(assets + QStringLiteral("/assets/data"));
        if (withJsonSeeds) {
            QFile::copy(fixture(QStringLiteral("roots-data.json")), assetPath(app::kRootsSeedAsset));
            QFile::copy(fixture(QStringLiteral("asma-horof-data.json")), assetPath(app::kAsmaHorofSeedAsset));
        }
        app::setAppSupportDirectoryOverride(support);
        app::setOfflineAssetRootOverride(assets);
    }
    ~Env() {
        // The destructor body runs before the members are destroyed, so the overrides are dropped
        // before root deletes the folder they name.
        app::setAppSupportDirectoryOverride({});
        app::setOfflineAssetRootOverride({});
    }
    QString assetPath(const char* rel) const { return assets + QLatin1Char('/') + QLatin1String(rel); }
    QString dbPath() const { return support + QStringLiteral("/offline.db"); }
    // Reads the fixtures directly, not the copies in the asset folder, so it also works when the
    // Env was made without JSON seeds.
    void buildSeedDatabase() const {
        app::OfflineSeedBuilder::build(readFixture(QStringLiteral("roots-data.json")),
                                       readFixture(QStringLiteral("asma-horof-data.json")), assetPath(app::kSeedDatabaseAsset));
    }
    // Writes a database file from an SQL fixture.
    void writeFromSql(const QString& sqlFixture, const QString& path) const {
        auto db = platform::sql::Database::open(path);
        db->exec(readFixture(sqlFixture));
    }

    QTemporaryDir root;
    QString support;
    QString assets;
};

inline QStringList names(platform::sql::Database& db, const char* type) {
    QStringList out;
    // Names starting with sqlite_ belong to SQLite itself, such as sqlite_sequence and automatic
    // indexes, and would clutter a schema comparison. The type is a sqlite_master type such as
    // table or index.
    for (const auto& row : db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite_%' ORDER BY name"),
                                    {QString::fromLatin1(type)}))
        out << row.value(QStringLiteral("name")).toString();
    return out;
}

}  // namespace offline_test
