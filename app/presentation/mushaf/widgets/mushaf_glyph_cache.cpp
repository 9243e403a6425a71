#include "app/presentation/mushaf/widgets/mushaf_glyph_cache.h"

#include "app/data/models/mushaf/lru_map.h"
#include "app/presentation/mushaf/layout/mushaf_font_faces.h"
#include "app/presentation/mushaf/widgets/mushaf_sprite_cache.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <cmath>
#include <optional>
#include <vector>

namespace app {

namespace {

// Sub-pixel steps of a glyph's device origin: fine enough that a mask lands where Qt would fill
// the outline, coarse enough that repaints at the same place find it again.
constexpr int kSubPixelSteps = 16;
// Device sizes are told apart to 1/64 pixel.
constexpr int kSizeSteps = 64;

struct MaskKey {
    QString font;
    quint32 glyph = 0;
    int size = 0;
    int fx = 0;
    int fy = 0;
    QRgb color = 0;
    bool operator==(const MaskKey&) const = default;
};

struct MaskKeyHash {
    std::size_t operator()(const MaskKey& k) const {
        return qHashMulti(0, k.font, k.glyph, k.size, k.fx, k.fy, k.color);
    }
};

// A tinted, premultiplied glyph image and where its top-left sits from the glyph's whole-pixel origin.
struct Mask {
    QImage image;
    QPoint offset;
};

struct Cache {
    LruMap<MaskKey, Mask, MaskKeyHash> masks;
    qint64 bytes = 0;
    bool enabled = true;
    std::atomic<bool> freeType = true;
    std::atomic<bool> banded = true;
};

Cache& cache() {
    static Cache c;
    return c;
}

QString fontKey(const QRawFont& font) {
    return font.familyName() + QLatin1Char('\n') + font.styleName() + QLatin1Char('\n') + QString::number(font.weight());
}

// The outline filled as Qt fills text it does not cache: winding rule, antialiased.
Mask rasterise(const QRawFont& font, quint32 glyph, double scale, QPointF fraction, const QColor& color) {
    QPainterPath path = font.pathForGlyph(glyph);
    path.setFillRule(Qt::WindingFill);
    const QTransform place = QTransform::fromScale(scale, scale) * QTransform::fromTranslate(fraction.x(), fraction.y());
    const QPainterPath device = place.map(path);
    const QRect box = device.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1);
    if (device.isEmpty() || box.isEmpty()) return {};
    QImage image(box.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(-box.topLeft());
    p.fillPath(device, color);
    p.end();
    return {image, box.topLeft()};
}

// As Qt blends a solid colour at a coverage onto a transparent pixel.
inline quint32 coverageOf(quint32 premultiplied, quint32 coverage) {
    quint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const quint32 c = ((premultiplied >> shift) & 0xff) * coverage;
        out |= (((c + (c >> 8) + 0x80) >> 8) & 0xff) << shift;
    }
    return out;
}

// The glyph's outline in device pixels, its curves cut into lines as Qt's rasteriser cuts them
// (halving a cubic until it lies within a quarter pixel of its chord, at most nine times), so
// that FreeType fills the polygon Qt would fill.
class Flattener {
public:
    // A point in device pixels. No constructor: the subdivision stack is left unfilled.
    struct Point {
        double x, y;
    };
    Flattener(double k, QPointF fraction) : k_(k), fx_(fraction.x()), fy_(fraction.y()) {}
    // Starts another outline, keeping the memory of the last.
    void restart(double k, QPointF fraction) {
        k_ = k;
        fx_ = fraction.x();
        fy_ = fraction.y();
        points_.clear();
        ends_.clear();
        contourStart_ = 0;
    }
    static int moveTo(const FT_Vector* to, void* self) {
        auto* f = static_cast<Flattener*>(self);
        f->close();
        f->add(f->map(to));
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* self) {
        auto* f = static_cast<Flattener*>(self);
        f->add(f->map(to));
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* self) {
        auto* f = static_cast<Flattener*>(self);
        const Point p0 = f->last_, c = f->map(control), p3 = f->map(to);
        constexpr double third2 = 2.0 / 3.0;
        f->cubic(p0, {p0.x + third2 * (c.x - p0.x), p0.y + third2 * (c.y - p0.y)},
                 {p3.x + third2 * (c.x - p3.x), p3.y + third2 * (c.y - p3.y)}, p3);
        return 0;
    }
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* self) {
        auto* f = static_cast<Flattener*>(self);
        f->cubic(f->last_, f->map(c1), f->map(c2), f->map(to));
        return 0;
    }
    void close() {
        if (points_.size() > contourStart_) ends_.push_back(short(points_.size() - 1));
        contourStart_ = points_.size();
    }
    const std::vector<Point>& points() const { return points_; }
    const std::vector<short>& ends() const { return ends_; }

private:
    Point map(const FT_Vector* v) const { return {v->x * k_ + fx_, -v->y * k_ + fy_}; }
    void add(Point p) {
        points_.push_back(p);
        last_ = p;
    }
    static Point mid(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }
    void cubic(Point a, Point b, Point c, Point d) {
        struct Bezier {
            Point p1, p2, p3, p4;
        };
        Bezier stack[10];
        int levels[10];
        stack[0] = {a, b, c, d};
        levels[0] = 9;
        int top = 0;
        while (top >= 0) {
            Bezier& z = stack[top];
            const double dx = z.p4.x - z.p1.x, dy = z.p4.y - z.p1.y;
            double l = std::abs(dx) + std::abs(dy);
            double dist;
            if (l > 1.) {
                dist = std::abs(dx * (z.p1.y - z.p2.y) - dy * (z.p1.x - z.p2.x)) +
                       std::abs(dx * (z.p1.y - z.p3.y) - dy * (z.p1.x - z.p3.x));
            } else {
                dist = std::abs(z.p1.x - z.p2.x) + std::abs(z.p1.y - z.p2.y) + std::abs(z.p1.x - z.p3.x) +
                       std::abs(z.p1.y - z.p3.y);
                l = 1.;
            }
            if (dist < 0.25 * l || levels[top] == 0) {
                add(z.p4);
                --top;
            } else {
                // The first half stays on top, the second below it.
                const Point m12 = mid(z.p1, z.p2), m23 = mid(z.p2, z.p3), m34 = mid(z.p3, z.p4);
                const Point m123 = mid(m12, m23), m234 = mid(m23, m34), m = mid(m123, m234);
                const Point p1 = z.p1, p4 = z.p4;
                stack[top] = {m, m234, m34, p4};
                stack[top + 1] = {p1, m12, m123, m};
                levels[top + 1] = --levels[top];
                ++top;
            }
        }
    }
    double k_;
    double fx_, fy_;
    Point last_{0, 0};
    std::vector<Point> points_;
    std::vector<short> ends_;
    std::size_t contourStart_ = 0;
};

