/*
 * Turns presses, drags and arrow keys into a value and paints the track, thumb and value bubble.
 * positionOf() and valueAt() map between value and x over the same side padding and both mirror in
 * right to left, so the thumb is drawn where a press would choose it. User input passes through
 * moveTo(), which stores, repaints and reports, while setValue() changes the value silently.
 * dragging_ spans a left press to its release.
 */
#include "app/presentation/mushaf/sheets/mushaf_scale_slider.h"

#include "app/infrastructure/layout/scroll_behavior.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace app {

MushafScaleSlider::MushafScaleSlider(GlassPalette spec, double value, std::function<void(double)> onChanged,
                                     std::function<void(double)> onChangeEnd, Label label, QWidget* parent)
    : QWidget(parent), MushafGlassElement(std::move(spec)), value_(std::clamp(value, kMin, kMax)),
      onChanged_(std::move(onChanged)), onChangeEnd_(std::move(onChangeEnd)), label_(std::move(label)) {
    setFixedHeight(kHeight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("حجم الخط"));
    MouseDragScroll::keepOwnDrag(this);  // a drag moves the value, not the sheet around it
}

// Clamps but does not round to a step: 1.2 stays 1.2, and an arrow key then leads to 1.7 or 0.7.
void MushafScaleSlider::setValue(double value) {
    if (dragging_) return;
    const double v = std::clamp(value, kMin, kMax);
    if (v == value_) return;
    value_ = v;
    update();
}

// Leaves 4 px under the thumb: at height 58 the centre is 58 - 10 - 4 = 44, and the bubble above
// fits from 2 to 28.
double MushafScaleSlider::trackY() const { return height() - kThumb / 2 - 4; }

QPointF MushafScaleSlider::positionOf(double value) const {
    // At width 280 the span is 252, so value 1.0 gives t = 0.2 and x = 64.4, or 215.6 in right to
    // left.
    const double t = (std::clamp(value, kMin, kMax) - kMin) / (kMax - kMin);
    const double span = width() - 2.0 * kSidePad;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    return {rtl ? width() - kSidePad - t * span : kSidePad + t * span, trackY()};
}

double MushafScaleSlider::valueAt(double x) const {
    // At least 1, so a very narrow widget cannot cause a division by zero.
    const double span = std::max(1.0, width() - 2.0 * kSidePad);
    double t = std::clamp((x - kSidePad) / span, 0.0, 1.0);
    if (layoutDirection() == Qt::RightToLeft) t = 1 - t;
    const double raw = kMin + t * (kMax - kMin);
    // Snaps to the nearest step: a raw 1.06 is 1.12 steps above kMin, which rounds to 1 and gives
    // 1.0.
    return std::clamp(kMin + std::round((raw - kMin) / kStep) * kStep, kMin, kMax);
}

void MushafScaleSlider::moveTo(double value) {
    // Movement within one step reports nothing. Multiples of 0.5 are exact in a double, so the
    // comparison is reliable.
    if (value == value_) return;
    value_ = value;
    update();
    if (onChanged_) onChanged_(value_);
}

void MushafScaleSlider::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    dragging_ = true;
    moveTo(valueAt(e->position().x()));
    // Needed even when the value did not change, because the bubble appears with the press.
    update();
}

void MushafScaleSlider::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return QWidget::mouseMoveEvent(e);
    moveTo(valueAt(e->position().x()));
}

void MushafScaleSlider::mouseReleaseEvent(QMouseEvent* e) {
    if (!dragging_ || e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
    moveTo(valueAt(e->position().x()));
    // Cleared before onChangeEnd_ runs, so a setValue() made from that callback is not ignored.
    dragging_ = false;
    update();
    if (onChangeEnd_) onChangeEnd_(value_);
}

void MushafScaleSlider::keyPressEvent(QKeyEvent* e) {
    // The arrows follow the reading direction: towards the larger end adds a step.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    double step = 0;
    switch (e->key()) {
    case Qt::Key_Left: step = rtl ? kStep : -kStep; break;
    case Qt::Key_Right: step = rtl ? -kStep : kStep; break;
    case Qt::Key_Up: step = kStep; break;
    case Qt::Key_Down: step = -kStep; break;
    default: return QWidget::keyPressEvent(e);
    }
    const double next = std::clamp(value_ + step, kMin, kMax);
    // At either end of the range a further press reports nothing.
    if (next == value_) return;
    moveTo(next);
    if (onChangeEnd_) onChangeEnd_(value_);
}

void MushafScaleSlider::paintEvent(QPaintEvent*) {
    const GlassPalette& s = spec();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double y = trackY();
    const QPointF lo = positionOf(kMin), hi = positionOf(kMax), at = positionOf(value_);
    const auto track = [&](QPointF a, QPointF b, const QColor& c) {
        // In right to left the larger value has the smaller x, so the ends are sorted to keep the
        // width from going negative.
        const double l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
        p.fillPath(glass_paint::roundedPath(QRectF(l, y - kTrack / 2, r - l, kTrack), kTrack / 2), c);
    };
    track(lo, hi, withAlpha(s.accent, kInactiveAlpha));
    track(lo, at, s.accent);
    p.setPen(QPen(s.onAccent, 2));
    p.setBrush(s.accent);
    p.drawEllipse(at, kThumb / 2, kThumb / 2);
    if (hasFocus() && !dragging_) {
        p.setPen(QPen(withAlpha(s.accent, 0.4), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, kThumb / 2 + 3, kThumb / 2 + 3);
    }
    if (dragging_ && label_) {
        const QRectF bubble(at.x() - kIndicator.width() / 2, y - kThumb / 2 - kIndicatorGap - kIndicator.height(),
                            kIndicator.width(), kIndicator.height());
        p.setPen(Qt::NoPen);
        p.setBrush(s.accent);
        p.drawRoundedRect(bubble, kIndicatorRadius, kIndicatorRadius);
        glass_paint::drawLine(p, bubble, label_(value_), s.rowTitleStyle().withColor(s.onAccent), Qt::AlignCenter,
                              Qt::LeftToRight);
    }
}

}  // namespace app
