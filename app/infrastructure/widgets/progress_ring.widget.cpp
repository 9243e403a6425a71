/*
 * Paints a ring that is either a fixed share of a circle or an arc turned by a ticker. setValue()
 * picks between the two, and sync() starts or stops the ticker to match. Each tick stores its time
 * in phase_, from which paintEvent() works out the angle.
 */
#include "app/infrastructure/widgets/progress_ring.widget.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace app {

namespace {

// One turn of the indeterminate arc, and its length in sixteenths of a degree.
constexpr qint64 kTurnMs = 1200;
constexpr int kIndeterminateSpan = 100 * 16;

}  // namespace

ProgressRing::ProgressRing(int size, double stroke, ColorOf color, QWidget* parent)
    : QWidget(parent), size_(size), stroke_(stroke), color_(std::move(color)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&ticker_, &platform::Ticker::tick, this, [this](qint64 ms) {
        phase_ = ms;
        update();
    });
    onThemeChanged(this);
}

void ProgressRing::setValue(std::optional<double> value) {
    if (value) value = std::clamp(*value, 0.0, 1.0);
    value_ = value;
    sync();
    update();
}

void ProgressRing::sync() {
    // Ticks run only with no value, while visible and without reduced motion, so a hidden ring
    // costs nothing.
    const bool spin = !value_ && isVisible() && !AppTheme::instance().reduceMotion.peek();
    if (spin && !ticker_.isActive()) ticker_.start();
    else if (!spin && ticker_.isActive()) ticker_.stop();
}

void ProgressRing::showEvent(QShowEvent*) { sync(); }
void ProgressRing::hideEvent(QHideEvent*) { sync(); }

void ProgressRing::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    const QColor color = color_ ? color_(t) : t.colorScheme.primary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the stroke lies outside the box, so the inset keeps it from being cut at the edge.
    const double inset = stroke_ / 2 + 0.5;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPen pen(color, stroke_, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    if (value_) {
        QColor track = color;
        track.setAlphaF(0.2);
        p.setPen(QPen(track, stroke_));
        p.drawEllipse(box);
        p.setPen(pen);
        // Qt counts from three o'clock in sixteenths of a degree and negative spans run clockwise:
        // 0.25 draws -1440, a quarter turn from the top.
        p.drawArc(box, 90 * 16, -int(*value_ * 360 * 16));
        return;
    }
    // At 300 ms of a 1200 ms turn the start has moved 90 degrees clockwise, from the top to three
    // o'clock.
    const int start = 90 * 16 - int((phase_ % kTurnMs) * 360 * 16 / kTurnMs);
    p.drawArc(box, start, -kIndeterminateSpan);
}

}  // namespace app