// FreeType's rasteriser keeps its cells in a small fixed pool and, when a band of rows overflows it,
// halves the band and walks the whole outline again; a word glyph at 2x overflows it many times.
// So the outline is handed over a band of rows at a time, each band given only the segments that
// reach its rows: a segment wholly above or below a band adds nothing to it, and the points left
// out between two segments that reach it lie on one side of it, so the line that joins them adds
// nothing either. Every band's coverage is the whole fill's, as FreeType's own bands' are.
constexpr int kBandRows = 16;

struct Band {
    std::vector<FT_Vector> points;
    std::vector<short> ends;
    int contour = -1;     // the contour whose points come last
    std::size_t seg = 0;  // the last segment added, within it
};

// The glyph's outline in 26.6 bitmap units (y up from the bitmap's last row), its contours' last
// points, and the bitmap's size and place from the glyph's whole-pixel origin.
struct Polygon {
    std::vector<FT_Vector> points;
    std::vector<short> ends;
    int left = 0, top = 0, w = 0, h = 0;
};

// A run of pixels of one coverage on a row of the glyph's bitmap (rows from the top).
struct RowSpan {
    int row;
    int x;
    int len;
    unsigned char coverage;
};

// Each thread's scratch, kept between glyphs.
struct FillScratch {
    Polygon polygon;
    std::vector<Band> bands;
    std::vector<char> tags;
    std::vector<RowSpan> spans;
};

