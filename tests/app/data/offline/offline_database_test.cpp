/*
 * Checks how the offline SQLite file is opened: first start with and without seeds, upgrades from
 * older schema versions, files from a newer version, recovery from damage, and the read-only
 * fallback when there is no room or no place to write. Each test makes its own Env, brings the
 * file at env.dbPath() into the state it needs, opens it through OfflineDatabase::init or
 * openOfflineDatabaseFile, and looks at the result by SQL. Closing is part of the behaviour: an
 * OfflineDatabase that goes out of scope leaves a ".closed" mark beside the file, and the next
 * open uses it to decide whether the full check can be skipped.
 */
#include "app/data/offline/offline_database.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "app/data/offline/offline_schema.h"
#include "app/data/services/word_occurrences.service.h"
#include "offline_test_env.h"
#include "tests/support/async.h"
#include "tests/support/file_size_limit.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace app;
using platform::sql::Database;
using offline_test::Env;

namespace {

// Compared as a whole list, so a missing, additional or misplaced name fails. A new table has to
// be entered at its alphabetical place.
const QStringList kTables = {"download_tasks",
                             "installed_assets",
                             "offline_asma_horof",
                             "offline_definition_sources",
                             "offline_lemma_occurrence_hits",
                             "offline_lemma_occurrences",
                             "offline_root_definitions",
                             "offline_roots",
                             "offline_tafsir_books",
                             "offline_tafsir_entries",
                             "offline_topic_index_payloads"};
const QStringList kIndexes = {"idx_offline_asma_horof_pkg",      "idx_offline_defs_pkg",
                              "idx_offline_defs_source_rootkey", "idx_offline_lemma_hits_parent",
                              "idx_offline_lemma_occ_pkg_root",  "idx_offline_roots_pkg",
                              "idx_offline_roots_root",          "idx_tafsir_book",
                              "idx_tafsir_book_verse",           "idx_tafsir_verse"};

// The common test of a usable database, whether new, copied, upgraded or recovered. A schema
// change has to update the 7 here together with the two lists; the disk-full test repeats the 7,
// and the newer-file test needs a number above it.
void expectCurrentVersion(Database& db) {
    EXPECT_EQ(db.userVersion(), 7);
    EXPECT_EQ(offline_test::names(db, "table"), kTables);
    EXPECT_EQ(offline_test::names(db, "index"), kIndexes);
    const QStringList rootCols = db.columns(QStringLiteral("offline_roots"));
    // Only the presence of the columns is checked, because an upgraded file may hold them in
    // another order than a new one.
    for (const char* c : {"level", "scoring", "difficulty_index"}) EXPECT_TRUE(rootCols.contains(QLatin1String(c))) << c;
    EXPECT_TRUE(db.columns(QStringLiteral("offline_root_definitions")).contains(QStringLiteral("root_key")));
}

int count(Database& db, const QString& sql, const QVariantList& params = {}) { return db.scalar(sql, params).toInt(); }

}  // namespace

TEST(OfflineDatabase, FreshStartWithoutSeedDatabaseCreatesSchemaAndImportsJsonSeeds) {
    Env env;
    OfflineDatabase odb;
    // Access before init is an error and does not open the file implicitly.
    EXPECT_THROW(odb.database(), OfflineStateError);
    testing_support::runTask(odb.init());
    auto& db = odb.database().database();
    expectCurrentVersion(db);
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM offline_roots WHERE package_asset_key = 'bundled_roots'")), 3);
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM offline_asma_horof")), 2);
    auto roots = db.queryOne(QStringLiteral("SELECT * FROM installed_assets WHERE asset_key = 'bundled_roots'"));
    ASSERT_TRUE(roots);
    // "bundle" marks a pack that came with the app, "db" one that was downloaded. The replacement
    // of old seeds further down depends on this difference.
    EXPECT_EQ(roots->value("storage").toString(), "bundle");
    EXPECT_EQ(roots->value("version").toString(), "1.0.0");
    EXPECT_TRUE(odb.database().database().queryOne(QStringLiteral("SELECT 1 FROM installed_assets WHERE asset_key = 'bundled_asma_horof'")));
    EXPECT_FALSE(odb.recovery());
    // A second init neither reopens nor copies.
    auto* before = &odb.database();
    testing_support::runTask(odb.init());
    // The same address means that the open database was kept.
    EXPECT_EQ(before, &odb.database());
}

