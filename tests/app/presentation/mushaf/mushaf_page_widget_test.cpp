// The page view: word hit tests, highlight fades on a manual clock, and the cached picture.

#include "tests/support/shots.h"
#include "tests/app/presentation/mushaf/mushaf_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_service.h"

#include "app/data/services/mushaf_font.service.h"
#include "app/presentation/mushaf/widgets/mushaf_glyph_cache.h"
#include "app/presentation/mushaf/widgets/mushaf_line_bitmap_pool.h"
#include "app/presentation/mushaf/widgets/mushaf_page.widget.h"
#include "app/presentation/mushaf/widgets/mushaf_sprite_cache.h"
#include "app/infrastructure/theme/app_theme.h"
#include "platform/time/clock.h"

#include <QTemporaryDir>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace app;

namespace {

struct PageView {
    MushafOverlayInputs inputs;
    std::unique_ptr<MushafPageWidget> view;

    explicit PageView(int page, MushafPageWidget::Options options = {},
                      std::function<void(MushafOverlayInputs&)> before = {}) {
        if (before) before(inputs);
        auto& m = mushaf_testing::ShippedMushaf::instance();
        m.fonts->loadNow(page);
        m.page(page);
        view = std::make_unique<MushafPageWidget>(page, &inputs, options);
        view->resize(420, 800);
        view->grab();  // lays the grid out
    }
    // The centre of a word's box in the view's coordinates.
    QPointF centreOf(const QString& wordKey) const {
        const auto& model = view->boundModel();
        const auto& layouts = MushafLayoutCache::instance().layoutsFor(model);
        const MushafGridGeometry g =
            MushafGridGeometry::resolve(view->gridRect().size(), layouts, model->lines.size(), false);
        for (int i = 0; i < model->lines.size(); ++i)
            for (int r = 0; r < model->lines[i].runs.size(); ++r)
                if (model->lines[i].runs[r].wordKey == wordKey) {
                    const QRectF box = layouts.at(i)->boxFor(r);
                    const LineFit& fit = *g.fits[i];
                    const QPointF c(box.center().x() * fit.scale + fit.dx, box.center().y() * fit.scale + fit.dy);
                    return c + g.lineRects[i].topLeft() + view->gridRect().topLeft();
                }
        return {};
    }
    double verseIntensity(int line, const QString& verse) {
        return view->overlayState()->lineListenable(line).peek().verseIntensities.value(verse, 0);
    }
    double wordIntensity(int line, const QString& word) {
        return view->overlayState()->lineListenable(line).peek().wordIntensities.value(word, 0);
    }
};

// A page's first paint in a view turned to it from a neighbour, the page shaped anew and never
// drawn (as a page nobody has shown), its lines on the line threads or all on the UI thread;
// `before` runs just before the turn, `after` once it has painted.
QImage coldTurnPaint(int page, double dpr, bool threads, const std::function<void()>& before = {},
                     const std::function<void(PageView&)>& after = {}) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    MushafPageWidget::parallelLineText() = threads;
    PageView v(page);
    v.view->setPage(page == 604 ? 603 : page + 1);
    m.fonts->loadNow(v.view->page());
    m.page(v.view->page());
    MushafLayoutCache::instance().evictAll();
    MushafLinePainter::dropTextBitmaps();
    if (before) before();
    v.view->setPage(page);
    QImage image(qRound(420 * dpr), qRound(800 * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::black);
    v.view->render(&image);
    if (after) after(v);
    MushafPageWidget::parallelLineText() = true;
    return image;
}

// The line of page 3 that holds a word.
int lineOf(const PageRenderModelPtr& model, const QString& wordKey) {
    for (int i = 0; i < model->lines.size(); ++i)
        for (const auto& run : model->lines[i].runs)
            if (run.wordKey == wordKey) return i;
    return -1;
}

}  // namespace

TEST(MushafPageWidget, HitTestFindsTheWordUnderAPoint) {
    PageView v(3);
    ASSERT_TRUE(v.view->boundModel());
    for (const QString key : {"2:6:1", "2:8:3", "2:16:2"}) {
        const auto hit = v.view->hitTestWord(v.centreOf(key));
        ASSERT_TRUE(hit.has_value()) << key.toStdString();
        EXPECT_EQ(hit->run.wordKey, key);
    }
    // Outside the text block and on the header, nothing.
    EXPECT_FALSE(v.view->hitTestWord(QPointF(2, 2)).has_value());
    EXPECT_FALSE(v.view->hitTestWord(QPointF(210, 795)).has_value());
}

TEST(MushafPageWidget, SurahHeaderAndBasmalaLinesHitNothing) {
    PageView v(1);
    const QList<QRectF>& rects = v.view->lineRects();
    ASSERT_GE(rects.size(), 2);
    const QPointF offset = v.view->gridRect().topLeft();
    EXPECT_FALSE(v.view->hitTestWord(rects[0].center() + offset).has_value());
    // Page 1's first ayah line is the basmala verse itself: a word.
    EXPECT_TRUE(v.view->hitTestWord(v.centreOf("1:1:1")).has_value());
}