FillScratch& fillScratch() {
    thread_local FillScratch scratch;
    return scratch;
}

enum class Outlined { ok, empty, failed };

// The outline Qt's glyph path holds (unhinted, at the font's size, then scaled), flattened as Qt
// flattens it, its points fixed as Qt fixes them.
Outlined outlineWithFreeType(FT_Face face, double pixelSize, quint32 glyph, double scale, QPointF fraction,
                             Polygon& out) {
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP)) return Outlined::failed;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return Outlined::failed;
    if (slot->outline.n_points == 0) return Outlined::empty;
    thread_local Flattener flat(1, {});
    flat.restart(pixelSize * scale / face->units_per_EM, fraction);
    FT_Outline_Funcs funcs{&Flattener::moveTo, &Flattener::lineTo, &Flattener::conicTo, &Flattener::cubicTo, 0, 0};
    if (FT_Outline_Decompose(&slot->outline, &funcs, &flat)) return Outlined::failed;
    flat.close();
    const std::vector<Flattener::Point>& pts = flat.points();
    if (pts.size() < 3) return Outlined::empty;
    if (pts.size() > 32767) return Outlined::failed;
    // Whole pixels round the points as Qt fixes them (to the nearest 1/64).
    std::vector<FT_Vector>& fixed = out.points;
    fixed.resize(pts.size());
    FT_Pos x0 = LONG_MAX, y0 = LONG_MAX, x1 = LONG_MIN, y1 = LONG_MIN;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        fixed[i] = {FT_Pos(qRound(pts[i].x * 64)), FT_Pos(qRound(pts[i].y * 64))};
        x0 = std::min(x0, fixed[i].x), x1 = std::max(x1, fixed[i].x);
        y0 = std::min(y0, fixed[i].y), y1 = std::max(y1, fixed[i].y);
    }
    const int left = int(std::floor(x0 / 64.0)) - 1, right = int(std::ceil(x1 / 64.0)) + 1;
    const int top = int(std::floor(y0 / 64.0)) - 1, bottom = int(std::ceil(y1 / 64.0)) + 1;
    out.left = left, out.top = top, out.w = right - left, out.h = bottom - top;
    if (out.w <= 2 || out.h <= 2) return Outlined::empty;
    // FreeType's y rises from the bitmap's last row.
    for (FT_Vector& v : fixed) v = {v.x - FT_Pos(left) * 64, FT_Pos(bottom) * 64 - v.y};
    out.ends = flat.ends();
    return Outlined::ok;
}

// The whole outline in one bitmap, as FreeType fills it alone (the reference for the bands).
bool fillPolygonWhole(FT_Library library, Polygon& polygon, std::vector<RowSpan>& spans) {
    std::vector<char>& tags = fillScratch().tags;
    tags.assign(polygon.points.size(), FT_CURVE_TAG_ON);
    FT_Outline outline{};
    outline.n_contours = short(polygon.ends.size());
    outline.n_points = short(polygon.points.size());
    outline.points = polygon.points.data();
    outline.tags = tags.data();
    outline.contours = polygon.ends.data();
    outline.flags = FT_OUTLINE_NONE;
    std::vector<unsigned char> coverage(std::size_t(polygon.w) * polygon.h, 0);
    FT_Bitmap bitmap{};
    bitmap.rows = unsigned(polygon.h);
    bitmap.width = unsigned(polygon.w);
    bitmap.pitch = polygon.w;
    bitmap.buffer = coverage.data();
    bitmap.num_grays = 256;
    bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
    if (FT_Outline_Get_Bitmap(library, &outline, &bitmap)) return false;
    for (int y = 0; y < polygon.h; ++y)
        for (int x = 0; x < polygon.w; ++x)
            if (const unsigned char c = coverage[std::size_t(y) * polygon.w + x]) spans.push_back({y, x, 1, c});
    return true;
}