TEST(OfflineDatabase, FirstStartCopiesTheSeedDatabase) {
    Env env;
    env.buildSeedDatabase();
    QFile::remove(env.assetPath(kRootsSeedAsset));  // proves the rows come from the copied file
    OfflineDatabase odb;
    testing_support::runTask(odb.init());
    auto& db = odb.database().database();
    expectCurrentVersion(db);
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM offline_roots")), 3);
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM offline_lemma_occurrence_hits")), 6);
}

TEST(OfflineDatabase, WithoutAnySeedNoFileIsLeftBrokenAndTheSchemaStillExists) {
    // With false, the environment has neither a seed database nor JSON seeds.
    Env env(false);
    OfflineDatabase odb;
    testing_support::runTask(odb.init());
    auto& db = odb.database().database();
    expectCurrentVersion(db);
    // A seed that is missing must not be recorded as installed.
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM installed_assets")), 0);
}

TEST(OfflineDatabase, OlderFilesUpgradeToTheCurrentVersion) {
    struct Case {
        const char* fixture;
        bool rootsReseeded;
        bool thenVersion6 = false;  // the file version 6 made of it: its one step, and no index of the roots' texts
    };
    // The cases start from versions 2, 3, 5 and 6. Version 6 has no fixture of its own and is made
    // from the version-5 file inside the loop.
    for (const Case c : {Case{"offline_v2.sql", true}, Case{"offline_v3.sql", false}, Case{"offline_v5.sql", false},
                         Case{"offline_v5.sql", false, true}}) {
        SCOPED_TRACE(std::string(c.fixture) + (c.thenVersion6 ? " at 6" : ""));
        Env env;
        env.writeFromSql(QString::fromLatin1(c.fixture), env.dbPath());
        if (c.thenVersion6) {
            // The handle lives only in this block, so the file is closed again before the upgrade
            // opens it.
            auto at6 = Database::open(env.dbPath());
            addOfflineRootsDifficultyIndexColumn(*at6);
            at6->setUserVersion(6);
        }
        auto db = openOfflineDatabaseFile(env.dbPath());
        expectCurrentVersion(*db);
        // From version 2 the roots are imported again and the bundle row returns to "bundle".
        EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM offline_roots WHERE root_key = 'قديم'")), c.rootsReseeded ? 0 : 1);
        // 9.9.9 is the version in the fixtures. It survives wherever the upgrade leaves the roots
        // alone, and gives way to the seed's 1.0.0 where they are imported again.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT version FROM installed_assets WHERE asset_key = 'bundled_roots'")).toString(),
                  c.rootsReseeded ? "1.0.0" : "9.9.9");
        // The names-and-letters seed step is skipped (its installed row exists); that row names an
        // older bundled seed, so the shipped package then replaces it.
        EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM offline_asma_horof")), 2);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT version FROM installed_assets WHERE asset_key = 'bundled_asma_horof'"))
                      .toString(),
                  QString::fromLatin1(kAsmaHorofSeedVersion));
        // Definition root keys are backfilled (or kept) for non-blank roots only.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT root_key FROM offline_root_definitions WHERE id = 1")).toString(), "قول");
        EXPECT_TRUE(db->scalar(QStringLiteral("SELECT root_key FROM offline_root_definitions WHERE id = 2")).isNull());
        EXPECT_TRUE(db->scalar(QStringLiteral("SELECT root_key FROM offline_root_definitions WHERE id = 3")).isNull());
    }
}

