// Every page of the shipped mushaf: its font, its glyphs, its line fits, and a look at a few.

#include "tests/support/shots.h"
#include "tests/app/presentation/mushaf/mushaf_fixture.h"

#include "app/presentation/mushaf/layout/mushaf_line.layout.h"
#include "app/presentation/mushaf/widgets/mushaf_grid.painter.h"

#include <QTemporaryDir>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <optional>
#include <set>

using namespace app;

namespace {

QImage renderPage(const PageRenderModelPtr& model, QSizeF size, double dpr) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    QImage image(qRound(size.width() * dpr), qRound(size.height() * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintMushafPage(p, size, *model, MushafLayoutCache::instance().layoutsFor(model), &m.chapters,
                    m.colors->digitStyle(), mushafOverlayPalette());
    return image;
}

// The share of pixels whose colour is far from the paper: text, discs and ornaments.
double inkShare(const QImage& image, const QColor& paper) {
    int ink = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - paper.red()) + std::abs(c.green() - paper.green()) +
                    std::abs(c.blue() - paper.blue()) > 120)
                ++ink;
        }
    return double(ink) / ((image.width() / 2) * (image.height() / 2));
}

}  // namespace

// Pages whose widest line, by its ink, runs more than 1 % past the measure: their lines are set
// a little smaller, all alike. Most are the short-worded pages of the last two parts.
const std::set<int> kPagesWiderThanTheMeasure = {92,  221, 371, 446, 499, 520, 526, 535, 563, 565,
                                                 566, 567, 568, 569, 575, 576, 577, 579, 585, 586,
                                                 588, 589, 590, 591, 592, 593, 595, 597, 600};

TEST(MushafPages, EveryPageLoadsItsFontShapesEveryWordAndFitsItsLines) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    // Tall enough that the width, not the slot height, decides the size.
    const QSizeF grid(560, 1100);
    const double inner = grid.width() - 8;
    const double unit = inner / MushafGridGeometry::kMeasure;
    int words = 0;
    std::set<int> wider;
    for (int page = 1; page <= 604; ++page) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(m.fonts->loadNow(page));
        const PageRenderModelPtr model = m.page(page);
        ASSERT_EQ(model->page, page);
        ASSERT_EQ(model->fontFamily, MushafFontService::familyFor(page));
        const QRawFont font = m.fonts->rawFont(page);
        const LineLayouts& layouts = MushafLayoutCache::instance().layoutsFor(model);
        const MushafGridGeometry g = MushafGridGeometry::resolve(grid, layouts, model->lines.size(), false);
        double widest = 0;
        std::optional<double> pageScale;
        for (int i = 0; i < model->lines.size(); ++i) {
            const LineRenderModel& line = model->lines[i];
            if (line.type != MushafLineType::ayah) continue;
            ASSERT_FALSE(line.runs.isEmpty()) << "line " << i;
            const auto& layout = layouts.at(i);
            EXPECT_EQ(layout->missingGlyphs(), 0) << "line " << i;
            for (int r = 0; r < line.runs.size(); ++r) {
                const WordRun& run = line.runs[r];
                for (quint32 glyph : font.glyphIndexesForString(line.text.mid(run.start, run.end - run.start)))
                    ASSERT_NE(glyph, 0u) << run.wordKey.toStdString();
                EXPECT_GT(layout->boxFor(r).width(), 0) << run.wordKey.toStdString();
                ++words;
            }
            ASSERT_TRUE(g.fits[i].has_value());
            const LineFit& fit = *g.fits[i];
            // Every line of the page in one size, its ink inside the inner width.
            if (!pageScale) pageScale = fit.scale;
            EXPECT_DOUBLE_EQ(fit.scale, *pageScale) << "line " << i;
            EXPECT_GE(layout->inkLeft() * fit.scale + fit.dx, 4 - 0.01) << "line " << i;
            EXPECT_LE(layout->inkRight() * fit.scale + fit.dx, 4 + inner + 0.01) << "line " << i;
            widest = std::max(widest, layout->inkWidth());
        }
        // The real widths against the measure: only the named pages pass it by more than 1 %,
        // and the others keep the full size or near it.
        if (widest > MushafGridGeometry::kMeasure * 1.01) wider.insert(page);
        if (pageScale && !kPagesWiderThanTheMeasure.contains(page)) { EXPECT_GE(*pageScale, unit / 1.01); }
        if (pageScale && widest <= MushafGridGeometry::kMeasure) { EXPECT_DOUBLE_EQ(*pageScale, unit); }
    }
    EXPECT_EQ(wider, kPagesWiderThanTheMeasure);
    // Every word of the mushaf, ayah-end marks included.
    EXPECT_GT(words, 80000);
}

