/*
 * Checks the drawn side of sharing: how verse and root cards fit their text into the poster's
 * band, how they are captured as 1080x1920 PNG files, and how the folder holding those files is
 * named, protected and pruned. The fitting tests ask a card for its bandLayout and measure the
 * text again with the same spans, so the layout is judged against real measurements. The export
 * tests need cards that are visible in a window, while render also works on cards never shown. The
 * fixture loads the fonts and points the share folder at a temporary directory, so the exports
 * don't touch the user's own folder.
 */
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/shared/ayah_share/ayah_share_card.h"
#include "app/presentation/shared/ayah_share/ayah_share_renderer.h"
#include "app/presentation/shared/ayah_share/root_share_card.h"
#include "share_verses.h"
#include "tests/app/infrastructure/support.h"
#include "tests/support/event_loop.h"
#include "tests/support/fake_service.h"
#include "tests/support/image_difference.h"
#include "tests/support/shots.h"
#include "tests/support/test_dirs.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSemaphore>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace {

using namespace app;

// Fonts and the share folder's base are set through static calls and so outlive a single test.
// That is why both are set up before each test here, and why tests that draw or write files use
// this fixture.
class SharePoster : public ::testing::Test {
protected:
    void SetUp() override {
        // The shipped fonts from the first poster drawn, as in the app.
        app::test::useBuildDataDir();
        // Must come after the data directory is set and before a card is measured, since the font
        // sizes expected below depend on which fonts are in use.
        AppTheme::loadFonts();
        ShareFolder::setBaseForTests(temp.path());
    }
    // Runs before temp is destroyed, so the share folder's base doesn't go on pointing at a
    // deleted directory.
    void TearDown() override { ShareFolder::setBaseForTests({}); }
    QTemporaryDir temp;
};

// A root with every part a poster can show: counts, forms, topic, witness and link. With full set
// to false only the long meaning text is left out, which gives the short variant of each poster.
RootShareData sampleRoot(bool full = true) {
    RootSearchResult r;
    r.id = 512;
    r.root = QStringLiteral("كتب");
    r.occurrencesCount = 319;
    r.uniqueAyahsCount = 250;
    r.uniqueFormsCount = 60;
    r.nounLemmasCount = 0;
    r.verbLemmasCount = 12;
    r.semanticMeanings = {QStringLiteral("الكتابة"), QStringLiteral("الفرض"), QStringLiteral("الجمع"), QStringLiteral("القضاء"),
                          QStringLiteral("الخط")};
    r.lisan = full ? QStringLiteral("الكاف والتاء والباء أصل صحيح واحد يدل على جمع شيء إلى شيء، ومن ذلك الكتاب والكتابة.")
                   : QString();
    r.formList = {{QStringLiteral("الكتاب"), 230}, {QStringLiteral("كتب"), 56}, {QStringLiteral("كاتب"), 8}, {QStringLiteral("يكتبون"), 5}};
    r.rootTopicRoots = {{1, QStringLiteral("العلم"), true, QStringLiteral("الكتاب")}};
    RootShareData d = RootShareData::from(r, app::test::shortVerse());
    d.shareUri = rootShareUri(r, QStringLiteral("tavrel.example"));
    return d;
}

