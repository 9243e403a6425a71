/*
 * Draws an open arc whose start angle comes from the ticker's elapsed time, so a tick only asks
 * for a repaint. The ticker is started on show and stopped on hide.
 */
#include "app/infrastructure/widgets/busy_ring.widget.h"

#include <QPainter>

namespace app {

namespace {
constexpr int kTurnMs = 1000;
constexpr int kArcDegrees = 270;
}  // namespace

BusyRing::BusyRing(int size, double stroke, ColorOf color, QWidget* parent)
    : QWidget(parent), stroke_(stroke), color_(std::move(color)) {
    setObjectName(QStringLiteral("busyRing"));
    setFixedSize(size, size);
    connect(&ticker_, &platform::Ticker::tick, this, [this] { update(); });
    onThemeChanged(this);
}

void BusyRing::showEvent(QShowEvent*) { ticker_.start(); }
void BusyRing::hideEvent(QHideEvent*) { ticker_.stop(); }

void BusyRing::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color_ ? color_(t) : t.colorScheme.primary, stroke_, Qt::SolidLine, Qt::RoundCap));
    const double turn = double(ticker_.elapsed() % kTurnMs) / kTurnMs * 360.0;
    const double m = stroke_;
    // QPainter takes sixteenths of a degree, counter-clockwise, so the negative start turns the
    // ring clockwise: 250 ms gives a turn of 90 and a start of -1440.
    p.drawArc(QRectF(m, m, width() - 2 * m, height() - 2 * m), int(-turn * 16), kArcDegrees * 16);
}

}  // namespace app