// The upgrade runs in one transaction: a step that fails leaves the file as it was, with the
// earlier steps' columns and re-seeded rows undone.
TEST(OfflineDatabase, AFailingUpgradeStepLeavesTheOlderFileUntouched) {
    Env env;
    env.writeFromSql(QStringLiteral("offline_v2.sql"), env.dbPath());
    auto db = Database::open(env.dbPath());
    // The version-4 step adds this column; having it already makes that step fail.
    db->exec(QStringLiteral("ALTER TABLE offline_root_definitions ADD COLUMN root_key TEXT"));
    // Called directly instead of through openOfflineDatabaseFile, so that the exception itself
    // reaches the test.
    EXPECT_ANY_THROW(migrateOfflineDatabase(*db));
    EXPECT_EQ(db->userVersion(), 2);
    const QStringList rootCols = db->columns(QStringLiteral("offline_roots"));
    for (const char* c : {"level", "scoring", "difficulty_index"}) EXPECT_FALSE(rootCols.contains(QLatin1String(c))) << c;
    // This root exists only in the old file and would be gone if the repeated import had not been
    // rolled back.
    EXPECT_EQ(count(*db, QStringLiteral("SELECT count(*) FROM offline_roots WHERE root_key = 'قديم'")), 1);
    EXPECT_FALSE(db->tableExists(QStringLiteral("offline_topic_index_payloads")));
}

namespace {

// A version-6 file as an older seed left it: إن and أن folded to one key, so one row holds both
// counts and أن has none of its own.
void writeMergedParticlesDatabase(const QString& path, const char* storage, const char* version) {
    auto db = Database::open(path);
    // The schema is created complete and labelled with the current version below, so opening the
    // file runs no upgrade step. Any change to the rows then comes from the comparison with the
    // shipped seed.
    createOfflineSchema(*db);
    // 3366 is 2379 + 987, the two counts that the shipped seed in the test below keeps apart.
    db->execute(QStringLiteral("INSERT INTO offline_asma_horof (package_asset_key, server_id, name, name_key, category, "
                               "occurrences_count) VALUES ('bundled_asma_horof', 7, 'إن', 'ان', 'harf', 3366)"));
    // The values are given by position, so this statement depends on the column order of
    // installed_assets: key, kind, storage, path, size, version, time.
    db->execute(QStringLiteral("INSERT INTO installed_assets VALUES ('bundled_asma_horof', 'asmaHorof', ?, NULL, 10, ?, 1)"),
                {QString::fromLatin1(storage), QString::fromLatin1(version)});
    db->setUserVersion(kOfflineSchemaVersion);
}

// Replaces an asset that Env has already put in place. A failing ASSERT here leaves only this
// helper; the calling test goes on.
void writeAsset(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

}  // namespace

TEST(OfflineDatabase, ANamesPackageFromAnOlderBundledSeedIsReplacedByTheShippedOne) {
    const QByteArray particles = R"([{"id": 1, "name": "إن", "category": "harf", "occurrences_count": 2379},
                                     {"id": 2, "name": "أن", "category": "harf", "occurrences_count": 987}])";
    struct Case {
        const char* name;
        const char* storage;
        const char* version;
        QByteArray seed;
        bool replaced;
    };
    // Replacement needs three things at once: the pack came from the bundle, its version is blank
    // or older than the shipped one, and the shipped file can be parsed. Each of the last three
    // cases takes one of them away.
    const Case cases[] = {
        {"older bundled seed", "bundle", "1.0.0", particles, true},
        {"bundled seed without a version", "bundle", "", particles, true},
        {"current bundled seed", "bundle", kAsmaHorofSeedVersion, particles, false},
        {"downloaded package", "db", "1.0.0", particles, false},
        {"shipped seed unreadable", "bundle", "1.0.0", "[{\"name\": 5}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Env env;
        // The asset has to be written before init, which reads it.
        writeAsset(env.assetPath(kAsmaHorofSeedAsset), c.seed);
        writeMergedParticlesDatabase(env.dbPath(), c.storage, c.version);
        OfflineDatabase odb;
        testing_support::runTask(odb.init());
        auto& db = odb.database().database();
        EXPECT_FALSE(odb.recovery());
        const QString version =
            db.scalar(QStringLiteral("SELECT version FROM installed_assets WHERE asset_key = 'bundled_asma_horof'")).toString();
        // The counts are keyed by category and name, joined with "|".
        const auto counts = WordOccurrencesService::readCounts(db);
        if (c.replaced) {
            EXPECT_EQ(counts.value(QStringLiteral("harf|إن")), 2379);
            EXPECT_EQ(counts.value(QStringLiteral("harf|أن")), 987);
            EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM offline_asma_horof")), 2);
            EXPECT_EQ(version, QString::fromLatin1(kAsmaHorofSeedVersion));
        } else {
            // The merged row must survive as it was. For the unreadable seed this also shows that
            // the old package is not lost to a replacement that fails halfway.
            EXPECT_EQ(counts.value(QStringLiteral("harf|إن")), 3366);
            EXPECT_FALSE(counts.contains(QStringLiteral("harf|أن")));
            EXPECT_EQ(version, QString::fromLatin1(c.version));
        }
    }
}

