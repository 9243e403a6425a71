// The reader's display options: what is read from the store, what each setter writes, the chrome
// and the system bars, and the index panel choice kept for the run.
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "tests/support/memory_storage.h"
#include "tests/support/reopened_storage.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Checks which display options a reader takes from its key-value store, what its setters write
// back, and what outlives a single reader. A test opens a controller, reads or changes its values,
// and often opens a second one to see what was kept. Options pass between controllers through the
// store, while the index panel choice passes through state shared by the whole process. One test
// swaps the in-memory store for a real container in a temporary directory.
class ViewOptionsTest : public ::testing::Test {
protected:
    // Without this reset the std::nullopt check on the index panel would depend on which tests ran
    // earlier in the same process.
    void SetUp() override { MushafViewController::resetIndexPanelChoiceForTests(); }
    // A second call within one test stands for reopening the reader: a new controller over the
    // same store. onInit has already run on return, so callers see the loaded values.
    std::unique_ptr<MushafViewController> open() {
        auto c = std::make_unique<MushafViewController>(MushafViewSettingsService(&storage));
        c->onInit();
        return c;
    }
    // Controllers are built on this object's address, so it must outlive them; they are locals of
    // the test bodies and go before the fixture does. gtest makes a new fixture for each test, so
    // no stored key leaks into the next.
    testing_support::MemoryStorageProvider storage;
};

}  // namespace

TEST_F(ViewOptionsTest, NothingStoredGivesTheDefaults) {
    auto c = open();
    EXPECT_EQ(c->viewMode.peek(), MushafViewMode::page);
    EXPECT_EQ(c->axis.peek(), MushafAxis::horizontal);
    EXPECT_TRUE(c->twoPageLandscape.peek());
    EXPECT_DOUBLE_EQ(c->continuousFontScale.peek(), 1.0);
    EXPECT_EQ(c->chromeLayout.peek(), MushafChromeLayout::floating);
    EXPECT_EQ(c->menuButtonTarget.peek(), MushafMenuButtonTarget::drawer);
    EXPECT_EQ(c->pageNumberStyle.peek(), MushafPageNumberStyle::text);
    EXPECT_TRUE(c->chromeVisible.peek());
    // Unset is a state of its own, distinct from a choice of false.
    EXPECT_EQ(c->indexPanelOpen.peek(), std::nullopt);
}

// Scales out of range go to the nearest limit, 5 to 3.0 and 0.1 to 0.5, while text that is no
// number falls back to 1.0. An unknown mode name gives page, and so does wordByWord, although the
// enum has that value.
TEST_F(ViewOptionsTest, StoredValuesAreReadByNameAndTheScaleIsClamped) {
    const struct {
        const char* mode;
        MushafViewMode wantMode;
        const char* scale;
        double wantScale;
    } cases[] = {{"continuous", MushafViewMode::continuous, "5", 3.0},
                 {"wordByWord", MushafViewMode::page, "0.1", 0.5},
                 {"sideways", MushafViewMode::page, "large", 1.0},
                 {"page", MushafViewMode::page, "1.25", 1.25}};
    // Both keys are overwritten on each pass, so no case sees the values of the one before.
    for (const auto& k : cases) {
        storage.setString("mushaf_view_mode", k.mode);
        storage.setString("mushaf_continuous_font_scale", k.scale);
        auto c = open();
        EXPECT_EQ(c->viewMode.peek(), k.wantMode) << k.mode;
        EXPECT_DOUBLE_EQ(c->continuousFontScale.peek(), k.wantScale) << k.scale;
    }
    storage.setString("mushaf_axis", "vertical");
    storage.setBool("mushaf_two_page_landscape", false);
    storage.setString("mushaf_chrome_layout", "flat");
    storage.setString("mushaf_menu_button_target", "indexSheet");
    storage.setString("mushaf_page_number_style", "ornament");
    auto c = open();
    EXPECT_EQ(c->axis.peek(), MushafAxis::vertical);
    EXPECT_FALSE(c->twoPageLandscape.peek());
    EXPECT_EQ(c->chromeLayout.peek(), MushafChromeLayout::flat);
    EXPECT_EQ(c->menuButtonTarget.peek(), MushafMenuButtonTarget::indexSheet);
    EXPECT_EQ(c->pageNumberStyle.peek(), MushafPageNumberStyle::ornament);
}

