// Line layout cache, grid geometry, line overlays, ornaments and the raster cache budget.

#include "tests/app/presentation/mushaf/mushaf_fixture.h"

#include "app/presentation/mushaf/layout/mushaf_line.layout.h"
#include "app/presentation/mushaf/widgets/mushaf_grid.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_line.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_ornaments.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace app;

namespace {

// A copy of a page model under another generation: a distinct cache key.
PageRenderModelPtr variant(int page, int generation) {
    // The service's model is shared with other tests, so the generation is changed on a copy.
    auto copy = std::make_shared<PageRenderModel>(*mushaf_testing::ShippedMushaf::instance().page(page));
    // The tests share one cache and use separate numbers: 0 to 8 give generations 1000 to 1008,
    // while the warm queue test uses 1020 to 1023 and 1030.
    copy->generation = 1000 + generation;
    return copy;
}

}  // namespace

// Follows the holds on cache entries. A held entry survives both trimming and evictAll(), and one
// that was evicted while held goes away with its last release. Eight models are held and a ninth
// is merely laid out, which makes nine entries.
TEST(MushafLayoutCache, HeldEntriesOutliveTrimmingAndEvictionUntilReleased) {
    auto& cache = MushafLayoutCache::instance();
    cache.evictAll();
    std::vector<PageRenderModelPtr> held;
    for (int i = 0; i < 8; ++i) {
        held.push_back(variant(3, i));
        cache.retain(held.back());
    }
    const auto ninth = variant(3, 8);
    cache.layoutsFor(ninth);
    EXPECT_EQ(cache.size(), 9u) << "held entries may leave the cache above 8";
    cache.release(held[0]);
    EXPECT_TRUE(cache.peek(held[0])) << "a release without eviction keeps the entry";
    // Takes the hold again, so each of the eight models has exactly one when evictAll() runs. The
    // ninth has none and is the one that goes.
    cache.retain(held[0]);
    cache.evictAll();
    EXPECT_FALSE(cache.peek(ninth));
    EXPECT_TRUE(cache.peek(held[0]));
    // These releases empty the cache, unlike the one above that kept its entry, because evictAll()
    // has run in the meantime.
    for (const auto& m : held) cache.release(m);
    EXPECT_EQ(cache.size(), 0u);
    cache.release(held[0]);  // without a matching retain: ignored
}

// Queues four models where three fit, so the oldest, models[0], is dropped. Queuing models[3]
// again must not take up another place. Running slices until the queue is empty then leaves the
// last model fully shaped.
TEST(MushafLayoutCache, WarmQueueKeepsThreeModelsAndShapesInSlices) {
    auto& cache = MushafLayoutCache::instance();
    cache.evictAll();
    // Shaping needs the page's font, so it is loaded before any model is queued.
    mushaf_testing::ShippedMushaf::instance().fonts->loadNow(3);
    std::vector<PageRenderModelPtr> models;
    for (int i = 0; i < 4; ++i) models.push_back(variant(3, 20 + i));
    for (const auto& m : models) cache.warmPage(m);
    cache.warmPage(models[3]);
    EXPECT_EQ(cache.warmQueueSize(), 3u);
    while (cache.warmQueueSize() > 0) cache.runWarmSlice();
    EXPECT_FALSE(cache.peek(models[0])) << "dropped from the queue";
    ASSERT_TRUE(cache.peek(models[3]));
    EXPECT_TRUE(cache.peek(models[3])->fullyShaped());
    // A single step shapes one line.
    const auto fresh = variant(3, 30);
    // warmStep() works on a model directly, without the queue. It returns true for having shaped a
    // line, and the entry then holds just that one.
    EXPECT_TRUE(cache.warmStep(fresh));
    EXPECT_EQ(cache.peek(fresh)->lines.size(), 1u);
    cache.evictAll();
}