TEST(OfflineDatabase, DifficultyColumnIsAddedOnlyWhenMissing) {
    Env env;
    auto db = Database::open(env.dbPath());
    // SQLite's ADD COLUMN has no "if not exists" form, so the function has to look at the columns
    // first.
    db->exec(QStringLiteral("CREATE TABLE offline_roots (root_key TEXT, difficulty_index INTEGER)"));
    addOfflineRootsDifficultyIndexColumn(*db);  // would fail with a duplicate column otherwise
    EXPECT_EQ(db->columns(QStringLiteral("offline_roots")).count(QStringLiteral("difficulty_index")), 1);
}

TEST(OfflineDatabase, NewerFileIsNeverRelabelled) {
    Env env;
    {
        auto db = Database::open(env.dbPath());
        // Version 8 is one above the current one. Writing 7 over it would make the app that
        // created the file repeat upgrade steps it already has behind it, so the number must stay,
        // and the file is not treated as damaged either.
        db->exec(QStringLiteral("CREATE TABLE future_table (x INTEGER); PRAGMA user_version = 8;"));
    }
    OfflineDatabase odb;
    testing_support::runTask(odb.init());
    auto& db = odb.database().database();
    EXPECT_EQ(db.userVersion(), 8);
    EXPECT_TRUE(db.tableExists(QStringLiteral("future_table")));
    EXPECT_FALSE(odb.recovery());
}

