/*
 * Paints translucent panels in layers: shadow, blurred backdrop, white fill, sheen and rim.
 * GlassBase holds the child, keeps room for the shadow and sends each paint to paintOpaque or
 * paintGlass, depending on the transparency setting. LiquidGlass, GlassSurface and GlassPill
 * supply those two and build them from the shared shadow and backdrop helpers. The layers must be
 * painted in order, since each lies over the one before. Shadows are cached for the whole program,
 * a backdrop at most within its own widget.
 */
#include "app/infrastructure/widgets/glass.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/glass.style.h"
#include "platform/views/backdrop_group.h"

#include <QBoxLayout>
#include <QCache>
#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {

QColor white(double a) { return withAlpha(Qt::white, a); }
QColor black(double a) { return withAlpha(Qt::black, a); }

// Limits the radius to half the height, so an oversized one gives round ends: 999 on a 40 px high
// box becomes 20.
QPainterPath shapePath(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, std::min(radius, r.height() / 2), std::min(radius, r.height() / 2));
    return path;
}

}  // namespace

// Draws a blurred shadow from a cache of up to 64 images, because blurring on every paint would be
// slow. An empty box draws nothing.
void paintGlassShadow(QPainter& p, const QRectF& box, double radius, const QColor& color, QPointF offset, double blur) {
    if (box.isEmpty()) return;
    const double sigma = blur / 2;
    const int pad = int(std::ceil(blur));
    static QCache<QString, QImage> cache(64);
    // The key names what shapes the image. The offset is left out as it only moves the image, so
    // equal shadows at different offsets share one entry.
    const QString key = QStringLiteral("%1x%2|%3|%4|%5").arg(box.width()).arg(box.height()).arg(radius).arg(color.name(QColor::HexArgb)).arg(blur);
    QImage* img = cache.object(key);
    if (!img) {
        img = new QImage(platform::shadowImage(box.size(), std::min(radius, box.height() / 2), color, sigma, pad));
        // The cache owns the image from here and may delete it on a later insert, so the pointer
        // must not be kept beyond this call.
        cache.insert(key, img);
    }
    // The image has a blurred border of pad px around the box, so it starts that much further up
    // and left. A blur of 18 gives sigma 9 and pad 18.
    p.drawImage(box.topLeft() + offset - QPointF(pad, pad), *img);
}

// Fill and rim are separate paths, so the caller can let the outline run elsewhere than the filled
// edge.
void paintGlassSheet(QPainter& p, const QRectF& r, const QPainterPath& shape, const QPainterPath& rim,
                     const GlassPalette& palette, bool sheen) {
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, palette.sheetTop);
    fill.setColorAt(1, palette.sheetBottom);
    p.fillPath(shape, fill);
    if (sheen) {
        QLinearGradient shine(r.topLeft(), r.bottomLeft());
        shine.setColorAt(0, palette.sheen);
        shine.setColorAt(kGlassSheetSheenStop, QColor(255, 255, 255, 0));
        p.fillPath(shape, shine);
    }
    p.strokePath(rim, QPen(palette.sheetBorder, kGlassSheetBorderWidth));
}

GlassBase::GlassBase(QWidget* child, QMargins padding, QMargins shadowMargins, QWidget* parent)
    : QWidget(parent), padding_(padding), shadowMargins_(shadowMargins) {
    setAttribute(Qt::WA_TranslucentBackground);
    layout_ = new QVBoxLayout(this);
    // A widget cannot paint outside itself, so the shadow's room lies inside it and adds to the
    // padding. LiquidGlass has 16 + 16 = 32 px left of its child and 8 + 14 = 22 px above.
    layout_->setContentsMargins(shadowMargins_ + padding_);
    layout_->setSpacing(0);
    setChild(child);
    onThemeChanged(this);
}

// Takes over the new child and drops the old one; null leaves the glass empty. The new child must
// not be the current one, which is about to be deleted.
void GlassBase::setChild(QWidget* child) {
    // Deleted later, not at once, since the call may come from one of the old child's own
    // handlers.
    if (child_) child_->deleteLater();
    child_ = child;
    if (child_) layout_->addWidget(child_);
}

void GlassBase::setPadding(QMargins padding) {
    padding_ = padding;
    layout_->setContentsMargins(shadowMargins_ + padding_);
}

bool GlassBase::isOpaque() const { return AppTheme::instance().removeTransparency.get(); }
bool GlassBase::dark() const { return AppTheme::of(this).isDark(); }
// The glass itself without the shadow's room: a GlassSurface of 100 by 60 px has a shape of 80 by
// 42.
QRectF GlassBase::shapeRect() const { return QRectF(rect()).marginsRemoved(QMarginsF(shadowMargins_)); }

