// The reader's search over the shipped database: the debounce on the virtual clock, surah
// matching, verses grouped by surah, option changes and the newest answer winning.
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "tests/app/presentation/mushaf/mushaf_controllers_fixture.h"

using namespace app;
using namespace mushaf_testing;

namespace {

// Drives MushafSearchController over the shipped verses and surah names, with a fresh controller
// for each test. Text goes in through onSearchTextChanged, or a search is started directly, and
// the outcome is read from the controller's observable values with peek. The debounce moves only
// with clock.advance, while verse answers come back asynchronously, so tests advance the clock
// first and then wait with settle. TearDown closes the controller before the base fixture takes
// its data down.
class SearchTest : public ReaderControllersTest {
protected:
    void SetUp() override {
        ReaderControllersTest::SetUp();
        search = std::make_shared<MushafSearchController>(quran.get(), shipped->pages);
        search->onInit();
    }
    void TearDown() override {
        search->closeNow();
        ReaderControllersTest::TearDown();
    }
    QList<int> matchedSurahs() const {
        QList<int> ids;
        for (const auto& s : search->surahMatches.peek()) ids << s.id;
        return ids;
    }
    QStringList groupNames() const {
        QStringList names;
        for (const auto& g : search->resultsBySurah.peek()) names << g.first;
        return names;
    }
    // Use this only for a query that must find verses, as an empty answer never meets the
    // condition. A count left by an earlier search meets it at once.
    bool waitForResults() {
        return settle([&] { return search->resultCount.peek() > 0; });
    }
    std::shared_ptr<MushafSearchController> search;
};

}  // namespace

TEST_F(SearchTest, TypingSearchesVersesAfter350QuietMilliseconds) {
    search->onSearchTextChanged(QString::fromUtf8("مو"));
    clock.advance(200);
    search->onSearchTextChanged(QString::fromUtf8(" موسى "));
    // The second text restarts the delay. A timer kept from the first would have fired 350 ms
    // after it, but this point is 200 + 349 = 549 ms after it and still no search has started.
    clock.advance(MushafSearchController::kDebounceMs - 1);
    EXPECT_EQ(search->searchesStarted(), 0);
    clock.advance(1);
    EXPECT_EQ(search->searchesStarted(), 1);
    ASSERT_TRUE(waitForResults());
    const auto& groups = search->resultsBySurah.peek();
    ASSERT_FALSE(groups.isEmpty());
    EXPECT_EQ(groups.first().first, QString::fromUtf8("البقرة"));  // groups in the order of their first verse
    int total = 0;
    QSet<QString> seen;
    for (const auto& [name, verses] : groups) {
        EXPECT_FALSE(seen.contains(name));
        seen.insert(name);
        total += int(verses.size());
        for (int i = 1; i < verses.size(); ++i) EXPECT_LE(verses[i - 1].page, verses[i].page);
        // Surah numbers start at 1 and the chapter list at 0, hence the minus one.
        for (const auto& v : verses) EXPECT_EQ(shipped->chapters.at(v.surah - 1).name, name);
    }
    EXPECT_EQ(total, search->resultCount.peek());
}

TEST_F(SearchTest, SurahNamesMatchByTheirStartThenAnywhere) {
    const struct {
        const char* text;
        QList<int> want;
    } cases[] = {
        {"سورة البقرة", {2}},
        {"ال", {1, 2, 3}},         // آل عمران starts with a plain alef once folded
        {"ب", {}},
        {"نعام", {6}},
        {"زززز", {}},
    };
    // The clock is not advanced here: surah names are matched within the call, without the
    // debounce that verses wait for.
    for (const auto& c : cases) {
        search->onSearchTextChanged(QString::fromUtf8(c.text));
        EXPECT_EQ(matchedSurahs(), c.want) << c.text;
    }
}

TEST_F(SearchTest, OneLetterClearsTheVersesAndAModeChangeSearchesAtOnce) {
    search->onSearchTextChanged(QString::fromUtf8("الرحمن"));
    clock.advance(MushafSearchController::kDebounceMs);
    ASSERT_TRUE(waitForResults());
    const int contains = search->resultCount.peek();
    search->setSearchModeIndex(0);  // exact: no debounce
    EXPECT_EQ(search->searchMode(), SearchMode::exact);
    // The count is already positive from the first search, so waitForResults would return at once;
    // the wait is for a different count instead.
    ASSERT_TRUE(settle([&] { return search->resultCount.peek() != contains; }));
    EXPECT_LT(search->resultCount.peek(), contains);
    search->onSearchTextChanged(QString::fromUtf8("ر"));
    clock.advance(MushafSearchController::kDebounceMs);
    settle();
    EXPECT_EQ(search->resultCount.peek(), 0);
    EXPECT_TRUE(search->resultsBySurah.peek().isEmpty());
    EXPECT_TRUE(search->surahMatches.peek().isEmpty());
    // The consecutive toggle searches only a query of two characters or more.
    const int started = search->searchesStarted();
    // The text is still the single letter, so the flag flips but searchesStarted stays as it was.
    search->toggleConsecutiveWords();
    EXPECT_TRUE(search->consecutiveWords.peek());
    EXPECT_EQ(search->searchesStarted(), started);
    search->onSearchTextChanged({});
    search->setSearchModeIndex(2);
    EXPECT_TRUE(search->resultsBySurah.peek().isEmpty());
}

TEST_F(SearchTest, OnlyTheNewestSearchesAnswerIsShown) {
    auto older = search->searchAyahs(QString::fromUtf8("الرحمن"), false, SearchMode::contains);
    auto newer = search->searchAyahs(QString::fromUtf8("موسى"), false, SearchMode::contains);
    // The order of the searchAyahs calls decides which search is newest, not the order of
    // finishing. Finishing the older one last gives it the chance to overwrite the newer answer,
    // which it must not take.
    testing_support::runTask(std::move(newer));
    testing_support::runTask(std::move(older));
    // Without this check an empty result would let the loop below pass without comparing anything.
    ASSERT_FALSE(search->resultsBySurah.peek().isEmpty());
    for (const auto& [name, verses] : search->resultsBySurah.peek())
        for (const auto& v : verses) EXPECT_TRUE(v.text.contains(QString::fromUtf8("موسى"))) << v.verseKey.toStdString();
}

TEST_F(SearchTest, ThePullRevealsThePanelAndItsEndOpensOrCloses) {
    search->dragUpdate(0.25);
    EXPECT_DOUBLE_EQ(search->pullProgress(), 0.25);
    EXPECT_FALSE(search->isOpen.peek());
    search->dragEnd(false);
    EXPECT_DOUBLE_EQ(search->pullProgress(), 0);
    // Progress is clamped to the range 0 to 1, so 7 reads as 1. Only dragEnd decides whether the
    // panel counts as open.
    search->dragUpdate(7);
    EXPECT_DOUBLE_EQ(search->pullProgress(), 1);
    search->dragEnd(true);
    EXPECT_TRUE(search->isOpen.peek());
    search->close();
    EXPECT_FALSE(search->isOpen.peek());
}
