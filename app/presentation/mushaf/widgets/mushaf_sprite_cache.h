#pragma once
// The page's ornaments (the surah header band with its name, the basmala, the page-number
// cartouche) are vectors and large glyphs that Qt fills from their outlines on every paint, at
// several times the cost of the page's own text. Each is drawn once per device placement (scale
// and sub-pixel offset) into a bitmap cut to its ink, kept the most recent first within a budget,
// and then copied one bitmap pixel on one device pixel. Transforms other than a plain scale, a
// painter with opacity or another composition mode, and other threads draw directly as before.

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <optional>

namespace app {

// A sprite's key: its kind, then each value it depends on, numbers by their exact bits (formatting
// them as text was half the cost of a kept sprite's paint).
class MushafSpriteKey {
public:
    explicit MushafSpriteKey(QLatin1StringView kind) : key_(kind) {}
    MushafSpriteKey& add(double v);
    MushafSpriteKey& add(qint64 v);
    MushafSpriteKey& add(int v) { return add(static_cast<qint64>(v)); }
    MushafSpriteKey& add(QSizeF z) { return add(z.width()).add(z.height()); }
    MushafSpriteKey& add(const QColor& c);
    // Length first, so that two texts never read as another two.
    MushafSpriteKey& add(const QString& text);
    const QString& text() const { return key_; }

private:
    QString key_;
};

// A sprite a paint placed as this one would have to draw, to be drawn on any thread and kept on the
// UI thread before that paint. Its drawing must be the thread's own (a path copied for it, no
// font): it runs beside the UI thread.
struct MushafSpriteJob {
    QString key;
    qint64 scaleKey = 0;
    int fractionX = 0, fractionY = 0;
    int hints = 0;
    QRectF reach;
    double scale = 1;
    QPointF fraction;
    QPen pen;
    QBrush brush;
    Qt::LayoutDirection direction = Qt::LeftToRight;
    std::function<void(QPainter&)> draw;
};

// A drawn sprite: cut to its ink (null when none), its top-left from the whole device pixel of
// the painter's origin.
struct MushafSprite {
    QImage image;
    QPoint offset;
};

class MushafSpriteCache {
public:
    static constexpr qint64 kBudget = 6ll << 20;

    // Draws `draw` at the painter's origin, from the kept bitmap when there is one. `key` names
    // everything the drawing depends on but the transform (texts, colours, sizes, style); `reach`
    // is the rectangle, at the painter's origin, that its ink stays inside.
    static void paint(QPainter& painter, const MushafSpriteKey& key, const QRectF& reach,
                      const std::function<void(QPainter&)>& draw);

    // The sprite paint() would draw now with this painter, key and reach, or none when it is kept
    // already or would be drawn directly (UI thread).
    static std::optional<MushafSpriteJob> job(const QPainter& painter, const MushafSpriteKey& key, const QRectF& reach,
                                              std::function<void(QPainter&)> draw);
    // Draws a job's sprite, the pixels paint() would keep (any thread).
    static MushafSprite drawJob(const MushafSpriteJob& job);
    // Keeps a job's sprite as paint() would have (UI thread).
    static void keepJob(const MushafSpriteJob& job, const MushafSprite& sprite);
    // Sprites kept from jobs so far (tests).
    static qint64 keptJobs();

    static qint64 bytes();
    static std::size_t size();
    static void clear();
    // Off: every ornament is drawn directly (the reference the tests and benchmarks compare with).
    static void setEnabled(bool enabled);
    static bool enabled();
};

// Whether a device transform is a translation and one positive scale for both axes (no rotation,
// shear or mirror): what a bitmap copied pixel for pixel needs.
bool mushafPlainDeviceScale(const QTransform& t);

}  // namespace app
