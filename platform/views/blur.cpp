#include "platform/views/blur.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// One horizontal box pass of radius r over premultiplied ARGB rows. Each row is copied with its
// edge pixels repeated r + 1 times on each side, so the window never leaves it, and each average
// is read from a table of sum / (2r + 1): four divisions a pixel were most of a glass's blur.
void boxPassH(QImage& img, int r) {
    const int w = img.width(), h = img.height();
    const int div = 2 * r + 1, edge = r + 1;
    std::vector<quint8> average(size_t(255) * div + 1);
    for (size_t sum = 0; sum < average.size(); ++sum) average[sum] = quint8(sum / div);
    std::vector<quint32> line(size_t(w) + 2 * edge);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
        std::fill(line.begin(), line.begin() + edge, row[0]);
        std::copy(row, row + w, line.begin() + edge);
        std::fill(line.begin() + edge + w, line.end(), row[w - 1]);
        const quint32* l = line.data() + edge;  // l[i] for i in [-edge, w + r]
        int sa = 0, sr = 0, sg = 0, sb = 0;
        for (int i = -r; i <= r; ++i) {
            sa += int(qAlpha(l[i]));
            sr += int(qRed(l[i]));
            sg += int(qGreen(l[i]));
            sb += int(qBlue(l[i]));
        }
        for (int x = 0; x < w; ++x) {
            row[x] = qRgba(average[size_t(sr)], average[size_t(sg)], average[size_t(sb)], average[size_t(sa)]);
            const quint32 out = l[x - r], in = l[x + r + 1];
            sa += int(qAlpha(in)) - int(qAlpha(out));
            sr += int(qRed(in)) - int(qRed(out));
            sg += int(qGreen(in)) - int(qGreen(out));
            sb += int(qBlue(in)) - int(qBlue(out));
        }
    }
}

// The same pass over one channel: n values `stride` apart, from `at`. The line is copied with
// its edge values repeated r + 1 times on each side, so the window never leaves it; `average`
// holds sum / (2r + 1) for every sum the window can reach.
void boxPassLine(quint8* at, int n, std::ptrdiff_t stride, int r, std::vector<quint8>& line,
                 const std::vector<quint8>& average) {
    const int edge = r + 1;
    line.resize(size_t(n) + 2 * edge);
    quint8* l = line.data() + edge;  // l[i] for i in [-edge, n + r]
    for (int i = 0; i < n; ++i) l[i] = at[i * stride];
    std::fill(line.begin(), line.begin() + edge, l[0]);
    std::fill(line.begin() + edge + n, line.end(), l[n - 1]);
    int sum = 0;
    for (int i = -r; i <= r; ++i) sum += l[i];
    for (int x = 0; x < n; ++x) {
        at[x * stride] = average[size_t(sum)];
        sum += int(l[x + r + 1]) - int(l[x - r]);
    }
}

// A shadow is black: only its alpha varies, so only that channel is blurred (the same sums as
// the four-channel passes give it).
bool onlyAlpha(const QImage& img) {
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (row[x] & 0x00FFFFFFu) return false;
    }
    return true;
}

void blurAlpha(QImage& img, int r) {
    const int w = img.width(), h = img.height();
    std::vector<quint8> alpha(size_t(w) * h), line;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = quint8(qAlpha(row[x]));
    }
    const int div = 2 * r + 1;
    std::vector<quint8> average(size_t(255) * div + 1);
    for (size_t sum = 0; sum < average.size(); ++sum) average[sum] = quint8(sum / div);
    for (int i = 0; i < 3; ++i)
        for (int y = 0; y < h; ++y) boxPassLine(alpha.data() + size_t(y) * w, w, 1, r, line, average);
    for (int i = 0; i < 3; ++i)
        for (int x = 0; x < w; ++x) boxPassLine(alpha.data() + x, h, w, r, line, average);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<quint32*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) row[x] = quint32(alpha[size_t(y) * w + x]) << 24;
    }
}

// Three box passes of this radius approximate a gaussian of sigma.
int boxRadiusFor(double sigma) { return std::max(1, int(std::lround(std::sqrt(12.0 * sigma * sigma / 3 + 1) / 2))); }

