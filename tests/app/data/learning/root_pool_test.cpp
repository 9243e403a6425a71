/*
 * Compares RootPoolService with plain SQL over the shipped seed database, then tests its caches
 * and its behaviour without a database. ShippedPool sets up the offline database and opens a
 * second connection to the same file; the SQL helpers rebuild the pool's keys, counts and order
 * independently, so a change to the pool's rules has to be made in them too. The pool finds the
 * database through the registry, so it must be registered before a pool loads. The last test
 * empties the registry and uses small asset files instead.
 */
#include "app/data/models/learning_level_progression.model.h"
#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/offline/offline_seeder.h"
#include "app/data/services/root_pool.service.h"
#include "platform/registry/registry.h"
#include "platform/sql/sqlite.h"
#include "tests/support/async.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "test_dirs.h"

using namespace app;
using testing_support::runTask;

namespace {

const QString kData = testdirs::data();

// The pool's key in SQL: the seed's roots carry no diacritics (checked below), so the key is the
// root without blanks and tatweel, with the alef forms made bare.
QString keySql(const char* column) {
    return QStringLiteral(
               "replace(replace(replace(replace(replace(replace(replace(replace(replace(%1, ' ', ''), char(9), ''), char(10), ''), "
               "'ـ', ''), 'أ', 'ا'), 'إ', 'ا'), 'آ', 'ا'), 'ٱ', 'ا'), char(13), '')")
        .arg(QLatin1String(column));
}

// First row of each key in the reader's order, with its count and place.
QString firstRowsSql() {
    // Rows that share a key count once: `f` keeps the one with the lowest `pos` and that row's own
    // count, not a sum. A missing count becomes 0. The text ends after a WITH clause, so the
    // caller must add a SELECT, or a comma and a further table.
    return QStringLiteral(
               "WITH r AS (SELECT %1 AS k, COALESCE(occurrences_count, 0) AS c, "
               "ROW_NUMBER() OVER (ORDER BY root COLLATE NOCASE ASC) AS pos FROM offline_roots "
               "WHERE package_asset_key = 'bundled_roots' AND root IS NOT NULL AND trim(root) <> ''), "
               "f AS (SELECT k, c, pos FROM r WHERE k <> '' AND pos = (SELECT MIN(pos) FROM r AS o WHERE o.k = r.k)) ")
        .arg(keySql("root"));
}

// Reads the result column named `k`, so a query passed here has to name its column that way.
QStringList column(platform::sql::Database& db, const QString& sql) {
    QStringList out;
    for (const auto& row : db.query(sql)) out << row.value(QStringLiteral("k")).toString();
    return out;
}

struct ShippedPool {
    QTemporaryDir support;
    std::shared_ptr<OfflineDatabase> offline = std::make_shared<OfflineDatabase>();
    std::unique_ptr<platform::sql::Database> sql;

    ShippedPool() {
        platform::Registry::instance().reset();
        // Both overrides must be set before init(), which uses them to find its directories. The
        // database is registered once init() has finished, so no pool sees it half ready.
        setAppSupportDirectoryOverride(support.path());
        setOfflineAssetRootOverride(kData);
        runTask(offline->init());
        platform::Registry::instance().put(offline);
        sql = platform::sql::Database::open(offline->path());
    }
    ~ShippedPool() {
        // The connection closes before the directory is removed: `support` is the first member and
        // is therefore destroyed last.
        sql.reset();
        platform::Registry::instance().reset();
        setAppSupportDirectoryOverride({});
        setOfflineAssetRootOverride({});
    }
};

// A missing file has size 0 in QFileInfo, so missing and empty both count as not built.
bool seedBuilt() { return QFileInfo(kData + QLatin1Char('/') + QLatin1String(kSeedDatabaseAsset)).size() > 0; }

}  // namespace

