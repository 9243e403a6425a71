// The reader's marks and ayah actions over the shipped database: flashes, presses and the
// studied word, noted verses from the notes, and the actions opened in the study pane or as a
// sheet with their root previews released at the right time.
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "tests/app/presentation/mushaf/mushaf_controllers_fixture.h"

using namespace app;
using namespace mushaf_testing;

namespace {

// Exercises MushafSelectionController with fakes for the notes and for the host of the ayah
// actions, both handed over through the Registry. A word's run taken from a shipped page goes
// through openActions and ends either in studyPane or in the host's showSheet, depending on
// studyPaneAvailable. The fakes record what reaches them, so a test can see which root previews
// are still held and which were released. The registry is shared by the whole process, so TearDown
// has to remove what a test put there.
struct FakeNotes : MushafNotesLink {
    platform::RxList<std::pair<int, int>> notes;
    QList<std::pair<int, int>> taps;
    const platform::RxBase& notesList() const override { return notes; }
    QList<std::pair<int, int>> notedVerses() const override { return notes.peek(); }
    void handleNoteTap(int surah, int verse) override { taps.append({surah, verse}); }
};

// The previews set holds the tags that are alive now, while removed keeps every release in order.
// Sheets are kept after closing so that a test can still inspect them.
struct FakeActionsHost : MushafAyahActionsHost {
    QSet<QString> previews;
    QStringList removed;
    QList<std::shared_ptr<MushafAyahActions>> sheets;
    QList<std::pair<QString, WordType>> roots;
    void createRootPreview(const QString& tag) override { previews.insert(tag); }
    void removeRootPreview(const QString& tag) override {
        previews.remove(tag);
        removed << tag;
    }
    bool hasRootPreview(const QString& tag) const override { return previews.contains(tag); }
    QVariant rootResultOf(const QString&) const override { return {}; }
    // Finishing at once means that whatever openActions does after the sheet closes has already
    // run when the test's open call returns.
    QCoro::Task<> showSheet(std::shared_ptr<MushafAyahActions> sheet) override {
        sheets << sheet;
        co_return;  // closed by the barrier at once
    }
    void openRoot(const QString& base, WordType category) override { roots.append({base, category}); }
    QCoro::Task<> share(QuranAyah, QVariant, QString, bool, QList<QuranWord>) override { co_return; }
};

class SelectionTest : public ReaderControllersTest {
protected:
    // The controller is created but onInit is left to the tests, so that one can register its
    // notes first.
    void SetUp() override {
        ReaderControllersTest::SetUp();
        auto& registry = platform::Registry::instance();
        registry.put(quran);
        registry.put<MushafAyahActionsHost>(host);
        selection = std::make_shared<MushafSelectionController>();
    }
    // The controller is closed while its services are still registered, and only if a test has not
    // closed it already. The notes link is removed even after tests that never put one.
    void TearDown() override {
        if (!selection->isClosed()) selection->closeNow();
        auto& registry = platform::Registry::instance();
        registry.remove<MushafNotesLink>(QString(), true);
        registry.remove<MushafAyahActionsHost>(QString(), true);
        registry.remove<QuranService>(QString(), true);
        ReaderControllersTest::TearDown();
    }
    // The run of a word on its page, as the page views hand it over.
    WordRun runOf(int page, const QString& wordKey) {
        for (const auto& line : shipped->page(page)->lines)
            for (const auto& run : line.runs)
                if (run.wordKey == wordKey) return run;
        // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with an
        // empty run.
        ADD_FAILURE() << "no word " << wordKey.toStdString();
        return {};
    }
    void open(int page, const QString& wordKey) { testing_support::runTask(selection->openActions(runOf(page, wordKey), page)); }
    // Previews are released from the event loop, not by the manual clock, so tests turn the loop a
    // few times to let that happen.
    static void nextFrames() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }

    std::shared_ptr<FakeActionsHost> host = std::make_shared<FakeActionsHost>();
    std::shared_ptr<MushafSelectionController> selection;
};

}  // namespace