QImage roundedShadow(QSizeF shape, double radius, const QColor& color, double sigma, int pad) {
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
    blurImage(img, sigma);
    return img;
}

// Repeats column (or row, when `rows`) `at` of img `extra` more times.
QImage stretched(const QImage& img, int at, int extra, bool rows) {
    if (extra <= 0) return img;
    const int w = img.width(), h = img.height();
    QImage out(rows ? w : w + extra, rows ? h + extra : h, img.format());
    if (rows) {
        for (int y = 0; y < out.height(); ++y) {
            const int from = y <= at ? y : (y <= at + extra ? at : y - extra);
            std::memcpy(out.scanLine(y), img.constScanLine(from), size_t(w) * 4);
        }
        return out;
    }
    for (int y = 0; y < h; ++y) {
        const auto* in = reinterpret_cast<const quint32*>(img.constScanLine(y));
        auto* o = reinterpret_cast<quint32*>(out.scanLine(y));
        std::copy(in, in + at, o);
        std::fill(o + at, o + at + extra + 1, in[at]);
        std::copy(in + at + 1, in + w, o + at + extra + 1);
    }
    return out;
}

QImage transposed(const QImage& img) {
    QImage t(img.height(), img.width(), img.format());
    for (int y = 0; y < img.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) reinterpret_cast<quint32*>(t.scanLine(x))[y] = row[x];
    }
    return t;
}

}  // namespace

int blurReach(double sigma) { return sigma <= 0.3 ? 0 : 3 * boxRadiusFor(sigma); }

void blurImage(QImage& image, double sigma) {
    if (image.isNull() || sigma <= 0.3) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int r = boxRadiusFor(sigma);
    if (onlyAlpha(image)) {
        blurAlpha(image, r);
        return;
    }
    for (int i = 0; i < 3; ++i) boxPassH(image, r);
    QImage t = transposed(image);
    for (int i = 0; i < 3; ++i) boxPassH(t, r);
    image = transposed(t);
}

void applyColorMatrix(QImage& image, const ColorMatrix& m) {
    if (image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = qUnpremultiply(row[x]);
            const double c[4] = {double(qRed(p)), double(qGreen(p)), double(qBlue(p)), double(qAlpha(p))};
            int out[4];
            for (int k = 0; k < 4; ++k) {
                const double* r = &m[k * 5];
                out[k] = std::clamp(int(std::lround(r[0] * c[0] + r[1] * c[1] + r[2] * c[2] + r[3] * c[3] + r[4])), 0, 255);
            }
            row[x] = qPremultiply(qRgba(out[0], out[1], out[2], out[3]));
        }
    }
}

ColorMatrix saturationMatrix(double s) {
    const double r = 0.213, g = 0.715, b = 0.072;
    return {r * (1 - s) + s, g * (1 - s),     b * (1 - s),     0, 0,
            r * (1 - s),     g * (1 - s) + s, b * (1 - s),     0, 0,
            r * (1 - s),     g * (1 - s),     b * (1 - s) + s, 0, 0,
            0,               0,               0,               1, 0};
}

QImage shadowImage(QSizeF shape, double radius, const QColor& color, double sigma, int pad) {
    // Away from its corners a blurred rounded rectangle is the same in every row and column, so
    // a small one, its middle column and row repeated, gives the same pixels for much less work.
    const int reach = sigma > 0.3 ? 3 * boxRadiusFor(sigma) + 2 : 2;
    const int keep = pad + int(std::ceil(std::max(0.0, radius))) + reach;
    const int w = int(std::ceil(shape.width())) + 2 * pad, h = int(std::ceil(shape.height())) + 2 * pad;
    const int extraX = std::max(0, w - (2 * keep + 1)), extraY = std::max(0, h - (2 * keep + 1));
    if (extraX == 0 && extraY == 0) return roundedShadow(shape, radius, color, sigma, pad);
    const QImage small = roundedShadow(QSizeF(shape.width() - extraX, shape.height() - extraY), radius, color, sigma, pad);
    return stretched(stretched(small, keep, extraX, false), keep, extraY, true);
}

}  // namespace platform