TEST(MushafPageWidget, HighlightsFadeWithTheirTimingsOnAManualClock) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    PageView v(3, {}, [](MushafOverlayInputs& in) { in.selectedVerse = QString("2:8"); });
    const auto model = v.view->boundModel();
    const int line = lineOf(model, "2:8:1");
    ASSERT_GE(line, 0);

    // The first state snaps: a verse flashed by a jump is fully shown at once.
    EXPECT_DOUBLE_EQ(v.verseIntensity(line, "2:8"), 1.0);
    EXPECT_FALSE(v.view->fadeClock()->isRunning());
    v.inputs.selectedVerse = std::optional<QString>();
    EXPECT_TRUE(v.view->fadeClock()->isRunning());
    // Going out takes 170 ms, ease-in: still mostly shown after 48 ms, gone after 176.
    clock.advance(48);
    const double early = v.verseIntensity(line, "2:8");
    EXPECT_GT(early, 0.7);
    EXPECT_LT(early, 1.0);
    clock.advance(128);
    EXPECT_DOUBLE_EQ(v.verseIntensity(line, "2:8"), 0.0);
    EXPECT_TRUE(v.view->overlayState()->hasNoLiveHighlight());

    // A pressed word fades in over 140 ms (ease-out) and brings its verse along.
    v.inputs.tintedWord = QString("2:8:1");
    clock.advance(32);
    const double rising = v.wordIntensity(line, "2:8:1");
    EXPECT_GT(rising, 0.2);
    EXPECT_LT(rising, 1.0);
    EXPECT_GT(v.verseIntensity(line, "2:8"), 0.2);
    clock.advance(128);
    EXPECT_DOUBLE_EQ(v.wordIntensity(line, "2:8:1"), 1.0);

    // Another word of the same verse: the old tint fades out, the band stays at full strength.
    v.inputs.tintedWord = QString("2:8:2");
    clock.advance(80);
    EXPECT_DOUBLE_EQ(v.verseIntensity(line, "2:8"), 1.0);
    EXPECT_GT(v.wordIntensity(line, "2:8:1"), 0.0);
    EXPECT_GT(v.wordIntensity(line, "2:8:2"), 0.0);
    clock.advance(128);
    EXPECT_DOUBLE_EQ(v.wordIntensity(line, "2:8:1"), 0.0);
    EXPECT_DOUBLE_EQ(v.wordIntensity(line, "2:8:2"), 1.0);
    EXPECT_FALSE(v.view->fadeClock()->isRunning());
}

TEST(MushafPageWidget, ReducedMotionSnapsEveryChange) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    MushafPageWidget::Options options;
    options.reduceMotion = true;
    PageView v(3, options);
    const int line = lineOf(v.view->boundModel(), "2:10:1");
    v.inputs.selectedVerse = QString("2:10");
    v.inputs.selectedVerse = QString("2:11");
    EXPECT_DOUBLE_EQ(v.verseIntensity(line, "2:10"), 0.0);
    EXPECT_FALSE(v.view->fadeClock()->isRunning());
}

TEST(MushafPageWidget, AVerseOnAnotherPageLeavesThePageQuiet) {
    PageView v(3);
    v.inputs.selectedVerse = QString("3:1");
    EXPECT_TRUE(v.view->overlayState()->hasNoLiveHighlight());
    EXPECT_TRUE(v.view->rasterQuiet());
}

TEST(MushafPageWidget, ShowsTheCachedPictureOnlyWhileMovingAndQuiet) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    MushafPageRasterCache cache([&](int page) { return m.pages->notifier(page).peek(); },
                                [&]() -> const QList<QuranSurah>* { return &m.chapters; });
    platform::Rx<bool> moving = false;
    MushafPageWidget::Options options;
    options.rasterCache = &cache;
    options.scrollActive = &moving;
    PageView v(3, options);
    EXPECT_EQ(cache.step({3}), MushafRasterStep::recorded);
    EXPECT_EQ(cache.step({3}), MushafRasterStep::settled);
    v.view->grab();
    EXPECT_FALSE(v.view->lastPaintUsedRaster());
    moving = true;
    v.view->grab();
    EXPECT_TRUE(v.view->lastPaintUsedRaster());
    v.inputs.selectedVerse = QString("2:8");
    v.view->grab();
    EXPECT_FALSE(v.view->lastPaintUsedRaster()) << "a highlighted verse keeps the live lines";
}