TEST(OfflineDatabase, BrokenFileIsMovedAsideAndRecreated) {
    Env env;
    {
        QFile f(env.dbPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These bytes do not begin with the SQLite header, so the file cannot be read as a
        // database at all.
        f.write(QByteArray(8192, 'x'));
    }
    OfflineDatabase odb;
    testing_support::runTask(odb.init());
    ASSERT_TRUE(odb.recovery());
    EXPECT_FALSE(odb.recovery()->error.isEmpty());
    ASSERT_FALSE(odb.recovery()->movedAsideTo.isEmpty());
    QFile aside(odb.recovery()->movedAsideTo);
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    // The old file is moved, not rewritten: its bytes are all still there under the new name.
    EXPECT_EQ(aside.readAll(), QByteArray(8192, 'x'));
    auto& db = odb.database().database();
    expectCurrentVersion(db);
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM offline_roots")), 3);
}

TEST(OfflineDatabase, FailedSeedLeavesNoRowsAndTheOpenGoesOn) {
    Env env;
    {
        QFile f(env.assetPath(kRootsSeedAsset));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The first entry is valid and the second is not, because form_list is a number. A count
        // of 0 below therefore means that the row already accepted was taken back too.
        f.write(R"([{"root": "قول"}, {"root": "كتب", "form_list": 5}])");
    }
    // Without this the names package would be imported and recorded, and installed_assets could
    // not be empty.
    QFile::remove(env.assetPath(kAsmaHorofSeedAsset));
    OfflineDatabase odb;
    testing_support::runTask(odb.init());
    auto& db = odb.database().database();
    expectCurrentVersion(db);
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM offline_roots")), 0);
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM installed_assets")), 0);
}

TEST(OfflineDatabase, EmptyRootsSeedIsStillRecorded) {
    Env env;
    {
        QFile f(env.assetPath(kRootsSeedAsset));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[]");
    }
    OfflineDatabase odb;
    testing_support::runTask(odb.init());
    auto& db = odb.database().database();
    // The recorded size is that of the seed file, and "[]" is 2 bytes long. A missing row would
    // read as 0, so this also proves that the empty seed was recorded.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT size_bytes FROM installed_assets WHERE asset_key = 'bundled_roots'")).toInt(), 2);
}

namespace {

// A version-6 file with one recorded pack and enough rows that damage in its middle hits data.
void writeFilledDatabase(const Env& env) {
    // Goes out of scope at the end of the function, which closes the file cleanly and leaves the
    // mark beside it.
    OfflineDatabase odb;
    testing_support::runTask(odb.init());
    auto& db = odb.database().database();
    // The only pack here that did not come with the app. After damage it has to turn up in
    // packsToDownloadAgain.
    db.execute(QStringLiteral("INSERT INTO installed_assets VALUES ('definition_source_4', 'definitions', 'db', NULL, 1, NULL, 1)"));
    db.exec(QStringLiteral("CREATE TABLE filler (b BLOB)"));
    // 400 rows of 1000 random bytes make about 400 KB, so the middle of the file lies in this
    // table and not in the app's own.
    for (int i = 0; i < 400; ++i) db.execute(QStringLiteral("INSERT INTO filler VALUES (randomblob(1000))"));
}

// An edit from outside: by default a while after the app closed the file; with `time`, damage that
// keeps the file's size and that time, as a clean-close mark records them.
void overwrite(const QString& path, qint64 from, const QByteArray& bytes, std::optional<QDateTime> time = std::nullopt) {
    // Five seconds ahead, so the time differs from the recorded one even when the whole test takes
    // less than a second.
    if (!time) time = QDateTime::currentDateTime().addSecs(5);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(from));
    ASSERT_EQ(f.write(bytes), bytes.size());
    f.close();
    // Opened a second time because writing changes the modification time. The time is set only
    // after the data has been written and closed, or it would not last.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(*time, QFileDevice::FileModificationTime));
}

// Unlike writeAsset, this creates the parent folders, which the recitation paths need.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(OfflineDatabase, DamagedPagesBehindAGoodHeaderAreSetAsideAndRecitationsRegisteredAgain) {
    struct Damage {
        const char* name;
        bool schemaPage;
    };
    for (const Damage& damage : {Damage{"schema page zeroed", true}, Damage{"64 KiB of noise mid-file", false}}) {
        SCOPED_TRACE(damage.name);
        Env env;
        writeFilledDatabase(env);
        const qint64 size = QFileInfo(env.dbPath()).size();
        // Makes sure that the noise fits. In a file of 200 KiB it would cover 100 to 164 KiB, well
        // after the first pages and before the end, so the file does not grow.
        ASSERT_GT(size, 200 * 1024);
        if (damage.schemaPage) {
            // The first 100 bytes of an SQLite file are its header, and the rest of the first page
            // holds the schema table. Keeping the header means the file still looks like a
            // database, so the damage shows only when the schema is read.
            overwrite(env.dbPath(), 100, QByteArray(4096 - 100, '\0'));
        } else {
            QByteArray noise(64 * 1024, '\0');
            // A fixed seed gives the same noise in every run.
            QRandomGenerator gen(19);
            for (auto& c : noise) c = static_cast<char>(gen.bounded(256));
            // No time is passed, so the file no longer matches its mark and gets the full check.
            overwrite(env.dbPath(), size / 2, noise);
        }
        const QString audio = env.support + QStringLiteral("/offline/audio/qf_7/");
        // Starts with an ID3 tag and has data after it, so it counts as a recitation. The next two
        // must not: one is a playlist in text form despite its name, the other is a four-byte stub
        // in a subfolder.
        writeFile(audio + QStringLiteral("2.mp3"), QByteArray("ID3\x04\x00\x00\x00\x00\x00\x00", 10) + QByteArray(100, 'a'));
        writeFile(audio + QStringLiteral("3.mp3"), QByteArray("#EXTM3U\nhttps://elsewhere.example/x.mp3\n"));
        writeFile(audio + QStringLiteral("2/001.mp3"), QByteArray("ID3\x04", 4));

        OfflineDatabase odb;
        testing_support::runTask(odb.init());
        ASSERT_TRUE(odb.recovery());
        EXPECT_FALSE(odb.recovery()->movedAsideTo.isEmpty());
        // The key is rebuilt from the path alone: qf_7/2.mp3 becomes quran_audio:qf:7:2.
        EXPECT_EQ(odb.recovery()->audioRegisteredAgain, QStringList{QStringLiteral("quran_audio:qf:7:2")});
        // Expected only for the noise. With the schema page zeroed, SQLite can no longer find
        // installed_assets in the old file, so the list of packs cannot be read from it.
        if (!damage.schemaPage) { EXPECT_EQ(odb.recovery()->packsToDownloadAgain, QStringList{QStringLiteral("definition_source_4")}); }
        auto& db = odb.database().database();
        expectCurrentVersion(db);
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM offline_roots")), 3);
        const auto row = db.queryOne(QStringLiteral("SELECT storage, local_path FROM installed_assets WHERE kind = 'quranAudio'"));
        ASSERT_TRUE(row);
        // The path is stored relative to the support folder.
        EXPECT_EQ(row->value(QStringLiteral("local_path")).toString(), QStringLiteral("offline/audio/qf_7/2.mp3"));
        EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM installed_assets WHERE kind = 'quranAudio'")), 1);
    }
}