// The polygon's nonzero antialiased coverage as FreeType fills it a band at a time, each span
// handed to out(row from the top, x, length, coverage); false when a band is too large for
// FreeType (before anything is emitted) or FreeType fails on a band (after the bands before it).
template <typename Emit>
bool fillBands(FT_Library library, Polygon& polygon, Emit& out) {
    FillScratch& scratch = fillScratch();
    // A band's points must fit FreeType's count; an outline that large is handed over whole.
    const int bandRows = polygon.points.size() > 16000 ? polygon.h : kBandRows;
    const int bandCount = (polygon.h + bandRows - 1) / bandRows;
    std::vector<Band>& bands = scratch.bands;
    if (int(bands.size()) < bandCount) bands.resize(bandCount);
    for (int b = 0; b < bandCount; ++b) {
        bands[b].points.clear();
        bands[b].ends.clear();
        bands[b].contour = -1;
    }
    const auto rowOf = [](FT_Pos y) { return int(y >> 6); };
    std::size_t start = 0;
    for (std::size_t c = 0; c < polygon.ends.size(); ++c) {
        const std::size_t end = std::size_t(polygon.ends[c]);
        const std::size_t n = end - start + 1;
        for (std::size_t k = 0; k < n; ++k) {
            const FT_Vector& a = polygon.points[start + k];
            const FT_Vector& z = polygon.points[start + (k + 1) % n];
            const int r0 = std::max(0, std::min(rowOf(a.y), rowOf(z.y)));
            const int r1 = std::min(polygon.h - 1, std::max(rowOf(a.y), rowOf(z.y)));
            for (int b = r0 / bandRows; b <= r1 / bandRows && r0 <= r1; ++b) {
                Band& band = bands[b];
                if (band.contour != int(c)) {
                    if (band.contour >= 0) band.ends.push_back(short(band.points.size() - 1));
                    band.contour = int(c);
                    band.points.push_back(a);
                } else if (band.seg + 1 != k) {
                    band.points.push_back(a);
                }
                band.points.push_back(z);
                band.seg = k;
            }
        }
        start = end + 1;
    }
    struct Sink {
        Emit* out;
        int h;
        static void call(int y, int count, const FT_Span* s, void* self) {
            auto* sink = static_cast<Sink*>(self);
            for (int i = 0; i < count; ++i) (*sink->out)(sink->h - 1 - y, s[i].x, s[i].len, s[i].coverage);
        }
    } sink{&out, polygon.h};
    for (int b = 0; b < bandCount; ++b)
        if (bands[b].points.size() > 32767) return false;
    for (int b = 0; b < bandCount; ++b) {
        Band& band = bands[b];
        if (band.contour < 0) continue;
        band.ends.push_back(short(band.points.size() - 1));
        scratch.tags.assign(band.points.size(), FT_CURVE_TAG_ON);
        FT_Outline outline{};
        outline.n_contours = short(band.ends.size());
        outline.n_points = short(band.points.size());
        outline.points = band.points.data();
        outline.tags = scratch.tags.data();
        outline.contours = band.ends.data();
        outline.flags = FT_OUTLINE_NONE;
        FT_Raster_Params params{};
        params.source = &outline;
        params.flags = FT_RASTER_FLAG_AA | FT_RASTER_FLAG_DIRECT | FT_RASTER_FLAG_CLIP;
        params.gray_spans = &Sink::call;
        params.user = &sink;
        // Bands count rows from the bitmap's last, as FreeType does.
        params.clip_box = {0, FT_Pos(b * bandRows), FT_Pos(polygon.w), FT_Pos(std::min(polygon.h, (b + 1) * bandRows))};
        if (FT_Outline_Render(library, &outline, &params)) return false;
    }
    return true;
}

// The colour at each coverage, as Qt blends a solid colour onto a transparent pixel.
struct Shades {
    explicit Shades(const QColor& color) {
        const quint32 premultiplied = qPremultiply(color.rgba());
        for (quint32 c = 0; c < 256; ++c) at[c] = coverageOf(premultiplied, c);
    }
    quint32 at[256];
};

// As Qt draws a premultiplied pixel over another (source over).
inline quint32 over(quint32 source, quint32 dest) {
    const quint32 a = 255 - qAlpha(source);
    quint64 t = ((quint64(dest) | (quint64(dest) << 24)) & 0x00ff00ff00ff00ffull) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8;
    t &= 0x00ff00ff00ff00ffull;
    return source + (quint32(t) | quint32(t >> 24));
}