TEST(MushafPageWidget, ATintedWordIsPaintedInTheTintColour) {
    MushafPageWidget::Options options;
    options.reduceMotion = true;
    PageView v(3, options);
    const QImage before = v.view->grab().toImage();
    v.inputs.tintedWord = QString("2:8:1");
    const QImage after = v.view->grab().toImage();
    const QPointF c = v.centreOf("2:8:1");
    const QRect area = QRect(c.toPoint() - QPoint(25, 12), QSize(50, 24)) & before.rect();
    const QColor tint = mushafOverlayPalette().wordTint;
    int tinted = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor a = after.pixelColor(x, y);
            if (std::abs(a.red() - tint.red()) + std::abs(a.green() - tint.green()) + std::abs(a.blue() - tint.blue()) < 60 &&
                before.pixelColor(x, y) != a)
                ++tinted;
        }
    EXPECT_GT(tinted, 10);
    testing_support::saveShot(after, "page-3-tinted.png");
}

TEST(MushafPageWidget, PaintsTheSamePageAsThePagePainter) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    PageView v(50);
    const QImage first = v.view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage again = v.view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QImage direct(first.size(), QImage::Format_ARGB32);
    {
        QPainter p(&direct);
        p.setRenderHint(QPainter::Antialiasing);
        paintMushafPage(p, QSizeF(first.size()), *v.view->boundModel(),
                        MushafLayoutCache::instance().layoutsFor(v.view->boundModel()), &m.chapters,
                        m.colors->digitStyle(), mushafOverlayPalette());
    }
    auto differing = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QColor c = a.pixelColor(x, y), d = b.pixelColor(x, y);
                n += std::abs(c.red() - d.red()) + std::abs(c.green() - d.green()) + std::abs(c.blue() - d.blue()) > 90;
            }
        return n;
    };
    EXPECT_EQ(differing(first, again), 0) << "a repaint from the cached line bitmaps";
    EXPECT_LT(differing(first, direct), first.width() * first.height() / 200);
}

TEST(MushafPageWidget, ATurnBackDrawsTheSamePictureFromTheKeptLineBitmaps) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    // Lines other tests left at the store's bound would be evicted by these pages' lines.
    MushafLinePainter::dropTextBitmaps();
    for (int p : {50, 51, 52}) {
        m.fonts->loadNow(p);
        m.page(p);
    }
    PageView v(50);
    const QImage first = v.view->grab().toImage();
    const qint64 kept = MushafLinePainter::textBitmapBytes();
    EXPECT_GT(kept, 0);
    v.view->setPage(51);
    v.view->grab();
    EXPECT_GT(MushafLinePainter::textBitmapBytes(), kept) << "the lines of both pages are kept";
    v.view->setPage(50);
    EXPECT_EQ(v.view->grab().toImage(), first);
    // Another view of the same page at the same size shares the bitmaps: the same picture.
    PageView other(50);
    EXPECT_EQ(other.view->grab().toImage(), first);
    for (int p = 52; p <= 60; ++p) {
        m.fonts->loadNow(p);
        m.page(p);
        v.view->setPage(p);
        v.view->grab();
        EXPECT_LE(MushafLinePainter::textBitmapBytes(), MushafLinePainter::kTextBitmapBudget);
    }
}

// A page shown for the first time has its lines' text drawn on threads, each with a font of its own:
// the same pixels as the UI thread drawing them, at 1x and at 2x (where the glyphs come from masks).
// Lines the UI thread has drawn before are left to it.
TEST(MushafPageWidget, LinesDrawnOnThreadsAreTheLinesTheUiThreadDraws) {
    auto drawnHere = [](const PageRenderModelPtr& model) {
        int n = 0;
        for (const auto& [i, layout] : MushafLayoutCache::instance().layoutsFor(model)) n += layout->drawnOnUiThread();
        return n;
    };
    for (double dpr : {1.0, 2.0}) {
        for (int page : {3, 187, 604}) {
            SCOPED_TRACE(testing::Message() << "page " << page << " at " << dpr << "x");
            auto firstPaint = [&](bool threads, int* drawnByUi) {
                return coldTurnPaint(page, dpr, threads, {},
                                     [&](PageView& v) { *drawnByUi = drawnHere(v.view->boundModel()); });
            };
            int alone = 0, threaded = 0;
            const QImage byUi = firstPaint(false, &alone);
            const QImage byThreads = firstPaint(true, &threaded);
            EXPECT_EQ(byThreads, byUi);
            EXPECT_GT(alone, 3);
            EXPECT_EQ(threaded, 0) << "every line came from the threads";
            EXPECT_GT(MushafLinePainter::textBitmapBytes(), 0) << "the threads' lines are kept";
        }
    }
}

// The ayah coins of a first paint are drawn with the lines' text on the line threads and kept
// before the paint copies them: the same pixels as coins the paint draws itself.
TEST(MushafPageWidget, CoinsDrawnOnTheLineThreadsAreTheCoinsThePaintDraws) {
    for (double dpr : {1.0, 2.0}) {
        for (int page : {3, 187, 604}) {
            SCOPED_TRACE(testing::Message() << "page " << page << " at " << dpr << "x");
            auto firstPaint = [&](bool threads) { return coldTurnPaint(page, dpr, threads, &MushafSpriteCache::clear); };
            const QImage byPaint = firstPaint(false);
            const qint64 before = MushafSpriteCache::keptJobs();
            const QImage byThreads = firstPaint(true);
            EXPECT_GT(MushafSpriteCache::keptJobs(), before) << "the coins came from the threads";
            EXPECT_EQ(byThreads, byPaint);
        }
    }
}