TEST_F(SharePoster, VerseFittingInvariantsInEveryStyle) {
    for (const QuranAyah& verse : {app::test::shortVerse(), app::test::longVerse()}) {
        for (AyahShareStyle style : allAyahShareStyles()) {
            for (bool credit : {false, true}) {
                SCOPED_TRACE((verse.verseKey + " " + styleName(style) + (credit ? " credit" : "")).toStdString());
                AyahShareCard card(verse, style, {QStringLiteral("اسم"), QString()}, credit ? std::optional<QString>(QStringLiteral("قارئ")) : std::nullopt);
                const AyahBandLayout band = card.bandLayout();
                const double W = band.verseRect.width();
                // Measures with the line height the card settled on, because a later stage
                // tightens the lines and another height would give a different answer about
                // overflow.
                const auto at = [&](double size) { return card.spansAt(size, band.lineHeight); };
                EXPECT_GE(band.fontSize, 13);
                // Looks only at sizes the search arrived at. At 26 the start itself fitted, and a
                // short verse of 22 or more may be at its own designed size, where a quarter more
                // could still fit.
                if (band.stage == 0 && band.fontSize < 26 && !(verse.ayah == 1 && band.fontSize >= 22)) {
                    // Fitted below the start: fits, and a quarter more does not.
                    EXPECT_FALSE(ayahShareOverflows(at, band.fontSize, band.available, W));
                    EXPECT_TRUE(ayahShareOverflows(at, band.fontSize + 0.25, band.available, W));
                }
                if (verse.ayah == 1) {
                    EXPECT_EQ(band.stage, 0);  // a short verse keeps the designed size
                    EXPECT_FALSE(ayahShareOverflows(at, band.fontSize, band.available, W));
                    EXPECT_NEAR(band.verseBox, measureSpans(at(band.fontSize), W).height(), 0.01);
                } else {
                    // The long verse has to come out below 22 in each style, with or without a
                    // credit, so this branch does exercise the shrinking.
                    EXPECT_LT(band.fontSize, 22);
                }
                // The margin only absorbs rounding in the sums of heights.
                EXPECT_LE(band.verseBox, band.available + 1e-6);
            }
        }
    }
}

TEST_F(SharePoster, FitReturnsStartOrWithinAQuarterOfTheBest) {
    AyahShareCard card(app::test::longVerse(), AyahShareStyle::night, {});
    const auto at = [&](double size) { return card.spansAt(size, 1.95); };
    // With room to spare the start size comes back unchanged; the fit shrinks text and doesn't
    // enlarge it.
    EXPECT_EQ(fitAyahShareFontSize(at, 5000, 26, 296), 26);
    const double f = fitAyahShareFontSize(at, 900, 26, 296);
    EXPECT_FALSE(ayahShareOverflows(at, f, 900, 296));
    EXPECT_TRUE(ayahShareOverflows(at, f + 0.25, 900, 296));
    // At the minimum the text may still overflow, so a caller can't take the returned size as
    // proof that the verse fits.
    EXPECT_EQ(fitAyahShareFontSize(at, 10, 26, 296), 13);  // nothing fits: the minimum
}

// The fit lands where the plain bisection of the size range lands, at every room it is given,
// and lays the verse out fewer times.
TEST_F(SharePoster, TheFittedSizeEqualsTheBisectionsWithFewerLayouts) {
    // The reference search. Its high end is known to overflow, but its low end starts at the
    // minimum, which is never measured, so the minimum is also the answer when nothing fits. From
    // 13 to 26 the gap shrinks 13, 6.5, 3.25, 1.625, 0.8125, 0.40625, 0.203125: six halvings, and
    // seven checks with the one of the start.
    const auto bisect = [](const SpansMeasure& m, double height, double start, double width, double least) {
        const auto overflows = [&](double f) { return ayahShareOverflows(m, f, height, width); };
        if (!overflows(start)) return start;
        double low = least, high = start;
        while (high - low > 0.25) {
            const double mid = (low + high) / 2;
            if (!overflows(mid)) low = mid;
            else high = mid;
        }
        return low;
    };
    struct Case {
        double height, start, width, least;
    };
    // The rooms run from far too small (10) to more than enough (5000), with other starts, widths
    // and minimums between them, so the search takes different paths through its range.
    const Case cases[] = {{900, 26, 296, 13}, {600, 26, 296, 13}, {1400, 30, 296, 13}, {300, 26, 296, 13},
                          {10, 26, 296, 13},  {700, 40, 500, 9},  {2000, 44.8, 640, 12}, {5000, 26, 296, 13}};
    for (const QuranAyah& verse : {app::test::longVerse(), app::test::shortVerse()}) {
        AyahShareCard card(verse, AyahShareStyle::night, {});
        for (const Case& c : cases) {
            SCOPED_TRACE(verse.verseKey.toStdString() + " " + std::to_string(c.height) + " " + std::to_string(c.start));
            int plainLayouts = 0, fitLayouts = 0;
            // Wraps the real measurement and counts its calls through the pointer, which gives
            // each search its own tally. The width is copied into the closure; the card is only
            // referred to and has to outlive the search.
            const auto counted = [&](int* n) {
                return SpansMeasure([&card, n, w = c.width](double f) {
                    ++*n;
                    return measureSpans(card.spansAt(f, 1.95), w);
                });
            };
            const double expected = bisect(counted(&plainLayouts), c.height, c.start, c.width, c.least);
            // Exact equality is intended: the faster search has to end on the very same midpoint,
            // not just within a quarter of it.
            EXPECT_EQ(fitAyahShareFontSize(counted(&fitLayouts), c.height, c.start, c.width, c.least), expected);
            EXPECT_LE(fitLayouts, plainLayouts);
            // When the start fits, the bisection stops after one check and there is nothing to
            // save. When it overflows, the ranges used here need at least seven, and then the fit
            // must really take fewer.
            if (plainLayouts > 6) {
                EXPECT_LT(fitLayouts, plainLayouts);
            }
        }
    }
}