// Spans of a glyph's bitmap drawn over `image` with the bitmap's top-left at `at`, as Qt draws the
// tinted bitmap there: each pixel of a span over the one under it, clipped to the image.
class SpanBlender {
public:
    SpanBlender(QImage& image, QPoint at, const Shades& shades)
        : bits_(image.bits()), stride_(image.bytesPerLine()), width_(image.width()), height_(image.height()), at_(at),
          shades_(shades) {}
    void operator()(int row, int x, int len, unsigned char coverage) const {
        const int y = at_.y() + row;
        const quint32 source = shades_.at[coverage];
        if (y < 0 || y >= height_ || source == 0) return;
        const int x0 = std::max(0, at_.x() + x), x1 = std::min(width_, at_.x() + x + len);
        auto* line = reinterpret_cast<quint32*>(bits_ + y * stride_);
        if (source >= 0xff000000u) {
            std::fill(line + x0, line + std::max(x0, x1), source);
        } else {
            // Mostly onto a clear pixel, where over() gives the source itself.
            for (int i = x0; i < x1; ++i) line[i] = line[i] ? over(source, line[i]) : source;
        }
    }

private:
    uchar* bits_;
    qsizetype stride_;
    int width_, height_;
    QPoint at_;
    const Shades& shades_;
};

void blendSpans(QImage& image, QPoint at, const std::vector<RowSpan>& spans, const Shades& shades) {
    const SpanBlender blend(image, at, shades);
    for (const RowSpan& span : spans) blend(span.row, span.x, span.len, span.coverage);
}

// The polygon's nonzero antialiased coverage as FreeType fills it into a bitmap of the polygon's
// size, as spans (replacing `spans`'s); false when FreeType failed.
bool fillPolygon(FT_Library library, Polygon& polygon, std::vector<RowSpan>& spans) {
    spans.clear();
    if (!cache().banded) return fillPolygonWhole(library, polygon, spans);
    auto keep = [&](int row, int x, int len, unsigned char coverage) { spans.push_back({row, x, len, coverage}); };
    return fillBands(library, polygon, keep);
}

// The outline Qt's glyph path holds, nonzero winding, antialiased, tinted.
std::optional<Mask> rasteriseWithFreeType(FT_Face face, FT_Library library, const QRawFont& font, quint32 glyph,
                                          double scale, QPointF fraction, const QColor& color) {
    FillScratch& scratch = fillScratch();
    const Outlined outlined = outlineWithFreeType(face, font.pixelSize(), glyph, scale, fraction, scratch.polygon);
    if (outlined == Outlined::failed) return std::nullopt;
    if (outlined == Outlined::empty) return Mask{};
    if (!fillPolygon(library, scratch.polygon, scratch.spans)) return std::nullopt;
    const Shades shades(color);
    QImage image(scratch.polygon.w, scratch.polygon.h, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    for (const RowSpan& span : scratch.spans) {
        auto* line = reinterpret_cast<quint32*>(image.scanLine(span.row));
        std::fill_n(line + span.x, span.len, shades.at[span.coverage]);
    }
    return Mask{image, QPoint(scratch.polygon.left, scratch.polygon.top)};
}

// From FreeType when the font's file is at hand, else from Qt's fill. Qt's own fill of a glyph goes
// through a painter path, flattens every curve and blends span by span; FreeType fills the same
// outline in a few times less, which is most of a new page's first paint at 2x.
Mask rasterise(const QRawFont& font, const QByteArray& fontBytes, quint32 glyph, double scale, QPointF fraction,
               const QColor& color) {
    if (cache().freeType && !fontBytes.isEmpty()) {
        MushafFontFaces& faces = MushafFontFaces::forThread();
        if (FT_Face face = faces.faceFor(fontBytes))
            if (std::optional<Mask> made = rasteriseWithFreeType(face, faces.library(), font, glyph, scale, fraction, color))
                return *made;
    }
    return rasterise(font, glyph, scale, fraction, color);
}

}  // namespace

