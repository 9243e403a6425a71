// The reader's workspace by window size, the khatma's figures and its painter, and the measures
// of the minimap strip and its scrub callout.
#include "app/presentation/mushaf/screen/mushaf_scaffold.widget.h"
#include "app/presentation/mushaf/screen/mushaf_workspace.layout.h"
#include "app/presentation/mushaf/widgets/mushaf_khatma.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_khatma.sheet.h"
#include "app/presentation/mushaf/widgets/mushaf_minimap_bar.h"
#include "app/presentation/mushaf/widgets/mushaf_scrub_callout.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Checks the arithmetic behind the reader's wide-window layout, the reading-progress figures and
// bar, and the page strip with its callout. Most tests call pure functions with sizes or page
// numbers and compare the results with values worked out by hand, picked on both sides of each
// threshold. Only the progress painter is run for real, onto an image whose pixels are then
// sampled. Positions run from right to left, so page 1 lies at the right end and page 604 at the
// left.
struct WorkspaceCase {
    const char* name;
    QSizeF size;
    // Empty when the reader has made no choice, which leaves the index to the window's width.
    std::optional<bool> preference;
    bool studyEntry;
    // canDock tells whether the window could hold the study pane, whether or not one is asked for;
    // study is true only when it is also asked for.
    bool wide, index, canDock, study;
};

}  // namespace

// The widths left for the pages explain the rows: 840 - 520 makes the index 320 wide, and 1200 -
// 320 - 480 makes the study pane 400. At 1100 both would leave 380, so the index gives way. In the
// portrait row the pane is not docked and takes no width, so the index stays.
TEST(MushafWorkspaceLayoutTest, ColumnsFollowTheWindowTheChoiceAndTheStudyPane) {
    const WorkspaceCase cases[] = {
        {"839 shows no docked column, whatever was chosen", {839, 900}, true, true, false, false, false, false},
        {"840 without a choice keeps the index closed", {840, 900}, std::nullopt, false, true, false, false, false},
        {"1199 without a choice keeps it closed", {1199, 900}, std::nullopt, false, true, false, true, false},
        {"1200 without a choice opens it", {1200, 900}, std::nullopt, false, true, true, true, false},
        {"840 chosen open: 520 left for the pages", {840, 900}, true, false, true, true, false, false},
        {"a choice to close stands on a wide window", {1600, 900}, false, false, true, false, true, false},
        {"1000 square cannot dock the study pane", {1000, 1000}, std::nullopt, true, true, false, false, false},
        {"1100 landscape: the pane wins over the index", {1100, 900}, true, true, true, false, true, true},
        {"1100 without a pane keeps the index", {1100, 900}, true, false, true, true, true, false},
        {"1200 fits both (480 left)", {1200, 900}, true, true, true, true, true, true},
        {"portrait 1100 by 1400 opens ayah actions as a sheet", {1100, 1400}, true, true, true, true, false, false},
    };
    for (const auto& c : cases) {
        const auto l = MushafWorkspaceLayout::resolve(c.preference, c.studyEntry, c.size);
        EXPECT_EQ(l.isWide, c.wide) << c.name;
        EXPECT_EQ(l.showIndexPanel, c.index) << c.name;
        EXPECT_EQ(l.canDockStudyPane, c.canDock) << c.name;
        EXPECT_EQ(l.showStudyPane, c.study) << c.name;
        EXPECT_EQ(l.size, c.size) << c.name;
    }
}

TEST(MushafWorkspaceLayoutTest, EqualLayoutsHashAlikeAndTheDrawerWidthFollowsTheScreen) {
    const auto a = MushafWorkspaceLayout::resolve(true, false, {1300, 900});
    const auto b = MushafWorkspaceLayout::resolve(true, false, {1300, 900});
    // Same size, other choice: the two layouts differ only in whether the index shows.
    const auto c = MushafWorkspaceLayout::resolve(false, false, {1300, 900});
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_FALSE(a == c);
    // The drawer takes 0.86 of the screen, up to 400: 300 gives 258, and 466 would give 400.76, so
    // it is the first whole width to meet the cap.
    EXPECT_NEAR(MushafScaffold::drawerWidthFor(300), 258, 1e-9);
    EXPECT_EQ(MushafScaffold::drawerWidthFor(466), 400);
    EXPECT_EQ(MushafScaffold::drawerWidthFor(1600), 400);
}

