// The minimap's arithmetic and gestures, and the reading layouts of typical windows.
#include "app/presentation/mushaf/controllers/mushaf_minimap.controller.h"
#include "app/presentation/mushaf/layout/mushaf_reading.layout.h"
#include "tests/app/presentation/mushaf/mushaf_controllers_fixture.h"

using namespace app;
using namespace mushaf_testing;

namespace {

// Checks the strip's arithmetic as plain functions and its gestures against an open reader.
// openAt() opens the reader at a page, builds a minimap over it and records the haptics it asks
// for. Drags, scrubs and steps work on the minimap alone; the reader moves once endDrag() or
// commitSettle() is called, and the tests wait for that with settle(). Pages count from 1 but
// offsets and items from 0, so page 50 is item 49. The minimap is given a raw reader pointer, so
// TearDown() closes it before the base fixture.
class MinimapTest : public ReaderControllersTest {
protected:
    MushafMinimapController& openAt(int page) {
        openReader(QVariant::fromValue(MushafScreenArgs{.target = PageTarget{page}}));
        attach();
        minimap = std::make_shared<MushafMinimapController>(reader.get());
        minimap->haptic = [this](MinimapHaptic h) { haptics << h; };
        minimap->onInit();
        return *minimap;
    }
    void TearDown() override {
        if (minimap) minimap->closeNow();
        ReaderControllersTest::TearDown();
    }
    std::shared_ptr<MushafMinimapController> minimap;
    QList<MinimapHaptic> haptics;
};

}  // namespace

TEST(MushafReadingLayout, TypicalWindowsGiveTheirArrangements) {
    // In the first case 800 less 114 of furniture leaves 686, which over 15 lines and 1.95 gives a
    // type of about 23.45. With 200 of furniture the same sum would give about 20.5, and the width
    // fit is wanted instead. Its type of 48 makes a column of 48 * 1676 / 100 = 804.48, and the
    // inset is half the remaining width less 36: (1280 - 804.48) / 2 - 36 = 201.76. A width of 590
    // leaves 590 - 72 = 518 for the column, a type of about 30.9 and no inset.
    const struct {
        MushafAxis axis;
        bool twoPages;
        QSizeF size;
        double furniture;
        MushafPageArrangement want;
        double typeSize;
        double inset;
    } cases[] = {
        {MushafAxis::horizontal, true, {1280, 800}, 114, MushafPageArrangement::spread, 686.0 / 15 / 1.95, 0},
        {MushafAxis::horizontal, true, {1280, 800}, 200, MushafPageArrangement::widthFit, 48, 201.76},
        {MushafAxis::horizontal, true, {1000, 1400}, 114, MushafPageArrangement::single, 1286.0 / 15 / 1.95, 0},
        {MushafAxis::vertical, true, {1000, 1400}, 114, MushafPageArrangement::vertical, 804.48 / 1676 * 100, 87.76},
        {MushafAxis::horizontal, false, {2000, 1000}, 114, MushafPageArrangement::widthFit, 48, 561.76},
        {MushafAxis::horizontal, true, {590, 400}, 114, MushafPageArrangement::widthFit, 518.0 / 1676 * 100, 0},
    };
    for (const auto& c : cases) {
        const auto layout = resolveMushafReadingLayout(c.axis, c.twoPages, c.size, c.furniture);
        SCOPED_TRACE(layout.toString().toStdString());
        EXPECT_EQ(layout.arrangement, c.want);
        EXPECT_NEAR(layout.typeSize, c.typeSize, 1e-9);
        EXPECT_NEAR(layout.inset, c.inset, 1e-9);
        EXPECT_EQ(layout.size, c.size);
        // A spread puts two of the 604 pages in one pager item, hence 302; the other arrangements
        // have an item for each page.
        EXPECT_EQ(layout.pagerItemCount(), c.want == MushafPageArrangement::spread ? 302 : 604);
    }
    // Leaves the furniture out, so the default has to come to about 114 for this type size to
    // hold.
    EXPECT_NEAR(resolveMushafReadingLayout(MushafAxis::horizontal, true, {1280, 800}).typeSize, 23.45, 0.005);
    EXPECT_EQ(resolveMushafReadingLayout(MushafAxis::horizontal, false, {2000, 1000}).toString(),
              QStringLiteral("MushafReadingLayout(widthFit, Size(2000.0, 1000.0), inset 561.8, type 48.0)"));
    EXPECT_GT(mushafVerticalFurniture(), 82);
}

