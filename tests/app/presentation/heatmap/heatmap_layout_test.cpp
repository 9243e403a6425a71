// Where the heatmap's parts sit: the scroll areas let the lit background through, nothing
// scrolls under the top bar, the swatches keep to the start side in either direction, the
// search text keeps clear of its icon; and the roots home's map tile with its rings and counts.
#include "tests/app/presentation/heatmap/heatmap_fixture.h"

#include "app/data/models/learning_level_progression.model.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/heatmap/full_heatmap.screen.h"
#include "app/presentation/heatmap/widgets/heatmap_desk_panels.h"
#include "app/presentation/heatmap/widgets/heatmap_panels.h"
#include "app/presentation/heatmap/widgets/heatmap_rings.h"
#include "app/presentation/roots/widgets/home/home_cards.widget.h"
#include "platform/time/clock.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace heatmap_testing;

namespace {

// Measures where widgets end up by mapping child rectangles into their parent's coordinates and by
// reading pixels from grabbed pictures. Tests of the whole screen go through push(), which opens
// it on the navigator, waits for the load and then runs the virtual clock for 1200 ms before
// anything is measured. Tests of a single panel build it alone, show it and process events, so
// that its layout is settled before its geometry is read. The ring tests compare the displayed
// shares with counts worked out by hand, and step the same clock to catch a growth half way.
constexpr int kBar = 56;
constexpr int kSwatch = 9;
constexpr int kSearchIconEnd = 16 + 18;

// The field with its cursor's rectangle in reach.
struct SearchProbe : MapSearchField {
    using MapSearchField::MapSearchField;
    using QLineEdit::cursorRect;
};

class HeatmapLayoutTest : public HeatmapTest {
protected:
    // This static hides the one in the base fixture, so the base setup runs only because it is
    // called here.
    static void SetUpTestSuite() {
        HeatmapTest::SetUpTestSuite();
        AppTheme::loadFonts();
        AppTheme::instance().install();
    }
    // The theme is one shared object, so a test's reduced motion would carry over into the next.
    // The pages are popped and settled before the base fixture tears down.
    void TearDown() override {
        AppTheme::instance().reduceMotion = false;
        if (nav) {
            while (nav->nav().canPop()) nav->nav().pop();
            navtest::settle();
        }
        HeatmapTest::TearDown();
    }
    // Uses EXPECT rather than ASSERT, because a fatal assertion can't stand in a function that
    // returns a value. Callers must therefore check for null themselves.
    FullHeatmap* push(int width, int height = 900) {
        nav->resize(width, height);
        openFullHeatmap();
        navtest::settle();
        FullHeatmap* s = nav->findChild<FullHeatmap*>();
        EXPECT_TRUE(s);
        if (!s) return nullptr;
        EXPECT_TRUE(FakeService::waitUntil([&] { return !s->controller()->loading.peek(); }, 20000));
        navtest::settle();
        run(1200);
        return s;
    }
    // Advances in steps of 16 ms with events handled after each, so animations pass through their
    // middle values. The time is rounded up to a whole step: 450 becomes 29 steps, or 464 ms.
    void run(int ms) {
        for (int t = 0; t < ms; t += 16) {
            clock.advance(16);
            QCoreApplication::processEvents();
        }
    }
    // Sum of the three channel differences, from 0 for equal colours to 765 for black against
    // white. Alpha is ignored.
    static int distance(QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }

    // Declared before the scope that refers to it, so it is destroyed after that scope.
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
};

TEST_F(HeatmapLayoutTest, EveryScrollAreaOfTheDeskShowsTheLitBackground) {
    FullHeatmap* s = push(1400);
    ASSERT_TRUE(s);
    const QList<QScrollArea*> areas = s->findChildren<QScrollArea*>();
    ASSERT_GE(areas.size(), 3);  // index, bands, inspector
    for (QScrollArea* area : areas) {
        EXPECT_FALSE(area->viewport()->autoFillBackground()) << area->objectName().toStdString();
        // QScrollArea::setWidget turns this property on, so it has to be switched off after the
        // widget is set.
        EXPECT_FALSE(area->widget()->autoFillBackground()) << area->objectName().toStdString();
    }
    // Below the inspector, the inspector column is empty: what shows there is the background.
    const QImage screen = s->grab().toImage();
    const QImage lit = s->background()->grab().toImage();
    const QPoint empty(s->inspector()->mapTo(s, QPoint(s->inspector()->width() / 2, 0)).x(), s->height() - 40);
    // Guards the sample point: if the inspector reached down to it, the comparison would read the
    // panel and not the background.
    ASSERT_GT(empty.y(), s->inspector()->mapTo(s, QPoint(0, s->inspector()->height())).y());
    // The same point is read in both pictures; 6 is the allowance for all three channels together.
    EXPECT_LE(distance(screen.pixel(empty), lit.pixel(empty)), 6);
}

TEST_F(HeatmapLayoutTest, NothingScrollsUnderTheTopBar) {
    for (int width : {600, 1000}) {
        FullHeatmap* s = push(width);
        ASSERT_TRUE(s);
        QScrollArea* list = s->bandList();
        ASSERT_TRUE(list);
        EXPECT_GE(list->viewport()->mapTo(s, QPoint(0, 0)).y(), kBar) << width;
        if (s->legend()) {
            // With the list at its top, the legend's position doesn't depend on an earlier scroll
            // offset.
            list->verticalScrollBar()->setValue(0);
            QCoreApplication::processEvents();
            EXPECT_GE(s->legend()->mapTo(s, QPoint(0, 0)).y(), kBar) << width;
        }
        // Popped before the next width, so that findChild in push() can't return this pass's
        // screen.
        nav->nav().pop();
        navtest::settle();
    }
}

TEST_F(HeatmapLayoutTest, SwatchesKeepToTheStartSideInEitherDirection) {
    for (Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        const bool rtl = direction == Qt::RightToLeft;
        BandHeader header;
        header.setLayoutDirection(direction);
        HeatmapBand band;
        band.config = heatmapSections()[1];
        header.setBand(band);
        header.resize(420, 48);
        header.show();
        QCoreApplication::processEvents();
        // At 420 wide the strip covers x 411 to 419 from right to left, and 0 to 8 from left to
        // right.
        const QRect swatch = rtl ? QRect(header.width() - kSwatch, 0, kSwatch, header.height()) : QRect(0, 0, kSwatch, header.height());
        auto* title = header.findChild<QLabel*>(QStringLiteral("heatmap.band.title"));
        ASSERT_TRUE(title);
        EXPECT_FALSE(title->geometry().intersects(swatch)) << rtl;
        EXPECT_FALSE(header.learnButton()->geometry().intersects(swatch)) << rtl;
        // The learn button is at the end side.
        EXPECT_EQ(header.learnButton()->geometry().center().x() < header.width() / 2, rtl) << rtl;

        BandIndexPanel index;
        index.setLayoutDirection(direction);
        QList<HeatmapBand> bands;
        for (const HeatmapSectionConfig& config : heatmapSections()) {
            HeatmapBand b;
            b.config = config;
            b.rootsCount = 239;
            bands << b;
        }
        index.setBands(bands);
        index.resize(332, 420);
        index.show();
        QCoreApplication::processEvents();
        QWidget* row = index.row(0);
        auto* learn = row->findChild<QAbstractButton*>(QStringLiteral("heatmap.index.learn"));
        ASSERT_TRUE(learn);
        const QRect rowSwatch = rtl ? QRect(row->width() - kSwatch, 0, kSwatch, row->height()) : QRect(0, 0, kSwatch, row->height());
        EXPECT_FALSE(learn->geometry().intersects(rowSwatch)) << rtl;
        EXPECT_EQ(learn->geometry().center().x() < row->width() / 2, rtl) << rtl;
        // The button may not stick out past the end edge. QRect::right() is the last pixel inside,
        // hence the extra 1.
        EXPECT_GE(rtl ? learn->geometry().left() : row->width() - 1 - learn->geometry().right(), 0) << rtl;
        // The title's ink starts right after the swatch, on the start side.
        const QImage picture = row->grab().toImage();
        // Stays -1 when no dark pixel is found.
        int nearestToStart = -1;
        for (int y = 5; y < 27; ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                // Ink is any pixel with a grey of 90 or less outside the button and the swatch.
                if (learn->geometry().contains(x, y) || rowSwatch.contains(x, y) || qGray(picture.pixel(x, y)) > 90) continue;
                const int fromStart = rtl ? picture.width() - 1 - x : x;
                if (nearestToStart < 0 || fromStart < nearestToStart) nearestToStart = fromStart;
            }
        }
        // Swatch pixels were skipped, so this fails when the scan found no ink at all. The next
        // check allows at most 27 pixels from the start edge.
        EXPECT_GE(nearestToStart, kSwatch) << rtl;
        EXPECT_LE(nearestToStart, kSwatch + 10 + 8) << rtl;
    }
}