TEST_F(SharePoster, NightTitleGoesOnlyWhenTheVerseCannotFit) {
    AyahShareCard shortCard(app::test::shortVerse(), AyahShareStyle::night, {QStringLiteral("الإخلاص"), QString()});
    const AyahBandLayout s = shortCard.bandLayout();
    EXPECT_TRUE(s.titleShown);
    EXPECT_DOUBLE_EQ(s.fontSize, 26);
    // Comes to 440 - 70.93 - 28.67 - 46.67 = 293.73, the room left at stage 0 with the title shown
    // and both gaps at full width.
    EXPECT_NEAR(s.available, 440 - 1.12 * 190.0 / 3 - (14 + 10 + 14.0 / 3) - 2 * 70.0 / 3, 1e-6);
    AyahShareCard withCredit(app::test::shortVerse(), AyahShareStyle::night, {}, QStringLiteral("قارئ"));
    // A credit takes its 14.53 from the verse's room, leaving 279.2, even when the text is short
    // enough not to need the difference.
    EXPECT_NEAR(withCredit.bandLayout().available, s.available - 218.0 / 15, 1e-6);
    AyahShareCard longCard(app::test::longVerse(), AyahShareStyle::night, {QStringLiteral("البقرة"), QString()});
    const AyahBandLayout l = longCard.bandLayout();
    EXPECT_EQ(l.stage, 1);  // 2:282 fits with tighter lines and gaps, under its title
    EXPECT_TRUE(l.titleShown);
    // The tightened line height is 1.404 instead of 1.95, and the gap is 8.17 instead of 23.33.
    EXPECT_NEAR(l.lineHeight, 0.72 * 1.95, 1e-9);
    EXPECT_NEAR(l.gap, 0.35 * 70.0 / 3, 1e-9);
    EXPECT_FALSE(ayahShareOverflows([&](double f) { return longCard.spansAt(f, l.lineHeight); }, l.fontSize, l.available, 296));
    // Longer still, the title goes and the verse gets its room.
    QuranAyah twice = app::test::longVerse();
    // Doubling the text makes a verse that even the tightened layout can't hold, which forces the
    // last stage.
    twice.uthmani = twice.uthmani + " " + twice.uthmani;
    AyahShareCard longer(twice, AyahShareStyle::night, {QStringLiteral("البقرة"), QString()});
    const AyahBandLayout t = longer.bandLayout();
    EXPECT_EQ(t.stage, 2);
    EXPECT_FALSE(t.titleShown);
    EXPECT_DOUBLE_EQ(t.fontSize, 13);
    // Without the title one tightened gap remains: 440 - 28.67 - 8.17 = 403.17, against 293.73 at
    // stage 0.
    EXPECT_NEAR(t.available, 440 - (14 + 10 + 14.0 / 3) - 0.35 * 70.0 / 3, 1e-6);
    AyahShareCard split(app::test::longVerse(), AyahShareStyle::split, {});
    EXPECT_FALSE(split.bandLayout().titleShown);
}

