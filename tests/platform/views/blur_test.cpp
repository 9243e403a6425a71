#include "platform/views/blur.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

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

TEST(BlurTest, AColouredImageTakesThreeBoxPassesEachWay) {
    // The plain reading of the blur: three box passes of the radius along the rows, then three
    // along the columns, edges repeated, each sum divided down; the blur must give these pixels.
    const auto reference = [](QImage img, int r) {
        const int w = img.width(), h = img.height(), div = 2 * r + 1;
        const auto pass = [&](auto get, auto set, int n, int lines) {
            for (int line = 0; line < lines; ++line) {
                std::vector<quint32> in(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) in[size_t(i)] = get(line, i);
                for (int i = 0; i < n; ++i) {
                    int s[4] = {0, 0, 0, 0};
                    for (int k = i - r; k <= i + r; ++k) {
                        const quint32 p = in[size_t(std::clamp(k, 0, n - 1))];
                        for (int c = 0; c < 4; ++c) s[c] += int((p >> (8 * c)) & 0xFF);
                    }
                    quint32 out = 0;
                    for (int c = 0; c < 4; ++c) out |= quint32(s[c] / div) << (8 * c);
                    set(line, i, out);
                }
            }
        };
        auto px = [&](int x, int y) -> quint32& { return reinterpret_cast<quint32*>(img.scanLine(y))[x]; };
        for (int i = 0; i < 3; ++i)
            pass([&](int y, int x) { return px(x, y); }, [&](int y, int x, quint32 v) { px(x, y) = v; }, w, h);
        for (int i = 0; i < 3; ++i)
            pass([&](int x, int y) { return px(x, y); }, [&](int x, int y, quint32 v) { px(x, y) = v; }, h, w);
        return img;
    };
    for (const double sigma : {1.0, 6.0, 16.0}) {
        QImage img(73, 41, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(240, 80, 30, 200));
            p.drawEllipse(QRectF(5.5, 4, 30, 25));
            p.setBrush(QColor(20, 120, 250));
            p.drawRect(QRectF(40, 10, 25, 28));
        }
        const int r = std::max(1, int(std::lround(std::sqrt(12.0 * sigma * sigma / 3 + 1) / 2)));
        const QImage expected = reference(img, r);
        platform::blurImage(img, sigma);
        EXPECT_TRUE(img == expected) << "sigma " << sigma;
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
