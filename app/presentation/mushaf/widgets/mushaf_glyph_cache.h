#pragma once
// Draws the glyph runs of mushaf lines. Qt keeps glyphs only up to 64 device pixels in its glyph
// cache and fills larger ones from their outlines on every paint (the page at 2x pixel ratio).
// Those are drawn here from masks of our own instead: each glyph's outline is rasterised once per
// font, device size, sub-pixel offset and colour and then blitted, the most recent within a
// budget. Smaller glyphs and transforms other than a plain scale go to Qt as before.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRect>
#include <QTransform>
#include <QtGlobal>

#include <functional>

class QGlyphRun;
class QPainter;
class QRawFont;

namespace app {

class MushafGlyphCache {
public:
    static constexpr qint64 kBudget = 8ll << 20;
    // Qt's own limit (QT_MAX_CACHED_GLYPH_SIZE): glyphs below it keep Qt's cache.
    static constexpr double kQtCachedGlyphLimit = 64;

    // As QPainter::drawGlyphRun with a pen of `color`. Unkept: the same pixels from masks made for
    // this call alone, without the cache, so that any thread may draw (with a font of its own).
    // Given the font's file, masks are filled by FreeType (a face per thread), else by Qt.
    static void drawGlyphRun(QPainter& painter, const QPointF& origin, const QGlyphRun& run, const QColor& color,
                             const QByteArray& fontBytes = {});
    static void drawGlyphRunUnkept(QPainter& painter, const QPointF& origin, const QGlyphRun& run, const QColor& color,
                                   const QByteArray& fontBytes = {});
    // Whether drawRunFromFile draws runs placed by this transform (one device pixel an image pixel).
    static bool drawsRunFromFile(const QTransform& transform, double pixelSize, const QByteArray& fontBytes);
    // As drawGlyphRunUnkept with a fresh painter on `image` (premultiplied) placed by `transform`
    // and a font of `pixelSize` from `fontBytes`, the same pixels: each glyph filled by FreeType
    // straight onto the image, without a mask or a painter between. A glyph FreeType cannot fill is
    // filled by Qt with `font`, asked for only then. False, drawing nothing, when drawsRunFromFile
    // is false (or the file is no font). `touching`, when given, hears of the rectangle of the
    // image each glyph is about to be drawn in, before it is.
    static bool drawRunFromFile(QImage& image, const QTransform& transform, const QList<quint32>& glyphs,
                                const QList<QPointF>& positions, double pixelSize, const QColor& color,
                                const QByteArray& fontBytes, const std::function<const QRawFont*()>& font,
                                const std::function<void(const QRect&)>& touching = {});
    // Whether a run drawn now would take its glyphs from this cache.
    static bool takesRun(const QPainter& painter, const QGlyphRun& run);
    // Whether a kept draw of the run under this transform (no other painter state) would find
    // every glyph drawn already: in Qt's own cache for runs this cache leaves to Qt, else in its
    // masks.
    static bool holdsRun(const QTransform& transform, const QGlyphRun& run, const QColor& color);
    static qint64 bytes();
    static void clear();
    // Off: every run goes to Qt (the reference the benchmarks and tests compare with).
    static void setEnabled(bool enabled);
    static bool enabled();
    // Off: masks are filled by Qt from the glyph's path even when the font's file is given.
    static void setFreeTypeMasks(bool on);
    static bool freeTypeMasks();
    // Off: FreeType fills each outline whole instead of a band of rows at a time (the same pixels,
    // the reference the tests compare with).
    static void setBandedFill(bool on);
    static bool bandedFill();
};

}  // namespace app