// A surah name and a basmallah have no words to shape here, so shapeNext() reports no work and the
// entry counts as complete from the start. If it did not, a loop waiting for fullyShaped() would
// have no step that could end it.
TEST(MushafLayoutCache, APageOfOnlyHeaderLinesShapesNothing) {
    auto model = std::make_shared<PageRenderModel>();
    model->page = 1;
    model->fontFamily = "v4p1";
    model->generation = 5000;
    model->lines = {LineRenderModel{MushafLineType::surahName, 1}, LineRenderModel{MushafLineType::basmallah}};
    MushafLayoutCache::PageLayouts entry;
    entry.model = model;
    EXPECT_FALSE(entry.shapeNext());
    EXPECT_TRUE(entry.fullyShaped());
}

// The correction belongs to single pages: 61 gets 4 and 14 gets -36, while its neighbour 15 gets
// none.
TEST(MushafLayout, SeparatorCorrectionsAndSingleColourLines) {
    EXPECT_DOUBLE_EQ(mushafSeparatorCorrection(61), 4.0);
    EXPECT_DOUBLE_EQ(mushafSeparatorCorrection(14), -36.0);
    EXPECT_DOUBLE_EQ(mushafSeparatorCorrection(15), 0.0);
    auto& m = mushaf_testing::ShippedMushaf::instance();
    const auto model = m.page(187);
    const auto& layouts = MushafLayoutCache::instance().layoutsFor(model);
    for (const auto& [i, layout] : layouts) {
        QSet<QRgb> colours;
        for (const auto& run : layout->line().runs) colours.insert(run.color.rgba());
        // Words of one colour are merged into one glyph run, however many words the line has.
        // Lines with several colours are not checked, as their number of runs depends on where the
        // colour changes.
        if (colours.size() == 1) { EXPECT_EQ(layout->glyphRuns().size(), 1) << "one span for one colour"; }
        EXPECT_DOUBLE_EQ(layout->intrinsicHeight(), 195.0);
        EXPECT_GT(layout->baseline(), 100.0);
        EXPECT_LT(layout->baseline(), 195.0);
    }
}

// A line shaped with its font's file at hand (advances read from the file) is the line Qt shapes
// alone, to the bit, and its ink box holds the one Qt's glyph boxes make.
TEST(MushafLayout, LinesShapedFromTheFontFileAreTheLinesQtShapes) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    for (int page : {1, 2, 50, 187, 300, 531, 604}) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        const auto model = m.page(page);
        // The font must be loaded before its raw font and its bytes are asked for by family; the
        // two assertions below stop the test if either is missing.
        ASSERT_TRUE(m.fonts->loadNow(page));
        const QRawFont font = m.fonts->rawFontOfFamily(model->fontFamily);
        const QByteArray bytes = m.fonts->fontBytesOfFamily(model->fontFamily);
        ASSERT_TRUE(font.isValid());
        ASSERT_FALSE(bytes.isEmpty());
        int lines = 0;
        for (const LineRenderModel& line : model->lines) {
            // Headers and basmallah lines are skipped, as only verse lines are compared.
            if (line.type != MushafLineType::ayah) continue;
            const double spacing = mushafSeparatorCorrection(page);
            const LineLayout byQt(line, font, spacing);
            const LineLayout fromFile(line, font, spacing, bytes);
            EXPECT_EQ(fromFile.width(), byQt.width());
            EXPECT_EQ(fromFile.inkLeft(), byQt.inkLeft());
            EXPECT_EQ(fromFile.inkRight(), byQt.inkRight());
            ASSERT_EQ(fromFile.glyphRuns().size(), byQt.glyphRuns().size());
            for (qsizetype r = 0; r < byQt.glyphRuns().size(); ++r) {
                EXPECT_EQ(fromFile.glyphRuns()[r].glyphIndexes(), byQt.glyphRuns()[r].glyphIndexes());
                EXPECT_EQ(fromFile.glyphRuns()[r].positions(), byQt.glyphRuns()[r].positions());
            }
            // boxFor() takes the index of a word run in the model's line, which is not the index
            // of a glyph run, since several words can share one.
            for (int i = 0; i < line.runs.size(); ++i) EXPECT_EQ(fromFile.boxFor(i), byQt.boxFor(i));
            // Containment and not equality: the ink box worked out from the file may be larger
            // than Qt's, but must not cut off any ink.
            EXPECT_TRUE(fromFile.inkBox().contains(byQt.inkBox()));
            ++lines;
        }
        // Fails if the page had no verse line, in which case the loop above would have checked
        // nothing.
        EXPECT_GT(lines, 0);
    }
}