bool MushafGlyphCache::takesRun(const QPainter& painter, const QGlyphRun& run) {
    if (!cache().enabled) return false;
    const QTransform t = painter.combinedTransform();
    if (!mushafPlainDeviceScale(t) || painter.compositionMode() != QPainter::CompositionMode_SourceOver) return false;
    const QRawFont font = run.rawFont();
    return font.isValid() && font.pixelSize() * t.m11() >= kQtCachedGlyphLimit;
}

namespace {

// A glyph's mask key and the whole device pixel of its origin, as a draw at `at` (device) keys it.
MaskKey maskKeyAt(const QString& font, quint32 glyph, int size, QPointF at, const QColor& color, QPointF* whole) {
    double wx = std::floor(at.x()), wy = std::floor(at.y());
    int fx = int(std::lround((at.x() - wx) * kSubPixelSteps));
    int fy = int(std::lround((at.y() - wy) * kSubPixelSteps));
    if (fx == kSubPixelSteps) fx = 0, wx += 1;
    if (fy == kSubPixelSteps) fy = 0, wy += 1;
    if (whole) *whole = QPointF(wx, wy);
    return MaskKey{font, glyph, size, fx, fy, color.rgba()};
}

}  // namespace

bool MushafGlyphCache::holdsRun(const QTransform& t, const QGlyphRun& run, const QColor& color) {
    const QRawFont font = run.rawFont();
    const bool taken = cache().enabled && mushafPlainDeviceScale(t) && font.isValid() &&
                       font.pixelSize() * t.m11() >= kQtCachedGlyphLimit;
    if (!taken) return true;
    const QString key = fontKey(font);
    const int size = int(std::lround(font.pixelSize() * t.m11() * kSizeSteps));
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
        if (!cache().masks.find(maskKeyAt(key, glyphs[i], size, t.map(positions[i]), color, nullptr))) return false;
    return true;
}

namespace {

void drawRun(QPainter& painter, const QPointF& origin, const QGlyphRun& run, const QColor& color, bool keep,
             const QByteArray& fontBytes) {
    const QRawFont font = run.rawFont();
    const QTransform t = painter.combinedTransform();
    const double scale = t.m11();
    const QString key = keep ? fontKey(font) : QString();
    const int size = int(std::lround(font.pixelSize() * scale * kSizeSteps));
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    Cache& c = cache();

    painter.save();
    // One mask pixel on one device pixel.
    painter.resetTransform();
    painter.setWorldTransform(painter.deviceTransform().inverted());
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
        QPointF whole;
        const MaskKey maskKey = maskKeyAt(key, glyphs[i], size, t.map(origin + positions[i]), color, &whole);
        const double wx = whole.x(), wy = whole.y();
        const QPointF fraction(double(maskKey.fx) / kSubPixelSteps, double(maskKey.fy) / kSubPixelSteps);
        if (!keep) {
            const Mask made = rasterise(font, fontBytes, glyphs[i], scale, fraction, color);
            if (!made.image.isNull()) painter.drawImage(QPointF(wx + made.offset.x(), wy + made.offset.y()), made.image);
            continue;
        }
        const Mask* mask = c.masks.find(maskKey);
        if (mask) {
            c.masks.promote(maskKey);
        } else {
            Mask made = rasterise(font, fontBytes, glyphs[i], scale, fraction, color);
            c.bytes += made.image.sizeInBytes();
            mask = &c.masks.touch(maskKey, std::move(made));
            while (c.bytes > MushafGlyphCache::kBudget && c.masks.size() > 1) {
                const std::size_t before = c.masks.size();
                c.masks.trim(before - 1, maskKey, [&](auto& entry) { c.bytes -= entry.second.image.sizeInBytes(); });
                if (c.masks.size() == before) break;
            }
        }
        if (!mask->image.isNull()) painter.drawImage(QPointF(wx + mask->offset.x(), wy + mask->offset.y()), mask->image);
    }
    painter.restore();
}

}  // namespace

void MushafGlyphCache::drawGlyphRun(QPainter& painter, const QPointF& origin, const QGlyphRun& run, const QColor& color,
                                    const QByteArray& fontBytes) {
    painter.setPen(color);
    if (!takesRun(painter, run)) {
        painter.drawGlyphRun(origin, run);
        return;
    }
    drawRun(painter, origin, run, color, true, fontBytes);
}

