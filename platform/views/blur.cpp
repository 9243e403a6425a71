#include "platform/views/blur.h"

#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace platform {

namespace {

// A large picture (a poster's blob or glass) is blurred on several threads, each its own band of
// rows; a small one on the calling thread alone.
constexpr qint64 kParallelPixels = 64 * 1024;
constexpr int kMaxBands = 8;
constexpr int kMinBandRows = 32;

// Runs work(from, to) over [0, rows) in bands, the first on this thread.
template <class Work>
void inBands(const QImage& img, int rows, const Work& work) {
    int bands = 1;
    if (qint64(img.width()) * img.height() >= kParallelPixels)
        bands = std::clamp(std::min(QThread::idealThreadCount(), rows / kMinBandRows), 1, kMaxBands);
    if (bands == 1) return work(0, rows);
    std::vector<std::thread> threads;
    for (int i = 1; i < bands; ++i)
        threads.emplace_back([&work, rows, bands, i] { work(int(qint64(rows) * i / bands), int(qint64(rows) * (i + 1) / bands)); });
    work(0, int(rows / bands));
    for (std::thread& t : threads) t.join();
}

// One horizontal box pass of radius r over premultiplied ARGB rows. Each row is copied with
// its edge pixels repeated r + 1 times on each side, so the window never leaves it; `average`
// holds sum / (2r + 1) for every sum the window can reach.
void boxPassH(uchar* bits, qsizetype bpl, int w, int r, const std::vector<quint8>& average, int from, int to) {
    const int edge = r + 1;
    std::vector<quint32> line(size_t(w) + 2 * edge);
    for (int y = from; y < to; ++y) {
        auto* row = reinterpret_cast<quint32*>(bits + y * bpl);
        quint32* l = line.data() + edge;  // l[i] for i in [-edge, w + r]
        std::copy(row, row + w, l);
        std::fill(line.begin(), line.begin() + edge, row[0]);
        std::fill(line.begin() + edge + w, line.end(), row[w - 1]);
        int sa = 0, sr = 0, sg = 0, sb = 0;
        for (int i = -r; i <= r; ++i) {
            const quint32 p = l[i];
            sa += int(p >> 24);
            sr += int((p >> 16) & 0xFF);
            sg += int((p >> 8) & 0xFF);
            sb += int(p & 0xFF);
        }
        for (int x = 0; x < w; ++x) {
            row[x] = quint32(average[size_t(sa)]) << 24 | quint32(average[size_t(sr)]) << 16 | quint32(average[size_t(sg)]) << 8 |
                     quint32(average[size_t(sb)]);
            const quint32 out = l[x - r], in = l[x + r + 1];
            sa += int(in >> 24) - int(out >> 24);
            sr += int((in >> 16) & 0xFF) - int((out >> 16) & 0xFF);
            sg += int((in >> 8) & 0xFF) - int((out >> 8) & 0xFF);
            sb += int(in & 0xFF) - int(out & 0xFF);
        }
    }
}

std::vector<quint8> averages(int r) {
    const int div = 2 * r + 1;
    std::vector<quint8> average(size_t(255) * div + 1);
    for (size_t sum = 0; sum < average.size(); ++sum) average[sum] = quint8(sum / size_t(div));
    return average;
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

// The alpha plane transposed (w × h into h × w), in bands of its source rows.
void transposeBytes(const std::vector<quint8>& in, int w, int h, std::vector<quint8>& out, const QImage& size) {
    out.resize(in.size());
    inBands(size, h, [&](int from, int to) {
        for (int y = from; y < to; ++y)
            for (int x = 0; x < w; ++x) out[size_t(x) * h + y] = in[size_t(y) * w + x];
    });
}

void blurAlpha(QImage& img, int r) {
    const int w = img.width(), h = img.height();
    std::vector<quint8> alpha(size_t(w) * h), across;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = quint8(qAlpha(row[x]));
    }
    const std::vector<quint8> average = averages(r);
    // Columns are blurred as rows of the transposed plane: a column walked in place misses the
    // cache at every value.
    const auto rows = [&](std::vector<quint8>& plane, int width, int height) {
        inBands(img, height, [&](int from, int to) {
            std::vector<quint8> line;
            for (int i = 0; i < 3; ++i)
                for (int y = from; y < to; ++y) boxPassLine(plane.data() + size_t(y) * width, width, 1, r, line, average);
        });
    };
    rows(alpha, w, h);
    transposeBytes(alpha, w, h, across, img);
    rows(across, h, w);
    transposeBytes(across, h, w, alpha, img);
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
    const int w = img.width(), h = img.height();
    QImage t(h, w, img.format());
    uchar* out = t.bits();
    const qsizetype bpl = t.bytesPerLine();
    inBands(img, h, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            const auto* row = reinterpret_cast<const quint32*>(img.constScanLine(y));
            for (int x = 0; x < w; ++x) reinterpret_cast<quint32*>(out + x * bpl)[y] = row[x];
        }
    });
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
    const std::vector<quint8> average = averages(r);
    // Rows are blurred independently of one another: each band takes its rows' three passes.
    const auto rows = [&](QImage& img) {
        uchar* bits = img.bits();  // detached here, before the threads
        const qsizetype bpl = img.bytesPerLine();
        inBands(img, img.height(), [&](int from, int to) {
            for (int i = 0; i < 3; ++i) boxPassH(bits, bpl, img.width(), r, average, from, to);
        });
    };
    rows(image);
    QImage t = transposed(image);
    rows(t);
    image = transposed(t);
}

void applyColorMatrix(QImage& image, const ColorMatrix& m) {
    if (image.isNull()) return;
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Every product of a coefficient with a channel value, made once: the sums below add the
    // same products in the same order as multiplying in place would.
    std::vector<double> products(size_t(16) * 256);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 4; ++i)
            for (int c = 0; c < 256; ++c) products[size_t((k * 4 + i) * 256 + c)] = m[size_t(k * 5 + i)] * double(c);
    uchar* bits = image.bits();  // detached here, before the threads
    const qsizetype bpl = image.bytesPerLine();
    const int w = image.width();
    inBands(image, image.height(), [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            auto* row = reinterpret_cast<quint32*>(bits + y * bpl);
            for (int x = 0; x < w; ++x) {
                const QRgb p = qUnpremultiply(row[x]);
                const int c[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
                int out[4];
                for (int k = 0; k < 4; ++k) {
                    const double* t = &products[size_t(k * 4 * 256)];
                    out[k] = std::clamp(int(std::lround(t[c[0]] + t[256 + c[1]] + t[512 + c[2]] + t[768 + c[3]] + m[size_t(k * 5 + 4)])),
                                        0, 255);
                }
                row[x] = qPremultiply(qRgba(out[0], out[1], out[2], out[3]));
            }
        }
    });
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