TEST(MinimapPitch, MapsItemsToPixelsAndBack) {
    // The steps alternate between 3 and 13, so item 2.5 lies one whole pair (16) plus half of the
    // next 3 along: 17.5.
    const MinimapPitch p(3, 13);
    EXPECT_DOUBLE_EQ(p.pxOf(2.5), 17.5);
    EXPECT_DOUBLE_EQ(p.itemAt(17.5), 2.5);
    for (double x : {0.0, 0.4, 1.0, 1.7, 3.25, 100.5}) EXPECT_NEAR(p.itemAt(p.pxOf(x)), x, 1e-9) << x;
    // Before the first item the strip goes on at the first step, so two items back are 2 * 3
    // pixels.
    EXPECT_DOUBLE_EQ(p.pxOf(-2), -6);
    EXPECT_DOUBLE_EQ(p.pxOf(std::nan("")), 0);
    // A step below one and an infinite step must still give a finite pair.
    EXPECT_DOUBLE_EQ(MinimapPitch(0.5, std::numeric_limits<double>::infinity()).pair(), 2);
    EXPECT_EQ(spreadOfPage(1), 0);
    EXPECT_EQ(spreadOfPage(604), 301);
    // A spread past the end is clamped to the last, 301, whose right page is 2 * 301 + 1 = 603.
    EXPECT_EQ(rightPageOfSpread(400), 603);
    EXPECT_EQ(leftPageOfSpread(0), 2);
    // The strip's centre shows the offset; later items lie to its left.
    EXPECT_EQ(minimapItemAtStripX(MinimapPitch(10, 10), 5, 200, 100), 5);
    // 30 pixels left of the centre at 10 pixels an item is three items later: 5 + 3.
    EXPECT_EQ(minimapItemAtStripX(MinimapPitch(10, 10), 5, 200, 70), 8);
}

TEST_F(MinimapTest, ScrubbingClicksAtRoundPagesAndJumpsOnRelease) {
    openAt(10);
    minimap->enterScrub();
    EXPECT_EQ(haptics, QList<MinimapHaptic>{MinimapHaptic::mediumImpact});
    haptics.clear();
    // The fraction spans the 603 gaps between pages, so page 19 is 18 / 603. Going from 10 to 19
    // gives no click; the single one belongs to page 20.
    for (int page : {19, 20, 21}) minimap->updateScrubFraction((page - 1) / 603.0);
    EXPECT_EQ(haptics, QList<MinimapHaptic>{MinimapHaptic::selectionClick});
    EXPECT_EQ(minimap->previewPage.peek(), 21);
    EXPECT_EQ(reader->currentPage().peek(), 10);  // only the release moves the reader
    minimap->endDrag();
    settle([&] { return reader->currentPage().peek() == 21; });
    EXPECT_EQ(reader->currentPage().peek(), 21);
    EXPECT_EQ(minimap->mode.peek(), MinimapMode::idle);
    EXPECT_DOUBLE_EQ(minimap->offset.peek(), 20);
}