TEST(RootPoolShippedSeed, EqualsPlainSqlOverTheSeed) {
    if (!seedBuilt()) FAIL() << "the seed database has not been built";
    ShippedPool s;
    auto& db = *s.sql;
    // The roots carry no diacritics, so the SQL key above is the pool's key.
    for (ushort c = 0x064B; c <= 0x065F; ++c)
        EXPECT_EQ(db.query(QStringLiteral("SELECT 1 FROM offline_roots WHERE instr(root, ?) > 0"), {QString(QChar(c))}).size(), 0);

    RootPoolService pool(kData + QLatin1Char('/') + QLatin1String(RootPoolService::kNonQuranicAsset));
    ASSERT_TRUE(runTask(pool.ensureLoaded()));
    const int keyCount = db.query(firstRowsSql() + QStringLiteral("SELECT COUNT(*) AS k FROM f")).first().value("k").toInt();
    EXPECT_EQ(pool.keys()->size(), keyCount);
    EXPECT_EQ(keyCount, kQuranicRootCount);  // the last learned-roots level ends here
    EXPECT_EQ(pool.trilateralRoots(), column(db, firstRowsSql() + QStringLiteral("SELECT k FROM f WHERE length(k) = 3 ORDER BY c DESC, pos")));
    EXPECT_EQ(pool.quadrilateralRoots(), column(db, firstRowsSql() + QStringLiteral("SELECT k FROM f WHERE length(k) = 4 ORDER BY c DESC, pos")));
    EXPECT_FALSE(pool.trilateralRoots().isEmpty());
    // The limit itself is excluded: a root that occurs 21 times is in, one that occurs 20 times is
    // not.
    EXPECT_EQ(pool.trilateralOccurringMoreThan(20),
              column(db, firstRowsSql() + QStringLiteral("SELECT k FROM f WHERE length(k) = 3 AND c > 20 ORDER BY c DESC, pos")));
    EXPECT_EQ(pool.trilateralOccurringExactly(),
              column(db, firstRowsSql() + QStringLiteral("SELECT k FROM f WHERE length(k) = 3 AND c = 1 ORDER BY c DESC, pos")));
    EXPECT_FALSE(pool.trilateralOccurringMoreThan(20).contains(column(db, firstRowsSql() + "SELECT k FROM f WHERE c = 20").value(0)));

    runTask(pool.ensureSingleSuraLoaded());
    // `s` groups the occurrences by root and keeps the groups with one distinct surah, so MIN()
    // simply names that surah. Rows arrive by falling count and then by place, and appending keeps
    // this order in each list, which the comparison needs.
    QMap<qint64, QStringList> single;
    for (const auto& row : db.query(firstRowsSql() + QStringLiteral(
                                        ", s AS (SELECT %1 AS rk, MIN(h.surah_id) AS surah, COUNT(DISTINCT h.surah_id) AS n "
                                        "FROM offline_lemma_occurrences o JOIN offline_lemma_occurrence_hits h ON h.lemma_occurrence_id = o.id "
                                        "WHERE o.package_asset_key = 'bundled_roots' GROUP BY o.root_key HAVING n = 1) "
                                        "SELECT f.k AS k, s.surah AS surah FROM f JOIN s ON s.rk = f.k WHERE length(f.k) = 3 ORDER BY f.c DESC, f.pos")
                                        .arg(keySql("o.root_key"))))
        single[row.value("surah").toLongLong()].append(row.value("k").toString());
    EXPECT_EQ(pool.rootsBySingleSura(), single);
    EXPECT_FALSE(single.isEmpty());

    const QMap<QString, QString> meanings = runTask(pool.ensureMeaningsLoaded());
    EXPECT_GT(meanings.size(), 1500);
    EXPECT_TRUE(pool.meaningFor(QStringLiteral("رحم")).has_value());
    for (const QString& key : pool.rootsWithMeaning()) EXPECT_EQ(key.size(), 3);
    const QMap<QString, QString> clues = runTask(pool.ensureClueWordsLoaded());
    EXPECT_GT(clues.size(), 1000);

    const QStringList nonQuranic = runTask(pool.ensureNonQuranicLoaded());
    EXPECT_EQ(nonQuranic.size(), 1388);
    // Later rounds read the same loaded texts, not an emptied cache.
    for (int read = 2; read <= 3; ++read) {
        EXPECT_EQ(runTask(pool.ensureMeaningsLoaded()), meanings) << "read " << read;
        EXPECT_EQ(runTask(pool.ensureClueWordsLoaded()), clues) << "read " << read;
        EXPECT_FALSE(runTask(pool.ensureSingleSuraLoaded()).isEmpty()) << "read " << read;
        EXPECT_EQ(runTask(pool.ensureNonQuranicLoaded()), nonQuranic) << "read " << read;
    }
    for (const QString& r : nonQuranic) EXPECT_FALSE(pool.keys()->contains(RootPoolService::rootKey(r))) << r.toStdString();
    // With the pool loaded, a Quranic root in the list is left out.
    QTemporaryDir dir;
    QFile asset(dir.filePath(QStringLiteral("roots.json")));
    ASSERT_TRUE(asset.open(QIODevice::WriteOnly));
    asset.write(R"(["كتب", "بجد"])");
    asset.close();
    // The pool's keys must be loaded before the list is read, since they decide what is left out:
    // "كتب" is among them and goes, "بجد" is not and stays.
    RootPoolService mixed(asset.fileName());
    ASSERT_TRUE(runTask(mixed.ensureLoaded()));
    EXPECT_EQ(runTask(mixed.ensureNonQuranicLoaded()), QStringList{QStringLiteral("بجد")});
}

