#include "platform/views/blur.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

namespace {

// The shadow drawn whole and blurred whole: what the cheaper build must match pixel for pixel.
QImage wholeShadow(QSizeF shape, double radius, const QColor& color, double sigma, int pad) {
    QImage img(QSize(int(std::ceil(shape.width())) + 2 * pad, int(std::ceil(shape.height())) + 2 * pad),
               QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(pad, pad), shape), radius, radius);
        p.fillPath(path, color);
    }
    platform::blurImage(img, sigma);
    return img;
}

}  // namespace

TEST(BlurTest, ShadowsOfLargeShapesMatchTheWholeBlur) {
    struct Case {
        QSizeF shape;
        double radius;
        double sigma;
        int pad;
    };
    const Case cases[] = {
        {{320.5, 900.25}, 24, 15, 30},  // a tall glass pane, fractional edges
        {{1200, 64}, 32, 6, 12},        // a wide pill: only the columns repeat
        {{48, 48}, 24, 4, 10},          // too small to repeat anything
        {{400, 300}, 0, 2, 4},          // square corners
        {{250, 250}, 999, 10, 20},      // a radius larger than the shape
        {{600, 400}, 20, 0.2, 3},       // no blur at all
    };
    for (const Case& c : cases) {
        const double radius = std::min(c.radius, c.shape.height() / 2);
        const QColor color(0, 0, 0, 90);
        const QImage fast = platform::shadowImage(c.shape, radius, color, c.sigma, c.pad);
        const QImage whole = wholeShadow(c.shape, radius, color, c.sigma, c.pad);
        ASSERT_EQ(fast.size(), whole.size()) << c.shape.width() << "x" << c.shape.height();
        EXPECT_TRUE(fast == whole) << c.shape.width() << "x" << c.shape.height() << " r " << c.radius << " sigma "
                                   << c.sigma;
    }
}

TEST(BlurTest, ABlackShadowBlursToTheAlphaOfTheFourChannelBlur) {
    // A white copy of the same shape takes the four-channel passes; its alpha is computed on its
    // own there, so the black one (which blurs its alpha alone) must come out with the same.
    for (const double sigma : {1.0, 4.5, 15.0}) {
        QImage black(90, 61, QImage::Format_ARGB32_Premultiplied), white(90, 61, QImage::Format_ARGB32_Premultiplied);
        for (QImage* img : {&black, &white}) {
            img->fill(Qt::transparent);
            QPainter p(img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(img == &black ? QColor(0, 0, 0, 170) : QColor(255, 255, 255, 170));
            p.drawRoundedRect(QRectF(12.5, 9.25, 60, 38), 14, 14);
            p.drawEllipse(QPointF(80, 50), 6, 6);
        }
        platform::blurImage(black, sigma);
        platform::blurImage(white, sigma);
        bool same = true;
        for (int y = 0; y < black.height() && same; ++y) {
            const auto* b = reinterpret_cast<const quint32*>(black.constScanLine(y));
            const auto* w = reinterpret_cast<const quint32*>(white.constScanLine(y));
            for (int x = 0; x < black.width() && same; ++x) same = b[x] == (w[x] & 0xFF000000u);
        }
        EXPECT_TRUE(same) << "sigma " << sigma;
        EXPECT_GT(qAlpha(black.pixel(40, 28)), 100);  // blurred, not emptied
    }
}

TEST(BlurTest, APartBlurredWithAllItReachesMatchesTheWholeBlurThere) {
    // A busy picture: stripes and a gradient, so that every pixel's neighbours differ.
    QImage whole(240, 150, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            whole.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, ((x / 5 + y / 3) % 2) * 255));
    struct Case {
        QRect part;
        double sigma;
    };
    const Case cases[] = {
        {{100, 60, 40, 12}, 5},     // a capsule in the middle
        {{0, 0, 30, 20}, 3},        // at a corner: the edge repeats as it does for the whole
        {{200, 130, 60, 40}, 2.5},  // past the bottom right edge
        {{10, 70, 220, 8}, 8},      // a wide bar, a strong blur
    };
    for (const Case& c : cases) {
        QImage expected = whole;
        platform::blurImage(expected, c.sigma);
        const int reach = platform::blurReach(c.sigma) + 1;
        const QRect region = c.part.adjusted(-reach, -reach, reach, reach) & whole.rect();
        QImage piece = whole.copy(region);
        platform::blurImage(piece, c.sigma);
        EXPECT_EQ(piece.copy(c.part.translated(-region.topLeft())), expected.copy(c.part)) << c.part.x() << "," << c.part.y();
    }
}