// A live paint fills its paper a band of rows ahead of each line: the same pixels as filling it
// all first, for the whole page and for one line's repaint, at 1x and at 2x.
TEST(MushafPageWidget, PaperFilledInBandsIsThePaperFilledAtOnce) {
    for (double dpr : {1.0, 2.0}) {
        for (int page : {3, 187, 604}) {
            SCOPED_TRACE(testing::Message() << "page " << page << " at " << dpr << "x");
            PageView v(page);
            auto render = [&](bool bands, const QRegion& region) {
                MushafPageWidget::paperInBands() = bands;
                QImage image(qRound(420 * dpr), qRound(800 * dpr), QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(dpr);
                image.fill(Qt::black);
                v.view->render(&image, QPoint(), region);
                MushafPageWidget::paperInBands() = true;
                return image;
            };
            const qint64 before = MushafPageWidget::paintsWithPaperInBands();
            EXPECT_EQ(render(true, QRegion()), render(false, QRegion()));
            ASSERT_GT(v.view->lineRects().size(), 3);
            const QRect line = v.view->lineRects()[2].translated(v.view->gridRect().topLeft()).toAlignedRect();
            EXPECT_EQ(render(true, line), render(false, line));
            EXPECT_EQ(MushafPageWidget::paintsWithPaperInBands(), before + 2);
        }
    }
}

#include "app/data/repositories/quran.repository.h"
#include "app/data/services/quran.service.h"
#include "app/presentation/mushaf/widgets/mushaf_frame_views.h"

#include <QTest>
#include <QPainter>

TEST(MushafPageWidget, TheKhatmaButtonMovesAndClearsTheBookmark) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    testing_support::MemoryStorageProvider storage;
    QuranRepository repository(m.database.get(), &storage);
    auto& registry = platform::Registry::instance();
    auto* quran = registry.put(std::make_shared<QuranService>(&repository));
    {
        MushafPageWidget::Options options;
        options.khatmaButton = true;
        PageView v(3, options);
        auto* button = v.view->findChild<MushafKhatmaButton*>();
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->marked());
        EXPECT_EQ(button->toolTip(), QString::fromUtf8("حفظ هذه الصفحة كمرجع للختمة"));
        // After the surah label, inside the header.
        EXPECT_LT(button->geometry().right(), v.view->width() - 16);
        EXPECT_GT(button->geometry().left(), v.view->width() / 3);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(quran->khatmaaBookmarkPage().peek(), 3);
        testing_support::saveShot(v.view->grab(), "page-3-khatma.png");
        EXPECT_TRUE(button->marked());
        EXPECT_EQ(button->toolTip(), QString::fromUtf8("إزالة مرجع الختمة لهذه الصفحة"));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(quran->khatmaaBookmarkPage().peek().has_value());
    }
    registry.remove<QuranService>({}, true);
}

TEST(MushafPageWidget, TurningReduceMotionOnDuringAFadeSnapsItToItsEnd) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    PageView v(3);
    const int line = lineOf(v.view->boundModel(), "2:10:1");
    v.inputs.selectedVerse = QString("2:10");
    clock.advance(32);
    EXPECT_LT(v.verseIntensity(line, "2:10"), 1.0);
    AppTheme::instance().reduceMotion = true;
    EXPECT_DOUBLE_EQ(v.verseIntensity(line, "2:10"), 1.0);
    EXPECT_FALSE(v.view->fadeClock()->isRunning());
    AppTheme::instance().reduceMotion = false;
}

// A line kept as a bitmap holds all of its ink: tall letters rise above the line's box and a few
// glyphs run past its ends, and the bitmap cut to the box lost them.
TEST(MushafPageWidget, ALineFromItsBitmapHasTheInkOfTheLineDrawnDirectly) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    const QSizeF grid(560, 1000);
    for (double dpr : {1.0, 2.0}) {
        for (int page : {3, 50}) {
            SCOPED_TRACE(testing::Message() << "page " << page << " at " << dpr << "x");
            m.fonts->loadNow(page);
            const PageRenderModelPtr model = m.page(page);
            const LineLayouts& layouts = MushafLayoutCache::instance().layoutsFor(model);
            const MushafGridGeometry g = MushafGridGeometry::resolve(grid, layouts, model->lines.size(), false);
            int compared = 0;
            for (const auto& [i, layout] : layouts) {
                if (!g.fits[i]) continue;
                auto draw = [&](bool bitmap) {
                    // The line's slot with room round it for ink outside the box.
                    const QRectF slot = g.lineRects[i];
                    QImage image(qRound((slot.width() + 80) * dpr), qRound((slot.height() + 80) * dpr),
                                 QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(dpr);
                    image.fill(Qt::transparent);
                    QPainter p(&image);
                    p.translate(40, 40);
                    MushafLinePainter painter(QColor(Qt::transparent), m.colors->digitStyle(), *g.fits[i], layout,
                                              nullptr, QColor(Qt::transparent), mushafOverlayPalette());
                    painter.setCachesText(bitmap);
                    painter.paint(p);
                    return image;
                };
                const QImage direct = draw(false), kept = draw(true);
                int worst = 0;
                for (int y = 0; y < direct.height(); ++y)
                    for (int x = 0; x < direct.width(); ++x)
                        worst = std::max(worst, std::abs(qAlpha(direct.pixel(x, y)) - qAlpha(kept.pixel(x, y))));
                EXPECT_LE(worst, 2) << "line " << i;
                ++compared;
            }
            EXPECT_GT(compared, 5);
        }
    }
}

