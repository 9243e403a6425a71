/*
 * Paints a text in a theme colour, with optional wrapping, shrinking to the width and a blurred
 * glow behind it. The size hint and the painting both use glowPad, so the room reserved matches
 * the inset of the text. The glow is rendered to an image once and kept in the widget and in a
 * cache common to all instances, under one key built from the inputs that shape it.
 */
#include "app/infrastructure/widgets/ink_text.widget.h"
#include "app/infrastructure/widgets/page_text.h"

#include "platform/views/blur.h"

#include <QCache>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace app {

InkText::InkText(QString text, TextStyle style, ColorOf color, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), style_(std::move(style)), color_(std::move(color)) {
    // A copy apart from style_, which setLetterSpacing can alter; style_ goes on supplying the
    // line height.
    font_ = style_.font();
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    onThemeChanged(this);
}

void InkText::setText(const QString& text) {
    text_ = text;
    updateGeometry();
    update();
}

void InkText::setWrap(bool wrap) {
    wrap_ = wrap;
    QSizePolicy p(QSizePolicy::Preferred, wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    // Without this flag a layout would not ask heightForWidth, and wrapped lines could be cut off.
    p.setHeightForWidth(wrap);
    setSizePolicy(p);
    updateGeometry();
}

void InkText::setLetterSpacing(double px) {
    font_.setLetterSpacing(QFont::AbsoluteSpacing, px);
    updateGeometry();
}

void InkText::setGlow(ColorOf color, double sigma) {
    glow_ = std::move(color);
    glowSigma_ = sigma;
    updateGeometry();
    update();
}

QColor InkText::currentColor() const {
    const ThemeData& t = AppTheme::of(this);
    return color_ ? color_(t) : t.colorScheme.onSurface;
}

// Two sigmas of room on each side: a sigma of 3.2 gives ceil(6.4) = 7, which adds 14 to both width
// and height.
int InkText::glowPad() const { return glow_ ? int(std::ceil(glowSigma_ * 2)) : 0; }

static double lineHeight(const TextStyle& style, const QFontMetricsF& fm) {
    return style.height ? style.size * *style.height : fm.height();
}

QSize InkText::sizeHint() const {
    const QFontMetricsF fm(font_);
    const int pad = glowPad();
    return {int(std::ceil(fm.horizontalAdvance(text_))) + 2 + 2 * pad, int(std::ceil(lineHeight(style_, fm))) + 2 * pad};
}

QSize InkText::minimumSizeHint() const {
    // A minimum width of 0 lets a layout squeeze the text below its natural width, which is when
    // shrinking or wrapping takes effect.
    if (shrink_ || wrap_) return {0, sizeHint().height()};
    return sizeHint();
}

int InkText::heightForWidth(int w) const {
    if (!wrap_) return sizeHint().height();
    const QFontMetricsF fm(font_);
    const QRectF r = fm.boundingRect(QRectF(0, 0, std::max(1, w), 100000), Qt::TextWordWrap | int(align_), text_);
    // The font's own metrics serve only to count lines, which are then multiplied by the styled
    // height: 40 measured at 20 a line is 2 lines, and at a styled 24 that makes 48. An empty text
    // still counts as one line.
    const double lines = std::max(1.0, std::round(r.height() / fm.height()));
    return int(std::ceil(lines * lineHeight(style_, fm)));
}

double InkText::fittedScale() const {
    if (!shrink_) return 1;
    const double natural = sizeHint().width();
    // Shrinks but never enlarges: a natural width of 200 in 150 gives 0.75, and 150 in 200 gives
    // 1.
    return natural > width() && natural > 0 ? double(width()) / natural : 1.0;
}

void InkText::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setOpacity(opacity_);
    p.setFont(font_);
    // A painter lays text out left to right unless told: a wrapped sentence takes the widget's
    // direction, so that its closing full stop ends it on the left in right-to-left text.
    if (wrap_) p.setLayoutDirection(layoutDirection());
    const ThemeData& theme = AppTheme::of(this);
    const int flags = int(align_) | (wrap_ ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine));
    QRectF box = rect();
    const double scale = fittedScale();
    // The painter is scaled about the box's centre and the box widened to match: at 0.75 a width
    // of 150 becomes 200, which lands on 150 again, so the text is laid out at its natural width.
    if (scale < 1) {
        const QPointF c = box.center();
        p.translate(c);
        p.scale(scale, scale);
        p.translate(-c);
        const double w = box.width() / scale;
        box = QRectF(c.x() - w / 2, box.top(), w, box.height());
    }
    const int pad = glowPad();
    if (glow_ && pad > 0) p.drawImage(box.topLeft(), glowImage(box.size(), flags, glow_(theme)));
    p.setPen(color_ ? color_(theme) : theme.colorScheme.onSurface);
    drawPageText(p, box.adjusted(pad, pad, -pad, -pad), flags, text_, layoutDirection());
}

// The reference is to the widget's own glowImage_, not to a cache entry that could be evicted; a
// call with another key overwrites it.
const QImage& InkText::glowImage(const QSizeF& box, int flags, const QColor& color) {
    const qreal dpr = devicePixelRatioF();
    // An input that changes the glow's pixels must be part of this key, or a stale image is
    // reused. Font and text go in through one two-argument call, so a %1 inside the text is not
    // taken for a marker.
    const QString key = QStringLiteral("%1x%2@%3|%4|%5|%6|%7|%8")
                            .arg(box.width())
                            .arg(box.height())
                            .arg(dpr)
                            .arg(color.rgba())
                            .arg(glowSigma_)
                            // The glow is drawn in the widget's direction, wrapped or not.
                            .arg(flags | (layoutDirection() == Qt::RightToLeft ? 1 << 30 : 0))
                            .arg(font_.key(), text_);
    if (key == glowKey_ && !glowImage_.isNull()) return glowImage_;
    // Shared by all names: a card is built afresh when it comes to the top of a deck, with the
    // very name its picture behind was painted with.
    static QCache<QString, QImage> shared(48);
    // A later insert may delete the entry, so the image is copied out at once; QImage shares its
    // pixels, which makes that cheap.
    if (const QImage* cached = shared.object(key)) {
        glowKey_ = key;
        glowImage_ = *cached;
        return glowImage_;
    }
    // The image is in device pixels (100 × 30 at ratio 2 becomes 200 × 60), while the ratio set on
    // it lets the painter work in logical units.
    QImage img((box * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        // The enclosing scope ends this painter before the blur works on the pixels.
        QPainter g(&img);
        g.setFont(font_);
        if (wrap_) g.setLayoutDirection(layoutDirection());
        g.setPen(color);
        drawPageText(g, QRectF(QPointF(0, 0), box), flags, text_, layoutDirection());
    }
    // Sigma grows with the pixel ratio, so the glow looks equally wide on any screen: 4 at ratio 2
    // is applied as 8.
    platform::blurImage(img, glowSigma_ * dpr);
    glowKey_ = key;
    glowImage_ = std::move(img);
    // The cache owns the new QImage and, at the default cost of 1 each, holds up to 48.
    shared.insert(key, new QImage(glowImage_));
    return glowImage_;
}

}  // namespace app