// A card fits its band once, and again after its style or its credit changes: the same band as a
// new card of that style and credit.
TEST_F(SharePoster, TheFittedBandFollowsTheStyleAndTheCredit) {
    const QuranAyah verse = app::test::longVerse();
    const AyahShareSurahInfo surah{QStringLiteral("البقرة"), QString()};
    AyahShareCard card(verse, AyahShareStyle::night, surah);
    const auto same = [](const AyahBandLayout& a, const AyahBandLayout& b) {
        return a.fontSize == b.fontSize && a.stage == b.stage && a.titleShown == b.titleShown && a.verseRect == b.verseRect;
    };
    // Asking for the band here also makes the card fit itself once, so the changes below have an
    // earlier result that must be replaced.
    EXPECT_TRUE(same(card.bandLayout(), AyahShareCard(verse, AyahShareStyle::night, surah).bandLayout()));
    card.setStyle(AyahShareStyle::split);
    EXPECT_TRUE(same(card.bandLayout(), AyahShareCard(verse, AyahShareStyle::split, surah).bandLayout()));
    card.setCredit(QStringLiteral("قارئ"));
    EXPECT_TRUE(same(card.bandLayout(), AyahShareCard(verse, AyahShareStyle::split, surah, QStringLiteral("قارئ")).bandLayout()));
    // The counter-check: split with a credit has to differ from plain night, otherwise the
    // equalities above would hold even if the card ignored its setters.
    EXPECT_FALSE(same(card.bandLayout(), AyahShareCard(verse, AyahShareStyle::night, surah).bandLayout()));
}

TEST_F(SharePoster, RootBlocksAndGlassPanel) {
    RootShareCard stones(sampleRoot(), RootShareStyle::stones);
    EXPECT_NEAR(RootShareCard::stoneSize(3, 296), 232.0 / 3, 1e-9);
    // The sizes for four and five agree with sharing out the 296 after gaps of 40/3: (296 - 40) /
    // 4 = 64 and (296 - 53.33) / 5 = 48.53. Three stones would get 89.78 that way, yet 77.33 is
    // expected, so a short root doesn't fill the width.
    EXPECT_NEAR(RootShareCard::stoneSize(4, 296), 64, 1e-9);
    EXPECT_NEAR(RootShareCard::stoneSize(5, 296), 48.53, 0.01);
    EXPECT_NEAR(RootShareCard::formsChartHeight(0), 12.6 + 16.0 / 3, 1e-9);
    RootShareCard glass(sampleRoot(), RootShareStyle::glass);
    const QRectF panel = glass.glassPanelRect();
    // The panel's height stays between 366.67 and 440 while its centre is held at y 320, so it
    // grows evenly up and down.
    EXPECT_GE(panel.height(), 1100.0 / 3 - 1e-9);
    EXPECT_LE(panel.height(), 440 + 1e-9);
    EXPECT_NEAR(panel.center().y(), 320, 1e-9);
    RootShareCard empty(sampleRoot(false), RootShareStyle::glass);
    // Without the long text the glass layout gives the meaning no size, and the panel may not
    // become taller than the full one.
    EXPECT_EQ(empty.bandLayout().meaningSize, 0);
    EXPECT_LE(empty.glassPanelRect().height(), panel.height());
    const RootBandLayout band = RootShareCard(sampleRoot(), RootShareStyle::witness).bandLayout();
    EXPECT_GE(band.meaningSize, 28.0 / 3);
    EXPECT_EQ(band.blockHeights.size(), 3);  // head, tiles, witness
}