TEST_F(ViewOptionsTest, SettersWriteTheirKeysAndAReopenedReaderReadsThem) {
    auto c = open();
    // A mode other than the default goes in first, so that the refused call after it would show:
    // the key must still read continuous below.
    c->setViewMode(MushafViewMode::continuous);
    c->setViewMode(MushafViewMode::wordByWord);  // never applied or stored
    c->setAxis(MushafAxis::vertical);
    c->setTwoPageLandscape(false);
    c->setChromeLayout(MushafChromeLayout::flat);
    c->setMenuButtonTarget(MushafMenuButtonTarget::indexSheet);
    c->setPageNumberStyle(MushafPageNumberStyle::ornament);
    c->setContinuousFontScale(2.5);
    EXPECT_FALSE(storage.contains("mushaf_continuous_font_scale"));  // only on release
    c->persistContinuousFontScale();
    EXPECT_EQ(storage.getString("mushaf_view_mode"), QStringLiteral("continuous"));
    EXPECT_EQ(storage.getString("mushaf_axis"), QStringLiteral("vertical"));
    // A flag is kept so that getString gives it back as the text false.
    EXPECT_EQ(storage.getString("mushaf_two_page_landscape"), QStringLiteral("false"));
    EXPECT_EQ(storage.getString("mushaf_chrome_layout"), QStringLiteral("flat"));
    EXPECT_EQ(storage.getString("mushaf_menu_button_target"), QStringLiteral("indexSheet"));
    EXPECT_EQ(storage.getString("mushaf_page_number_style"), QStringLiteral("ornament"));
    EXPECT_EQ(storage.getString("mushaf_continuous_font_scale"), QStringLiteral("2.5"));
    // The first controller is still open, so these values come from what the setters wrote, not
    // from anything done on closing.
    auto again = open();
    EXPECT_EQ(again->viewMode.peek(), MushafViewMode::continuous);
    EXPECT_DOUBLE_EQ(again->continuousFontScale.peek(), 2.5);
    // The setter keeps the same upper limit as reading does: 9 becomes 3.0.
    again->setContinuousFontScale(9);
    EXPECT_DOUBLE_EQ(again->continuousFontScale.peek(), 3.0);
}

TEST_F(ViewOptionsTest, TheOptionsChosenAreWhatTheNextStartReadsFromTheFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        // The provider is declared before the controller that points to it, so the controller is
        // destroyed first. The block ends both before the file is opened again.
        const auto file = StorageProviderImpl::open(kMainStorageName, dir.path());
        MushafViewController c{MushafViewSettingsService(file.get())};
        c.onInit();
        c.setViewMode(MushafViewMode::continuous);
        c.setAxis(MushafAxis::vertical);
        c.setTwoPageLandscape(false);
        c.setChromeLayout(MushafChromeLayout::flat);
        c.setMenuButtonTarget(MushafMenuButtonTarget::indexSheet);
        c.setPageNumberStyle(MushafPageNumberStyle::ornament);
        c.setContinuousFontScale(2.5);
        c.persistContinuousFontScale();
    }
    // A new reader over the container opened again from its file.
    const auto file = testing_support::reopened(dir);
    MushafViewController next{MushafViewSettingsService(file.get())};
    next.onInit();
    EXPECT_EQ(next.viewMode.peek(), MushafViewMode::continuous);
    EXPECT_EQ(next.axis.peek(), MushafAxis::vertical);
    EXPECT_FALSE(next.twoPageLandscape.peek());
    EXPECT_EQ(next.chromeLayout.peek(), MushafChromeLayout::flat);
    EXPECT_EQ(next.menuButtonTarget.peek(), MushafMenuButtonTarget::indexSheet);
    EXPECT_EQ(next.pageNumberStyle.peek(), MushafPageNumberStyle::ornament);
    EXPECT_DOUBLE_EQ(next.continuousFontScale.peek(), 2.5);
    // The reader closes first, while its container is still open.
    next.closeNow();
    platform::storage::KeyValueContainer::closeAllForTests();
}

TEST_F(ViewOptionsTest, HidingTheChromeHidesTheSystemBarsUntilTheReaderCloses) {
    auto c = open();
    EXPECT_EQ(c->systemUiMode(), MushafSystemUiMode::edgeToEdge);
    c->toggleChrome();
    EXPECT_FALSE(c->chromeVisible.peek());
    EXPECT_EQ(c->systemUiMode(), MushafSystemUiMode::immersiveSticky);
    // The chrome is not toggled back before this, so the return to edgeToEdge comes from closing
    // alone.
    c->closeNow();
    EXPECT_EQ(c->systemUiMode(), MushafSystemUiMode::edgeToEdge);
}

TEST_F(ViewOptionsTest, TheIndexPanelChoiceLastsForTheRun) {
    {
        auto c = open();
        // False is the telling value here: it can't be confused with the unset state a new reader
        // would otherwise report.
        c->setIndexPanelOpen(false);
    }
    auto later = open();
    EXPECT_EQ(later->indexPanelOpen.peek(), std::optional<bool>(false));
    // Hidden in one reader only, to show that chrome visibility, unlike the panel choice, does not
    // carry over.
    later->toggleChrome();
    auto next = open();
    EXPECT_TRUE(next->chromeVisible.peek());  // the chrome starts shown on every opening
}