TEST(OfflineDatabase, OnlyAFileClosedByTheAppAndUnchangedSinceSkipsTheCheckAtItsNextOpen) {
    Env env;
    writeFilledDatabase(env);
    const QString mark = env.dbPath() + QStringLiteral(".closed");
    EXPECT_TRUE(QFileInfo::exists(mark)) << "a clean close leaves its mark";
    {
        OfflineDatabase odb;
        // The mark still matches here, and opening removes it, so that a crash from now on leaves
        // none.
        testing_support::runTask(odb.init());
        EXPECT_FALSE(odb.recovery());
        EXPECT_FALSE(QFileInfo::exists(mark)) << "no mark while the file is open";
    }
    // Leaving the block closed the database, which wrote the mark again.
    ASSERT_TRUE(QFileInfo::exists(mark));

    // A run that ended without closing (a crash): the mark is gone, so damage is found at the next
    // open even when the file keeps its size and time.
    (void)openOfflineDatabaseFile(env.dbPath());
    ASSERT_FALSE(QFileInfo::exists(mark));
    // The modification time is read as an argument, before the write, and then put back. Size and
    // time are thus unchanged, and only the missing mark can lead to the full check.
    overwrite(env.dbPath(), QFileInfo(env.dbPath()).size() / 2, QByteArray(64 * 1024, '\x5a'),
              QFileInfo(env.dbPath()).lastModified());
    OfflineDatabase odb;
    testing_support::runTask(odb.init());
    ASSERT_TRUE(odb.recovery());
    EXPECT_FALSE(odb.recovery()->movedAsideTo.isEmpty());
    EXPECT_EQ(odb.recovery()->packsToDownloadAgain, QStringList{QStringLiteral("definition_source_4")});
}