TEST_F(SelectionTest, AFlashLastsSevenSecondsAndAnOldTimerLeavesANewerMark) {
    selection->flashAyah("2:255");
    clock.advance(5000);
    selection->flashAyah("2:256");
    // This is 7000 ms after the first flash, when its timer is due, but only 2000 ms after the
    // second. The newer mark must survive here and go at 12000 ms.
    clock.advance(2000);
    EXPECT_EQ(selection->selectedVerse().peek(), QStringLiteral("2:256"));
    clock.advance(5000);
    EXPECT_EQ(selection->selectedVerse().peek(), std::nullopt);
    selection->flashAyah("1:1");
    selection->clearSelection();
    // Clearing by hand must also cancel the timer, not just the mark.
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST_F(SelectionTest, NotedVersesFollowTheNotes) {
    auto notes = std::make_shared<FakeNotes>();
    // The list is filled before onInit, so the first set has to come from the notes already there
    // and not from a change.
    notes->notes.assignAll({{2, 255}});
    platform::Registry::instance().put<MushafNotesLink>(notes);
    selection->onInit();
    const NotedVerses first = selection->notedVerses().peek();
    EXPECT_EQ(*first, QSet<QString>{"2:255"});
    notes->notes.add({1, 1});
    EXPECT_EQ(*selection->notedVerses().peek(), (QSet<QString>{"2:255", "1:1"}));
    EXPECT_NE(selection->notedVerses().peek(), first);  // a new set object each time
    notes->notes.clear();
    EXPECT_TRUE(selection->notedVerses().peek()->isEmpty());
}

TEST_F(SelectionTest, InThePaneWordsReplaceEachOtherAndReleaseOldPreviewsAfterTheFrame) {
    selection->onInit();
    selection->studyPaneAvailable = true;
    open(3, "2:6:2");
    ASSERT_TRUE(selection->studyPane.peek());
    // Copied, because later openings replace the pane's value and the first sequence number is
    // compared further down.
    const auto first = *selection->studyPane.peek();
    // The tag is built from the verse and not the word, so words of one verse share a preview.
    // That is why 2:6:3 keeps it and 2:7:1 needs another.
    EXPECT_EQ(first.tag, QStringLiteral("ayah_root_2:6"));
    EXPECT_TRUE(first.sheet->paneMode);
    EXPECT_TRUE(first.sheet->studyWord);
    EXPECT_EQ(first.sheet->studyWords.at(first.sheet->index).location, QStringLiteral("2:6:2"));
    EXPECT_FALSE(first.sheet->displayText.isEmpty());
    EXPECT_EQ(selection->tintedWord().peek(), QStringLiteral("2:6:2"));
    EXPECT_EQ(selection->selectedVerse().peek(), QStringLiteral("2:6"));

    // A press tints over the studied word; releasing falls back to it.
    MushafWordHit hit;
    // Only the key is filled in, which is enough for the tint.
    hit.run.wordKey = QStringLiteral("2:7:1");
    selection->setPressed(hit);
    EXPECT_EQ(selection->tintedWord().peek(), QStringLiteral("2:7:1"));
    selection->setPressed(std::nullopt);
    EXPECT_EQ(selection->tintedWord().peek(), QStringLiteral("2:6:2"));

    open(3, "2:6:3");  // the same verse keeps its preview
    nextFrames();
    EXPECT_TRUE(host->previews.contains("ayah_root_2:6"));
    open(3, "2:7:1");
    // Each opening raises the sequence by one, also within the same verse: 2:6:3 gave the first
    // step and 2:7:1 the second.
    EXPECT_EQ(selection->studyPane.peek()->seq, first.seq + 2);
    EXPECT_TRUE(host->previews.contains("ayah_root_2:6"));  // still shown while the pane rebuilds
    nextFrames();
    EXPECT_FALSE(host->previews.contains("ayah_root_2:6"));
    EXPECT_TRUE(host->previews.contains("ayah_root_2:7"));

    // Closing from the sheet's side has to reach the controller, which empties the pane and drops
    // both the mark and the tint. The preview goes only after the next frames.
    selection->studyPane.peek()->sheet->close();
    EXPECT_FALSE(selection->studyPane.peek());
    EXPECT_EQ(selection->selectedVerse().peek(), std::nullopt);
    EXPECT_EQ(selection->tintedWord().peek(), std::nullopt);
    nextFrames();
    EXPECT_TRUE(host->previews.isEmpty());
}

TEST_F(SelectionTest, AVerseEndMarkerIsItsOwnOnlyStudyWord) {
    selection->studyPaneAvailable = true;
    const auto page = shipped->page(3);
    std::optional<WordRun> marker;
    // Takes the first end marker on the page; the check on marker keeps later ones from replacing
    // it.
    for (const auto& line : page->lines)
        for (const auto& run : line.runs)
            if (!marker && run.type == WordType::end) marker = run;
    ASSERT_TRUE(marker);
    testing_support::runTask(selection->openActions(*marker, 3));
    const auto& sheet = selection->studyPane.peek()->sheet;
    // This must hold before the element and the index are read, as the list has no other entry to
    // point at.
    ASSERT_EQ(sheet->studyWords.size(), 1);
    EXPECT_EQ(sheet->studyWords[0].location, marker->wordKey);
    EXPECT_EQ(sheet->index, 0);
}

TEST_F(SelectionTest, AsASheetClosingClearsTheMarkAndThePreview) {
    // studyPaneAvailable is left alone here, which sends the word to the host as a sheet.
    open(3, "2:6:2");
    ASSERT_EQ(host->sheets.size(), 1);
    EXPECT_FALSE(host->sheets[0]->paneMode);
    EXPECT_FALSE(host->sheets[0]->studyWord);  // only in the pane
    EXPECT_FALSE(selection->studyPane.peek());
    // The fake sheet closes at once, so the release is already recorded here without waiting for
    // frames.
    EXPECT_EQ(host->removed, QStringList{"ayah_root_2:6"});
    EXPECT_EQ(selection->selectedVerse().peek(), std::nullopt);
    // A word that is not on the page opens nothing.
    WordRun stray = runOf(3, "2:6:2");
    // Everything but the key still belongs to a real word of page 3, so it is the key that decides
    // whether the word is found.
    stray.wordKey = QStringLiteral("114:6:3");
    testing_support::runTask(selection->openActions(stray, 3));
    EXPECT_EQ(host->sheets.size(), 1);
    EXPECT_EQ(selection->selectedVerse().peek(), std::nullopt);
}

TEST_F(SelectionTest, TheSheetsActionsCloseItFirst) {
    auto notes = std::make_shared<FakeNotes>();
    platform::Registry::instance().put<MushafNotesLink>(notes);
    selection->studyPaneAvailable = true;
    open(3, "2:6:2");
    // A copy of the pane's handle, as the action below empties the pane while the sheet is still
    // needed.
    auto sheet = selection->studyPane.peek()->sheet;
    sheet->verseNote("2:6");
    EXPECT_FALSE(selection->studyPane.peek());
    // The key "2:6" reaches the notes split into its numbers, surah 2 and verse 6.
    EXPECT_EQ(notes->taps, (QList<std::pair<int, int>>{{2, 6}}));
    // The note action closed the pane, so the word is opened again and the new sheet is fetched.
    open(3, "2:6:2");
    sheet = selection->studyPane.peek()->sheet;
    const QuranWord word = sheet->studyWords.at(sheet->index);
    // base is optional and is dereferenced below, so a word without one must stop the test here.
    ASSERT_TRUE(word.base);
    sheet->openRoot(word);
    EXPECT_FALSE(selection->studyPane.peek());
    EXPECT_EQ(host->roots, (QList<std::pair<QString, WordType>>{{*word.base, word.type}}));
}
