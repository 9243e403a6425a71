// Pages drawn with the large-glyph masks look like pages drawn by Qt from the outlines.

#include "tests/support/shots.h"
#include "tests/app/presentation/mushaf/mushaf_fixture.h"

#include "app/data/services/mushaf_font.service.h"
#include "app/presentation/mushaf/layout/mushaf_line.layout.h"
#include "app/presentation/mushaf/widgets/mushaf_glyph_cache.h"
#include "app/presentation/mushaf/widgets/mushaf_grid.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_line.painter.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace app;

namespace {

// A phone-sized page: its glyphs pass Qt's glyph cache limit from 2x or 3x on.
const QSizeF kPage(620, 1000);

// Edges may differ by sub-pixel placement (1/16 pixel) and rounding of the blend: a channel may
// move by this much at most, and only this share of pixels may move by more than 8.
constexpr int kMaxChannelDelta = 96;
// On a 620 x 1000 image this allows 2480 of the 620,000 pixels to move by more than 8.
constexpr double kMaxShareAbove8 = 0.004;

// Paints the page with the masks on or off and then leaves them on, whichever was asked for. It
// does not clear the cache, so a caller that wants a fresh start or a meaningful byte count must
// do that first.
QImage render(const PageRenderModelPtr& model, double dpr, bool masks) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    MushafGlyphCache::setEnabled(masks);
    QImage image(qRound(kPage.width() * dpr), qRound(kPage.height() * dpr), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in page units: at 2x the image is 1240 x 2000 pixels
    // while the page is still laid out as 620 x 1000.
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintMushafPage(p, kPage, *model, MushafLayoutCache::instance().layoutsFor(model), &m.chapters,
                    m.colors->digitStyle(), mushafOverlayPalette());
    p.end();
    MushafGlyphCache::setEnabled(true);
    return image;
}

struct Difference {
    int maxDelta = 0;
    double shareAbove8 = 0;
};

// Compares two images pixel by pixel over the size of the first, so both must have the same size
// and a 32-bit format for the QRgb casts to hold.
Difference compare(const QImage& a, const QImage& b) {
    Difference d;
    qint64 above = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            // A pixel counts by its worst channel: differences of 3, 0, 12 and 0 give a delta of
            // 12, which adds one to the pixels above 8.
            const int delta = std::max({std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                                        std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
            d.maxDelta = std::max(d.maxDelta, delta);
            above += delta > 8;
        }
    }
    d.shareAbove8 = double(above) / (double(a.width()) * a.height());
    return d;
}

}  // namespace

TEST(MushafGlyphCache, PagesLookTheSameAsQtsOwnDrawing) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    for (double dpr : {1.0, 2.0, 3.0}) {
        for (int page : {1, 2, 50, 187, 582, 604}) {
            SCOPED_TRACE(testing::Message() << "page " << page << " at " << dpr << "x");
            const PageRenderModelPtr model = m.page(page);
            // The cache outlives each render, so masks left by the page before would spoil both
            // byte checks below.
            MushafGlyphCache::clear();
            const QImage direct = render(model, dpr, false);
            EXPECT_EQ(MushafGlyphCache::bytes(), 0);
            const QImage masked = render(model, dpr, true);
            // At 3x every page's glyphs are past Qt's limit and come from the masks (at 2x those of
            // the pages with large script); at 1x all come from Qt.
            if (dpr > 2) { EXPECT_GT(MushafGlyphCache::bytes(), 0); }
            // Together with the check above this proves which path was taken. Without them the
            // comparison could pass because both images came from Qt. At 2x it depends on the
            // page, so nothing is asserted.
            if (dpr < 2) { EXPECT_EQ(MushafGlyphCache::bytes(), 0); }
            const Difference d = compare(direct, masked);
            EXPECT_LE(d.maxDelta, kMaxChannelDelta);
            EXPECT_LE(d.shareAbove8, kMaxShareAbove8);
            if (d.maxDelta > 0)
                testing_support::saveShot(masked, QStringLiteral("page-%1-%2x.png").arg(page).arg(dpr));
            // A second paint finds every mask again.
            const qint64 bytes = MushafGlyphCache::bytes();
            // An unchanged byte count shows that no mask was added or dropped, and the exact image
            // match shows that reused masks draw as they did when new.
            const QImage again = render(model, dpr, true);
            EXPECT_EQ(MushafGlyphCache::bytes(), bytes);
            EXPECT_EQ(again, masked);
        }
    }
}

// Renders twelve pages at 3x without clearing in between, checking the limit after each one so
// that a brief overshoot is caught too. The final check for more than half the budget proves that
// the cache really filled up; an empty cache would also stay within its limit.
TEST(MushafGlyphCache, StaysWithinItsBudget) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    MushafGlyphCache::clear();
    for (int page = 1; page <= 12; ++page) {
        render(m.page(page), 3.0, true);
        ASSERT_LE(MushafGlyphCache::bytes(), MushafGlyphCache::kBudget);
    }
    EXPECT_GT(MushafGlyphCache::bytes(), MushafGlyphCache::kBudget / 2);
}

