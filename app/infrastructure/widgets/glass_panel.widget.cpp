/*
 * Paints a frosted panel and a pill button from a palette looked up through a function pointer at
 * each paint. The panel layers a shadow, a blurred backdrop, a gradient fill and a rim, and asks
 * the window's shared backdrop group for a new piece only when its stored key no longer fits. The
 * button blurs nothing: it paints a gradient, a press or focus wash and its label.
 */
#include "app/infrastructure/widgets/glass_panel.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/views/backdrop_group.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

namespace {

// The panel
constexpr double kShadowDrop = 10;
constexpr double kShadowBlur = 26;
constexpr double kBackdropSigma = 16;
// The button
const QMargins kPrimaryPadding(16, 11, 16, 11);
const QMargins kSecondaryPadding(13, 6, 13, 6);
constexpr double kLabelSize = 12.5;
constexpr int kLabelWeight = 800;
constexpr double kPressedDim = 0.12;

QFont labelFont(const QWidget* w) { return AppTheme::of(w).textTheme.bodyMedium.withSize(kLabelSize).withWeight(kLabelWeight).font(); }

// Flattens a translucent colour onto base, channel by channel: with a top alpha of 0.25 the result
// is three quarters base and one quarter top. It comes out opaque, whatever alpha base has.
QColor over(const QColor& base, const QColor& top) {
    const double a = top.alphaF();
    return QColor::fromRgbF(base.redF() * (1 - a) + top.redF() * a, base.greenF() * (1 - a) + top.greenF() * a,
                            base.blueF() * (1 - a) + top.blueF() * a, 1.0);
}

}  // namespace

GlassPanel::GlassPanel(QWidget* child, QMargins padding, GlassPaletteOf palette, QWidget* parent)
    : GlassBase(child, padding, QMargins(0, 0, 0, kBottomMargin), parent), palette_(palette) {}

void GlassPanel::paintGlass(QPainter& p, const QRectF& shape) {
    const GlassPalette& t = palette_(this);
    // The panel has room for its shadow only below it: drawn from a shape narrowed by the blur,
    // the shadow fades out inside the panel's width instead of being cut at its sides.
    paintShadow(p, shape.adjusted(kShadowBlur, 0, -kShadowBlur, 0), t.cardShadow, {0, kShadowDrop}, kShadowBlur, 0);
    QPainterPath path;
    path.addRoundedRect(shape, kRadius, kRadius);
    if (auto* group = platform::BackdropGroup::of(this)) {
        const Key key{mapTo(window(), QPoint(0, 0)), size(), window()->size(), &t};
        // The null test covers the first paint and earlier requests that came back empty.
        if (!(key == key_) || backdrop_.isNull()) {
            ++backdropRequests_;
            QImage piece = group->backdropFor(this, kBackdropSigma);
            // A null piece leaves the old image and the old key in place, so the panel goes on
            // showing what it has and the next paint asks again.
            if (!piece.isNull()) {
                backdrop_ = std::move(piece);
                key_ = key;
            }
        }
        if (!backdrop_.isNull()) {
            p.save();
            p.setClipPath(path);
            // The piece was requested for the whole widget, bottom margin included, so it is drawn
            // over rect() and the clip cuts it to the rounded shape.
            p.drawImage(QRectF(rect()), backdrop_);
            p.restore();
        }
    }
    QLinearGradient fill(shape.topLeft(), shape.bottomLeft());
    fill.setColorAt(0, t.sheetTop);
    fill.setColorAt(1, t.sheetBottom);
    p.fillPath(path, fill);
    p.setPen(QPen(t.sheetBorder, 1));
    p.setBrush(Qt::NoBrush);
    // A pen straddles its path, so the half-unit inset keeps the 1-wide rim within the shape.
    p.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

void GlassPanel::paintOpaque(QPainter& p, const QRectF& shape) {
    const GlassPalette& t = palette_(this);
    // The sheet colours may be translucent, so both are flattened onto the page colour; the fill
    // is sheetTop throughout, without the gradient.
    p.setPen(QPen(over(t.base, t.sheetBorder), 1));
    p.setBrush(over(t.base, t.sheetTop));
    p.drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
}

// ---- the button

GlassButton::GlassButton(QString label, bool primary, GlassPaletteOf palette, QWidget* parent)
    : QAbstractButton(parent), primary_(primary), palette_(palette) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    onThemeChanged(this);
}

QMargins GlassButton::padding() const { return primary_ ? kPrimaryPadding : kSecondaryPadding; }

QSize GlassButton::sizeHint() const {
    const QFontMetricsF fm(labelFont(this));
    const QMargins m = padding();
    // The advance is rounded up and given 2 units of slack: a primary label measuring 60.3 makes a
    // width of 61 + 16 + 16 + 2 = 95.
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))) + m.left() + m.right() + 2,
                 int(std::ceil(fm.height())) + m.top() + m.bottom());
}

void GlassButton::paintEvent(QPaintEvent*) {
    // Keeps the button's own face out of the image being captured for blurring.
    if (platform::BackdropGroup::capturing()) return;
    QPainter p(this);
    paintFace(p);
}

void GlassButton::paintFace(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const GlassPalette& t = palette_(this);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = r.height() / 2;
    if (primary_) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, t.accent);
        g.setColorAt(1, t.accentBottom);
        p.setBrush(g);
        p.setPen(QPen(t.accentBorder, 1));
    } else {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, t.sheetTop);
        g.setColorAt(1, t.sheetBottom);
        p.setBrush(g);
        p.setPen(QPen(t.sheetBorder, 1));
    }
    p.drawRoundedRect(r, radius, radius);
    // A press wins over focus: the wash has alpha 0.12 while down and 0.06 for focus alone. It
    // goes under the label, which keeps its full colour.
    if (isDown() || hasFocus()) {
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(t.text, isDown() ? kPressedDim : kPressedDim / 2));
        p.drawRoundedRect(r, radius, radius);
    }
    p.setFont(labelFont(this));
    p.setPen(primary_ ? t.onAccent : t.text);
    drawPageText(p, rect(), Qt::AlignCenter, text(), layoutDirection());
}

}  // namespace app