TEST_F(SharePoster, AMeaningTooLongEvenAtItsSmallestStartsInItsCellAndRunsPastTheFrame) {
    // Both meanings run past the poster's end at the smallest size, so a meaning that starts in
    // its cell draws the same poster for both; one centred on its cell would reach further up,
    // over the tiles, the longer it is.
    QString sentence = QStringLiteral("الراء والباء يدل على إصلاح الشيء والقيام عليه، فالرب المالك والخالق والصاحب. ");
    QString longMeaning;
    for (int i = 0; i < 40; ++i) longMeaning += sentence;
    for (RootShareStyle style : allRootShareStyles()) {
        SCOPED_TRACE(styleName(style).toStdString());
        RootShareData once = sampleRoot();
        once.meaning = longMeaning;
        RootShareData twice = once;
        twice.meaning = longMeaning + longMeaning;
        const RootShareCard a(once, style), b(twice, style);
        // These two assertions secure the premise before any pixels are compared: the text is
        // already at its smallest size, 9.33, and the cell is equally high for both lengths. The
        // posters can then differ only in where the text starts.
        ASSERT_NEAR(a.bandLayout().meaningSize, 28.0 / 3, 1e-6);
        ASSERT_NEAR(b.bandLayout().meaningHeight, a.bandLayout().meaningHeight, 1e-6);
        EXPECT_EQ(a.render(1.0), b.render(1.0));
    }
}

TEST_F(SharePoster, ExportsEveryPosterAsA1080x1920PngUnderItsName) {
    // The cards are children of a window because a capture requires a poster on screen. They are
    // only 180x320 there, so the exported size can't come from the size of the widget.
    QWidget window;
    window.resize(400, 800);
    auto* ayah = new AyahShareCard(app::test::shortVerse(), AyahShareStyle::night, {QStringLiteral("الإخلاص"), QString()}, std::nullopt, &window);
    auto* root = new RootShareCard(sampleRoot(), RootShareStyle::glass, &window);
    ayah->setGeometry(0, 0, 180, 320);
    root->setGeometry(200, 0, 180, 320);
    window.show();
    for (const QuranAyah& verse : {app::test::shortVerse(), app::test::longVerse()}) {
        for (AyahShareStyle style : allAyahShareStyles()) {
            auto* card = new AyahShareCard(verse, style, {verse.surahName.value_or(QString()), QString()}, std::nullopt, &window);
            card->setGeometry(0, 0, 180, 320);
            // The window is already visible, and Qt doesn't show children added later by itself.
            // Without this call the capture would throw.
            card->show();
            const QString path = captureAyahSharePng(verse, card, style);
            EXPECT_EQ(QFileInfo(path).fileName(), ayahShareBaseName(verse, style) + ".png");
            const QImage image(path);
            EXPECT_EQ(image.size(), QSize(1080, 1920));
            testing_support::saveShot(image, QFileInfo(path).fileName());
            // Removes the card from the window at once, so the cards of earlier rounds don't pile
            // up over the same spot.
            delete card;
        }
    }
    EXPECT_EQ(ayahShareBaseName(app::test::shortVerse(), AyahShareStyle::split), "ayah-112-1-split");
    EXPECT_EQ(ayahShareBaseName(app::test::shortVerse(), AyahShareStyle::night, "-video"), "ayah-112-1-night-video");
    for (bool full : {true, false}) {
        for (RootShareStyle style : allRootShareStyles()) {
            // One card serves all rounds, so new data and a new style must both take effect on a
            // poster that has already been drawn.
            root->setData(sampleRoot(full));
            root->setStyle(style);
            const QString path = captureSharePng(root, rootShareBaseName(root->data(), style));
            EXPECT_EQ(QFileInfo(path).fileName(), "root-512-" + styleName(style) + ".png");
            EXPECT_EQ(QImage(path).size(), QSize(1080, 1920));
            testing_support::saveShot(QImage(path), QStringLiteral("%1-%2.png").arg(styleName(style), full ? "long" : "short"));
        }
    }
    // Exporting again overwrites the same file.
    const QString first = captureAyahSharePng(app::test::shortVerse(), ayah, AyahShareStyle::night);
    EXPECT_EQ(captureAyahSharePng(app::test::shortVerse(), ayah, AyahShareStyle::night), first);
    // A poster that is not on screen cannot be captured.
    ayah->hide();
    EXPECT_THROW(captureAyahSharePng(app::test::shortVerse(), ayah, AyahShareStyle::night), ShareExportError);
    // A key that names no poster fails with the same error as a hidden one.
    EXPECT_THROW(captureSharePng(SharePosterKey(), "x"), ShareExportError);
}

