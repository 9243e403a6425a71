/*
 * Paints a turning three-quarter ring: a tick only asks for a repaint, and the paint takes the
 * angle from the elapsed time, so missed ticks cause no drift.
 */
#include "app/infrastructure/widgets/loading_arc.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "platform/views/ticker.h"

#include <QPainter>

namespace app {

namespace {
constexpr int kSize = 32;
constexpr double kStroke = 3;
constexpr int kLoadingArcTurnMs = 1000;
constexpr int kSweepDegrees = 270;
}  // namespace

LoadingArc::LoadingArc(QString objectName, QWidget* parent) : QWidget(parent), ticker_(new platform::Ticker(this)) {
    setObjectName(objectName);
    setFixedSize(kSize, kSize);
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64) { update(); });
    ticker_->start();
}

void LoadingArc::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppTheme::of(this).colorScheme.primary, kStroke, Qt::SolidLine, Qt::RoundCap));
    // At 250 this gives 90 degrees, and at 1250 again 90. Qt's arcs run counter-clockwise in
    // sixteenths of a degree, hence the minus and the 16 below.
    const int start = int(ticker_->elapsed() * 360 / kLoadingArcTurnMs % 360);
    p.drawArc(QRectF(rect()).adjusted(kStroke, kStroke, -kStroke, -kStroke), -start * 16, kSweepDegrees * 16);
}

}  // namespace app