// The percentage is rounded to the nearest whole, so it can say 100 before the end: 601 of 604 is
// 99.5 with 3 pages left. The plural word follows the last two digits of the count when they are 3
// to 10, so 103 and 604 take it, while 302, 11, 2 and 0 take the singular.
TEST(MushafKhatmaTest, FiguresOfTheJourney) {
    struct Case {
        std::optional<int> bookmark;
        int percent, left;
        const char* word;
    };
    const Case cases[] = {{std::nullopt, 0, 604, "صفحات"}, {302, 50, 302, "صفحة"}, {598, 99, 6, "صفحات"},
                          {501, 83, 103, "صفحات"},
                          {604, 100, 0, "صفحة"},          {601, 100, 3, "صفحات"}, {594, 98, 10, "صفحات"},
                          {593, 98, 11, "صفحة"},          {602, 100, 2, "صفحة"}};
    for (const auto& c : cases) {
        const KhatmaProgress p{c.bookmark};
        // The 0 in these messages only labels a missing bookmark; the progress object gets the
        // empty optional itself.
        EXPECT_EQ(p.percent(), c.percent) << c.bookmark.value_or(0);
        EXPECT_EQ(p.pagesLeft(), c.left) << c.bookmark.value_or(0);
        EXPECT_EQ(KhatmaProgress::pageWord(p.pagesLeft()), QString::fromUtf8(c.word)) << c.bookmark.value_or(0);
    }
    // Pairs of neighbouring pages pin where a part begins, 21 and 22, then 581 and 582. Pages
    // outside 1 to 604 give an empty name rather than the nearest part.
    const std::pair<int, const char*> juz[] = {{21, "الأول"}, {22, "الثاني"}, {302, "السادس عشر"},
                                                {581, "التاسع والعشرون"}, {582, "الثلاثون"}, {0, ""}, {605, ""}};
    for (const auto& [page, name] : juz) EXPECT_EQ(KhatmaProgress::juzNameFor(page), QString::fromUtf8(name)) << page;
}

TEST(MushafKhatmaTest, TheLabelsMoveIntoTheFillNearTheEnd) {
    struct Case {
        std::optional<int> bookmark;
        QString inner;
        QStringList end;
    };
    // At 50% the fill holds the percentage alone and the rest goes to the unread end. At 99% and
    // 100% the inner label carries both and the end list is empty; with no bookmark it is the
    // inner label that is empty.
    const Case cases[] = {
        {std::nullopt, {}, {QStringLiteral("604 صفحات تنتظرك"), QStringLiteral("من الفاتحة إلى النّاس")}},
        {302, QStringLiteral("50%"), {QStringLiteral("302 صفحة متبقية"), QStringLiteral("إلى تمام الختمة")}},
        {598, QStringLiteral("99% · متبقّي 6 صفحات"), {}},
        {604, QStringLiteral("100% · تمّت الختمة"), {}},
    };
    for (const auto& c : cases) {
        MushafJourneyBar bar(KhatmaProgress{c.bookmark});
        bar.resize(300, MushafJourneyBar::kHeight);
        EXPECT_EQ(bar.innerLabel(), c.inner) << c.bookmark.value_or(0);
        EXPECT_EQ(bar.endLabel(), c.end) << c.bookmark.value_or(0);
    }
}

