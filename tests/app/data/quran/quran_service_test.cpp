/*
 * Checks the Quran service against the sample database: verse search with its highlighted word
 * numbers, the surah list, the last page, the khatma bookmark and the display settings. Searches
 * run from the service through the repository to the database, while settings go through the same
 * repository to a storage provider. Most tests read or plant the stored strings directly, so they
 * check the stored form as well as the value that comes back. The database is shared by the whole
 * suite and has to be acquired before a fixture object is built. Two tests go further: one
 * destroys the service during a read, the other writes real files and opens them again.
 */
#include "app/data/repositories/quran_settings.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "tests/app/data/quran/quran_fixture.h"
#include "tests/support/held_worker.h"
#include "tests/support/memory_storage.h"
#include "tests/support/reused_place.h"

#include "platform/storage/key_value_container.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using app::SearchMode;
using testing_support::runTask;

namespace {

// GoogleTest builds a new fixture object for each test, so storage, repository and service start
// empty while the costly database stays. A setting saved in one test therefore cannot show up in
// the next.
class QuranServiceTest : public ::testing::Test {
protected:
    // Has to run before the first fixture object exists, because the db member calls provider(),
    // which dereferences the shared instance without a null check.
    static void SetUpTestSuite() { quran_testing::SharedQuranDb::acquire(); }
    static void TearDownTestSuite() { quran_testing::SharedQuranDb::release(); }
    // Members are initialised in the order they are declared, and repo reads db.provider and the
    // address of storage, so both must stand above it. The pointer is borrowed; SharedQuranDb owns
    // the provider.
    struct {
        app::DatabaseProviderImpl* provider = quran_testing::SharedQuranDb::provider();
    } db;
    testing_support::MemoryStorageProvider storage;
    app::QuranRepository repo{db.provider, &storage};
    // Declared last because it works through repo. Destruction runs in reverse order, so the
    // service goes before the repository and the storage it depends on.
    app::QuranService service{&repo};