// The page painter (the recorded pictures) keeps a line as a bitmap from its second paint on
// where Qt draws its glyphs from its own cache (1x here), and draws the same picture from it;
// at 3x the glyphs come from the mask cache and no line bitmap is made.
TEST(MushafPageWidget, ThePagePainterKeepsSmallLinesFromTheirSecondPaint) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    for (double dpr : {1.0, 3.0}) {
        SCOPED_TRACE(testing::Message() << dpr << "x");
        m.fonts->loadNow(50);
        // Shaped anew and never drawn.
        MushafLayoutCache::instance().evictAll();
        MushafLinePainter::dropTextBitmaps();
        const PageRenderModelPtr model = m.page(50);
        auto paint = [&] {
            QImage image(qRound(620 * dpr), qRound(1000 * dpr), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            paintMushafPage(p, QSizeF(620, 1000), *model, MushafLayoutCache::instance().layoutsFor(model), &m.chapters,
                            m.colors->digitStyle(), mushafOverlayPalette());
            return image;
        };
        const QImage first = paint();
        EXPECT_EQ(MushafLinePainter::textBitmapBytes(), 0) << "a first paint draws its lines straight";
        const QImage second = paint();
        if (dpr < 2) EXPECT_GT(MushafLinePainter::textBitmapBytes(), 0);
        else EXPECT_EQ(MushafLinePainter::textBitmapBytes(), 0);
        const QImage third = paint();
        EXPECT_EQ(second, first);
        EXPECT_EQ(third, first);
    }
}

// A line the UI thread drew once (for a recorded picture) is left to it while its glyph masks are
// kept; once the masks were let go, the line's first paint in a view draws it on the threads
// instead of filling every outline again on the UI thread.
TEST(MushafPageWidget, ALineWhoseMasksWereLetGoIsDrawnOnTheThreads) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    MushafLayoutCache::instance().evictAll();
    MushafLinePainter::dropTextBitmaps();
    PageView v(187);
    const PageRenderModelPtr model = v.view->boundModel();
    {
        // As a recorded picture draws it, at 3x, where every glyph comes from the masks.
        QImage picture(620 * 3, 1000 * 3, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(3);
        QPainter p(&picture);
        paintMushafPage(p, QSizeF(620, 1000), *model, MushafLayoutCache::instance().layoutsFor(model), &m.chapters,
                        m.colors->digitStyle(), mushafOverlayPalette());
    }
    int drawnHere = 0;
    for (const auto& [i, layout] : MushafLayoutCache::instance().layoutsFor(model)) drawnHere += layout->drawnOnUiThread();
    ASSERT_GT(drawnHere, 3);
    MushafGlyphCache::clear();
    QImage image(420 * 3, 800 * 3, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(3);
    v.view->render(&image);
    EXPECT_EQ(MushafGlyphCache::bytes(), 0) << "no line was filled from its outlines on the UI thread";
}

namespace {

// A view that prepares its neighbours, its page painted once at `dpr` into `image`.
struct PreparingView {
    MushafOverlayInputs inputs;
    std::unique_ptr<MushafPageWidget> view;
    QImage image;

    PreparingView(int page, double dpr) : image(qRound(420 * dpr), qRound(800 * dpr), QImage::Format_ARGB32_Premultiplied) {
        image.setDevicePixelRatio(dpr);
        auto& m = mushaf_testing::ShippedMushaf::instance();
        m.fonts->loadNow(page);
        m.page(page);
        MushafPageWidget::Options options;
        options.neighbourStep = 1;
        view = std::make_unique<MushafPageWidget>(page, &inputs, options);
        view->resize(420, 800);
        paint();
    }
    QImage paint() {
        image.fill(Qt::black);
        view->render(&image);
        return image;
    }
    // A jump to a page whose own model and font are at hand, and its first paint.
    void jumpTo(int page) {
        auto& m = mushaf_testing::ShippedMushaf::instance();
        view->setPage(page);
        m.fonts->loadNow(page);
        m.page(page);
        paint();
    }
    bool settled() {
        return testing_support::FakeService::waitUntil([&] { return !view->preparingNeighbours(); }, 60000);
    }
};

// A page as a view shows it the first time, nothing of it drawn before.
QImage coldPaint(int page, double dpr) {
    MushafLinePainter::dropTextBitmaps();
    PageView v(page);
    QImage image(qRound(420 * dpr), qRound(800 * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::black);
    v.view->render(&image);
    return image;
}

}  // namespace

// Once a page has painted, the view draws the next and the previous page's lines on the threads;
// a turn to one then draws no line in its paint, and shows the same picture as a cold paint.
TEST(MushafPageWidget, ATurnToAPreparedNeighbourCopiesItsLinesAndPaintsAsAColdPaint) {
    struct Case {
        double dpr;
        int page;
        int next;  // in the reading direction the view last moved
        QList<int> prepared;  // first; at 2x the round stops when the store would overflow
    };
    for (const Case& c : {Case{1, 50, 51, {51, 49, 52}}, Case{2, 187, 188, {188}}}) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " at " << c.dpr << "x");
        MushafLayoutCache::instance().evictAll();
        MushafLinePainter::dropTextBitmaps();
        PreparingView v(c.page, c.dpr);
        ASSERT_TRUE(v.settled());
        EXPECT_EQ(v.view->preparedNeighbours().mid(0, c.prepared.size()), c.prepared);
        EXPECT_LE(MushafLinePainter::textBitmapBytes(), MushafLinePainter::kTextBitmapBudget);
        const qint64 drawn = mushafLineTextsDrawnInPaints();
        v.view->setPage(c.next);
        const QImage turned = v.paint();
        EXPECT_EQ(mushafLineTextsDrawnInPaints(), drawn) << "every line of the turn came from its bitmap";
        EXPECT_EQ(turned, coldPaint(c.next, c.dpr));
    }
}