TEST(MushafKhatmaTest, ThePainterFillsFromTheRightWithTheRibbonAtTheEdge) {
    MushafJourneyPainter p;
    // The low alpha matters for the samples below: over white this green comes out pale, with red
    // near 215, while the read colours are opaque with no red at all.
    p.base = QColor(0, 128, 0, 40);
    p.edges = QColor(0, 0, 0, 25);
    p.readTop = QColor(0, 160, 0);
    p.readBottom = QColor(0, 110, 0);
    p.ribbon = QColor(200, 0, 0);
    p.fraction = 0;
    EXPECT_FALSE(p.drawsRead(300));
    // The ribbon sits at width x (1 - fraction) but keeps 7 pixels from either side, so 300
    // becomes 293 here and 0 becomes 7 below.
    EXPECT_EQ(p.ribbonX(300), 293);
    p.fraction = 1;
    EXPECT_EQ(p.ribbonX(300), 7);
    EXPECT_EQ(p.ribbonX(14), 7);
    // Too narrow for 7 pixels on both sides, so the ribbon goes to the middle.
    EXPECT_EQ(p.ribbonX(10), 5);
    p.fraction = 0.99;
    EXPECT_TRUE(p.roundsReadLeft());
    p.fraction = 0.98;
    EXPECT_FALSE(p.roundsReadLeft());
    // Half a pixel of progress at this width is too little to draw.
    p.fraction = 0.5 / 300;
    EXPECT_FALSE(p.drawsRead(300));

    p.fraction = 0.5;
    QImage img(300, 78, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the translucent base would blend with them.
    img.fill(Qt::white);
    QPainter painter(&img);
    p.paint(painter, QRectF(0, 0, 300, 78));
    painter.end();
    // The read half at the right is green, the unread half pale, the ribbon red in the middle.
    EXPECT_GT(img.pixelColor(250, 40).green(), 100);
    EXPECT_LT(img.pixelColor(250, 40).red(), 60);
    EXPECT_GT(img.pixelColor(50, 40).red(), 150);
    // The ribbon's centre is 300 x (1 - 0.5) = 150, sampled near the bottom edge.
    EXPECT_GT(img.pixelColor(150, 74).red(), 150);
}

TEST(MushafMinimapMeasuresTest, StripMetricsScrubFractionsAndTheCallout) {
    const auto single = MushafStripMetrics::of(false, 48);
    // The number band is 0.27 of the strip's height: 48 x 0.27 = 12.96.
    EXPECT_NEAR(single.numberBand, 12.96, 1e-9);
    EXPECT_NEAR(single.tileHeight, (48 - 12.96 - 4) / 1.09, 1e-9);
    // Single pages have two alternating steps, 10 apart; pairs, below, use one step for both.
    EXPECT_EQ(single.pitch, MinimapPitch(3 + single.pageWidth, 13 + single.pageWidth));
    const auto paired = MushafStripMetrics::of(true, 48);
    EXPECT_EQ(paired.unitWidth, 2 * paired.pageWidth + 2);
    EXPECT_EQ(paired.pitch, MinimapPitch(10 + paired.unitWidth, 10 + paired.unitWidth));
    // A negative height falls back to the measures for 48.
    EXPECT_EQ(MushafStripMetrics::of(false, -1), MushafStripMetrics::of(false, 48));
    EXPECT_FALSE(single == paired);

    // The right end (page 1) is 0, the left end 1.
    EXPECT_EQ(MushafMinimapBar::scrubFractionAt(374, 400), 0);
    // The track is inset 26 at each end, so at 400 wide it runs from 374 down to 26, 348 long, and
    // 200 is its middle.
    EXPECT_EQ(MushafMinimapBar::scrubFractionAt(26, 400), 1);
    EXPECT_EQ(MushafMinimapBar::scrubFractionAt(200, 400), 0.5);
    // At 52 wide the insets leave no track, so the result is 0 instead of a division by zero.
    EXPECT_EQ(MushafMinimapBar::scrubFractionAt(10, 52), 0);
    EXPECT_EQ(MushafMinimapBar::bubbleLeft(1, 400), 348);
    EXPECT_EQ(MushafMinimapBar::bubbleLeft(604, 400), 0);
    // The bubble travels 400 - 52 = 348 over 603 page steps, so page 302 lands near 174.3, just
    // right of the middle.
    EXPECT_NEAR(MushafMinimapBar::bubbleLeft(302, 400), (1 - 301.0 / 603) * 348, 1e-9);

    // The callout adds a margin of 8 on each side, so the travel shrinks to 400 - 16 - 52 = 332,
    // and 26 reaches the bubble's centre.
    EXPECT_EQ(MushafScrubCallout::anchorFor(1, 400), 8 + 26 + 332);
    EXPECT_EQ(MushafScrubCallout::anchorFor(604, 400), 34);
    // Wider than its area: at 0; near the left end it stops at the edge.
    EXPECT_EQ(MushafScrubCallout::pillLeft(100, 500, 400), 0);
    EXPECT_EQ(MushafScrubCallout::pillLeft(34, 120, 400), 0);
    // Centred on 366, a pill of 120 would start at 306 and overrun the area, so it stops at 400 -
    // 120 = 280.
    EXPECT_EQ(MushafScrubCallout::pillLeft(366, 120, 400), 280);
    EXPECT_EQ(MushafScrubCallout::pillLeft(200, 120, 400), 140);
}
