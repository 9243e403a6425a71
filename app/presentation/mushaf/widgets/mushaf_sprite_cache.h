#pragma once
// The page's ornaments (the surah header band with its name, the basmala, the page-number
// cartouche) are vectors and large glyphs that Qt fills from their outlines on every paint, at
// several times the cost of the page's own text. Each is drawn once per device placement (scale
// and sub-pixel offset) into a bitmap cut to its ink, kept the most recent first within a budget,
// and then copied one bitmap pixel on one device pixel. Transforms other than a plain scale, a
// painter with opacity or another composition mode, and other threads draw directly as before.

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QTransform>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>

class QPainter;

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

class MushafSpriteCache {
public:
    static constexpr qint64 kBudget = 6ll << 20;

    // Draws `draw` at the painter's origin, from the kept bitmap when there is one. `key` names
    // everything the drawing depends on but the transform (texts, colours, sizes, style); `reach`
    // is the rectangle, at the painter's origin, that its ink stays inside.
    static void paint(QPainter& painter, const MushafSpriteKey& key, const QRectF& reach,
                      const std::function<void(QPainter&)>& draw);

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