// The drawing is the UI thread's; the encoding and the file wait for the writer's thread, and the
// loop keeps turning meanwhile.
TEST_F(SharePoster, ASavedPosterIsEncodedAndWrittenOffTheUiThread) {
    QWidget window;
    window.resize(400, 800);
    auto* card = new AyahShareCard(app::test::shortVerse(), AyahShareStyle::glass, {QStringLiteral("الإخلاص"), QString()}, std::nullopt, &window);
    card->setGeometry(0, 0, 180, 320);
    window.show();
    const QString expected = ShareFolder::fileIn(ayahShareBaseName(app::test::shortVerse(), AyahShareStyle::glass) + ".png");
    QSemaphore held;
    // Keeps the writer busy until the semaphore is released, so the save started below has to
    // queue behind it. This must come first, and it holds the save back only as long as the pool
    // runs one job at a time.
    shareWriterPool().start([&held] { held.acquire(); });
    std::optional<QString> saved;
    std::exception_ptr failed;
    // The lambda captures nothing because it is a temporary: it is gone once the call returns,
    // while the coroutine goes on. Parameters live in the coroutine's frame instead. The two
    // results are references, so the variables behind them must outlive the save.
    auto saving = [](SharePosterKey poster, QString name, std::optional<QString>& out, std::exception_ptr& error) -> QCoro::Task<> {
        try {
            out = co_await saveSharePng(poster, name);
        } catch (...) {
            error = std::current_exception();
        }
    }(card, ayahShareBaseName(app::test::shortVerse(), AyahShareStyle::glass), saved, failed);
    // Lets the event loop run while the writer is blocked. If the saving encoded or wrote on this
    // thread, the two checks below would find a result or a file.
    testing_support::settleEvents();
    EXPECT_FALSE(saved.has_value());
    EXPECT_FALSE(QFileInfo::exists(expected));
    held.release();
    // Waits for either outcome, so a failed save ends the wait at once instead of using up the
    // timeout.
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return saved.has_value() || failed; }, 30000));
    ASSERT_FALSE(failed);
    EXPECT_EQ(*saved, expected);
    const QImage written(*saved);
    EXPECT_EQ(written.size(), QSize(1080, 1920));
    // Both sides are brought to the same format without alpha, because the written PNG may have
    // lost its alpha channel and images of different formats wouldn't compare by colour alone.
    EXPECT_EQ(written.convertToFormat(QImage::Format_RGB32), card->render(kPosterCaptureRatio).convertToFormat(QImage::Format_RGB32));
    // A poster that is not on screen fails as the capture does, with nothing written.
    card->hide();
    std::optional<QString> hidden;
    std::exception_ptr refused;
    auto again = [](SharePosterKey poster, std::optional<QString>& out, std::exception_ptr& error) -> QCoro::Task<> {
        try {
            out = co_await saveSharePng(poster, QStringLiteral("hidden"));
        } catch (...) {
            error = std::current_exception();
        }
    }(card, hidden, refused);
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return hidden.has_value() || refused; }, 30000));
    EXPECT_THROW(std::rethrow_exception(refused), ShareExportError);
}

