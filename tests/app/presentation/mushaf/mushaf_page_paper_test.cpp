// The page's paper drawn from its kept rows is, pixel for pixel, the paper's gradient brush.

#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace app;

namespace {

struct PaperCase {
    double width;
    double height;
    double dpr;
    QPointF offset;  // where the page sits on the device, in logical pixels
    int page;
    MushafBrightness brightness;
};

// Paints a page's paper over a patterned device, by the brush or by the fill under test, and
// then again by the fill under test inside `repaint` (a part of the page painted anew).
QImage paper(const PaperCase& c, bool byBrush, const QRectF* repaint = nullptr) {
    QImage image(qRound((c.width + 20) * c.dpr), qRound((c.height + 20) * c.dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(c.dpr);
    image.fill(QColor(30, 140, 200));
    const MushafPageTheme theme{mushafDefaultPreset(c.brightness)};
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(c.offset);
    const QRectF rect(0, 0, c.width, c.height);
    if (byBrush) p.fillRect(rect, mushafPageDecoration(c.page, theme, c.width));
    else fillMushafPageDecoration(p, rect, c.page, theme, c.width);
    if (repaint) {
        p.setClipRect(*repaint);
        fillMushafPageDecoration(p, rect, c.page, theme, c.width);
    }
    return image;
}

// The pixels that differ, and the first of them, as a message.
testing::AssertionResult samePixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return testing::AssertionFailure() << "sizes differ";
    int count = 0;
    QPoint first;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && count++ == 0) first = {x, y};
    if (count == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << count << " pixels differ, the first at " << first.x() << "," << first.y()
                                       << ": " << std::hex << a.pixel(first) << " against " << b.pixel(first);
}

}  // namespace

TEST(MushafPagePaper, KeptRowsDrawTheGradientsOwnPixels) {
    const PaperCase cases[] = {
        {600, 1140, 1, {0, 0}, 1, MushafBrightness::light},
        {600, 1140, 1, {0, 0}, 2, MushafBrightness::light},
        {600, 1140, 2, {0, 0}, 3, MushafBrightness::dark},
        {420, 800, 2, {7, 11}, 4, MushafBrightness::light},
        {421, 799, 1.5, {0, 0}, 5, MushafBrightness::light},
        {390, 844, 3, {2, 0}, 6, MushafBrightness::dark},
        // Edges between device pixels: drawn by the brush itself.
        {420, 800, 1.5, {0.5, 0.25}, 7, MushafBrightness::light},
        {300.3, 500.7, 1, {0, 0}, 8, MushafBrightness::light},
    };
    for (const PaperCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.dpr << "x, page " << c.page);
        // Twice: the second time from the kept rows.
        EXPECT_TRUE(samePixels(paper(c, false), paper(c, true)));
        EXPECT_TRUE(samePixels(paper(c, false), paper(c, true)));
    }
}

// A line repainted for a highlight leaves the paper under it as the page's first paint drew it.
TEST(MushafPagePaper, ARepaintOfPartOfThePageLeavesItsPaper) {
    for (const PaperCase& c : {PaperCase{600, 1140, 2, {0, 0}, 9, MushafBrightness::light},
                               PaperCase{420, 800, 1, {3, 5}, 10, MushafBrightness::dark}}) {
        const QImage whole = paper(c, true);
        for (const QRectF part : {QRectF(6, 200, 588, 70), QRectF(10, 0, 30, 40), QRectF(380, 700, 40, 100)}) {
            SCOPED_TRACE(testing::Message() << c.width << " wide, part at " << part.x() << "," << part.y());
            EXPECT_TRUE(samePixels(whole, paper(c, false, &part)));
        }
    }
}
