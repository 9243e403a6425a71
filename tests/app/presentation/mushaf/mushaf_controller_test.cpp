// The reader's controller against a stand-in mode view: where it opens, jumps held until a view
// attaches, turns by the view's page step, the settle and last-page debounces.
#include "tests/app/presentation/mushaf/mushaf_controllers_fixture.h"

#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"

using namespace app;
using namespace mushaf_testing;

namespace {

// An empty target stands for opening without a place, which leaves the choice to the last page
// read.
QVariant argsOf(std::optional<MushafTarget> target, bool keepsPlace = false, bool flash = false) {
    MushafScreenArgs args;
    args.target = std::move(target);
    args.keepsPlace = keepsPlace;
    args.flash = flash;
    return QVariant::fromValue(args);
}

using ReaderTest = ReaderControllersTest;

}  // namespace

TEST(MushafTargetText, NamesItsKindAndValue) {
    EXPECT_EQ(mushafTargetText(VerseTarget{"2:255"}), QStringLiteral("MushafTarget.verse(2:255)"));
    EXPECT_EQ(mushafTargetText(PageTarget{50}), QStringLiteral("MushafTarget.page(50)"));
}

TEST_F(ReaderTest, OpensAtThePageTargetClampedOrAtTheLastPageRead) {
    storage.setInt("last_page", 77);
    const struct {
        std::optional<MushafTarget> target;
        // Targets are clamped to 1 to 604, so 700 opens at 604 and -4 at 1. The stored 77 counts
        // only in the case without a target.
        int want;
    } cases[] = {{PageTarget{700}, 604}, {PageTarget{-4}, 1}, {PageTarget{30}, 30}, {std::nullopt, 77}};
    for (const auto& c : cases) {
        openReader(argsOf(c.target));
        EXPECT_EQ(reader->currentPage().peek(), c.want);
        EXPECT_FALSE(reader->hasPendingJump());  // a page target opens there, without a jump
        // Each pass closes its reader before the next one opens over the same storage.
        reader->closeNow();
    }
}

TEST_F(ReaderTest, AVerseTargetWaitsForTheViewAndFlashesTheVerse) {
    auto selection = std::make_shared<MushafSelectionController>();
    // Registered before the reader opens, so that it can be found when the verse is to be flashed.
    platform::Registry::instance().put(selection);
    openReader(argsOf(VerseTarget{"2:255"}, false, true));
    // Unlike a page target, a verse has to be turned into a page first, so the held jump appears
    // only after some waiting.
    ASSERT_TRUE(settle([&] { return reader->hasPendingJump(); }));
    EXPECT_EQ(reader->currentPage().peek(), 42);  // at once, before any view
    EXPECT_EQ(selection->selectedVerse().peek(), QStringLiteral("2:255"));
    attach();
    ASSERT_EQ(view.jumps.size(), 1);
    // The pair is the page and whether the move is animated; the opening jump is not.
    EXPECT_EQ(view.jumps[0], std::make_pair(42, false));
    EXPECT_FALSE(reader->hasPendingJump());
    EXPECT_EQ(reader->lastSource.peek(), MushafNavSource::programmatic);
    // The flash ends by the clock alone: after kFlashMs the selection is empty again.
    clock.advance(MushafSelectionController::kFlashMs);
    EXPECT_EQ(selection->selectedVerse().peek(), std::nullopt);
    platform::Registry::instance().remove<MushafSelectionController>({}, true);
}

TEST_F(ReaderTest, AJumpLandingKeepsItsSourceAndAnotherReportIsTheUsers) {
    openReader();
    attach();
    testing_support::runTask(reader->jumpToPageForAudio(50));
    EXPECT_EQ(reader->currentPage().peek(), 50);
    EXPECT_EQ(reader->lastSource.peek(), MushafNavSource::audio);
    EXPECT_EQ(view.jumps.last(), std::make_pair(50, true));
    // No jump is waiting to land on 51, so this report counts as the user's and replaces the audio
    // source.
    reader->onPageChanged(51);
    EXPECT_EQ(reader->lastSource.peek(), MushafNavSource::user);
    // Pages outside 1 to 604 are ignored, so the reader stays on 51.
    reader->onPageChanged(0);
    reader->onPageChanged(605);
    EXPECT_EQ(reader->currentPage().peek(), 51);
}

TEST_F(ReaderTest, TurnsGoByThePageStepAndStopAtTheEnds) {
    const struct {
        int from;
        int step;
        bool forward;
        int want;
        // A turn is clamped first and then compared: 603 + 2 becomes 604 and still jumps, while
        // 604 + 1 stays at 604 and asks the view for nothing.
        bool jumped;
    } cases[] = {{10, 2, true, 12, true}, {10, 1, false, 9, true}, {604, 1, true, 604, false},
                 {1, 1, false, 1, false}, {603, 2, true, 604, true}};
    for (const auto& c : cases) {
        openReader(argsOf(PageTarget{c.from}));
        attach();
        // Leaves only the jumps of the turn itself to be counted.
        view.jumps.clear();
        view.step = c.step;
        testing_support::runTask(reader->turnPageBy(c.forward));
        EXPECT_EQ(reader->currentPage().peek(), c.want) << c.from;
        EXPECT_EQ(view.jumps.size(), c.jumped ? 1 : 0);
        // A turn that goes nowhere leaves the source as opening set it.
        EXPECT_EQ(reader->lastSource.peek(), c.jumped ? MushafNavSource::user : MushafNavSource::programmatic);
        reader->closeNow();
    }
}