TEST_F(MinimapTest, AFlickMovesAtMostTenPagesOrSixSpreads) {
    // Page 100 is item 99, so the limit of ten gives 109 or 89; paired, it is spread 49 and the
    // limit of six gives 55. From page 604 the last item, 603, stops the flick. The last velocity
    // is two steps of 60 over 0.16, or 750, slow enough to stay under the limit and settle two
    // items on.
    const struct {
        bool paired;
        int from;
        double velocity;
        int wantItem;
    } cases[] = {{false, 100, 1e6, 109}, {false, 100, -1e6, 89}, {true, 100, 1e6, 55}, {false, 604, 1e6, 603},
                 {false, 100, 60 * 2 / 0.16, 101}};
    for (const auto& c : cases) {
        openAt(c.from);
        minimap->setPaired(c.paired);
        minimap->beginDrag(minimap->offset.peek());
        EXPECT_EQ(minimap->settleTarget(c.velocity), c.wantItem) << c.from << " " << c.velocity;
        // The next openAt() replaces both controllers, so the pair is closed here, the minimap
        // first. TearDown() then closes the last minimap a second time.
        minimap->closeNow();
        reader->closeNow();
    }
}

TEST_F(MinimapTest, DraggingStepsItemByItemAndCommitsTheSettle) {
    openAt(50);
    minimap->pitch = MinimapPitch(10, 10);
    minimap->beginDrag(minimap->offset.peek());
    EXPECT_EQ(minimap->mode.peek(), MinimapMode::stepping);
    // 25 pixels at 10 an item add 2.5 to offset 49. The preview rounds 51.5 to item 52, page 53,
    // and the one update gives one haptic although it passes more than one item.
    minimap->updateDrag(25);
    EXPECT_DOUBLE_EQ(minimap->offset.peek(), 51.5);
    EXPECT_EQ(minimap->previewPage.peek(), 53);
    EXPECT_EQ(haptics.size(), 1);
    minimap->updateDrag(-1e5);  // past the first page: no slack
    EXPECT_DOUBLE_EQ(minimap->offset.peek(), 0);
    // Had the overshoot been kept, these 10 pixels would be swallowed by it; an offset of 1 shows
    // that the drag resumes from the edge.
    minimap->updateDrag(10);
    EXPECT_DOUBLE_EQ(minimap->offset.peek(), 1);
    const int target = minimap->settleTarget(0);
    minimap->beginSettle();
    reader->onPageChanged(70);  // the strip is settling: it does not follow
    EXPECT_DOUBLE_EQ(minimap->offset.peek(), 1);
    minimap->commitSettle(target);
    settle([&] { return reader->currentPage().peek() == 2; });
    EXPECT_EQ(reader->currentPage().peek(), 2);
    // Idle again: it follows the reader.
    reader->onPageChanged(300);
    EXPECT_DOUBLE_EQ(minimap->offset.peek(), 299);
    EXPECT_EQ(minimap->previewPage.peek(), 300);
}

TEST_F(MinimapTest, SteppingThroughSpreadsFromALeftPagePreviewsLeftPages) {
    openAt(10);  // even: the left page of spread 4
    minimap->setPaired(true);
    EXPECT_DOUBLE_EQ(minimap->offset.peek(), 4);
    // The left page of spread 7 is 2 * 7 + 2 = 16; a preview of right pages would show 15.
    EXPECT_EQ(minimap->beginStepTo(7), 7);
    EXPECT_TRUE(minimap->settling());
    EXPECT_EQ(minimap->previewPage.peek(), 16);
    minimap->abortSettle();
    EXPECT_EQ(minimap->previewPage.peek(), 10);
    // A step past the end is clamped to spread 301, and its left page, 604, is the one committed
    // below.
    EXPECT_EQ(minimap->beginStepTo(999), 301);
    minimap->commitSettle(301);
    settle([&] { return reader->currentPage().peek() == 604; });
    EXPECT_EQ(reader->currentPage().peek(), 604);
}

TEST_F(MinimapTest, CancellingAScrubRestoresTheReadersPage) {
    openAt(33);
    minimap->enterScrub();
    // Half of the 603 gaps takes the preview to around page 302, so cancel() has a real change to
    // undo.
    minimap->updateScrubFraction(0.5);
    minimap->cancel();
    EXPECT_EQ(minimap->mode.peek(), MinimapMode::idle);
    EXPECT_EQ(minimap->previewPage.peek(), 33);
    EXPECT_DOUBLE_EQ(minimap->offset.peek(), 32);
    EXPECT_EQ(reader->currentPage().peek(), 33);
}