TEST_F(HeatmapLayoutTest, TheSearchTextStartsClearOfItsIcon) {
    for (Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        const bool rtl = direction == Qt::RightToLeft;
        QWidget holder;
        holder.setLayoutDirection(direction);
        // Owned by the holder, and takes its layout direction from it.
        auto* field = new SearchProbe(&holder);
        field->resize(320, field->height());
        holder.resize(340, 60);
        holder.show();
        QCoreApplication::processEvents();
        // With no text the cursor stands where the text (and the hint) begins.
        const QRect cursor = field->cursorRect();
        // In the 320 wide field the cursor must end by x 286 from right to left, or begin at 34 or
        // later from left to right.
        if (rtl) EXPECT_LE(cursor.right(), field->width() - kSearchIconEnd) << "rtl";
        else EXPECT_GE(cursor.left(), kSearchIconEnd) << "ltr";
    }
}

TEST_F(HeatmapLayoutTest, TheHomeMapTileShowsTheHeatmapRingsAndOpensItWithItsCounts) {
    // Without motion the rings hold their final values as soon as the card is shown, so no clock
    // steps are needed.
    AppTheme::instance().reduceMotion = true;
    auto level = [](const char* root, std::optional<double> l) {
        ProgressLevel p;
        p.root = QString::fromUtf8(root);
        p.level = l;
        return p;
    };
    // Reading: 2, 2.5 and the familiar 0.5 (the tile counts it as reading); understanding 3;
    // mastery 4 and 5; 1 and no level are not counted.
    const QList<ProgressLevel> progress{level("علم", 2),   level("كتب", 2.5), level("قرأ", 0.5), level("سمع", 3),
                                        level("رحم", 4),   level("خلق", 5),   level("نظر", 1),   level("قول", std::nullopt)};
    ProgressCard card(6, progress, 0, 10);
    card.resize(360, ProgressCard::kHeight);
    card.show();
    QCoreApplication::processEvents();
    auto* mapRings = qobject_cast<LearningLevelRings*>(card.mapRings());
    ASSERT_TRUE(mapRings);
    const double total = kQuranicRootCount;
    const std::array<double, 3> shares = mapRings->shownValues();
    // The shares are cumulative, each level including those above it: 3 + 1 + 2 = 6 for reading, 1
    // + 2 = 3 for understanding, 2 for mastery.
    EXPECT_DOUBLE_EQ(shares[0], 6 / total);
    EXPECT_DOUBLE_EQ(shares[1], 3 / total);
    EXPECT_DOUBLE_EQ(shares[2], 2 / total);
    // 44 wide, centred in the 50-wide box at the start (right) side of the tile.
    const QRect rings = card.mapRings()->geometry();
    EXPECT_EQ(rings.width(), 44);
    EXPECT_EQ(rings.left() + 22, card.mapTile()->width() - 10 - 25);

    // Must come before the click, or the load could finish and replace the tile's counts.
    holdTotals();
    QTest::mouseClick(card.mapTile(), Qt::LeftButton);
    navtest::settle();
    FullHeatmap* s = nav->findChild<FullHeatmap*>();
    ASSERT_TRUE(s);
    ASSERT_TRUE(s->hero());
    // While it loads, the heatmap shows the tile's counts: 3 + 1 + 2 learned.
    EXPECT_EQ(s->hero()->learnedText(), QStringLiteral("6 جذور تعلّمتها"));
    EXPECT_EQ(s->hero()->totalText(), QStringLiteral("من أصل %1 جذرًا").arg(kQuranicRootCount));
}

TEST_F(HeatmapLayoutTest, LevelRingsGrowOnceAndAgainOnlyWhenTheirValuesChange) {
    LearningLevelRings rings({0.5, 0.25, 0.1}, 44, true);
    EXPECT_EQ(rings.shownValues(), (std::array<double, 3>{0, 0, 0}));
    // 464 ms on the clock: part of the way, so the first ring is between 0 and its target.
    run(450);
    EXPECT_GT(rings.shownValues()[0], 0.0);
    EXPECT_LT(rings.shownValues()[0], 0.5);
    // Another 512 ms makes 976 in all, by which time the growth is over.
    run(500);
    EXPECT_EQ(rings.shownValues(), (std::array<double, 3>{0.5, 0.25, 0.1}));
    // Equal values must not restart the growth, so the rings stay full without a clock step.
    rings.setValues({0.5, 0.25, 0.1});
    EXPECT_EQ(rings.shownValues(), (std::array<double, 3>{0.5, 0.25, 0.1}));
    // One changed value sends all three rings back to zero, not just its own.
    rings.setValues({0.6, 0.25, 0.1});
    EXPECT_EQ(rings.shownValues(), (std::array<double, 3>{0, 0, 0}));
    run(950);
    EXPECT_EQ(rings.shownValues(), (std::array<double, 3>{0.6, 0.25, 0.1}));
    // With the last argument false the values are shown at once, before any time passes.
    LearningLevelRings still({0.3, 0.2, 0.1}, 44, false);
    EXPECT_EQ(still.shownValues(), (std::array<double, 3>{0.3, 0.2, 0.1}));
}

}  // namespace
