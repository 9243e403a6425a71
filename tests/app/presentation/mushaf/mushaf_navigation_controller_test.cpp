// The navigation sheet's four wheels kept in step over the shipped database, the quick input in
// Western and Arabic-Indic digits or a surah's name, and the go action.
#include "app/presentation/mushaf/controllers/mushaf_navigation.controller.h"
#include "tests/app/presentation/mushaf/mushaf_controllers_fixture.h"

using namespace app;
using namespace mushaf_testing;

namespace {

// Checks that juz, surah, page and verse stay in step whichever wheel is turned or text is typed.
// prepareAt() opens the reader at a page, runs the controller's prepare() to its end and only then
// attaches the wheels and records their jumps in `moved`. A change updates the four selections at
// once, while the verse wheel's jump waits for kVerseWheelDelayMs and wheel callbacks are ignored
// for kSyncGuardMs. Tests therefore advance the fixture's clock by these times instead of
// sleeping. The controller's callbacks take indexes from 0, whereas selection() gives the numbers
// a reader sees.
class NavigationTest : public ReaderControllersTest {
protected:
    MushafNavigationController& prepareAt(int page) {
        openReader(QVariant::fromValue(MushafScreenArgs{.target = PageTarget{page}}));
        navigation = std::make_shared<MushafNavigationController>(quran.get(), shipped->pages, reader.get());
        testing_support::runTask(navigation->prepare());
        // The sheet's wheel views show them from here on; record the controller's jumps.
        for (auto* wheel : {navigation->juzWheel, navigation->surahWheel, navigation->pageWheel, navigation->ayahWheel}) {
            wheel->setAttached(true);
            // The wheel is the connection's context, so the recording ends with the wheel. `moved`
            // is not emptied here and keeps the jumps of earlier calls in the same test.
            QObject::connect(wheel, &MushafWheelController::jumped, wheel, [this, wheel](int) { moved << wheel; });
        }
        return *navigation;
    }
    void TearDown() override {
        if (navigation) navigation->closeNow();
        ReaderControllersTest::TearDown();
    }
    // The four selections as (juz, surah number, page, verse).
    std::array<int, 4> selection() const {
        // The surah's number is read from the list entry at the selected index; the other three
        // are the index plus one.
        const auto surahs = navigation->surahs();
        return {navigation->selectedJuzIndex.peek() + 1, surahs.at(navigation->selectedSurahIndex.peek()).id,
                navigation->selectedPageIndex.peek() + 1, navigation->selectedAyahIndex.peek() + 1};
    }
    void passGuard() { clock.advance(MushafNavigationController::kSyncGuardMs); }

    std::shared_ptr<MushafNavigationController> navigation;
    QList<MushafWheelController*> moved;
};

}  // namespace

TEST_F(NavigationTest, OpeningSelectsTheJuzSurahAndFirstVerseOfThePage) {
    // Pages 120 and 121 lie on either side of the change from juz 6 to juz 7 within one surah. The
    // verse wanted is the first on the page, not the first of its surah or juz.
    const struct {
        int page;
        std::array<int, 4> want;
    } cases[] = {{121, {7, 5, 121, 78}}, {120, {6, 5, 120, 71}}, {201, {11, 9, 201, 87}}, {1, {1, 1, 1, 1}}};
    for (const auto& c : cases) {
        prepareAt(c.page);
        EXPECT_EQ(selection(), c.want) << c.page;
        EXPECT_EQ(navigation->pageWheel->initialItem(), c.page - 1);
        EXPECT_TRUE(navigation->wheelsReady());
        navigation->closeNow();
        reader->closeNow();
    }
}

TEST_F(NavigationTest, TurningTheJuzWheelMovesTheOthersButNotItself) {
    prepareAt(5);
    // Index 10 is juz 11, which opens on page 201 with verse 87 of surah 9.
    navigation->onJuzChanged(10);
    EXPECT_EQ(selection(), (std::array<int, 4>{11, 9, 201, 87}));
    // The order counts: surah, then page. The juz wheel is missing because it is the one being
    // turned, and the verse wheel because its delay has not passed.
    EXPECT_EQ(moved, (QList<MushafWheelController*>{navigation->surahWheel, navigation->pageWheel}));
    clock.advance(MushafNavigationController::kVerseWheelDelayMs);
    EXPECT_EQ(moved.last(), navigation->ayahWheel);
    EXPECT_EQ(navigation->ayahWheel->selectedItem(), 86);
    // The wheels' own callbacks from those jumps are dropped until the guard ends.
    navigation->onPageChanged(0);
    // Still index 200, page 201: the callback asking for page 1 had no effect. The same call is
    // accepted once the guard time has passed.
    EXPECT_EQ(navigation->selectedPageIndex.peek(), 200);
    clock.advance(MushafNavigationController::kSyncGuardMs);
    navigation->onPageChanged(0);
    EXPECT_EQ(selection(), (std::array<int, 4>{1, 1, 1, 1}));
}