void GlassBase::paintEvent(QPaintEvent*) {
    if (platform::BackdropGroup::capturing()) return;  // glass is not part of its own backdrop
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF shape = shapeRect();
    if (isOpaque()) paintOpaque(p, shape);
    else paintGlass(p, shape);
}

// Draws the blurred picture of what lies behind, clipped to the shape. Normally it is fetched anew
// for each paint. With a still backdrop it is kept until the key changes, so something moving
// behind the glass does not refresh it.
void GlassBase::paintBackdrop(QPainter& p, const QRectF& shape, double sigma, std::optional<double> saturation) {
    QString key;
    if (stillBackdrop_) {
        const QWidget* w = window();
        // Holds window size, position in the window, own size, pixel ratio, surface colour and
        // filter values; -1 stands for no saturation change.
        key = QStringLiteral("%1x%2|%3,%4|%5x%6@%7|%8|%9")
                  .arg(w->width())
                  .arg(w->height())
                  .arg(mapTo(w, QPoint(0, 0)).x())
                  .arg(mapTo(w, QPoint(0, 0)).y())
                  .arg(width())
                  .arg(height())
                  .arg(devicePixelRatioF())
                  .arg(AppTheme::of(this).colorScheme.surface.rgba())
                  .arg(QStringLiteral("%1|%2").arg(sigma).arg(saturation.value_or(-1)));
    }
    if (!stillBackdrop_ || key != backdropKey_ || backdrop_.isNull()) {
        auto* group = platform::BackdropGroup::of(this);
        // Without a group there is no backdrop, and the caller goes on with the fill and rim.
        if (!group) return;
        std::optional<platform::ColorMatrix> m;
        if (saturation) m = platform::saturationMatrix(*saturation);
        backdrop_ = group->backdropFor(this, sigma, m);
        backdropKey_ = backdrop_.isNull() ? QString() : key;
    }
    if (backdrop_.isNull()) return;
    // Saved and restored so that the clip does not cut the rim painted afterwards.
    p.save();
    p.setClipPath(shapePath(shape, cornerRadius(shape)));
    // The image covers the whole widget, shadow room included, so it is drawn to rect() and the
    // clip trims it to the shape.
    p.drawImage(QRectF(rect()), backdrop_);
    p.restore();
    // Not kept between paints, as it would be fetched again anyway.
    if (!stillBackdrop_) backdrop_ = QImage();
}

void GlassBase::paintShadow(QPainter& p, const QRectF& shape, const QColor& color, QPointF offset, double blur,
                            double spread) {
    // Spread grows the box and its corners alike. The -6 of LiquidGlass pulls each side in by 6 px
    // and takes 6 off the radius, which stops at 0.
    paintGlassShadow(p, shape.adjusted(-spread, -spread, spread, spread), std::max(0.0, cornerRadius(shape) + spread),
                     color, offset, blur);
}

// --- LiquidGlass ------------------------------------------------------------------------------

LiquidGlass::LiquidGlass(QWidget* child, QWidget* parent)
    : GlassBase(child, QMargins(16, 14, 16, 14), QMargins(16, 8, 16, 24), parent) {}