// Eight lines on a height of 1000 get slots of 1000 / 13 = 76.92. Together they take 615.38, and
// half of the remaining 384.62 puts the first line at 192.31. Fifteen lines get 66.67 each and
// fill the height from 0. In the last case the slot is 195 x 1.06 = 206.7 although the height is
// 10, so there the height does not set it. Without layouts a slot has no fit.
TEST(MushafGridGeometry, SlotsFollowTheLineCount) {
    const LineLayouts none;
    const auto eight = MushafGridGeometry::resolve(QSizeF(500, 1000), none, 8, false);
    EXPECT_DOUBLE_EQ(eight.lineHeight, 1000.0 / 13);
    EXPECT_DOUBLE_EQ(eight.lineRects[0].top(), (1000 - 8 * 1000.0 / 13) / 2);
    const auto fifteen = MushafGridGeometry::resolve(QSizeF(500, 1000), none, 15, false);
    EXPECT_DOUBLE_EQ(fifteen.lineHeight, 1000.0 / 15);
    EXPECT_DOUBLE_EQ(fifteen.lineRects[0].top(), 0);
    const auto wide = MushafGridGeometry::resolve(QSizeF(1684, 10), none, 15, true);
    EXPECT_DOUBLE_EQ(wide.lineHeight, 195 * 1.06);
    EXPECT_FALSE(wide.fits[0].has_value());
}

// The two overlays list the same noted verses in a different order and must still be equal and
// hash alike, or equal overlays would count as a change. A word key such as 2:255:3 loses its last
// part, while a verse key stays as it is.
TEST(MushafLineOverlay, EqualityHighlightsAndVerseKeys) {
    LineOverlay a, b;
    a.verseIntensities = {{"2:255", 0.5}};
    a.notedVerses = {"2:1", "2:2"};
    b.notedVerses = {"2:2", "2:1"};
    b.verseIntensities = {{"2:255", 0.5}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(LineOverlay::verseOfWordKey(QString("2:255:3")), "2:255");
    EXPECT_EQ(LineOverlay::verseOfWordKey(QString("2:255")), "2:255");
    EXPECT_FALSE(LineOverlay::verseOfWordKey(std::nullopt));
    const QColor c = QColor::fromRgba(0xFF336699);
    EXPECT_EQ(mushafHighlightAt(c, 1), c);
    // The colour is opaque, so an intensity of 0.5 gives an alpha of 0.5. The tolerance allows for
    // rounding in the stored colour.
    EXPECT_NEAR(mushafHighlightAt(c, 0.5).alphaF(), 0.5, 0.01);
}

TEST(MushafLinePainter, DiscsBandsAndPlates) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    const auto model = m.page(3);
    const auto& layouts = MushafLayoutCache::instance().layoutsFor(model);
    const auto& layout = layouts.begin()->second;
    int ends = 0;
    // Adds one for each run that ends a verse; the painter must have one disc for each of them.
    for (const auto& run : layout->line().runs) ends += run.type == WordType::end && true;
    MushafLinePainter painter(Qt::white, {}, LineFit{0.3, 0, 0}, layout, nullptr, Qt::white, mushafOverlayPalette());
    EXPECT_EQ(painter.discCount(), ends);
    EXPECT_FALSE(painter.bandFor("114:1").has_value()) << "a verse without words here";
    const auto band = painter.bandFor(layout->line().runs[0].verseKey);
    ASSERT_TRUE(band.has_value());
    EXPECT_DOUBLE_EQ(band->height(), layout->intrinsicHeight());
    EXPECT_EQ(painter.plateCount(), 0) << "occurrence numbers are off by default";
    // A run that shows its number gets a plate at a constant on-screen size.
    LineRenderModel line = layout->line();
    // The line is a copy, as the cached layout is shared. Its first run has the number 12 and gets
    // a plate. The second asks for a number but has none, so it gets no plate and the count stays
    // at one.
    line.runs[0].showOccurrence = true;
    line.runs[0].occurrences = 12;
    line.runs[1].showOccurrence = true;
    line.runs[1].occurrences.reset();
    auto shown = std::make_shared<LineLayout>(line, m.fonts->rawFont(3), 0);
    MushafLinePainter withDigits(Qt::white, {}, LineFit{0.3, 0, 0}, shown, nullptr, Qt::white, mushafOverlayPalette());
    EXPECT_EQ(withDigits.plateCount(), 1);
    const auto& d1 = DigitPainterCache::of(12, Qt::red, 30.0);
    const auto& d2 = DigitPainterCache::of(12, Qt::red, 30.04);
    // Compares addresses, not values: equal addresses show that the second call found the entry
    // made by the first.
    EXPECT_EQ(&d1, &d2) << "sizes that round alike share one entry";
}