TEST_F(SharePoster, TheEncodedPosterKeepsEveryPixelAndDropsTheAlphaOnlyWhenNothingShowsThrough) {
    QImage poster = AyahShareCard(app::test::longVerse(), AyahShareStyle::glass, {QStringLiteral("البقرة"), QString()}).render(1.0);
    QImage see(64, 48, QImage::Format_ARGB32_Premultiplied);
    see.fill(Qt::transparent);
    // The factors keep the colours in range (at most 252 and 235), while the alpha wraps at 256
    // and so runs through transparent, partial and opaque pixels.
    for (int y = 0; y < see.height(); ++y)
        for (int x = 0; x < see.width(); ++x) see.setPixelColor(x, y, QColor(x * 4, y * 5, 90, (x * 7 + y) % 256));
    // The format has an alpha channel but each pixel is opaque. The encoder is expected to drop
    // the channel here, so it has to go by the pixels and not by the format.
    QImage solid(see.size(), QImage::Format_ARGB32_Premultiplied);
    solid.fill(QColor(0x1E, 0x18, 0x51));
    solid.setPixelColor(3, 4, QColor(250, 10, 10));
    // Works out from the pixels whether a poster needs alpha, so the expected value for the
    // rendered card isn't a guess about its style.
    const auto showsThrough = [](const QImage& image) {
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < argb.height(); ++y)
            for (int x = 0; x < argb.width(); ++x)
                if (qAlpha(argb.pixel(x, y)) != 255) return true;
        return false;
    };
    struct Case {
        const char* name;
        QImage image;
        bool alpha;
    };
    for (const Case& c : {Case{"a poster", poster, showsThrough(poster)}, Case{"see-through", see, true}, Case{"solid", solid, false}}) {
        const QByteArray bytes = encodeSharePng(c.image);
        ASSERT_FALSE(bytes.isEmpty()) << c.name;
        const QImage back = QImage::fromData(bytes, "PNG");
        EXPECT_EQ(back.hasAlphaChannel(), c.alpha) << c.name;
        // Compared with the image handed to the encoder and not with the colours set above, since
        // premultiplied storage already rounds the colours of half-transparent pixels.
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), c.image.convertToFormat(QImage::Format_ARGB32)) << c.name;
    }
}

// The soft looks (blurred blobs, shadows, the frosted panel) are drawn at a few pixels a design
// unit and scaled up. Their 1080 × 1920 capture, seen at a sixth, stays within a few levels of the
// pictures kept beside this test, which were drawn at full detail. With
// TAVREL_WRITE_POSTER_PICTURES set the pictures are written instead.
TEST_F(SharePoster, TheSoftLooksCaptureAsTheFullDetailPictures) {
    struct Case {
        const char* name;
        std::function<QImage()> capture;
    };
    // Gives back a closure that draws later, so the verse and the style are captured by value; the
    // verse passed in may be a temporary that no longer exists by then.
    const auto verse = [](const QuranAyah& v, AyahShareStyle style) {
        return [v, style] { return AyahShareCard(v, style, {v.surahName.value_or(QString()), QString()}).render(kPosterCaptureRatio); };
    };
    const auto root = [](RootShareStyle style) { return [style] { return RootShareCard(sampleRoot(), style).render(kPosterCaptureRatio); }; };
    const Case cases[] = {
        {"verse-glass", verse(app::test::shortVerse(), AyahShareStyle::glass)},
        {"verse-aurora", verse(app::test::longVerse(), AyahShareStyle::aurora)},
        {"verse-night", verse(app::test::shortVerse(), AyahShareStyle::night)},
        {"root-glass", root(RootShareStyle::glass)},
        {"root-number", root(RootShareStyle::number)},
    };
    const QDir pictures(testdirs::source() + QStringLiteral("/tests/app/presentation/shared/ayah_share/posters"));
    const bool write = qEnvironmentVariableIsSet("TAVREL_WRITE_POSTER_PICTURES");
    for (const Case& c : cases) {
        const QImage captured = c.capture();
        ASSERT_EQ(captured.size(), QSize(1080, 1920)) << c.name;
        // Smooth scaling averages about six by six pixels into one, so fine differences in detail
        // even out and a shift in the colour of a larger area remains.
        const QImage seen = captured.scaled(180, 320, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_ARGB32);
        const QString file = pictures.filePath(QString::fromLatin1(c.name) + QStringLiteral(".png"));
        // In writing mode nothing is compared: each picture is replaced by the present drawing and
        // the loop moves on.
        if (write) {
            ASSERT_TRUE(QDir().mkpath(pictures.path()) && seen.save(file, "PNG", 0)) << qPrintable(file);
            continue;
        }
        EXPECT_LE(testing_support::greatestChannelDifference(seen, QImage(file)), 12) << c.name;
        testing_support::saveShot(seen, QString::fromLatin1(c.name) + QStringLiteral(".png"));
    }
}