void LiquidGlass::paintOpaque(QPainter& p, const QRectF& shape) {
    const ColorScheme& s = AppTheme::of(this).colorScheme;
    p.setPen(QPen(s.outline, 1));
    p.setBrush(s.surface);
    // Half a pixel in, so the 1 px line fills whole pixels instead of smearing over two.
    p.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void LiquidGlass::paintGlass(QPainter& p, const QRectF& shape) {
    const bool d = dark();
    paintShadow(p, shape, black(d ? 0.45 : 0.2), {0, 12}, 30, -6);
    paintBackdrop(p, shape, blurSigma, saturation);
    const QPainterPath path = shapePath(shape, radius);
    p.fillPath(path, white(d ? 0.1 : 0.32));
    // Runs corner to corner: bright at the top left, clear in the middle, faintly lit again at the
    // bottom right.
    QLinearGradient sheen(shape.topLeft(), shape.bottomRight());
    sheen.setColorAt(0, white(d ? 0.16 : 0.4));
    sheen.setColorAt(0.5, white(0));
    sheen.setColorAt(1, white(d ? 0.04 : 0.1));
    p.fillPath(path, sheen);
    p.setPen(QPen(white(d ? 0.22 : 0.55), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// --- GlassSurface -----------------------------------------------------------------------------

GlassSurface::GlassSurface(QWidget* child, std::optional<double> radius, QMargins padding, std::optional<QColor> tint,
                           QWidget* parent)
    : GlassBase(child, padding, QMargins(10, 4, 10, 14), parent), radius_(radius), tint_(tint) {}

double GlassSurface::cornerRadius(const QRectF& shape) const {
    // No radius means fully round ends, as the shape and shadow code cut 999 down to half the
    // height.
    return radius_ ? *radius_ : 999.0;
}

QColor GlassSurface::rimColor() const {
    const bool d = dark();
    QColor rim = lerpColor(white(d ? 0.22 : 0.75), white(d ? 0.06 : 0.28), 0.5);
    // The tint is given the rim's own alpha first, so that it changes the colour but not the
    // strength of the line.
    if (tint_) rim = lerpColor(rim, withAlpha(*tint_, rim.alphaF()), 0.6);
    return rim;
}

void GlassSurface::paintOpaque(QPainter& p, const QRectF& shape) {
    const ColorScheme& s = AppTheme::of(this).colorScheme;
    const QPainterPath path = shapePath(shape.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius(shape));
    p.fillPath(path, s.surface);
    // Without the translucent rim, the tint shows at full strength as the outline.
    p.strokePath(path, QPen(tint_ ? *tint_ : s.outline, 1));
}

void GlassSurface::paintGlass(QPainter& p, const QRectF& shape) {
    const bool d = dark();
    // Two shadows: a tight one that sets off the edge and a wide, soft one below it.
    paintShadow(p, shape, black(d ? 0.34 : 0.10), {0, 1}, 2, 0);
    paintShadow(p, shape, black(d ? 0.30 : 0.09), {0, 6}, 18, 0);
    paintBackdrop(p, shape, kBlurSigma);
    const QPainterPath path = shapePath(shape, cornerRadius(shape));
    QLinearGradient fill(shape.topLeft(), shape.bottomLeft());
    fill.setColorAt(0, white(d ? 0.14 : 0.55));
    fill.setColorAt(1, white(d ? 0.05 : 0.30));
    p.fillPath(path, fill);
    QLinearGradient sheen(shape.topLeft(), shape.bottomLeft());
    sheen.setColorAt(0, white(d ? 0.10 : 0.35));
    // The sheen is gone at 42% of the height, so only the upper part shines.
    sheen.setColorAt(0.42, white(0));
    sheen.setColorAt(1, white(0));
    p.fillPath(path, sheen);
    // Inset by half the 0.8 px pen, which keeps the rim within the shape.
    p.strokePath(shapePath(shape.adjusted(0.4, 0.4, -0.4, -0.4), cornerRadius(shape)), QPen(rimColor(), 0.8));
}

// --- GlassPill --------------------------------------------------------------------------------

GlassPill::GlassPill(QWidget* child, Style style, QWidget* parent)
    : GlassBase(child, style.padding, QMargins(8, 8, 8, 8), parent), style_(style) {
    setStillBackdrop(style.stillBackdrop);
}

double GlassPill::cornerRadius(const QRectF& shape) const {
    // A circle takes half the shorter side, so 40 by 40 px gives radius 20; on an oblong shape it
    // gives round ends.
    return style_.circle ? std::min(shape.width(), shape.height()) / 2 : style_.radius;
}

QColor GlassPill::fillColor() const {
    // Opaque mode ignores the fill opacity, or the pill would still be see-through.
    if (isOpaque()) return AppTheme::of(this).colorScheme.surface;
    return white(style_.fillOpacity ? *style_.fillOpacity : (dark() ? 0.06 : 0.4));
}

void GlassPill::setFillOpacity(std::optional<double> opacity) {
    // An unchanged value skips the repaint, which may cost a new backdrop.
    if (opacity == style_.fillOpacity) return;
    style_.fillOpacity = opacity;
    update();
}

void GlassPill::setBorderColor(std::optional<QColor> color) {
    if (color == style_.borderColor) return;
    style_.borderColor = color;
    update();
}

QColor GlassPill::rimColor() const {
    const QColor base = style_.borderColor ? *style_.borderColor : AppTheme::of(this).colorScheme.outline;
    return withAlpha(base, isOpaque() ? 1.0 : (dark() ? 0.25 : 0.3));
}

void GlassPill::paintOpaque(QPainter& p, const QRectF& shape) {
    const QPainterPath path = shapePath(shape, cornerRadius(shape));
    p.fillPath(path, fillColor());
    p.strokePath(path, QPen(rimColor(), style_.borderWidth));
}

void GlassPill::paintGlass(QPainter& p, const QRectF& shape) {
    // With no offset the shadow surrounds the pill evenly, matching its equal 8 px margins.
    paintShadow(p, shape, black(0.08), {0, 0}, style_.shadowBlur, 0);
    if (style_.blur) paintBackdrop(p, shape, style_.blurSigma);
    const QPainterPath path = shapePath(shape, cornerRadius(shape));
    p.fillPath(path, fillColor());
    p.strokePath(path, QPen(rimColor(), style_.borderWidth));
}

}  // namespace app