TEST(RootPoolShippedSeed, ServerIdIsReadOncePerText) {
    if (!seedBuilt()) FAIL() << "the seed database has not been built";
    ShippedPool s;
    RootPoolService pool;
    const QString known = QStringLiteral("كتب");
    const qint64 stored = s.sql->query(QStringLiteral("SELECT server_id AS id FROM offline_roots WHERE root = ?"), {known}).first().value("id").toLongLong();
    EXPECT_EQ(runTask(pool.serverIdFor(known)), stored);
    const QString unknown = QStringLiteral("ححح");
    EXPECT_EQ(runTask(pool.serverIdFor(unknown)), std::nullopt);
    // The database changes; the cached answers (the absent one too) do not.
    s.sql->exec(QStringLiteral("UPDATE offline_roots SET server_id = server_id + 100000 WHERE root = 'كتب'"));
    // The root that was absent now exists, so a pool that cached only found ids would return 77
    // below.
    s.sql->exec(QStringLiteral("INSERT INTO offline_roots (package_asset_key, server_id, root_key, root) VALUES ('bundled_roots', 77, 'ححح', 'ححح')"));
    EXPECT_EQ(runTask(pool.serverIdFor(known)), stored);
    EXPECT_EQ(runTask(pool.serverIdFor(unknown)), std::nullopt);
    // A new pool reads again.
    RootPoolService fresh;
    EXPECT_EQ(runTask(fresh.serverIdFor(known)), stored + 100000);
}

TEST(RootPool, KeysAndAssetsWithoutTheSeed) {
    // Blanks, vowel signs and tatweel go and the hamza leaves the alef, so three bare letters
    // remain.
    EXPECT_EQ(RootPoolService::rootKey(QStringLiteral(" أَ ك ـلَ ")), QStringLiteral("اكل"));
    EXPECT_EQ(RootPoolService::rootKey(QStringLiteral("إِ\tسْ\nم")), QStringLiteral("اسم"));

    platform::Registry::instance().reset();
    QTemporaryDir dir;
    // With an empty registry and no asset file, the calls below must end with false, an empty
    // result or nullopt. canonicalRoot() hands an unknown root back as it came.
    RootPoolService none(dir.filePath(QStringLiteral("missing.json")));
    EXPECT_FALSE(RootPoolService::isAvailable());
    EXPECT_FALSE(runTask(none.ensureLoaded()));
    EXPECT_TRUE(runTask(none.ensureMeaningsLoaded()).isEmpty());
    EXPECT_TRUE(runTask(none.ensureSingleSuraLoaded()).isEmpty());
    EXPECT_EQ(runTask(none.serverIdFor(QStringLiteral("كتب"))), std::nullopt);
    EXPECT_EQ(none.canonicalRoot(QStringLiteral("زززز")), QStringLiteral("زززز"));
    EXPECT_TRUE(runTask(none.ensureNonQuranicLoaded()).isEmpty());

    struct Case {
        const char* name;
        QByteArray text;
        QStringList roots;
    };
    // The first case shows the rules for the list. " أبر " loses its outer blanks; "ابر" has the
    // same key and is dropped as a duplicate; "كتبت" has four letters and goes, as do the empty
    // text and the number 5. "أب ن" keeps its inner blank, because the length is taken from the
    // key, which has three letters.
    const QList<Case> cases = {
        {"object", R"({"roots": [" أبر ", "أبط", "ابر", "كتبت", "", 5, "أب ن"]})", {"أبر", "أبط", "أب ن"}},
        {"bare list", R"(["بجد"])", {"بجد"}},
        {"not a list", R"({"roots": 3})", {}},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".json"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        f.close();
        // A new pool for each file, since a pool keeps the list it has loaded.
        RootPoolService pool(path);
        EXPECT_EQ(runTask(pool.ensureNonQuranicLoaded()), c.roots) << c.name;
    }
}
