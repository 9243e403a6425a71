/*
 * Checks how IndexGroupCache keeps all index groups as one JSON object under the key index_groups.
 * The tests put raw JSON into a memory store, run the cache's coroutines through runTask, and
 * compare either the maps its getters return or the JSON left in the store. Because many
 * operations rewrite that one shared object, the tests also cover operations that overlap, input
 * that must not be overwritten, and a cache that outlives its store.
 */
#include "app/data/services/index_group_cache.h"
#include "app/infrastructure/errors/exceptions.h"
#include "tests/support/async.h"
#include "tests/support/memory_storage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using testing_support::runTask;

namespace {

class IndexGroupCacheTest : public ::testing::Test {
protected:
    testing_support::MemoryStorageProvider storage;
    // The cache is given a pointer to the store, so the store is declared first: built before the
    // cache and destroyed after it.
    app::IndexGroupCache cache{&storage};

    // Reads the store directly, past the cache; a missing or unreadable entry gives an empty
    // object.
    QJsonObject stored() const {
        return QJsonDocument::fromJson(storage.values.value("index_groups").toUtf8()).object();
    }
    void store(const char* json) { storage.values.insert("index_groups", QString::fromUtf8(json)); }
};

TEST_F(IndexGroupCacheTest, NothingStoredReadsEmptyAndWritesNothing) {
    EXPECT_TRUE(runTask(cache.getIndexGroupColors()).isEmpty());
    EXPECT_TRUE(runTask(cache.getIndexGroupRoots()).isEmpty());
    EXPECT_TRUE(runTask(cache.getIndexGroupEnabled()).isEmpty());
    // A getter can write, since the first read migrates older keys, so an empty store must be seen
    // to stay empty.
    EXPECT_TRUE(storage.values.isEmpty());
    // Names alone are not migrated.
    storage.values.insert("index_group_names", R"({"g":"x"})");
    EXPECT_TRUE(runTask(cache.getIndexGroupNames()).isEmpty());
    EXPECT_FALSE(storage.values.contains("index_groups"));
}

TEST_F(IndexGroupCacheTest, OlderKeysAreMigratedOnce) {
    storage.values.insert("index_group_colors", R"({"A":4278190335})");
    storage.values.insert("index_group_roots", R"({"B":["كتب","قول"]})");
    const auto colors = runTask(cache.getIndexGroupColors());
    // B is known only from the roots, so it is migrated with a null colour, which the colour
    // getter reports as 0.
    EXPECT_EQ(colors, (QMap<QString, quint32>{{"A", 4278190335u}, {"B", 0}}));
    const QJsonObject groups = stored();
    EXPECT_EQ(groups.value("A").toObject(),
              QJsonDocument::fromJson(R"({"c":4278190335,"r":[],"n":"","t":"","i":""})").object());
    EXPECT_EQ(groups.value("B").toObject(),
              QJsonDocument::fromJson(R"({"c":null,"r":["كتب","قول"],"n":"","t":"","i":""})").object());
    EXPECT_TRUE(storage.values.contains("index_group_colors"));  // older keys stay
    EXPECT_EQ(runTask(cache.getIndexGroupRoots()).value("B"), (QStringList{"كتب", "قول"}));
}

TEST_F(IndexGroupCacheTest, WrongShapesFailAndWriteNothing) {
    // In turn: broken text, a list at the top, a group that is not an object, a colour as text, a
    // root that is a number.
    for (const char* bad : {"{", "[]", R"({"g":1})", R"({"g":{"c":"red"}})", R"({"g":{"r":[1]}})"}) {
        store(bad);
        EXPECT_THROW(runTask(cache.getIndexGroupColors()), app::ParsingException) << bad;
        EXPECT_THROW(runTask(cache.saveIndexGroupColors({{"g", 1}})), app::ParsingException) << bad;
        // A save reads before it writes, so it fails on the bad text and leaves it exactly as it
        // was.
        EXPECT_EQ(storage.values.value("index_groups"), QString::fromUtf8(bad));
    }
}

TEST_F(IndexGroupCacheTest, ColoursMergeAndEnabledFlagsApplyToStoredGroupsOnly) {
    store(R"({"s2":{"c":1,"r":["ربب"],"n":"البقرة","t":"surah","i":"2","e":false}})");
    // s2 exists, so only its colour goes from 1 to 5 and its roots remain; new does not exist and
    // is created with empty members.
    runTask(cache.saveIndexGroupColors({{"s2", 5}, {"new", 7}}));
    EXPECT_EQ(stored().value("s2").toObject().value("r").toArray().size(), 1);
    EXPECT_EQ(stored().value("s2").toObject().value("c").toInt(), 5);
    EXPECT_EQ(stored().value("new").toObject(), QJsonDocument::fromJson(R"({"c":7,"r":[],"n":"","t":"","i":""})").object());
    // new has no stored flag and reads as enabled, while s2 keeps its false through the colour
    // save.
    EXPECT_EQ(runTask(cache.getIndexGroupEnabled()), (QMap<QString, bool>{{"new", true}, {"s2", false}}));

    // Unlike colours, flags never create a group, so missing is ignored.
    runTask(cache.saveIndexGroupEnabled({{"missing", false}, {"new", false}}));
    EXPECT_FALSE(stored().contains("missing"));
    EXPECT_EQ(runTask(cache.getIndexGroupEnabled()), (QMap<QString, bool>{{"new", false}, {"s2", false}}));

    // A full save replaces everything, and every group reads as enabled again.
    runTask(cache.saveIndexGroupsFull({{"x", 9}}, {{"y", {"علم"}}}, {{"x", "X"}}, {{"y", "letter"}}, {}));
    EXPECT_EQ(runTask(cache.getIndexGroupEnabled()), (QMap<QString, bool>{{"x", true}, {"y", true}}));
    // The groups are the union of the names in the given maps: x comes from the colours, y from
    // the roots, and y without a colour reads as 0.
    EXPECT_EQ(runTask(cache.getIndexGroupColors()), (QMap<QString, quint32>{{"x", 9}, {"y", 0}}));
    EXPECT_EQ(runTask(cache.getIndexGroupType()).value("y"), "letter");
}

// Operations started together (none awaited before the next begins) all keep their change.
TEST_F(IndexGroupCacheTest, OverlappingOperationsLoseNothing) {
    store(R"({"a":{"c":1,"r":[],"n":"","t":"juz","i":"30"},"b":{"c":2,"r":[],"n":"","t":"","i":""}})");
    auto t1 = cache.saveIndexGroupColors({{"b", 22}});
    auto t2 = cache.saveIndexGroupEnabled({{"a", false}});
    auto t3 = cache.refreshIndexGroupCacheForJuz({{30, {"نبا"}}});
    auto t4 = cache.saveIndexGroupColors({{"c", 33}});
    // Awaited in the reverse of the starting order, so the result cannot depend on the order in
    // which callers collect it.
    runTask(std::move(t4));
    runTask(std::move(t3));
    runTask(std::move(t2));
    runTask(std::move(t1));
    const QJsonObject groups = stored();
    EXPECT_EQ(groups.value("b").toObject().value("c").toInt(), 22);
    // The default of true stands for a missing flag, so a lost change fails here and does not pass
    // as false.
    EXPECT_EQ(groups.value("a").toObject().value("e").toBool(true), false);
    EXPECT_EQ(groups.value("a").toObject().value("n").toString(), QStringLiteral("الجزء 30"));
    EXPECT_EQ(groups.value("c").toObject().value("c").toInt(), 33);
}

// A refresher takes the groups of its own type and looks up fresh data by their id, replacing name
// and roots. Where the id is no number ("x") or has no data (99), the group stays as it was.
TEST_F(IndexGroupCacheTest, RefreshersRenameAndReplaceRoots) {
    store(R"({
      "l":{"c":1,"r":[],"n":"","t":"letter","i":"ا"},
      "f":{"c":1,"r":[],"n":"","t":"freq","i":"12"},
      "jd":{"c":1,"r":[],"n":"","t":"juz_distinct","i":"30"},
      "j":{"c":1,"r":["old"],"n":"keep","t":"juz","i":"x"},
      "s":{"c":1,"r":[],"n":"","t":"surah","i":"2"},
      "sd":{"c":1,"r":[],"n":"","t":"surah_distinct","i":"2"},
      "tp":{"c":1,"r":[],"n":"","t":"topic","i":"7"},
      "none":{"c":1,"r":["z"],"n":"z","t":"surah","i":"99"}})");
    runTask(cache.refreshIndexGroupCacheForLetters({{"ا", {"امن"}}}));
    runTask(cache.refreshIndexGroupCacheForFreq({{12, {"علم"}}}));
    runTask(cache.refreshIndexGroupCacheForJuzDistinct({{30, {"نبا"}}}));
    runTask(cache.refreshIndexGroupCacheForJuz({{30, {"نبا"}}}));
    runTask(cache.refreshIndexGroupCacheForSurahs({{2, "البقرة", {"بقر"}}}));
    runTask(cache.refreshIndexGroupCacheForSurahDistinct({{2, "البقرة", {"بقر", "خاص"}}}));
    runTask(cache.refreshIndexGroupCacheForTopics({{7, "الصلاة", {"صلو"}}}));
    const auto names = runTask(cache.getIndexGroupNames());
    // The id and the fresh data use the bare alef, while the name shows it with a hamza.
    EXPECT_EQ(names.value("l"), QStringLiteral("حرف أ"));
    EXPECT_EQ(names.value("f"), QStringLiteral("12 مرة"));
    EXPECT_EQ(names.value("jd"), QStringLiteral("الجزء 30 - جذور مميزة"));
    EXPECT_EQ(names.value("j"), "keep");  // id is not a number
    EXPECT_EQ(names.value("s"), QStringLiteral("البقرة"));
    EXPECT_EQ(names.value("tp"), QStringLiteral("الصلاة"));
    EXPECT_EQ(names.value("none"), "z");  // no fresh data
    const auto roots = runTask(cache.getIndexGroupRoots());
    // s and sd share the id 2 and differ in type only, so sd must get the two roots of its own
    // refresh.
    EXPECT_EQ(roots.value("sd"), (QStringList{"بقر", "خاص"}));
    EXPECT_EQ(roots.value("j"), QStringList{"old"});
    EXPECT_EQ(roots.value("l"), QStringList{"امن"});
}