TEST_F(NavigationTest, TheSurahWheelResetsTheVerseWheelAfterItIsRebuilt) {
    prepareAt(300);
    navigation->onSurahChanged(1);
    // The selection already says verse 1 of surah 2 before the verse wheel has moved; only the
    // wheel's jump is held back.
    EXPECT_EQ(selection(), (std::array<int, 4>{1, 2, 2, 1}));
    EXPECT_FALSE(moved.contains(navigation->surahWheel));
    EXPECT_FALSE(moved.contains(navigation->ayahWheel));
    clock.advance(MushafNavigationController::kVerseWheelDelayMs);
    EXPECT_TRUE(moved.contains(navigation->ayahWheel));
    // Index 0 is verse 1, so the wheel now agrees with the selection made earlier.
    EXPECT_EQ(navigation->ayahWheel->selectedItem(), 0);
}

TEST_F(NavigationTest, TheVerseWheelMovesThePageAndJuzToThatVerse) {
    prepareAt(2);
    // Page 2 opens with surah 2 selected, so index 254 means verse 255 of that surah. The callback
    // is a task here and has to finish before the selection is read.
    testing_support::runTask(navigation->onAyahChanged(254));  // 2:255
    EXPECT_EQ(selection(), (std::array<int, 4>{3, 2, 42, 255}));
    EXPECT_TRUE(moved.contains(navigation->pageWheel));
    EXPECT_TRUE(moved.contains(navigation->juzWheel));
    clock.advance(MushafNavigationController::kVerseWheelDelayMs);
    // Checked after the delay, since a late jump would otherwise go unseen: the wheel being turned
    // must not be moved by its own change.
    EXPECT_FALSE(moved.contains(navigation->ayahWheel));
    navigation->navigate();
    // Read without waiting, so navigate() has to have set the reader's page by the time it
    // returns.
    EXPECT_EQ(reader->currentPage().peek(), 42);
    EXPECT_EQ(reader->lastSource.peek(), MushafNavSource::user);
}

TEST_F(NavigationTest, QuickInputTakesPagesInEitherDigitsAndSurahNames) {
    // A number selects a page and the first verse on it, so 250 gives verse 6 of surah 13. A name
    // selects the surah's first verse with the page and juz it is on. Numbers outside 1 to 604 and
    // names without a match leave everything as it was.
    const struct {
        const char* text;
        std::optional<std::array<int, 4>> want;  // none: nothing changes
    } cases[] = {
        {"٢٥٠", std::array<int, 4>{13, 13, 250, 6}},
        {"250", std::array<int, 4>{13, 13, 250, 6}},
        {"605", std::nullopt},
        {"0", std::nullopt},
        {"٠", std::nullopt},
        {"الانعام", std::array<int, 4>{7, 6, 128, 1}},   // typed with a plain alef
        {"الأنعام", std::array<int, 4>{7, 6, 128, 1}},
        {"ق", std::array<int, 4>{26, 50, 518, 1}},      // a later prefix beats an earlier "البقرة"
        {"نمل", std::array<int, 4>{19, 27, 377, 1}},    // no prefix: the first that contains it
        {"زززز", std::nullopt},
    };
    for (const auto& c : cases) {
        prepareAt(3);
        const auto before = selection();
        // Drops the jumps recorded in earlier cases, which would fail the check that a rejected
        // input moves no wheel.
        moved.clear();
        navigation->applyNavigationQuickInput(QString::fromUtf8(c.text));
        // The verse wheel jumps last, so its position can be compared only after this delay. For
        // rejected input the wait also gives a late jump time to show up.
        clock.advance(MushafNavigationController::kVerseWheelDelayMs);
        EXPECT_EQ(selection(), c.want.value_or(before)) << c.text;
        // A match brings all four wheels to it (a wheel already there is left alone).
        if (c.want) {
            EXPECT_EQ(navigation->juzWheel->selectedItem(), navigation->selectedJuzIndex.peek());
            EXPECT_EQ(navigation->surahWheel->selectedItem(), navigation->selectedSurahIndex.peek());
            EXPECT_EQ(navigation->pageWheel->selectedItem(), navigation->selectedPageIndex.peek());
            EXPECT_EQ(navigation->ayahWheel->selectedItem(), navigation->selectedAyahIndex.peek());
        } else {
            EXPECT_TRUE(moved.isEmpty()) << c.text;
        }
        passGuard();
        navigation->closeNow();
        reader->closeNow();
    }
}
