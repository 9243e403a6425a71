/*
 * Hands a palette to the glass elements of a widget tree and holds the paint helpers they share. A
 * new palette goes to a root and its descendants, and each element that sees a difference stores
 * it, runs its hook and repaints. A widget can also look upwards for the nearest palette. The text
 * helpers measure and draw with one font setup, so a size computed for a layout fits what is
 * painted.
 */
#include "app/presentation/shared/glass/mushaf_glass_element.h"

#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/glass.h"
#include "platform/views/svg_icon.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace app {

// Stores the palette before the hook runs, since hooks read it through spec(). The element is not
// itself a widget, hence the cast to reach update().
void MushafGlassElement::setSpec(const GlassPalette& spec) {
    if (spec == spec_) return;
    spec_ = spec;
    specChanged();
    if (auto* w = dynamic_cast<QWidget*>(this)) w->update();
}

void MushafGlassElement::applySpecBelow(QWidget* root, const GlassPalette& spec) {
    if (!root) return;
    // findChildren returns descendants without the root, so the root is handled by itself.
    if (auto* element = dynamic_cast<MushafGlassElement*>(root)) element->setSpec(spec);
    for (QWidget* w : root->findChildren<QWidget*>())
        if (auto* element = dynamic_cast<MushafGlassElement*>(w)) element->setSpec(spec);
}

// The search starts at w itself, so an element finds its own palette first. With no element up the
// chain, mushafGlass supplies one.
GlassPalette MushafGlassElement::nearestSpec(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (auto* element = dynamic_cast<const MushafGlassElement*>(p)) return element->spec();
    return mushafGlass(w);
}

namespace glass_paint {

QPainterPath roundedPath(const QRectF& r, const MushafCorners& c, bool rightToLeft) {
    // Each radius is capped at half the shorter side, so arcs cannot overlap: a radius of 999 on a
    // 100 by 30 rect becomes 15.
    const double half = std::min(r.width(), r.height()) / 2;
    auto cap = [half](double v) { return std::clamp(v, 0.0, half); };
    // Start and end corners swap sides in right to left; from here on the names mean physical left
    // and right.
    const double tl = cap(rightToLeft ? c.topEnd : c.topStart), tr = cap(rightToLeft ? c.topStart : c.topEnd);
    const double br = cap(rightToLeft ? c.bottomStart : c.bottomEnd), bl = cap(rightToLeft ? c.bottomEnd : c.bottomStart);
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    // Qt counts angles anticlockwise from three o'clock, so 90 with a sweep of -90 runs clockwise
    // from the top to the right. A zero radius skips the arc and leaves a square corner.
    if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(r.right(), r.bottom() - br);
    if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(r.left(), r.top() + tl);
    if (tl > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

QPainterPath roundedPath(const QRectF& r, double radius) { return roundedPath(r, MushafCorners::all(radius), false); }

void paintShadows(QPainter& p, const QRectF& shape, double radius, const QList<GlassShadow>& shadows) {
    for (const GlassShadow& s : shadows)
        if (s.color.alpha() != 0) paintGlassShadow(p, shape, radius, s.color, s.offset, s.blur);
}

// The gradient spans r and not the path, so a path covering part of r gets just that part of the
// blend.
void fillVertical(QPainter& p, const QPainterPath& path, const QRectF& r, const QColor& top, const QColor& bottom) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillPath(path, g);
}

QFont fontOf(const TextStyle& style) {
    QFont f = style.font();
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double lineWidth(const QString& text, const TextStyle& style) { return QFontMetricsF(fontOf(style)).horizontalAdvance(text); }

// A style's height is a multiple of its size: 13 at 1.5 gives 19.5. Without one, the font's own
// metrics decide.
double lineHeight(const TextStyle& style) {
    const QFontMetricsF m(fontOf(style));
    return style.height ? style.size * *style.height : m.height();
}

void drawLine(QPainter& p, const QRectF& r, const QString& text, const TextStyle& style, Qt::Alignment align,
              Qt::LayoutDirection direction) {
    const QFont f = fontOf(style);
    const QFontMetricsF m(f);
    // Text wider than r is cut with an ellipsis; callers rely on this when they pass narrow rects.
    const QString shown = m.elidedText(text, Qt::ElideRight, r.width());
    p.save();
    p.setFont(f);
    p.setPen(style.color.value_or(QColor(Qt::black)));
    p.setLayoutDirection(direction);
    QTextOption option(align);
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    p.drawText(r, shown, option);
    p.restore();
}

void drawIcon(QPainter& p, const QString& name, const QColor& color, const QRectF& r) {
    platform::SvgIcon::paint(p, appIconPath(name), color, r);
}

}  // namespace glass_paint

}  // namespace app
