#include "app/data/repositories/mushaf.repository.h"
#include "app/data/repositories/quran.repository.h"
#include "app/infrastructure/errors/exceptions.h"
#include "tests/app/data/quran/quran_fixture.h"
#include "tests/support/held_worker.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using testing_support::runTask;

namespace {

class QuranRepositoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { quran_testing::SharedQuranDb::acquire(); }
    static void TearDownTestSuite() { quran_testing::SharedQuranDb::release(); }
    struct {
        app::DatabaseProviderImpl* provider = quran_testing::SharedQuranDb::provider();
    } db;
    testing_support::MemoryStorageProvider storage;
    app::QuranRepository repo{db.provider, &storage};
};

TEST_F(QuranRepositoryTest, SurahsComeInSurahOrder) {
    const auto surahs = runTask(repo.getQuranSurahs());
    ASSERT_EQ(surahs.size(), 8);
    EXPECT_EQ(surahs.first().id, 1);
    EXPECT_EQ(surahs.first().name, QStringLiteral("الفاتحة"));
    EXPECT_EQ(surahs.first().versesCount, 7);
    EXPECT_EQ(surahs.last().id, 114);
}

TEST_F(QuranRepositoryTest, VersesByKeyAndById) {
    const auto none = runTask(repo.getAyahsByVerseKey({}));
    EXPECT_TRUE(none.isEmpty());
    const auto some = runTask(repo.getAyahsByVerseKey({"8:6", "2:255", "9:999"}));
    ASSERT_EQ(some.size(), 2);  // the missing key is simply absent; database order
    EXPECT_EQ(some[0].verseKey, "2:255");
    EXPECT_EQ(some[1].verseKey, "8:6");
    EXPECT_FALSE(some[0].surahName.has_value());
    EXPECT_TRUE(some[0].highlightedWords.isEmpty());

    const auto byId = runTask(repo.getAyahsById(262));
    ASSERT_EQ(byId.size(), 1);
    EXPECT_EQ(byId[0].verseKey, "2:255");
    EXPECT_EQ(byId[0].page, 42);
    EXPECT_TRUE(runTask(repo.getAyahsById(5)).isEmpty());
}

TEST_F(QuranRepositoryTest, PageByAyahFallsBackToOne) {
    EXPECT_EQ(runTask(repo.getPageByAyah(8, 6)), 177);
    EXPECT_EQ(runTask(repo.getPageByAyah(2, 300)), 1);
}

TEST_F(QuranRepositoryTest, PageStartInfoTakesTheSmallestVerseOfEachPage) {
    const auto info = runTask(repo.getPageStartInfo());
    EXPECT_EQ(info.value(1), (app::PageStartInfo{1, 1}));
    EXPECT_EQ(info.value(604), (app::PageStartInfo{114, 6}));
    EXPECT_EQ(info.size(), 12);  // 1:1 and 1:2 share page 1
}

// The stored word numbers of the three verses are lowered above their thresholds.
TEST_F(QuranRepositoryTest, WordKeysOfTheCorrectedVerses) {
    struct Case {
        QString verse;
        int storedWord;
        QString key;
    };
    const QList<Case> cases = {
        {"2:181", 3, "2:181:3"}, {"2:181", 4, "2:181:3"}, {"2:181", 5, "2:181:4"}, {"2:181", 15, "2:181:14"},
        {"8:6", 4, "8:6:4"},     {"8:6", 5, "8:6:4"},     {"8:6", 13, "8:6:12"},   {"13:37", 8, "13:37:8"},
        {"13:37", 9, "13:37:8"}, {"13:37", 10, "13:37:9"}, {"2:255", 5, "2:255:5"}, {"1:1", 1, "1:1:1"},
    };
    for (const Case& c : cases) {
        const auto rows = runTask(db.provider->rawQuery(
            "SELECT id FROM word WHERE surah || ':' || ayah = ? AND word = ?", {c.verse, c.storedWord}));
        ASSERT_EQ(rows.size(), 1) << c.verse.toStdString() << " " << c.storedWord;
        const int id = rows[0].value("id").toInt();
        const auto words = runTask(repo.getQuranWords(id, id));
        ASSERT_EQ(words.size(), 1);
        EXPECT_EQ(words[0].location, c.key) << c.verse.toStdString() << " stored " << c.storedWord;
        EXPECT_EQ(words[0].location.section(':', 2).toInt(), words[0].word);
    }
}

TEST_F(QuranRepositoryTest, WordRangeIsOrderedAndTyped) {
    const auto words = runTask(repo.getQuranWords(1, 5));
    ASSERT_EQ(words.size(), 5);
    EXPECT_EQ(words[0].location, "1:1:1");
    EXPECT_EQ(words[1].type, app::WordType::name);
    EXPECT_EQ(words[1].base, QStringLiteral("الله"));
    EXPECT_EQ(words[4].type, app::WordType::end);
    EXPECT_FALSE(words[4].base.has_value());
}