// An idle page does no more work once its neighbours are ready: repaints begin no round, and a
// repaint at another pixel ratio prepares again for that ratio.
TEST(MushafPageWidget, AnIdlePagePreparesNothingAgain) {
    PreparingView v(60, 1);
    ASSERT_TRUE(v.settled());
    const int rounds = v.view->neighbourRounds();
    EXPECT_EQ(rounds, 1);
    for (int i = 0; i < 3; ++i) {
        v.paint();
        v.view->update();
        testing_support::settleEvents();
        EXPECT_FALSE(v.view->preparingNeighbours());
    }
    EXPECT_EQ(v.view->neighbourRounds(), rounds);
    QImage twice(840, 1600, QImage::Format_ARGB32_Premultiplied);
    twice.setDevicePixelRatio(2);
    v.view->render(&twice);
    EXPECT_EQ(v.view->neighbourRounds(), rounds + 1) << "the lines at 2x are other bitmaps";
    ASSERT_TRUE(v.settled());
}

// A jump drops the work still queued for the page it left and lets go of that page's neighbours;
// the new page's neighbours are prepared instead.
TEST(MushafPageWidget, AJumpDropsTheStaleWork) {
    MushafLinePainter::dropTextBitmaps();
    PreparingView v(70, 1);
    // Queued, not begun: the jump comes before the loop turns.
    v.jumpTo(300);
    ASSERT_TRUE(v.settled());
    EXPECT_EQ(v.view->preparedNeighbours(), (QList<int>{301, 299, 302}));
    EXPECT_EQ(v.view->neighbourRounds(), 2);
    // Part way through a round: one neighbour ready, the others still to come.
    v.jumpTo(400);
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return !v.view->preparedNeighbours().isEmpty(); }, 60000));
    v.jumpTo(500);
    ASSERT_TRUE(v.settled());
    EXPECT_EQ(v.view->preparedNeighbours(), (QList<int>{501, 499, 502})) << "the pages round 400 were let go";
    // The pages left behind were never drawn: a view of one draws its lines in its paint.
    for (int page : {71, 69}) {
        const qint64 drawn = mushafLineTextsDrawnInPaints();
        PageView other(page);
        EXPECT_GT(mushafLineTextsDrawnInPaints(), drawn) << "page " << page;
    }
}

// A page the pager moves out of sight stops its round; back in sight, it prepares again.
TEST(MushafPageWidget, APageMovedOutOfSightStopsPreparing) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    for (int page : {80, 90}) {
        m.fonts->loadNow(page);
        m.page(page);
    }
    MushafOverlayInputs inputs;
    QWidget window;
    window.resize(420, 800);
    MushafPageWidget::Options options;
    options.neighbourStep = 1;
    auto* view = new MushafPageWidget(80, &inputs, options, &window);
    view->setGeometry(0, 0, 420, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A round not begun yet: a turn and its paint, with no turn of the loop between.
    view->setPage(90);
    view->repaint();
    ASSERT_TRUE(view->preparingNeighbours());
    // As the pager places the page it left: beside the view, before the round's first step.
    view->move(420, 0);
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return !view->preparingNeighbours(); }, 60000));
    EXPECT_TRUE(view->preparedNeighbours().isEmpty());
    view->move(0, 0);
    view->repaint();
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return !view->preparingNeighbours(); }, 60000));
    EXPECT_EQ(view->preparedNeighbours(), (QList<int>{91, 89, 92}));
}

