// The repositories and the service over the Quran database the app ships.
#include "app/data/repositories/mushaf.repository.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/models/quran/word_keys.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "tests/support/async.h"
#include "tests/support/memory_storage.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "test_dirs.h"

using testing_support::runTask;

namespace {

// The suite opens the shipped database once through a shared provider, while each test gets its
// own memory storage and repository over it. The tests query the repository or the service and
// often compare the result with raw SQL on the same provider, so a fault in the search code cannot
// hide in the expected values.
class ShippedQuranDatabase : public ::testing::Test {
protected:
    // Runs once, before the first test and before any fixture is built, so the repo member finds a
    // provider that is already set. The provider's support folder lies in the temporary directory,
    // apart from the shipped data.
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        provider = new app::DatabaseProviderImpl(dir->filePath("support"),
                                                 (testdirs::data() + QStringLiteral("/assets/data/quran-v4.db")));
        runTask(provider->init());
    }
    static void TearDownTestSuite() {
        // The provider goes first, because deleting the directory object removes the folder the
        // provider was given.
        delete provider;
        delete dir;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a missing database gives
        // one plain message per test instead of many failed expectations.
        if (!QFile::exists((testdirs::data() + QStringLiteral("/assets/data/quran-v4.db")))) FAIL() << "not built";
    }
    static inline QTemporaryDir* dir = nullptr;
    static inline app::DatabaseProviderImpl* provider = nullptr;
    testing_support::MemoryStorageProvider storage;
    // Takes the address of storage, so it must stay declared after it.
    app::QuranRepository repo{provider, &storage};
};

TEST_F(ShippedQuranDatabase, WholeQuran) {
    const auto surahs = runTask(repo.getQuranSurahs());
    ASSERT_EQ(surahs.size(), 114);
    // The ids must run without gaps in list order: index 0 holds surah 1 and index 113 holds surah
    // 114. The next check relies on this when it reads surah 2 at index 1.
    for (int i = 0; i < surahs.size(); ++i) EXPECT_EQ(surahs[i].id, i + 1);
    EXPECT_EQ(surahs[1].versesCount, 286);
    int verses = 0;
    for (const auto& s : surahs) verses += s.versesCount;
    EXPECT_EQ(verses, 6236);
    // The same total is reached in two ways, as the sum of the per-surah counts and as the rows of
    // the verse table, so the two cannot drift apart unnoticed.
    const auto count = runTask(provider->rawQuery("SELECT COUNT(*) AS n FROM verse"));
    EXPECT_EQ(count[0].value("n").toInt(), 6236);

    const auto starts = runTask(repo.getPageStartInfo());
    EXPECT_EQ(starts.size(), 604);
    EXPECT_EQ(starts.value(1), (app::PageStartInfo{1, 1}));
    const auto map = runTask(app::MushafRepository(provider).getVerseToPageMap());
    EXPECT_EQ(map.size(), 6236);
    // The last verse must fall on the last of the 604 pages counted above.
    EXPECT_EQ(map.value("114:6"), 604);
}

// The word table numbers some words one higher than the repository reports them. Each case names a
// stored number and the number that must appear in the word's location.
TEST_F(ShippedQuranDatabase, CorrectedVersesShareOneWordNumber) {
    struct Case {
        int surah, ayah, stored, corrected;
    };
    // In 2:181 the stored words 3 and 4 both come out as 3. In 13:37 the stored 8 and 9 share 8,
    // and the stored 10 becomes 9, so words after a shared number move down too.
    for (const Case c : {Case{2, 181, 3, 3}, Case{2, 181, 4, 3}, Case{8, 6, 4, 4}, Case{8, 6, 5, 4}, Case{13, 37, 8, 8},
                         Case{13, 37, 9, 8}, Case{13, 37, 10, 9}}) {
        // The row is found by its stored number and only its id is passed on. Reading the range id
        // to id through the repository then shows the corrected location for that single word.
        const auto rows = runTask(provider->rawQuery("SELECT id FROM word WHERE surah = ? AND ayah = ? AND word = ?",
                                                     {c.surah, c.ayah, c.stored}));
        ASSERT_EQ(rows.size(), 1);
        const int id = rows[0].value("id").toInt();
        const auto words = runTask(repo.getQuranWords(id, id));
        ASSERT_EQ(words.size(), 1);
        EXPECT_EQ(words[0].location, app::wordKeyOf(c.surah, c.ayah, c.corrected));
    }
}

TEST_F(ShippedQuranDatabase, SearchFindsRealVerses) {
    app::QuranService service(&repo);
    const auto found = runTask(service.searchAyahs(QStringLiteral("الحمد لله رب العالمين"), app::SearchMode::exact, true));
    ASSERT_TRUE(found.has_value());
    ASSERT_FALSE(found->isEmpty());
    EXPECT_EQ(found->first().verseKey, "1:2");
    // Highlighted positions count from 1, so the four words of the query give 1 to 4.
    EXPECT_EQ(found->first().highlightedWords, (QList<int>{1, 2, 3, 4}));
    const auto kursi = runTask(repo.getAyahsByVerseKey({"2:255"}));
    ASSERT_EQ(kursi.size(), 1);
    // The verse is folded before the comparison, so the expected opening can be written without
    // vowel marks or hamza forms.
    EXPECT_TRUE(app::normalizeArabicRoot(kursi[0].uthmani).startsWith(QStringLiteral("الله لا اله الا هو الحي القيوم")));
    const auto words = runTask(repo.searchWords(QStringLiteral("كتب"), true));
    ASSERT_FALSE(words.isEmpty());
    EXPECT_EQ(words[0].base, QStringLiteral("كتب"));
}

