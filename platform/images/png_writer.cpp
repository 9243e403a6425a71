#include "platform/images/png_writer.h"

#include <QThread>

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace platform {

namespace {

// A band this tall or taller is worth a thread of its own.
constexpr int kMinBandRows = 96;
constexpr int kMaxBands = 8;

void putBe32(QByteArray& out, quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

void putChunk(QByteArray& out, const char type[4], const char* data, qsizetype size) {
    putBe32(out, quint32(size));
    const qsizetype at = out.size();
    out.append(type, 4);
    if (size > 0) out.append(data, size);
    uLong crc = crc32(0L, nullptr, 0);
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(out.constData() + at), size_t(size) + 4);
    putBe32(out, quint32(crc));
}

// The predictor as selects, so that a row's bytes can go through it side by side.
inline quint8 paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int bc = pb <= pc ? b : c;
    return quint8(pa <= pb && pa <= pc ? a : bc);
}

#if defined(__SSE2__)
// The same predictor on eight samples at once, widened to 16 bits.
inline __m128i paeth8(__m128i a, __m128i b, __m128i c) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i bMinusC = _mm_sub_epi16(b, c), aMinusC = _mm_sub_epi16(a, c), sum = _mm_add_epi16(bMinusC, aMinusC);
    const __m128i pa = _mm_max_epi16(bMinusC, _mm_sub_epi16(zero, bMinusC));
    const __m128i pb = _mm_max_epi16(aMinusC, _mm_sub_epi16(zero, aMinusC));
    const __m128i pc = _mm_max_epi16(sum, _mm_sub_epi16(zero, sum));
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i cOverB = _mm_cmpgt_epi16(pb, pc);
    const __m128i bc = _mm_or_si128(_mm_and_si128(cOverB, c), _mm_andnot_si128(cOverB, b));
    return _mm_or_si128(_mm_and_si128(notA, bc), _mm_andnot_si128(notA, a));
}
#endif

// One row through the Paeth filter: `here` and `up` are read from bpp bytes before them.
void paethRow(const quint8* here, const quint8* up, quint8* out, size_t n, int bpp) {
    size_t i = 0;
#if defined(__SSE2__)
    // The filter was a third of the encoding a byte at a time; sixteen at a time it is small.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here + i - bpp));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + i));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(up + i - bpp));
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(here + i));
        const __m128i lo = paeth8(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), _mm_unpacklo_epi8(c, zero));
        const __m128i hi = paeth8(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), _mm_unpackhi_epi8(c, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_sub_epi8(x, _mm_packus_epi16(lo, hi)));
    }
#endif
    for (; i < n; ++i) out[i] = quint8(here[i] - paeth(here[i - bpp], up[i], up[i - bpp]));
}

// Row y of the image as PNG samples (R, G, B[, A]).
void samples(const QImage& image, int y, bool alpha, quint8* out) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const int w = image.width();
    if (alpha) {
        for (int x = 0; x < w; ++x) {
            const QRgb p = row[x];
            *out++ = quint8(qRed(p));
            *out++ = quint8(qGreen(p));
            *out++ = quint8(qBlue(p));
            *out++ = quint8(qAlpha(p));
        }
    } else {
        for (int x = 0; x < w; ++x) {
            const QRgb p = row[x];
            *out++ = quint8(qRed(p));
            *out++ = quint8(qGreen(p));
            *out++ = quint8(qBlue(p));
        }
    }
}

struct Band {
    int from = 0, to = 0;  // rows [from, to)
    // Left unfilled: only what deflate writes is touched.
    std::unique_ptr<quint8[]> deflated;
    size_t deflatedSize = 0;
    uLong adler = 0;
    size_t rawSize = 0;
    bool ok = false;
};