// A new page whose lines push older ones out of the store is drawn in their memory, and paints
// the same picture as a cold paint in fresh memory; no memory is left held after the paint.
TEST(MushafPageWidget, APageDrawnInTheMemoryOfPushedOutLinesPaintsAsAColdPaint) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    MushafLayoutCache::instance().evictAll();
    MushafLinePainter::dropTextBitmaps();
    PageView v(70);
    QImage image(840, 1600, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    auto show = [&](int page) {
        m.fonts->loadNow(page);
        m.page(page);
        v.view->setPage(page);
        image.fill(Qt::black);
        v.view->render(&image);
        return image;
    };
    // More pages than the store holds: the next page's lines push the oldest out.
    for (int page = 71; page <= 90; ++page) show(page);
    ASSERT_GT(MushafLinePainter::textBitmapBytes(), MushafLinePainter::kTextBitmapBudget / 2);
    const qint64 reused = MushafLineBitmapPool::reused();
    const QImage turned = show(95);
    EXPECT_GT(MushafLineBitmapPool::reused(), reused) << "lines were drawn in given-back memory";
    EXPECT_EQ(MushafLineBitmapPool::spareBytes(), 0);
    EXPECT_LE(MushafLinePainter::textBitmapBytes(), MushafLinePainter::kTextBitmapBudget);
    MushafLayoutCache::instance().evictAll();
    EXPECT_EQ(turned, coldPaint(95, 2));
}

namespace {

// Whether every pixel of a bitmap is transparent.
bool everyPixelTransparent(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] != 0) return false;
    }
    return true;
}

}  // namespace

// Line bitmaps drawn in the memory of the bitmaps a paint pushes out.
TEST(MushafLineBitmapPool, ABitmapDroppedWhileCollectingLendsItsMemoryToTheNextOne) {
    MushafLineBitmapPool::freeSpare();
    QImage first = MushafLineBitmapPool::make(QSize(600, 70));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_TRUE(everyPixelTransparent(first));
    first.fill(Qt::black);
    const uchar* memory = first.constBits();
    MushafLineBitmapPool::setCollecting(true);
    first = QImage();
    MushafLineBitmapPool::setCollecting(false);
    EXPECT_GE(MushafLineBitmapPool::spareBytes(), 600 * 70 * 4);
    const qint64 reused = MushafLineBitmapPool::reused();
    // A little smaller fits; the ink the memory held is cleared.
    const QImage second = MushafLineBitmapPool::make(QSize(590, 70));
    EXPECT_EQ(MushafLineBitmapPool::reused(), reused + 1);
    EXPECT_EQ(second.constBits(), memory);
    EXPECT_EQ(second.size(), QSize(590, 70));
    EXPECT_TRUE(everyPixelTransparent(second));
    EXPECT_EQ(MushafLineBitmapPool::spareBytes(), 0);
}

TEST(MushafLineBitmapPool, NothingIsHeldOnceCollectingEndsOrTheSpareIsFreed) {
    MushafLineBitmapPool::freeSpare();
    QImage dropped = MushafLineBitmapPool::make(QSize(300, 40));
    dropped = QImage();
    EXPECT_EQ(MushafLineBitmapPool::spareBytes(), 0) << "dropped outside a paint: freed";
    MushafLineBitmapPool::setCollecting(true);
    QImage kept = MushafLineBitmapPool::make(QSize(600, 100));
    kept = QImage();
    MushafLineBitmapPool::setCollecting(false);
    EXPECT_GT(MushafLineBitmapPool::spareBytes(), 0);
    // Far larger bitmaps do not take it: the line store counts a bitmap by its size.
    const qint64 reused = MushafLineBitmapPool::reused();
    const QImage larger = MushafLineBitmapPool::make(QSize(600, 101));
    const QImage smaller = MushafLineBitmapPool::make(QSize(100, 100));
    EXPECT_EQ(MushafLineBitmapPool::reused(), reused);
    MushafLineBitmapPool::freeSpare();
    EXPECT_EQ(MushafLineBitmapPool::spareBytes(), 0);
}

// A copy keeps the memory from going back while it lives; one that is drawn on leaves it.
TEST(MushafLineBitmapPool, CopiesShareTheMemoryUntilTheLastGoes) {
    MushafLineBitmapPool::freeSpare();
    QImage a = MushafLineBitmapPool::make(QSize(200, 30));
    QImage b = a;
    MushafLineBitmapPool::setCollecting(true);
    a = QImage();
    EXPECT_EQ(MushafLineBitmapPool::spareBytes(), 0);
    b.fill(Qt::red);  // the last copy is drawn on in place
    EXPECT_EQ(b.pixel(0, 0), QColor(Qt::red).rgba());
    b = QImage();
    MushafLineBitmapPool::setCollecting(false);
    EXPECT_GT(MushafLineBitmapPool::spareBytes(), 0);
    MushafLineBitmapPool::freeSpare();
}

