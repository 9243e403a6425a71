// Ornaments copied from their kept bitmaps look like the ornaments drawn from their vectors.

#include "tests/support/shots.h"
#include "tests/app/presentation/mushaf/mushaf_fixture.h"

#include "app/presentation/mushaf/layout/mushaf_line.layout.h"
#include "app/presentation/mushaf/widgets/mushaf_grid.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_line.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_sprite_cache.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace app;

namespace {

const QSizeF kPage(620, 1000);

// A bitmap laid over the paper rounds its blend once, the vectors once per shape: a channel may
// move by this much at the ornaments' edges, nowhere by more.
constexpr int kMaxChannelDelta = 3;

// The page painted on a device with its origin `offset` logical pixels in, sprites on or off.
QImage render(const PageRenderModelPtr& model, double dpr, bool sprites, QPointF offset = {}) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    MushafSpriteCache::setEnabled(sprites);
    QImage image(qRound((kPage.width() + 2) * dpr), qRound((kPage.height() + 2) * dpr),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(offset);
    paintMushafPage(p, kPage, *model, MushafLayoutCache::instance().layoutsFor(model), &m.chapters,
                    m.colors->digitStyle(), mushafOverlayPalette());
    p.end();
    MushafSpriteCache::setEnabled(true);
    return image;
}

int maxDelta(const QImage& a, const QImage& b) {
    int d = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            d = std::max({d, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                          std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
    }
    return d;
}

}  // namespace

TEST(MushafSpriteCache, OrnamentPagesLookAsTheirVectorsDrawThem) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    // The openings (bands, basmalas) and plain pages (the cartouche alone), on whole and
    // fractional device pixels.
    for (double dpr : {1.0, 1.5, 2.0, 3.0}) {
        for (int page : {1, 2, 50, 177, 187, 582, 597, 604}) {
            for (QPointF offset : {QPointF(0, 0), QPointF(0.3, 0.7)}) {
                SCOPED_TRACE(testing::Message() << "page " << page << " at " << dpr << "x, offset " << offset.x());
                const PageRenderModelPtr model = m.page(page);
                MushafSpriteCache::clear();
                const QImage direct = render(model, dpr, false, offset);
                EXPECT_EQ(MushafSpriteCache::size(), 0u);
                const QImage copied = render(model, dpr, true, offset);
                EXPECT_GT(MushafSpriteCache::size(), 0u);
                const int delta = maxDelta(direct, copied);
                EXPECT_LE(delta, kMaxChannelDelta);
                if (delta > kMaxChannelDelta)
                    testing_support::saveShot(copied, QStringLiteral("page-%1-%2x.png").arg(page).arg(dpr));
                // A repaint finds every sprite again and draws the same pixels.
                const std::size_t kept = MushafSpriteCache::size();
                EXPECT_EQ(render(model, dpr, true, offset), copied);
                EXPECT_EQ(MushafSpriteCache::size(), kept);
            }
        }
    }
}

TEST(MushafSpriteCache, AnotherThemeOrBandStyleDrawsItsOwnOrnaments) {
    auto& m = mushaf_testing::ShippedMushaf::instance();
    const PageRenderModelPtr model = m.page(604);  // bands, basmalas and coins
    std::vector<PageRenderModelPtr> themed;
    for (MushafBrightness brightness : {MushafBrightness::light, MushafBrightness::dark})
        for (MushafSurahHeaderStyle style : {MushafSurahHeaderStyle::ornateBand, MushafSurahHeaderStyle::doubleRule,
                                             MushafSurahHeaderStyle::minimalFlourish}) {
            auto copy = std::make_shared<PageRenderModel>(*model);
            copy->theme = MushafPageTheme{mushafDefaultPreset(brightness)};
            copy->theme.headerStyleOverride = style;
            themed.push_back(copy);
        }
    std::vector<QImage> direct;
    for (const auto& t : themed) direct.push_back(render(t, 2, false));
    // One store across all of them: a sprite kept for one look must never stand in for another.
    MushafSpriteCache::clear();
    for (int round = 0; round < 2; ++round)
        for (std::size_t i = 0; i < themed.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "look " << i << ", round " << round);
            const QImage copied = render(themed[i], 2, true);
            EXPECT_LE(maxDelta(direct[i], copied), kMaxChannelDelta);
            if (round == 0) testing_support::saveShot(copied, QStringLiteral("page-604-look-%1.png").arg(i));
        }
}

TEST(MushafSpriteCache, PaintersItCannotCopyPixelForPixelDrawTheVectors) {
    const MushafPageTheme theme{mushafDefaultPreset(MushafBrightness::light)};
    const QSizeF band(560, 48);
    // A rotated painter, and one with group opacity, draw as before and keep nothing.
    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(turn ? "opacity" : "rotation");
        auto draw = [&](bool sprites) {
            MushafSpriteCache::setEnabled(sprites);
            QImage image(700, 700, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.translate(350, 100);
            if (turn == 0) p.rotate(30);
            else p.setOpacity(0.5);
            paintMushafSurahHeader(p, band, QString(), QString::fromUtf8("البقرة"), theme);
            p.end();
            MushafSpriteCache::setEnabled(true);
            return image;
        };
        MushafSpriteCache::clear();
        const QImage direct = draw(false);
        EXPECT_EQ(draw(true), direct);
        EXPECT_EQ(MushafSpriteCache::size(), 0u);
    }
}

namespace {

// Surah headers painted at a pixel ratio onto a canvas of their own, from an empty store.
struct HeaderCanvas {
    const MushafPageTheme theme{mushafDefaultPreset(MushafBrightness::light)};
    QImage image;
    QPainter p;
    HeaderCanvas(QSize size, double dpr) : image(size, QImage::Format_ARGB32_Premultiplied) {
        MushafSpriteCache::clear();
        image.setDevicePixelRatio(dpr);
        p.begin(&image);
        p.setRenderHint(QPainter::Antialiasing);
    }
};

}  // namespace

TEST(MushafSpriteCache, StaysWithinItsBudget) {
    HeaderCanvas canvas(QSize(2400, 400), 3);
    auto& [theme, image, p] = canvas;
    for (int width = 400; width < 800; width += 10) {
        paintMushafSurahHeader(p, QSizeF(width, 60), QString(), QString::fromUtf8("الفاتحة"), theme);
        ASSERT_LE(MushafSpriteCache::bytes(), MushafSpriteCache::kBudget);
    }
    EXPECT_GT(MushafSpriteCache::bytes(), MushafSpriteCache::kBudget / 2);
}

// The band is the same on every surah's header: a header of a surah not shown before keeps only
// its name, a small part of what the first header kept.
TEST(MushafSpriteCache, HeadersOfOtherSurahsShareTheirBand) {
    HeaderCanvas canvas(QSize(1200, 200), 2);
    auto& [theme, image, p] = canvas;
    paintMushafSurahHeader(p, QSizeF(560, 60), QString(), QString::fromUtf8("البقرة"), theme);
    const qint64 first = MushafSpriteCache::bytes();
    ASSERT_GT(first, 0);
    for (const char* name : {"آل عمران", "النساء", "المائدة"}) {
        const qint64 before = MushafSpriteCache::bytes();
        paintMushafSurahHeader(p, QSizeF(560, 60), QString(), QString::fromUtf8(name), theme);
        EXPECT_LT(MushafSpriteCache::bytes() - before, first / 2) << name;
    }
}