// Differs from the test before in that the mark is present and matches. It may spare the file the
// full check, but the schema is read at every open and must still reveal the damage.
TEST(OfflineDatabase, ADamagedSchemaIsFoundAtEveryOpenEvenWhenTheCleanCloseMarkStillMatches) {
    Env env;
    writeFilledDatabase(env);
    const QString mark = env.dbPath() + QStringLiteral(".closed");
    ASSERT_TRUE(QFileInfo::exists(mark));
    // The schema page overwritten and the file's time put back: size and time match the mark.
    overwrite(env.dbPath(), 100, QByteArray(4096 - 100, '\0'), QFileInfo(env.dbPath()).lastModified());
    OfflineDatabase odb;
    testing_support::runTask(odb.init());
    ASSERT_TRUE(odb.recovery());
    EXPECT_FALSE(odb.recovery()->movedAsideTo.isEmpty());
    auto& db = odb.database().database();
    expectCurrentVersion(db);
    EXPECT_EQ(count(db, QStringLiteral("SELECT count(*) FROM offline_roots")), 3);
}

namespace {

// A file that cannot be read gives the same result as an empty one, so the caller checks that the
// bytes are not empty.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(OfflineDatabase, AnUpgradeTheDiskHasNoRoomForKeepsTheFileAndOpensReadOnly) {
    Env env;
    // The shipped seed database has to exist, because it is what gets opened when the user's own
    // file cannot be upgraded.
    env.buildSeedDatabase();
    env.writeFromSql(QStringLiteral("offline_v2.sql"), env.dbPath());
    const QByteArray before = fileBytes(env.dbPath());
    ASSERT_FALSE(before.isEmpty());
    std::optional<OfflineRecovery> recovery;
    std::optional<QString> readOnlyBecause;
    std::unique_ptr<Database> db;
    {
        // The upgrade re-imports the roots: far more than a few pages more.
        testing_support::FileSizeLimit full(before.size() + 4096);
        db = openOfflineDatabaseFile(env.dbPath(), &recovery, &readOnlyBecause);
    }
    EXPECT_FALSE(recovery) << "a full disk is no damage: nothing is set aside";
    ASSERT_TRUE(readOnlyBecause);
    // Looks for the name pattern of files set aside, in case one was moved without being reported.
    EXPECT_TRUE(QDir(env.support).entryList({QStringLiteral("offline.db.broken-*")}).isEmpty());
    // What can be read is there: the shipped seed in place, at the current version.
    ASSERT_TRUE(db);
    expectCurrentVersion(*db);
    // The shipped seed must not be changed through this handle: reading works, writing throws.
    EXPECT_ANY_THROW(db->exec(QStringLiteral("DELETE FROM offline_roots")));
    db.reset();
    // The user's file waits for room as it was (a hot journal, if any, rolls back at the next open).
    {
        auto kept = Database::open(env.dbPath());
        EXPECT_EQ(kept->userVersion(), 2);
        EXPECT_EQ(count(*kept, QStringLiteral("SELECT count(*) FROM offline_roots WHERE root_key = 'قديم'")), 1);
    }
    // The next start with room upgrades it.
    recovery.reset();
    // Cleared before the second open, so that a reason left from the first cannot be taken for a
    // new one.
    readOnlyBecause.reset();
    auto again = openOfflineDatabaseFile(env.dbPath(), &recovery, &readOnlyBecause);
    EXPECT_EQ(again->userVersion(), 7);
    EXPECT_FALSE(recovery);
    EXPECT_FALSE(readOnlyBecause);
}

TEST(OfflineDatabase, AHomeWhereNothingCanBeCreatedOpensTheShippedSeedInPlace) {
    Env env;
    env.buildSeedDatabase();
    // The support folder's path runs through a file: nothing can be created there.
    writeFile(env.support + QStringLiteral("/file"), "x");
    // Has to come before init, which works out where the database goes.
    app::setAppSupportDirectoryOverride(env.support + QStringLiteral("/file/support"));
    OfflineDatabase odb;
    testing_support::runTask(odb.init());
    ASSERT_TRUE(odb.isOpen());
    // The fallback is reported as read-only and not as a recovery, since no file was damaged or
    // moved.
    EXPECT_TRUE(odb.readOnlyBecause());
    EXPECT_FALSE(odb.recovery());
    auto& db = odb.database().database();
    expectCurrentVersion(db);
    EXPECT_GT(count(db, QStringLiteral("SELECT count(*) FROM offline_roots")), 0);
}