// A paint that copies its lines in order takes each line's bitmap as soon as it is drawn, this
// thread drawing the lines nobody took meanwhile; every line ends with its bitmap.
TEST(MushafLineTextBatch, ALineAwaitedInOrderHasItsBitmapOnceDrawn) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    const PageRenderModelPtr model = m.page(187);
    MushafLayoutCache::instance().evictAll();
    MushafLinePainter::dropTextBitmaps();
    const LineLayouts& layouts = MushafLayoutCache::instance().layoutsFor(model);
    const MushafGridGeometry g = MushafGridGeometry::resolve(QSizeF(400, 700), layouts, model->lines.size(), false);
    std::vector<std::unique_ptr<MushafLinePainter>> painters;
    std::vector<QPointF> places;
    for (int i = 0; i < model->lines.size(); ++i) {
        const auto line = layouts.find(i);
        if (line == layouts.end() || !g.fits.value(i)) continue;
        painters.push_back(std::make_unique<MushafLinePainter>(QColor(Qt::black), MushafDigitStyle{}, *g.fits[i],
                                                               line->second, nullptr, QColor(Qt::white),
                                                               mushafOverlayPalette()));
        painters.back()->setCachesText(true);
        places.push_back(g.lineRects[i].topLeft());
    }
    ASSERT_GT(painters.size(), 4u);
    QImage device(800, 1400, QImage::Format_ARGB32_Premultiplied);
    device.setDevicePixelRatio(2);
    QPainter p(&device);
    auto jobOf = [&](std::size_t k) {
        p.save();
        p.translate(places[k]);
        std::optional<LineTextJob> job = painters[k]->textJob(p);
        p.restore();
        return job;
    };
    std::vector<std::pair<MushafLinePainter*, LineTextJob>> jobs;
    for (std::size_t k = 0; k < painters.size(); ++k)
        if (std::optional<LineTextJob> job = jobOf(k)) jobs.emplace_back(painters[k].get(), std::move(*job));
    ASSERT_EQ(jobs.size(), painters.size()) << "nothing of the page was drawn before";
    MushafLineTextBatch batch(std::move(jobs), layouts.begin()->second->fontBytes(), 1);
    MushafLinePainter stranger(QColor(Qt::black), MushafDigitStyle{}, painters.front()->fit(),
                               layouts.begin()->second, nullptr, QColor(Qt::white), mushafOverlayPalette());
    batch.awaitLine(&stranger);  // no job of this batch: returns at once
    for (std::size_t k = 0; k < painters.size(); ++k) {
        batch.awaitLine(painters[k].get());
        EXPECT_FALSE(jobOf(k)) << "line " << k << " has its bitmap";
    }
    batch.join();
    p.end();
    EXPECT_EQ(MushafLineBitmapPool::spareBytes(), 0);
}

// A line bitmap drawn from the font's file in memory another bitmap filled with ink gave back is
// the bitmap drawn in fresh memory: every pixel the glyphs leave is cleared.
TEST(MushafLinePainter, ALineDrawnInReusedMemoryIsTheLineDrawnInFreshMemory) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    const PageRenderModelPtr model = m.page(50);
    const LineLayouts& layouts = MushafLayoutCache::instance().layoutsFor(model);
    ASSERT_FALSE(layouts.empty());
    const LineLayoutPtr& line = layouts.begin()->second;
    const QRectF ink = line->inkBox();
    const double k = 0.8;
    LineTextJob job;
    job.scale = k;
    job.shift = QPointF(2.25 - ink.left() * k, 3.5 - ink.top() * k);
    job.size = QSize(int(std::ceil(ink.width() * k)) + 6, int(std::ceil(ink.height() * k)) + 6);
    for (const QGlyphRun& run : line->glyphRuns()) {
        job.glyphs.append(run.glyphIndexes());
        job.positions.append(run.positions());
    }
    job.colors = line->groupColors();
    ASSERT_GE(MushafFontService::kReferenceSize * k, MushafGlyphCache::kQtCachedGlyphLimit) << "filled from the file";
    std::optional<QRawFont> font;
    MushafLineBitmapPool::freeSpare();
    const QImage fresh = MushafLinePainter::drawTextJob(job, font, line->fontBytes());
    ASSERT_FALSE(fresh.isNull());
    MushafLineBitmapPool::setCollecting(true);
    {
        QImage inked = MushafLineBitmapPool::make(job.size);
        inked.fill(QColor(200, 30, 90, 255));
    }
    MushafLineBitmapPool::setCollecting(false);
    const qint64 reused = MushafLineBitmapPool::reused();
    const QImage again = MushafLinePainter::drawTextJob(job, font, line->fontBytes());
    EXPECT_EQ(MushafLineBitmapPool::reused(), reused + 1);
    EXPECT_EQ(again, fresh);
    MushafLineBitmapPool::freeSpare();
}