TEST_F(IndexGroupCacheTest, RefresherWithoutChangesDoesNotWrite) {
    // The group leaves out most members, so a needless rewrite that filled them in would show when
    // the raw text is compared.
    storage.values.insert("index_groups", R"({"j":{"t":"juz","i":"1"}})");
    runTask(cache.refreshIndexGroupCacheForJuz({{2, {"x"}}}));
    EXPECT_EQ(storage.values.value("index_groups"), R"({"j":{"t":"juz","i":"1"}})");
}

TEST(IndexGroupCacheStoreTest, WorkThatComesAfterItsStoreIsGoneTouchesNoStore) {
    const QString groups = QString::fromUtf8(R"({"l":{"c":1,"r":[],"n":"","t":"letter","i":"ا"}})");
    // An optional holds its value in place, so the second store gets the address of the first and
    // the address alone cannot tell the cache that its store is gone.
    std::optional<testing_support::MemoryStorageProvider> storage(std::in_place);
    app::IndexGroupCache cache(&*storage);
    storage.reset();
    // Another store where the first one was, as the next user's or the next test's may be.
    storage.emplace();
    storage->values.insert("index_groups", groups);
    // A refresh that resumes late does nothing; a read or a save says the store is closed.
    runTask(cache.refreshIndexGroupCacheForLetters({{"ا", {"امن"}}}));
    runTask(cache.refreshIndexGroupCacheForFreq({{1, {"علم"}}}));
    EXPECT_THROW(runTask(cache.getIndexGroupRoots()), std::runtime_error);
    EXPECT_THROW(runTask(cache.saveIndexGroupColors({{"l", 2}})), std::runtime_error);
    // Called without runTask, so here the exception comes straight from the call.
    EXPECT_THROW(cache.indexGroupsInOrder(), std::runtime_error);
    // The new store holds the text it was given and nothing else, so neither the refreshes nor the
    // failed save reached it.
    EXPECT_EQ(storage->values, (QHash<QString, QString>{{"index_groups", groups}}));
    // A cache of the live store reads it.
    app::IndexGroupCache fresh(&*storage);
    EXPECT_EQ(runTask(fresh.getIndexGroupType()).value("l"), "letter");
}

}  // namespace