// Compares two ways of filling the same masks, both with the cache on: Qt's fill of the glyph
// paths first, then FreeType's fill from the font file. The lines must carry the file's bytes, or
// the second render would have no file to fill from.
TEST(MushafGlyphCache, MasksFilledFromTheFontFileLookLikeQtsFillOfTheGlyphPaths) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    for (double dpr : {2.0, 3.0}) {
        for (int page : {1, 50, 187, 604}) {
            SCOPED_TRACE(testing::Message() << "page " << page << " at " << dpr << "x");
            const PageRenderModelPtr model = m.page(page);
            for (const auto& [i, line] : MushafLayoutCache::instance().layoutsFor(model))
                ASSERT_FALSE(line->fontBytes().isEmpty()) << "line " << i << " carries its font's file";
            MushafGlyphCache::clear();
            MushafGlyphCache::setFreeTypeMasks(false);
            const QImage qtFilled = render(model, dpr, true);
            MushafGlyphCache::setFreeTypeMasks(true);
            // Drops the masks Qt filled. Otherwise the second render would find them in the cache
            // and the test would compare them with themselves.
            MushafGlyphCache::clear();
            const QImage fromFile = render(model, dpr, true);
            if (dpr > 2) { EXPECT_GT(MushafGlyphCache::bytes(), 0); }
            const Difference d = compare(qtFilled, fromFile);
            EXPECT_LE(d.maxDelta, kMaxChannelDelta);
            EXPECT_LE(d.shareAbove8, kMaxShareAbove8);
            if (d.maxDelta > 0)
                testing_support::saveShot(fromFile, QStringLiteral("page-%1-%2x-file.png").arg(page).arg(dpr));
        }
    }
}

// FreeType filling each outline a band of rows at a time gives the pixels of its fill of the whole
// outline, at every size the masks are filled from the file.
TEST(MushafGlyphCache, GlyphsFilledABandAtATimeAreTheGlyphsFilledWhole) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    for (double dpr : {2.0, 3.0}) {
        for (int page : {1, 2, 50, 177, 187, 531, 604}) {
            SCOPED_TRACE(testing::Message() << "page " << page << " at " << dpr << "x");
            const PageRenderModelPtr model = m.page(page);
            MushafGlyphCache::clear();
            // The switch goes back on before the second render, and the cache is cleared between
            // the two so that neither render reuses the other's masks.
            MushafGlyphCache::setBandedFill(false);
            const QImage whole = render(model, dpr, true);
            MushafGlyphCache::setBandedFill(true);
            MushafGlyphCache::clear();
            const QImage banded = render(model, dpr, true);
            if (dpr > 2) { EXPECT_GT(MushafGlyphCache::bytes(), 0); }
            // Exact equality, unlike the tolerance used against Qt: splitting the fill into bands
            // must not change a single pixel.
            EXPECT_EQ(banded, whole);
        }
    }
}

// A line drawn on a thread (its own font and face, nothing kept) is the line a paint keeps.
TEST(MushafGlyphCache, ALineDrawnOnAThreadFromTheFontFileIsTheLineAPaintKeeps) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    const PageRenderModelPtr model = m.page(187);
    const LineLayouts& layouts = MushafLayoutCache::instance().layoutsFor(model);
    ASSERT_FALSE(layouts.empty());
    const LineLayoutPtr line = layouts.begin()->second;
    // A second font built from the same file bytes, so the thread does not draw with the raw font
    // the layout holds.
    const QRawFont threadFont(line->fontBytes(), MushafFontService::kReferenceSize);
    for (double scale : {0.7, 1.1}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        // Draws the whole line in one of two ways on an otherwise identical image. The fractional
        // offset of 3.25 and 1.5 puts the glyphs between pixels, so sub-pixel placement has to
        // agree as well.
        auto draw = [&](bool kept) {
            QImage image(2200, 260, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter p(&image);
            p.translate(3.25, 1.5);
            p.scale(scale, scale);
            for (qsizetype k = 0; k < line->glyphRuns().size(); ++k) {
                const QColor color = line->groupColors().value(k);
                if (kept) {
                    MushafGlyphCache::drawGlyphRun(p, QPointF(0, 0), line->glyphRuns()[k], color, line->fontBytes());
                } else {
                    QGlyphRun run = line->glyphRuns()[k];
                    run.setRawFont(threadFont);
                    QPainter* painter = &p;
                    // The lambda captures locals by reference and uses the painter of the calling
                    // thread. That works because wait() returns only after the thread is done, so
                    // the painter has one user at a time and the locals are still alive.
                    QThread* thread = QThread::create([&] {
                        MushafGlyphCache::drawGlyphRunUnkept(*painter, QPointF(0, 0), run, color, line->fontBytes());
                    });
                    thread->start();
                    thread->wait();
                    delete thread;
                }
            }
            p.end();
            return image;
        };
        // Starting from an empty cache, the kept drawing must leave bytes behind. This shows that
        // it went through the masks and not through Qt's own drawing, before the thread's image is
        // compared with it.
        MushafGlyphCache::clear();
        const QImage kept = draw(true);
        EXPECT_GT(MushafGlyphCache::bytes(), 0);
        EXPECT_EQ(draw(false), kept);
    }
}