TEST(MushafOrnaments, FittingPaintingAndTheCoin) {
    // The scale is the smaller of 300 / 100 = 3 and 300 / 50 = 6, so the drawing becomes 300 x
    // 150. The 150 left over is split evenly, which puts the top at 75.
    const QRectF fit = mushafSvgFitRect(QSizeF(100, 50), QSizeF(300, 300));
    EXPECT_DOUBLE_EQ(fit.width(), 300);
    EXPECT_DOUBLE_EQ(fit.top(), 75);
    EXPECT_EQ(kMushafHeaderOrnateOps().size(), 28);
    EXPECT_EQ(kMushafHeaderChevronOps().size(), 8);
    EXPECT_EQ(kMushafHeaderRuledOps().size(), 8);
    EXPECT_EQ(kMushafAyahCoinOps().size(), 1);
    EXPECT_EQ(kMushafPageNumberOps().size(), 1);
    // The coin's path is one unit wide and centred on x = 0, so scaling it by a diameter gives a
    // coin of that width around its origin.
    const QRectF coin = buildMushafAyahCoinUnitPath().boundingRect();
    EXPECT_NEAR(coin.width(), 1.0, 0.01);
    EXPECT_NEAR(coin.center().x(), 0.0, 0.01);
    // A zero rectangle draws nothing; a mirrored pair matches left and right.
    QImage image(400, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        paintMushafSvgOps(p, kMushafHeaderOrnateOps(), kMushafHeaderOrnateViewBox, QRectF(0, 0, 0, 60), Qt::red,
                          Qt::red, Qt::red);
    }
    EXPECT_EQ(image.pixelColor(200, 30), QColor(Qt::white));
    {
        QPainter p(&image);
        paintMushafSvgOps(p, kMushafHeaderOrnateOps(), kMushafHeaderOrnateViewBox, QRectF(0, 0, 400, 60), Qt::gray,
                          Qt::white, Qt::black);
    }
    int left = 0, right = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            // Counts dark pixels in each half, with x = 0 paired with 399 and 199 with 200. Of the
            // colours passed in, only black has a value below 128, so the grey and white parts do
            // not count.
            left += image.pixelColor(x, y).value() < 128;
            right += image.pixelColor(399 - x, y).value() < 128;
        }
    // Needed for the next check to mean anything: a drawing that left the image white would give 0
    // on both sides and match perfectly.
    EXPECT_GT(left, 100);
    EXPECT_NEAR(left, right, left * 0.1);
    for (auto style : {MushafSurahHeaderStyle::ornateBand, MushafSurahHeaderStyle::doubleRule,
                       MushafSurahHeaderStyle::minimalFlourish}) {
        const auto spec = mushafSurahHeaderSpecFor(style);
        const QRectF box = mushafSurahNameBox(spec, QSizeF(600, 80));
        EXPECT_GT(box.width(), 0);
        EXPECT_LT(box.width(), 600);
    }
}