// Filters rows [from, to) with Paeth and deflates them as raw deflate blocks; the last band
// ends the stream, the others end on a byte boundary so that the next band's blocks follow.
void encodeBand(const QImage& image, bool alpha, int level, bool last, Band& band) {
    const int bpp = alpha ? 4 : 3;
    const size_t stride = size_t(image.width()) * bpp;
    // Each row is read with bpp zero bytes before it, the pixel left of the first.
    std::vector<quint8> prev(stride + bpp, 0), cur(stride + bpp, 0);
    const size_t rawSize = (stride + 1) * size_t(band.to - band.from);
    const std::unique_ptr<quint8[]> filtered(new quint8[rawSize]);
    if (band.from > 0) samples(image, band.from - 1, alpha, prev.data() + bpp);
    quint8* out = filtered.get();
    for (int y = band.from; y < band.to; ++y) {
        samples(image, y, alpha, cur.data() + bpp);
        *out++ = 4;  // Paeth
        paethRow(cur.data() + bpp, prev.data() + bpp, out, stride, bpp);
        out += stride;
        std::swap(prev, cur);
    }
    band.rawSize = rawSize;
    band.adler = adler32_z(adler32(0L, nullptr, 0), filtered.get(), rawSize);

    z_stream z{};
    // Runs only: after Paeth a poster is mostly runs of small values, and run matching is both
    // faster and smaller there than zlib's hashed matches at a fast level.
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_RLE) != Z_OK) return;
    const size_t bound = deflateBound(&z, uLong(rawSize)) + 16;
    band.deflated.reset(new quint8[bound]);
    z.next_in = filtered.get();
    z.avail_in = uInt(rawSize);
    z.next_out = band.deflated.get();
    z.avail_out = uInt(bound);
    const int r = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = last ? r == Z_STREAM_END : (r == Z_OK && z.avail_in == 0);
    band.deflatedSize = z.total_out;
    deflateEnd(&z);
}

}  // namespace

QByteArray writePng(const QImage& source, bool withAlpha, int level) {
    if (source.isNull()) return {};
    // Without the alpha, premultiplied pixels are read as they are: an opaque pixel is the same
    // either way, and a copy of a poster costs a pass over 8 MB of new pages.
    const bool asIs = !withAlpha && (source.format() == QImage::Format_ARGB32_Premultiplied || source.format() == QImage::Format_RGB32);
    const QImage image = asIs ? source : source.convertToFormat(withAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int h = image.height();
    const int threads = std::max(1, QThread::idealThreadCount());
    const int count = std::clamp(std::min(threads, h / kMinBandRows), 1, kMaxBands);
    std::vector<Band> bands(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        bands[size_t(i)].from = int(qint64(h) * i / count);
        bands[size_t(i)].to = int(qint64(h) * (i + 1) / count);
    }
    const int z = std::clamp(level, 1, 9);
    {
        std::vector<std::thread> workers;
        for (int i = 1; i < count; ++i)
            workers.emplace_back([&, i] { encodeBand(image, withAlpha, z, i == count - 1, bands[size_t(i)]); });
        encodeBand(image, withAlpha, z, count == 1, bands[0]);
        for (std::thread& t : workers) t.join();
    }
    uLong adler = adler32(0L, nullptr, 0);
    size_t deflatedSize = 0;
    for (const Band& b : bands) {
        if (!b.ok) return {};
        adler = adler32_combine(adler, b.adler, z_off_t(b.rawSize));
        deflatedSize += b.deflatedSize;
    }

    QByteArray out;
    out.reserve(qsizetype(deflatedSize) + 128);
    out.append("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    putBe32(header, quint32(image.width()));
    putBe32(header, quint32(h));
    header.append(char(8));                    // bit depth
    header.append(char(withAlpha ? 6 : 2));    // RGBA or RGB
    header.append(3, char(0));                 // deflate, adaptive filtering, no interlace
    putChunk(out, "IHDR", header.constData(), header.size());
    QByteArray data;
    data.reserve(qsizetype(deflatedSize) + 6);
    data.append(char(0x78));
    data.append(char(0x5E));  // 32 KB window, a fast level; (0x78 << 8 | 0x5E) % 31 == 0
    for (const Band& b : bands) data.append(reinterpret_cast<const char*>(b.deflated.get()), qsizetype(b.deflatedSize));
    putBe32(data, quint32(adler));
    putChunk(out, "IDAT", data.constData(), data.size());
    putChunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace platform