TEST_F(QuranRepositoryTest, VerseSearchNeedsEveryWordAndEscapesWildcards) {
    const auto both = runTask(repo.searchAyahs({QStringLiteral("الحمد"), QStringLiteral("لله")}));
    QStringList keys;
    for (const auto& a : both) keys << a.verseKey;
    EXPECT_EQ(keys, (QStringList{"1:2", "6:1", "45:36"}));
    // The text keeps آمنا; the folded query finds it.
    const auto believed = runTask(repo.searchAyahs({QStringLiteral("امنا")}));
    ASSERT_FALSE(believed.isEmpty());
    EXPECT_EQ(believed[0].verseKey, "2:8");
    // User text never acts as a pattern.
    EXPECT_TRUE(runTask(repo.searchAyahs({"%"})).isEmpty());
    EXPECT_TRUE(runTask(repo.searchAyahs({"_"})).isEmpty());
    EXPECT_TRUE(runTask(repo.searchAyahs({"\\"})).isEmpty());
    EXPECT_TRUE(runTask(repo.searchAyahs({QStringLiteral("ال%له")})).isEmpty());
}

TEST_F(QuranRepositoryTest, WordSearchPasses) {
    // Pass 1 gives one word per (type, base); the hamza variant finds the base أمن.
    const auto found = runTask(repo.searchWords(QStringLiteral("امن")));
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found[0].location, "2:8:5");
    EXPECT_EQ(found[0].base, QStringLiteral("أمن"));
    QSet<QString> locations;
    for (const auto& w : found) {
        EXPECT_FALSE(locations.contains(w.location)) << w.location.toStdString();
        locations.insert(w.location);
    }
    EXPECT_TRUE(locations.contains("2:8:11"));  // a later pass adds the other word of the base

    const auto god = runTask(repo.searchWords(QStringLiteral("الله")));
    ASSERT_FALSE(god.isEmpty());
    EXPECT_EQ(god[0].location, "1:1:2");
    EXPECT_EQ(god[0].type, app::WordType::name);
    // The first pass is the leading run of distinct (type, base) pairs of the exact base: one
    // here, and the later passes add further words of that base.
    int firstPass = 0;
    QSet<QString> groups;
    for (const auto& w : god) {
        const QString group = QString::number(int(w.type)) + '|' + w.base.value_or(QString());
        if (w.base != QStringLiteral("الله") || groups.contains(group)) break;
        groups.insert(group);
        ++firstPass;
    }
    EXPECT_EQ(firstPass, 1);
    ASSERT_GE(god.size(), 2);
    EXPECT_EQ(god[1].base, QStringLiteral("الله"));
    EXPECT_LE(god.size(), 1 + 3 + 5 + 50);

    const auto roots = runTask(repo.searchWords(QStringLiteral("الله"), true));
    for (const auto& w : roots) EXPECT_EQ(w.type, app::WordType::root) << w.location.toStdString();
    EXPECT_TRUE(runTask(repo.searchWords(QStringLiteral("%"))).isEmpty());
}

// A search's owner may close while its first query runs (a screen's fixture or service going):
// the search then ends with a failure instead of going on in the repository that is gone.
TEST_F(QuranRepositoryTest, AWordSearchWhoseRepositoryWentDuringAQueryFailsWithoutIt) {
    for (const bool scan : {false, true}) {
        SCOPED_TRACE(scan ? "scan" : "index");
        auto gone = std::make_unique<app::QuranRepository>(db.provider, &storage);
        // The worker is held, so the first query surely waits: a quick one could otherwise end
        // before its await and the whole search with it.
        testing_support::HeldWorker held([this](auto job) { return db.provider->runOnDatabase(std::move(job)); });
        auto search = scan ? gone->searchWordsByScan(QStringLiteral("امن")) : gone->searchWords(QStringLiteral("امن"));
        gone.reset();
        held.release();
        EXPECT_THROW(runTask(std::move(search)), std::runtime_error);
    }
}

TEST_F(QuranRepositoryTest, MushafReads) {
    app::MushafRepository mushaf(db.provider);
    const auto chapters = runTask(mushaf.getChapters());
    ASSERT_EQ(chapters.size(), 8);
    EXPECT_EQ(chapters[1].id, 2);
    const auto words = runTask(mushaf.getWordRange(3476, 3478));
    ASSERT_EQ(words.size(), 3);
    EXPECT_EQ(words[1].value("word").toInt(), 4);  // raw, before correction
    EXPECT_TRUE(words[1].contains("code_v4"));
    EXPECT_FALSE(words[1].contains("simple"));
    const auto lines = runTask(mushaf.getPageLines(1));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].value("line_type").toString(), "surah_name");
    EXPECT_TRUE(lines[0].value("first_word_id").isNull());
    const auto map = runTask(mushaf.getVerseToPageMap());
    EXPECT_EQ(map.size(), 13);
    EXPECT_EQ(map.value("13:37"), 254);
}

}  // namespace