// The text keeps its hamza forms: every query, typed with or without them, finds each verse
// that holds the printed form, and nothing that does not hold the folded one.
TEST_F(ShippedQuranDatabase, VerseSearchFindsHamzaSpellings) {
    app::QuranService service(&repo);
    struct Case {
        const char* query;
        const char* printed;  // a form the text holds
        bool consecutive;
    };
    // The second case is typed without the hamza and must still find the verses that print it.
    // Only the last case asks for consecutive words.
    for (const Case c : {Case{"الأرض", "الأرض", false}, Case{"الارض", "الأرض", false}, Case{"آمنوا", "آمنوا", false},
                         Case{"أنزل", "أنزل", false}, Case{"إله", "إله", false},
                         Case{"السماوات والأرض", "السماوات والأرض", true}}) {
        const QString query = QString::fromUtf8(c.query);
        const auto found = runTask(service.searchAyahs(query, app::SearchMode::contains, c.consecutive));
        ASSERT_TRUE(found.has_value()) << c.query;
        QSet<QString> keys;
        for (const auto& ayah : *found) {
            keys.insert(ayah.verseKey);
            EXPECT_FALSE(ayah.highlightedWords.isEmpty()) << ayah.verseKey.toStdString();
            // First direction: no hit may be wrong. Every folded query word must occur in the
            // folded verse, though this check does not test that the words are adjacent.
            const QString folded = app::normalizeArabicRoot(ayah.text);
            for (const QString& word : app::normalizeArabicRoot(query).split(' '))
                EXPECT_TRUE(folded.contains(word)) << c.query << " " << ayah.verseKey.toStdString();
        }
        // Second direction: no verse may be missed. LIKE runs on the unfolded text with the
        // printed form, so the expected verses do not depend on the folding or on the service.
        const auto holding = runTask(provider->rawQuery("SELECT verse_key FROM verse WHERE text LIKE ?",
                                                        {QStringLiteral("%") + QString::fromUtf8(c.printed) + '%'}));
        // Without a matching row the loop below would check nothing and the case would pass
        // unnoticed.
        ASSERT_FALSE(holding.isEmpty()) << c.printed;
        for (const auto& row : holding)
            EXPECT_TRUE(keys.contains(row.value("verse_key").toString())) << c.query << " misses " << row.value("verse_key").toString().toStdString();
    }
    const auto god = runTask(service.searchAyahs(QString::fromUtf8("إله"), app::SearchMode::exact));
    ASSERT_TRUE(god.has_value());
    QStringList keys;
    for (const auto& ayah : *god) keys << ayah.verseKey;
    EXPECT_TRUE(keys.contains("2:255"));
}

TEST_F(ShippedQuranDatabase, WordSearchFindsHamzaSurfaceForms) {
    const auto words = runTask(repo.searchWords(QString::fromUtf8("انزل")));
    QStringList locations;
    for (const auto& w : words) locations << w.location;
    EXPECT_TRUE(locations.contains("2:4:4")) << locations.join(' ').toStdString();  // أنزل
    // Both particles that fold alike come back, each with its own base.
    const auto particles = runTask(repo.searchWords(QString::fromUtf8("ان")));
    QSet<QString> bases;
    // The base is optional, so it is tested before it is read. Other word types that fold to the
    // same letters are left out.
    for (const auto& w : particles)
        if (w.type == app::WordType::harf && w.base) bases.insert(*w.base);
    EXPECT_TRUE(bases.contains(QString::fromUtf8("إن")));
    EXPECT_TRUE(bases.contains(QString::fromUtf8("أن")));
}

// The index must give exactly the scan's words in the scan's order, for every kind of query.
TEST_F(ShippedQuranDatabase, IndexedWordSearchMatchesTheScan) {
    // The three names are looked up first, so the comparison below is only made on a database that
    // holds the index.
    const auto tables = runTask(provider->rawQuery(
        "SELECT COUNT(*) AS n FROM sqlite_master WHERE name IN ('word_fold', 'word_form', 'word_form_trigram')"));
    ASSERT_EQ(tables[0].value("n").toInt(), 3) << "the shipped database lacks the word search index";
    const char* queries[] = {
        // common
        "الله", "من", "قال", "رب", "كتب", "رحم", "علم",
        // rare
        "زنجبيل", "سجيل", "قسورة", "كهيعص",
        // no match
        "ققق", "ظظ", "xyz", "نننننن",
        // one and two letters
        "ب", "ا", "ظ", "ء", "ئ", "لا", "يا",
        // hamza forms, folded and not
        "انزل", "أنزل", "ان", "إن", "أن", "امن", "آمن", "مؤمن", "سماء", "سوء", "ٱلله", "شيء", "سئل",
        // spaces, wildcards, ASCII, nothing
        "بسم الله", "%", "_", "\\", "a%b", "ABC", ""};
    for (const char* text : queries) {
        // Each query runs for words and for roots alone, since both modes have to agree with the
        // scan.
        for (const bool justRoots : {false, true}) {
            // Both calls get the same folded text, so a difference can only come from the lookup
            // itself.
            const QString query = app::normalizeArabicRoot(QString::fromUtf8(text));
            const auto scanned = runTask(repo.searchWordsByScan(query, justRoots));
            const auto indexed = runTask(repo.searchWords(query, justRoots));
            QStringList scannedKeys, indexedKeys;
            for (const auto& w : scanned) scannedKeys << w.location;
            for (const auto& w : indexed) indexedKeys << w.location;
            // Lists are compared, not sets, so order and repeated locations count as well. Queries
            // such as the empty one need only give the same answer both ways; what that answer is
            // stays open.
            EXPECT_EQ(indexedKeys, scannedKeys) << text << (justRoots ? " (roots)" : "");
        }
    }
}

}  // namespace
