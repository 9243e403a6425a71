#include "app/presentation/mushaf/widgets/mushaf_glyph_cache.h"

#include "app/data/models/mushaf/lru_map.h"
#include "app/presentation/mushaf/widgets/mushaf_sprite_cache.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>

#include <cmath>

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

void drawRun(QPainter& painter, const QPointF& origin, const QGlyphRun& run, const QColor& color, bool keep) {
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
            const Mask made = rasterise(font, glyphs[i], scale, fraction, color);
            if (!made.image.isNull()) painter.drawImage(QPointF(wx + made.offset.x(), wy + made.offset.y()), made.image);
            continue;
        }
        const Mask* mask = c.masks.find(maskKey);
        if (mask) {
            c.masks.promote(maskKey);
        } else {
            Mask made = rasterise(font, glyphs[i], scale, fraction, color);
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

void MushafGlyphCache::drawGlyphRun(QPainter& painter, const QPointF& origin, const QGlyphRun& run, const QColor& color) {
    painter.setPen(color);
    if (!takesRun(painter, run)) {
        painter.drawGlyphRun(origin, run);
        return;
    }
    drawRun(painter, origin, run, color, true);
}

void MushafGlyphCache::drawGlyphRunUnkept(QPainter& painter, const QPointF& origin, const QGlyphRun& run,
                                          const QColor& color) {
    painter.setPen(color);
    if (!takesRun(painter, run)) {
        painter.drawGlyphRun(origin, run);
        return;
    }
    drawRun(painter, origin, run, color, false);
}

qint64 MushafGlyphCache::bytes() { return cache().bytes; }

void MushafGlyphCache::setEnabled(bool enabled) { cache().enabled = enabled; }

bool MushafGlyphCache::enabled() { return cache().enabled; }

void MushafGlyphCache::clear() {
    cache().masks.clear();
    cache().bytes = 0;
}

}  // namespace app