void MushafGlyphCache::drawGlyphRunUnkept(QPainter& painter, const QPointF& origin, const QGlyphRun& run,
                                          const QColor& color, const QByteArray& fontBytes) {
    painter.setPen(color);
    if (!takesRun(painter, run)) {
        painter.drawGlyphRun(origin, run);
        return;
    }
    drawRun(painter, origin, run, color, false, fontBytes);
}

bool MushafGlyphCache::drawsRunFromFile(const QTransform& transform, double pixelSize, const QByteArray& fontBytes) {
    const Cache& c = cache();
    return c.enabled && c.freeType && !fontBytes.isEmpty() && mushafPlainDeviceScale(transform) &&
           pixelSize * transform.m11() >= kQtCachedGlyphLimit;
}

bool MushafGlyphCache::drawRunFromFile(QImage& image, const QTransform& transform, const QList<quint32>& glyphs,
                                       const QList<QPointF>& positions, double pixelSize, const QColor& color,
                                       const QByteArray& fontBytes, const std::function<const QRawFont*()>& font,
                                       const std::function<void(const QRect&)>& touching) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied || !drawsRunFromFile(transform, pixelSize, fontBytes))
        return false;
    MushafFontFaces& faces = MushafFontFaces::forThread();
    FT_Face face = faces.faceFor(fontBytes);
    if (!face) return false;
    const double scale = transform.m11();
    const int size = int(std::lround(pixelSize * scale * kSizeSteps));
    const Shades shades(color);
    FillScratch& scratch = fillScratch();
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
        QPointF whole;
        const MaskKey key = maskKeyAt(QString(), glyphs[i], size, transform.map(positions[i]), color, &whole);
        const QPointF fraction(double(key.fx) / kSubPixelSteps, double(key.fy) / kSubPixelSteps);
        const QPoint origin(int(whole.x()), int(whole.y()));
        const Outlined outlined = outlineWithFreeType(face, pixelSize, glyphs[i], scale, fraction, scratch.polygon);
        if (outlined == Outlined::empty) continue;
        if (outlined == Outlined::ok) {
            const QPoint at = origin + QPoint(scratch.polygon.left, scratch.polygon.top);
            if (touching) touching(QRect(at, QSize(scratch.polygon.w, scratch.polygon.h)));
            if (cache().banded) {
                // Straight onto the image as FreeType hands the spans over.
                SpanBlender blend(image, at, shades);
                bool emitted = false;
                auto blendOnce = [&](int row, int x, int len, unsigned char coverage) {
                    emitted = true;
                    blend(row, x, len, coverage);
                };
                // A glyph FreeType failed on halfway keeps what it drew: Qt drawing it again on top
                // would blend those edges twice.
                if (fillBands(faces.library(), scratch.polygon, blendOnce) || emitted) continue;
            } else if (fillPolygon(faces.library(), scratch.polygon, scratch.spans)) {
                blendSpans(image, at, scratch.spans, shades);
                continue;
            }
        }
        // What FreeType could not fill, Qt fills from the glyph's path.
        const QRawFont* raw = font ? font() : nullptr;
        if (!raw || !raw->isValid()) continue;
        const Mask made = rasterise(*raw, glyphs[i], scale, fraction, color);
        if (made.image.isNull()) continue;
        if (touching) touching(QRect(origin + made.offset, made.image.size()));
        QPainter p(&image);
        p.drawImage(origin + made.offset, made.image);
    }
    return true;
}

qint64 MushafGlyphCache::bytes() { return cache().bytes; }

void MushafGlyphCache::setEnabled(bool enabled) { cache().enabled = enabled; }

bool MushafGlyphCache::enabled() { return cache().enabled; }

void MushafGlyphCache::setFreeTypeMasks(bool on) { cache().freeType = on; }

bool MushafGlyphCache::freeTypeMasks() { return cache().freeType; }

void MushafGlyphCache::setBandedFill(bool on) { cache().banded = on; }

bool MushafGlyphCache::bandedFill() { return cache().banded; }

void MushafGlyphCache::clear() {
    cache().masks.clear();
    cache().bytes = 0;
}

}  // namespace app