TEST_F(ReaderTest, AScreenfulScrollsTheViewOrElseTurnsAPage) {
    openReader(argsOf(PageTarget{10}));
    attach();
    view.scrollsByScreens = true;
    testing_support::runTask(reader->scrollScreenful(true));
    EXPECT_EQ(view.screenfuls, QList<bool>{true});
    EXPECT_EQ(reader->currentPage().peek(), 10);
    // Without scrolling by screens the same call becomes a page turn, here one page back from 10
    // to 9.
    view.scrollsByScreens = false;
    testing_support::runTask(reader->scrollScreenful(false));
    EXPECT_EQ(reader->currentPage().peek(), 9);
}

TEST_F(ReaderTest, SurahEdgesGoToTheFirstPageOrTheLastVerse) {
    openReader(argsOf(PageTarget{20}));
    attach();
    testing_support::runTask(reader->goToSurahEdge(false));
    EXPECT_EQ(reader->currentPage().peek(), 49);  // 2:286
    testing_support::runTask(reader->goToSurahEdge(true));
    // Page 49 still belongs to surah 2 at this point, whose first page is 2.
    EXPECT_EQ(reader->currentPage().peek(), 2);
    // From page 1 the first page of the surah is page 1 itself, so the reader stays.
    reader->onPageChanged(1);
    testing_support::runTask(reader->goToSurahEdge(true));
    EXPECT_EQ(reader->currentPage().peek(), 1);
}

TEST_F(ReaderTest, SettlesOnlyOnceTheScrollIsIdle) {
    openReader(argsOf(PageTarget{5}));
    attach();
    view.idle = false;
    // Reports come at 0, 100 and 200 ms, and the loop leaves the clock at 300, only 100 ms after
    // the last one.
    for (int p : {6, 6, 7}) {
        reader->onPageChanged(p);
        clock.advance(100);
    }
    EXPECT_EQ(reader->lastSettledPage(), std::nullopt);  // each report restarted the timer
    // Now 160 ms after the last report.
    clock.advance(60);
    EXPECT_EQ(reader->lastSettledPage(), std::nullopt);  // due, but the view still scrolls
    view.idle = true;
    // Reporting the same page again restarts the timer, so the full kSettleMs is measured from
    // here.
    reader->onPageChanged(7);
    clock.advance(MushafController::kSettleMs - 1);
    EXPECT_EQ(reader->lastSettledPage(), std::nullopt);
    clock.advance(1);
    EXPECT_EQ(reader->lastSettledPage(), 7);
}

TEST_F(ReaderTest, TheLastPageIsStoredOnlyWhenTheReaderKeepsItsPlace) {
    for (bool keeps : {false, true}) {
        // The first pass must not leave a stored page for the second to find.
        storage.values.clear();
        openReader(argsOf(std::nullopt, keeps));
        attach();
        reader->onPageChanged(20);
        clock.advance(300);
        reader->onPageChanged(21);
        // By now more than kPersistMs has passed since the report of 20. Nothing being stored
        // shows that 21 restarted the wait.
        clock.advance(MushafController::kPersistMs - 1);
        EXPECT_EQ(storedLastPage(), std::nullopt);
        clock.advance(1);
        EXPECT_EQ(storedLastPage(), keeps ? std::optional<QString>("21") : std::nullopt);
        // Pause and close store what has not been stored yet.
        reader->onPageChanged(22);
        // Hiding the application stores at once, with no time passing on the clock.
        reader->onApplicationStateChanged(Qt::ApplicationHidden);
        EXPECT_EQ(storedLastPage(), keeps ? std::optional<QString>("22") : std::nullopt);
        reader->onPageChanged(23);
        reader->closeNow();
        EXPECT_EQ(storedLastPage(), keeps ? std::optional<QString>("23") : std::nullopt);
    }
}

TEST_F(ReaderTest, HandleArgsJumpsAndOpensTheColouringSheetAfterADelay) {
    openReader();
    attach();
    QList<std::optional<int>> opened;
    // Replaces the opening of the sheet with a record of the tab asked for.
    reader->coloringSheetOpener = [&](std::optional<int> tab) { opened << tab; };
    MushafScreenArgs args;
    args.target = PageTarget{300};
    args.openColoringSheet = true;
    args.coloringTab = 2;
    reader->handleArgs(args);
    settle([&] { return reader->currentPage().peek() == 300; });
    EXPECT_EQ(reader->currentPage().peek(), 300);
    clock.advance(MushafController::kColoringSheetDelayMs - 1);
    EXPECT_TRUE(opened.isEmpty());
    clock.advance(1);
    EXPECT_EQ(opened, QList<std::optional<int>>{2});
    // Closed within the delay: no sheet.
    reader->handleArgs(args);
    // Closing drops the delayed opening, so the count stays at the one from before.
    reader->closeNow();
    clock.advance(MushafController::kColoringSheetDelayMs);
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ReaderTest, ADetachedViewNoLongerTakesJumps) {
    openReader(argsOf(PageTarget{3}));
    attach();
    FakeModeView other;
    reader->detachView(&other);  // not the attached one: nothing changes
    EXPECT_EQ(reader->view(), &view);
    reader->detachView(&view);
    // With no view attached the jump is held, yet the current page changes at once.
    testing_support::runTask(reader->jumpTo(PageTarget{9}, {.animate = true}));
    EXPECT_TRUE(reader->hasPendingJump());
    EXPECT_EQ(reader->currentPage().peek(), 9);
    view.jumps.clear();
    attach();
    // The held jump reaches the next view once, with the animation it was asked for.
    EXPECT_EQ(view.jumps, (QList<std::pair<int, bool>>{{9, true}}));
}