TEST(MushafPageRasterCache, BudgetCapacityAndTargets) {
    MushafRasterEnvironment big;
    big.size = QSizeF(1000, 1400);
    big.devicePixelRatio = 1.5;
    // 1500 x 2100 pixels at 4 bytes each make 12,600,000 bytes. The budgets below are 4 and 6
    // times that.
    EXPECT_EQ(MushafPageRasterCache::bytesPerPage(big), 12'600'000);
    EXPECT_EQ(MushafPageRasterCache::budgetFor(MushafPageRasterCache::kCeiling, big, 4), 50'400'000);
    EXPECT_EQ(MushafPageRasterCache::budgetFor(MushafPageRasterCache::kCeiling, big, 6), 75'600'000);
    MushafRasterEnvironment tiny;
    tiny.size = QSizeF(100, 100);
    // A lower bound applies here: at a ratio of 1 four such pages need 160,000 bytes, yet the
    // budget is 34 x 1024 x 1024. The capacity still stops at 8 pages, though far more would fit.
    EXPECT_EQ(MushafPageRasterCache::budgetFor(MushafPageRasterCache::kCeiling, tiny, 4), 35'651'584);
    MushafPageRasterCache cache(nullptr, nullptr);
    cache.observeEnvironment(tiny);
    EXPECT_EQ(cache.capacity(), 8);
    cache.observeEnvironment(big);
    EXPECT_EQ(cache.capacity(), 4);
    EXPECT_EQ(mushafRasterTargets(false, 1, false), (QList<int>{1, 2}));
    EXPECT_EQ(mushafRasterTargets(true, 604, false), (QList<int>{604, 603}));
    // The current page leads, then three pages ahead, then the two behind. In the shorter lists
    // above, page 1 is not followed by 0, nor 604 by 605.
    EXPECT_EQ(mushafRasterTargets(true, 10, true), (QList<int>{10, 11, 12, 13, 8, 9}));
}

TEST(MushafPageRasterCache, StaysWithinItsBudgetAndWaitsForMissingParts) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    const QList<QuranSurah>* chapters = nullptr;
    // The second callback reads chapters by reference at each call, so assigning the pointer later
    // is enough for the cache to see the list.
    MushafPageRasterCache cache([&](int page) { return m.page(page); }, [&] { return chapters; });
    platform::Rx<NotedVerses> noted = NotedVerses(std::make_shared<const QSet<QString>>());
    MushafRasterEnvironment env;
    env.size = QSizeF(1200, 2000);
    env.devicePixelRatio = 2;  // 19.2 MB a page
    env.notedVerses = &noted;
    cache.observeEnvironment(env);
    EXPECT_EQ(cache.step({1}), MushafRasterStep::deferred) << "page 1 has a surah header and no surah list yet";
    chapters = &m.chapters;
    QList<int> targets;
    for (int p = 100; p < 110; ++p) {
        // The newest page goes to the front, as the one wanted most: after three rounds the list
        // is 102, 101, 100.
        targets.prepend(p);
        // The page's lines are shaped up front, so step() finds them in the layout cache.
        MushafLayoutCache::instance().layoutsFor(m.page(p));
        while (cache.step(targets) == MushafRasterStep::recorded) {
        }
        // By the sum in the test above a page here takes 2400 x 4000 x 4 = 38,400,000 bytes. The
        // limit is the larger of the budget and one page, so a single page may be held even if it
        // exceeds the budget.
        EXPECT_LE(cache.heldBytes(), std::max(cache.maxBytes(), MushafPageRasterCache::bytesPerPage(env)));
        EXPECT_LE(cache.size(), 8u);
    }
    EXPECT_LE(cache.heldBytes(), MushafPageRasterCache::kCeiling);
    ASSERT_TRUE(cache.lookup(109));
    // A new noted set stops every raster matching.
    const auto* r = cache.lookup(109);
    noted = NotedVerses(std::make_shared<const QSet<QString>>(QSet<QString>{"5:1"}));
    // The other arguments are those the raster was recorded with, so the new set alone makes this
    // false. The pointer must not be used past the next step, which evicts the raster.
    EXPECT_FALSE(r->matches(env.digitStyle, r->model, env.palette.notedBand, noted.peek(), env.size, 2));
    // New metrics evict everything.
    env.devicePixelRatio = 1;
    cache.observeEnvironment(env);
    EXPECT_EQ(cache.size(), 0u);
    cache.dispose();
    // After dispose() a page that is not held is no longer recorded; step() reports that there is
    // nothing to do.
    EXPECT_EQ(cache.step({100}), MushafRasterStep::settled);
}