TEST(MushafPages, ShownPagesLookLikeMushafPages) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    for (int page : {1, 2, 3, 50, 187, 582, 604}) {
        SCOPED_TRACE(page);
        const PageRenderModelPtr model = m.page(page);
        const QImage image = renderPage(model, QSizeF(420, 800), 1.5);
        ASSERT_TRUE(testing_support::saveShot(image, QStringLiteral("page-%1.png").arg(page)));
        // Text covers a fair part of the page, never all of it.
        const double share = inkShare(image, model->theme.preset.background());
        EXPECT_GT(share, 0.03);
        EXPECT_LT(share, 0.5);
        // Every ayah line carries dark ink of its own words.
        const QRectF grid = mushafPageFrameLayout(QSizeF(420, 800)).grid;
        const auto& layouts = MushafLayoutCache::instance().layoutsFor(model);
        const MushafGridGeometry g = MushafGridGeometry::resolve(grid.size(), layouts, model->lines.size(), false);
        for (int i = 0; i < model->lines.size(); ++i) {
            if (model->lines[i].type != MushafLineType::ayah) continue;
            const QRectF slot = g.lineRects[i].translated(grid.topLeft());
            int dark = 0, all = 0;
            for (int y = int(slot.top() * 1.5); y < int(slot.bottom() * 1.5); y += 2)
                for (int x = int(slot.left() * 1.5); x < int(slot.right() * 1.5); x += 2, ++all)
                    dark += image.pixelColor(x, y).value() < 110;
            EXPECT_GT(double(dark) / all, 0.012) << "line " << i;
        }
        int headers = 0, basmalas = 0, discs = 0;
        for (const auto& line : model->lines) {
            headers += line.type == MushafLineType::surahName;
            basmalas += line.type == MushafLineType::basmallah;
            for (const auto& run : line.runs) discs += run.type == WordType::end;
        }
        EXPECT_GT(discs, 0);
        if (page == 1 || page == 2) { EXPECT_EQ(headers, 1); }
        if (page == 187) { EXPECT_EQ(basmalas, 0) << "surah 9 opens without a basmala"; }
        if (page == 604) {
            EXPECT_EQ(headers, 3);
            EXPECT_EQ(basmalas, 3);
        }
    }
}

TEST(MushafPages, PageOneIsFatihaCentredAndItsSurahIsCounted) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    const PageRenderModelPtr model = m.page(1);
    EXPECT_EQ(model->surah, 1);
    EXPECT_EQ(model->juz, 1);
    ASSERT_FALSE(model->lines.isEmpty());
    EXPECT_EQ(model->lines.front().type, MushafLineType::surahName);
    EXPECT_EQ(m.page(604)->juz, 30);
    EXPECT_EQ(m.page(604)->surah, 112);
    EXPECT_EQ(m.page(187)->surah, 9);
}

// Page 585 holds the widest line of the mushaf: the whole page is set a few per cent smaller,
// and that line no longer stands out smaller than its neighbours.
TEST(MushafPages, APageWithAnOverlongLineIsSetInOneSizeBesidePageOne) {
    const QSizeF size(420, 800);
    const QSizeF grid = mushafPageFrameLayout(size).grid.size();
    const double unit = (grid.width() - 8) / MushafGridGeometry::kMeasure;
    QImage pair(qRound(size.width() * 2 * 1.5), qRound(size.height() * 1.5), QImage::Format_ARGB32_Premultiplied);
    pair.setDevicePixelRatio(1.5);
    QPainter p(&pair);
    for (int side = 0; side < 2; ++side) {
        const int page = side == 0 ? 585 : 1;  // page 1 on the right, as a spread
        const PageRenderModelPtr model = mushaf_testing::ShippedMushaf::instance().page(page);
        const auto& layouts = MushafLayoutCache::instance().layoutsFor(model);
        const MushafGridGeometry g = MushafGridGeometry::resolve(grid, layouts, model->lines.size(), false);
        std::set<double> scales;
        for (const auto& fit : g.fits)
            if (fit) scales.insert(fit->scale);
        ASSERT_EQ(scales.size(), 1u) << page;
        if (page == 585) {
            EXPECT_LT(*scales.begin(), unit);
            EXPECT_GT(*scales.begin(), unit * 0.95);
        }
        p.drawImage(QPointF(side * size.width(), 0), renderPage(model, size, 1.5));
    }
    p.end();
    ASSERT_TRUE(testing_support::saveShot(pair, "page-585-beside-page-1.png"));
}