    // Reduces a search to verse key and highlighted word numbers. The map sorts by key, so the
    // order of the verses in the answer is not compared. A failed search records a test failure
    // besides giving an empty map, so a case that expects no verses cannot pass by failing.
    QMap<QString, QList<int>> search(const QString& query, SearchMode mode, bool consecutive = false) {
        const auto result = runTask(service.searchAyahs(query, mode, consecutive));
        EXPECT_TRUE(result.has_value());
        QMap<QString, QList<int>> out;
        // EXPECT_TRUE does not stop the function, so the result needs its own check before it is
        // dereferenced.
        if (result)
            for (const auto& a : *result) out.insert(a.verseKey, a.highlightedWords);
        return out;
    }
};

// The rows for one word show how the modes differ. For "الله", exact leaves out 2:8, where word 6
// is "بالله", and 3:26, where word 2 is "اللهم". startsWith adds 3:26 only, and contains adds
// both.
TEST_F(QuranServiceTest, SearchModes) {
    struct Case {
        QString query;
        SearchMode mode;
        bool consecutive;
        // Verse key to the word numbers to highlight, counted from 1: {"1:1", {2}} means the
        // second word of 1:1.
        QMap<QString, QList<int>> expected;
    };
    const QList<Case> cases = {
        // Only where the two words stand together; 45:36 has them apart and in the other order.
        {"الحمد لله", SearchMode::contains, true, {{"1:2", {1, 2}}, {"6:1", {1, 2}}}},
        {"الحمد لله", SearchMode::contains, false, {{"1:2", {1, 2}}, {"6:1", {1, 2}}, {"45:36", {1, 2}}}},
        {"الحمد لله", SearchMode::exact, false, {{"1:2", {1, 2}}, {"6:1", {1, 2}}}},
        {"الله", SearchMode::exact, false, {{"1:1", {2}}, {"2:181", {11}}, {"2:255", {1}}, {"13:37", {15}}}},
        {"الله", SearchMode::contains, false,
         {{"1:1", {2}}, {"2:8", {6}}, {"2:181", {11}}, {"2:255", {1}}, {"3:26", {2}}, {"13:37", {15}}}},
        {"الله", SearchMode::startsWith, false, {{"1:1", {2}}, {"2:181", {11}}, {"2:255", {1}}, {"3:26", {2}}, {"13:37", {15}}}},
        {"بالله", SearchMode::exact, false, {{"2:8", {6}}}},
        {"اللهم", SearchMode::exact, false, {{"3:26", {2}}}},
        // Diacritics in the query are removed before matching.
        {"ٱللَّهُمَّ", SearchMode::exact, false, {{"3:26", {2}}}},
        // "يا" and the word after it share word 1.
        {"الناس", SearchMode::exact, false, {{"2:8", {2}}, {"2:21", {2}}, {"2:142", {4}}}},
        // Wildcards from the user match only themselves.
        {"%", SearchMode::contains, false, {}},
        {"_", SearchMode::contains, false, {}},
    };
    // EXPECT_EQ lets the remaining cases run after a mismatch, so the message has to name the
    // query, the mode and the flag to tell them apart.
    for (const Case& c : cases) {
        EXPECT_EQ(search(c.query, c.mode, c.consecutive), c.expected)
            << c.query.toStdString() << " mode " << int(c.mode) << " consecutive " << c.consecutive;
    }
}

// The first query holds nothing but diacritics, which are removed before matching, so no word is
// left, just as with blanks. Both give a failed result, unlike "%" above, which is a valid query
// that matches no verse.
TEST_F(QuranServiceTest, QueryWithoutWordsFails) {
    EXPECT_FALSE(runTask(service.searchAyahs(QStringLiteral("ًٌٍ"), SearchMode::contains)).has_value());
    EXPECT_FALSE(runTask(service.searchAyahs(QStringLiteral("   "), SearchMode::contains)).has_value());
}

// Needs no database, as both functions work on plain token lists. "يا" takes the number of the
// token after it: قال=1, يا and موسى=2, يا and قوم=3. When both tokens of one number match, as "يا
// ايها" does, the number is listed once. A verse that does not match gives nullopt rather than an
// empty list.
TEST(QuranSearchWords, VocativeSharesTheNextWordsNumber) {
    EXPECT_EQ(app::tokenWordNumbers({"يا", "ايها", "الناس"}), (QList<int>{1, 1, 2}));
    EXPECT_EQ(app::tokenWordNumbers({"قال", "يا", "موسى", "يا", "قوم"}), (QList<int>{1, 2, 2, 3, 3}));
    EXPECT_EQ(app::matchVerseWords({"يا", "ايها", "الناس"}, {"الناس"}, SearchMode::exact, false), (QList<int>{2}));
    EXPECT_EQ(app::matchVerseWords({"يا", "ايها", "الناس"}, {"يا", "ايها"}, SearchMode::exact, true), (QList<int>{1}));
    EXPECT_EQ(app::matchVerseWords({"a"}, {"a", "b"}, SearchMode::exact, true), std::nullopt);
}

TEST_F(QuranServiceTest, SurahsRefillTheObservableList) {
    auto* list = runTask(service.surahs());
    // The task hands back the address of the service's own list, so whoever already observes
    // surahList() sees the reload without taking a new object.
    EXPECT_EQ(list, &service.surahList());
    EXPECT_EQ(list->size(), 8);
    EXPECT_EQ(list->at(1).name, QStringLiteral("البقرة"));
}

// A reload whose service is destroyed while the table is read fills no list.
TEST_F(QuranServiceTest, SurahsOfADestroyedServiceFillNoList) {
    // Holding the database worker keeps the table read waiting, which leaves time to replace the
    // service while its load is under way.
    testing_support::HeldWorker held([this](auto job) { return db.provider->runOnDatabase(std::move(job)); });
    testing_support::ReusedPlace<app::QuranService> place(&repo);
    auto loading = place->surahs();
    // If the load had already finished, the rest would prove nothing about a service destroyed
    // midway, so the test stops here.
    ASSERT_FALSE(loading.isReady());
    app::QuranService& second = place.replace(&repo);
    // Must follow the replacement: the read may go on only once the first service is gone. The
    // waiting task then ends with OwnerClosed, and the list of the second service stays empty.
    held.release();
    EXPECT_THROW(runTask(std::move(loading)), app::OwnerClosed);
    EXPECT_EQ(second.surahList().size(), 0);
}

// Two values are kept apart: the stored page is whatever was given, while the observable page is
// held within 1 to 604. So 700 is stored as "700" but shown as 604, and 0 is shown as 1. With
// nothing stored, the last page reads as 1.
TEST_F(QuranServiceTest, LastPageIsStoredAsGivenAndShownClamped) {
    EXPECT_EQ(service.getLastPage(), 1);
    service.saveLastPage(700);
    EXPECT_EQ(storage.values.value("last_page"), "700");
    EXPECT_EQ(service.lastOpenedPage().peek(), 604);
    service.saveLastPage(0);
    EXPECT_EQ(service.lastOpenedPage().peek(), 1);

    // Plants the value directly and builds a second service on it, so that the clamp is also
    // checked for a page that comes from storage and not from a save.
    storage.values.insert("last_page", "700");
    app::QuranService next(&repo);
    EXPECT_EQ(next.getLastPage(), 700);
    EXPECT_EQ(next.lastOpenedPage().peek(), 604);
}

// Both ends of the range are covered: 1 and 604 are kept, while 0 and 605 are refused. A refused
// value, or text that is no number, reads as no bookmark and its key is removed from storage.
TEST_F(QuranServiceTest, KhatmaBookmarkIsValidatedWhenFirstRead) {
    struct Case {
        std::optional<QString> stored;
        std::optional<int> bookmark;
        bool keyRemains;
    };
    const QList<Case> cases = {
        {"605", std::nullopt, false}, {"0", std::nullopt, false},  {"-3", std::nullopt, false},
        {"abc", std::nullopt, false}, {"604", 604, true},           {"1", 1, true},
        {std::nullopt, std::nullopt, false},
    };
    for (const Case& c : cases) {
        // Each case gets its own store, repository and service, so a bookmark read in one case
        // cannot carry over to the next.
        testing_support::MemoryStorageProvider store;
        if (c.stored) store.values.insert("khatmaa_bookmark_page", *c.stored);
        app::QuranRepository r(db.provider, &store);
        app::QuranService s(&r);
        // The bookmark is read before the store is examined, because a bad key is expected to be
        // gone only after that read.
        EXPECT_EQ(s.khatmaaBookmarkPage().peek(), c.bookmark) << c.stored.value_or("none").toStdString();
        EXPECT_EQ(store.values.contains("khatmaa_bookmark_page"), c.keyRemains) << c.stored.value_or("none").toStdString();
    }
}

TEST_F(QuranServiceTest, TogglingTheBookmarkTwiceLeavesNothing) {
    service.toggleKhatmaaBookmarkForPage(10);
    EXPECT_EQ(service.khatmaaBookmarkPage().peek(), 10);
    EXPECT_EQ(storage.values.value("khatmaa_bookmark_page"), "10");
    // Toggling the page that is already marked clears the bookmark and removes its key, so storage
    // looks as if no bookmark had been set.
    service.toggleKhatmaaBookmarkForPage(10);
    EXPECT_EQ(service.khatmaaBookmarkPage().peek(), std::nullopt);
    EXPECT_FALSE(storage.values.contains("khatmaa_bookmark_page"));
    service.saveKhatmaaBookmarkPage(700);  // no range check on save
    EXPECT_EQ(service.khatmaaBookmarkPage().peek(), 700);
}

TEST_F(QuranServiceTest, SettingsDefaultsAndRoundTrips) {
    EXPECT_FALSE(service.getShowOccurrenceNumbers());
    EXPECT_FALSE(service.getColorFunctionalWords());
    EXPECT_EQ(service.getFunctionalWordsColor(), std::nullopt);
    const auto classes = runTask(service.getSelectedColorOccurences());
    // With nothing stored, the classes "1" to "5" come back switched on, whereas the root colours
    // start out empty.
    EXPECT_EQ(classes, (app::OrderedEntries<bool>{{"1", true}, {"2", true}, {"3", true}, {"4", true}, {"5", true}}));
    EXPECT_TRUE(runTask(service.getRootColors()).isEmpty());

    runTask(service.saveShowOccurrenceNumbers(true));
    EXPECT_EQ(storage.values.value("show_occurrence_numbers"), "true");
    EXPECT_TRUE(service.getShowOccurrenceNumbers());
    // An alpha of 0x80 shows that the transparency survives the round trip along with the three
    // colour channels.
    runTask(service.saveFunctionalWordsColor(QColor(0x11, 0x22, 0x33, 0x80)));
    EXPECT_EQ(service.getFunctionalWordsColor(), QColor(0x11, 0x22, 0x33, 0x80));
    runTask(service.saveRootColors({{"كتب", QColor(0xFF3CB44B)}}));
    EXPECT_EQ(runTask(service.getRootColors()), (app::OrderedEntries<QColor>{{"كتب", QColor(0xFF3CB44B)}}));
    // The colour is stored as an unsigned decimal number: 0xFF3CB44B is written as 4282168395,
    // which would not fit a signed 32-bit integer.
    EXPECT_EQ(storage.values.value("root_colors"), QString("{\"كتب\":%1}").arg(0xFF3CB44Bu));

    storage.values.insert("ayah_endings_color", "123");
    // Saving without a colour removes the key, so the setting reads as unset again.
    runTask(service.saveAyahEndingsColor());
    EXPECT_FALSE(storage.values.contains("ayah_endings_color"));
    storage.values.insert("show_occurrence_numbers", "yes");
    EXPECT_FALSE(service.getShowOccurrenceNumbers());  // unreadable reads as absent
    // This is valid JSON but an array where a map is expected. A malformed map throws, unlike the
    // malformed flag above, which reads as absent.
    storage.values.insert("root_enabled", "[1]");
    EXPECT_THROW(runTask(service.getRootEnabled()), app::ParsingException);
    runTask(service.saveAyahShareStyle("classic"));
    EXPECT_EQ(runTask(service.getAyahShareStyle()), QString("classic"));
}

// The word-colour maps come back in the order they were given, not sorted by key, from the
// files a new run reads.
TEST_F(QuranServiceTest, TheWordColourMapsKeepTheirOrderThroughTheFiles) {
    using app::OrderedEntries;
    // The keys are deliberately out of order, so that sorting would show. The counts 7, 12, 3
    // would become 12, 3, 7 when sorted as text and 3, 7, 12 when sorted as numbers.
    const OrderedEntries<quint32> roots{{"كتب", 0xFF3CB44Bu}, {"ءمن", 0xFF112233u}, {"abc", 0xFF445566u}};
    const OrderedEntries<bool> enabled{{"علم", true}, {"رحم", false}, {"كتب", true}};
    const OrderedEntries<quint32> counts{{"7", 0xFF00FF00u}, {"12", 0xFF0000FFu}, {"3", 0xFFFF0000u}};
    const OrderedEntries<bool> classes{{"5", true}, {"1", false}, {"30", true}};
    QTemporaryDir dir;
    {
        // This storage hides the fixture's in-memory one. The block ends its life, and the
        // writer's, before the containers are closed and opened again.
        auto storage = app::StorageProviderImpl::open(QStringLiteral("quran_order"), dir.path());
        app::QuranRepository writer{db.provider, storage.get()};
        runTask(writer.saveRootColors(roots));
        runTask(writer.saveRootEnabled(enabled));
        runTask(writer.saveOccurrencesColors(counts));
        runTask(writer.saveColorOccurences(classes));
        // A key given twice keeps its first place and its last value.
        runTask(writer.saveRootColors({{"رحم", 1u}, {"علم", 2u}, {"رحم", 3u}}));
    }
    platform::storage::KeyValueContainer::closeAllForTests();
    auto storage = app::StorageProviderImpl::open(QStringLiteral("quran_order"), dir.path());
    app::QuranRepository reader{db.provider, storage.get()};
    // The second save replaced the whole map, so none of the three earlier roots is left. Of the
    // repeated key, the first position and the last value, 3, remain.
    EXPECT_EQ(runTask(reader.getRootColors()), (OrderedEntries<quint32>{{"رحم", 3u}, {"علم", 2u}}));
    EXPECT_EQ(runTask(reader.getRootEnabled()), enabled);
    EXPECT_EQ(runTask(reader.getOccurrencesColors()), counts);
    EXPECT_EQ(runTask(reader.getSelectedColorOccurences()), classes);
    // Looks at the stored text itself, so the order is shown to be in the JSON and not restored
    // while reading.
    EXPECT_EQ(storage->getString("root_enabled"), QString::fromUtf8(R"({"علم":true,"رحم":false,"كتب":true})"));
    // Puts the three roots back, since the save with the repeated key had overwritten them, and
    // then reads them through the service as QColor.
    runTask(reader.saveRootColors(roots));
    app::QuranService service{&reader};
    const auto colors = runTask(service.getRootColors());
    ASSERT_EQ(colors.size(), roots.size());
    for (qsizetype i = 0; i < roots.size(); ++i) {
        EXPECT_EQ(colors[i].first, roots[i].first);
        EXPECT_EQ(colors[i].second, QColor::fromRgba(roots[i].second));
    }
    platform::storage::KeyValueContainer::closeAllForTests();
}

// The declared settings keep the keys earlier versions stored, and each codec writes what it reads.
TEST_F(QuranServiceTest, EveryQuranSettingKeepsItsStoredKeyAndRoundTrips) {
    namespace Q = app::QuranSettings;
    // These strings are what existing installations have on disk, so changing one would make the
    // saved setting unreachable. That holds for spelling too: "color_occurences" has to stay as it
    // is, although the setting is declared as colorOccurrences.
    const std::pair<QString, const char*> keys[] = {
        {Q::lastPage.storageKey(), "last_page"},
        {Q::khatmaaBookmarkPage.storageKey(), "khatmaa_bookmark_page"},
        {Q::showOccurrenceNumbers.storageKey(), "show_occurrence_numbers"},
        {Q::showOccurrenceNumbersForFunctional.storageKey(), "show_occurrence_numbers_for_functional"},
        {Q::colorFunctionalWords.storageKey(), "color_functional_words"},
        {Q::functionalWordsColor.storageKey(), "functional_words_color"},
        {Q::occurrenceNumbersTextColor.storageKey(), "occurrence_numbers_text_color"},
        {Q::ayahEndingsColor.storageKey(), "ayah_endings_color"},
        {Q::rootEnabled.storageKey(), "root_enabled"},
        {Q::rootColors.storageKey(), "root_colors"},
        {Q::occurrencesColors.storageKey(), "occurrences_colors"},
        {Q::colorOccurrences.storageKey(), "color_occurences"},
        {Q::quranThemeLight.storageKey(), "quran_theme_light"},
        {Q::quranThemeDark.storageKey(), "quran_theme_dark"},
        {Q::ayahShareStyle.storageKey(), "ayah_share_style"},
        {Q::rootShareStyle.storageKey(), "root_share_style"},
        {Q::ayahShareReciter.storageKey(), "ayah_share_reciter"},
    };
    for (const auto& [declared, stored] : keys) EXPECT_EQ(declared, QString::fromUtf8(stored));

    repo.saveLastPage(42);
    EXPECT_EQ(repo.getLastPage(), 42);
    runTask(repo.saveShowOccurrenceNumbersForFunctional(true));
    EXPECT_TRUE(repo.getShowOccurrenceNumbersForFunctional());
    runTask(repo.saveOccurrenceNumbersTextColor(0xFF112233u));
    // The repository gives the colour as a 64-bit number, because 0xFF112233 is 4279312947 and
    // exceeds a signed 32-bit integer.
    EXPECT_EQ(repo.getOccurrenceNumbersTextColor(), qint64(0xFF112233u));
    runTask(repo.saveColorOccurences({{"1", false}, {"7", true}}));
    EXPECT_EQ(runTask(repo.getSelectedColorOccurences()), (app::OrderedEntries<bool>{{"1", false}, {"7", true}}));
    runTask(repo.saveOccurrencesColors({{"7", 0xFF00FF00u}}));
    EXPECT_EQ(runTask(repo.getOccurrencesColors()), (app::OrderedEntries<quint32>{{"7", 0xFF00FF00u}}));
    runTask(repo.saveRootShareStyle("night"));
    EXPECT_EQ(runTask(repo.getRootShareStyle()), QString("night"));
    EXPECT_EQ(runTask(repo.getAyahShareReciter()), std::nullopt);
    // The JSON is a proper object, but its value is text where a colour number is expected, and
    // one such entry makes the whole read throw.
    storage.values.insert("occurrences_colors", R"({"7":"green"})");
    EXPECT_THROW(runTask(repo.getOccurrencesColors()), app::ParsingException);
}

}  // namespace