TEST_F(SharePoster, FileNamesStayInsideTheOwnerOnlyFolder) {
    RootShareData d;
    d.letters = QStringLiteral(". . \\ x / y");
    EXPECT_EQ(rootShareBaseName(d, RootShareStyle::glass), "root-xy-glass");
    d.letters = QStringLiteral("ك ت ب");
    EXPECT_EQ(rootShareBaseName(d, RootShareStyle::depth), QStringLiteral("root-كتب-depth"));
    d.letters = QStringLiteral("../..");
    const QString name = rootShareBaseName(d, RootShareStyle::glass);
    // Nothing usable is left of these letters. The test fixes only that the name keeps its prefix
    // and has no dot or slash, not which text fills the gap.
    EXPECT_TRUE(name.startsWith("root-") && !name.contains('.') && !name.contains('/'));
    const QString folder = ShareFolder::path();
    // The temporary directory may be reached through a symbolic link, as on macOS, so its resolved
    // path is compared with the folder's.
    EXPECT_TRUE(folder.startsWith(QFileInfo(temp.path()).canonicalFilePath()));
    EXPECT_EQ(QFile::permissions(folder) & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::WriteOther), 0);
    EXPECT_EQ(QFileInfo(ShareFolder::fileIn(name + ".png")).absolutePath(), folder);
    // A name with a separator is refused with an exception, not quietly trimmed, so a wrong name
    // can't end up as some other file in the folder.
    EXPECT_THROW(ShareFolder::fileIn("../escape.png"), ShareExportError);
    EXPECT_THROW(ShareFolder::fileIn("..\\x/y.png"), ShareExportError);
}

TEST_F(SharePoster, FolderIsKeptSmall) {
    const QString folder = ShareFolder::path();
    // The file is closed and opened again before its time is set, because writing out buffered
    // data on close would move the modification time back to now.
    auto make = [&](const QString& name, int bytes, int ageHours) {
        QFile f(QDir(folder).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
        f.close();
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-3600 * ageHours), QFileDevice::FileModificationTime);
    };
    make("ayah-1-1-night.png", 10, 30);
    make("ayah-1-1-night.png.keep.png", 10, 1);
    make("ayah-1-1-night-F.mp4", 10, 25);
    make("ayah-audio-F-001001.mp3", 600, 5);
    make("ayah-audio-F-001002.mp3", 600, 1);
    // The two files aged 30 and 25 hours go because of their age. The remaining 10 + 600 + 600 =
    // 1210 bytes still exceed 1000, so the oldest of them, the audio of 5 hours ago, goes as well
    // and 610 are left.
    ShareFolder::prune(QDateTime::currentDateTimeUtc(), 1000);
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("ayah-1-1-night.png")));
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("ayah-1-1-night.png.keep.png")));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("ayah-1-1-night-F.mp4")));
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("ayah-audio-F-001001.mp3")));  // the oldest over the limit
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath("ayah-audio-F-001002.mp3")));
}

TEST(ShareMessages, VerseAndRoot) {
    EXPECT_EQ(ayahShareMessage(app::test::shortVerse(), QStringLiteral("الإخلاص")),
              QStringLiteral("﴿ قُلۡ هُوَ ٱللَّهُ أَحَدٌ ﴾\nسورة الإخلاص · الآية 1"));
    // A surah name made of blanks leaves out the surah and its separating dot, while the line with
    // the verse number stays.
    EXPECT_EQ(ayahShareMessage(app::test::shortVerse(), QStringLiteral("  ")), QStringLiteral("﴿ قُلۡ هُوَ ٱللَّهُ أَحَدٌ ﴾\nالآية 1"));
    RootShareData d = sampleRoot();
    EXPECT_EQ(rootShareMessage(d), d.letters + "\n" + d.meaning + "\nhttps://tavrel.example/roots/512?type=root");
    d.meaning.clear();
    d.shareUri.reset();
    // Without a meaning and a link their line breaks disappear too, so the message is just the
    // letters with no empty lines after them.
    EXPECT_EQ(rootShareMessage(d), QStringLiteral("ك ت ب"));
}

}  // namespace
