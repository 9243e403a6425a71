#pragma once
// What every element of the glass sheet kit shares: the glass look it draws with (handed down again by
// its sheet shell when the look changes), and the painting verbs the elements repeat (rounded
// boxes with per-corner radii, soft shadows, vertical fills, one line of styled text, icons).

#include "app/infrastructure/theme/color_math.h"
#include "app/presentation/shared/glass/mushaf_glass.style.h"

#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace app {

class MushafGlassElement {
public:
    explicit MushafGlassElement(GlassPalette spec) : spec_(std::move(spec)) {}
    virtual ~MushafGlassElement() = default;
    const GlassPalette& spec() const { return spec_; }
    // A new look: stored, then the element refreshes what it cannot read at paint time.
    void setSpec(const GlassPalette& spec);

    // Every element under root takes the glass look (root included when it is an element).
    static void applySpecBelow(QWidget* root, const GlassPalette& spec);
    // The glass look of the nearest element at or above w, else a fresh one for that place.
    static GlassPalette nearestSpec(const QWidget* w);

protected:
    virtual void specChanged() {}

private:
    GlassPalette spec_;
};

// Corner radii, start and end by the layout direction (start is the right in right to left).
struct MushafCorners {
    double topStart = 0, topEnd = 0, bottomEnd = 0, bottomStart = 0;
    static MushafCorners all(double r) { return {r, r, r, r}; }
    static MushafCorners top(double r) { return {r, r, 0, 0}; }
    bool operator==(const MushafCorners&) const = default;
};

namespace glass_paint {

QPainterPath roundedPath(const QRectF& r, const MushafCorners& c, bool rightToLeft);
QPainterPath roundedPath(const QRectF& r, double radius);
// Soft shadows under a shape; cached per size, radius, colour and blur.
void paintShadows(QPainter& p, const QRectF& shape, double radius, const QList<GlassShadow>& shadows);
void fillVertical(QPainter& p, const QPainterPath& path, const QRectF& r, const QColor& top, const QColor& bottom);
QFont fontOf(const TextStyle& style);
// One line of text in the style, elided to the rect's width.
void drawLine(QPainter& p, const QRectF& r, const QString& text, const TextStyle& style, Qt::Alignment align,
              Qt::LayoutDirection direction = Qt::RightToLeft);
double lineWidth(const QString& text, const TextStyle& style);
double lineHeight(const TextStyle& style);
// An icon of the app's outline set, tinted.
void drawIcon(QPainter& p, const QString& name, const QColor& color, const QRectF& r);

}  // namespace glass_paint

}  // namespace app
