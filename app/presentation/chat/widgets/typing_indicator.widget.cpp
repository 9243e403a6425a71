/*
 * Paints three dots that bounce in turn. Each tick asks for a repaint, and paintEvent turns the
 * ticker's elapsed time into one phase from 0 up to 1 that the three dots share. lift() delays
 * that phase per dot, so no position is stored between frames.
 */
#include "app/presentation/chat/widgets/typing_indicator.widget.h"

#include "app/infrastructure/theme/app_theme.h"

#include <QPainter>

#include <cmath>

namespace app {

namespace {
// The box is 6 dots wide and 3 high; each dot has 0.3 of its size on either side.
constexpr double kBoxWidthDots = 6;
constexpr double kBoxHeightDots = 3;
constexpr double kMarginDots = 0.3;
// This lift plus the dot itself fills the box height of 3 dots, so the two constants change
// together.
constexpr double kLiftDots = 2;
}  // namespace

TypingIndicator::TypingIndicator(double dotSize, QWidget* parent) : QWidget(parent), dot_(dotSize) {
    setObjectName(QStringLiteral("typingIndicator"));
    setFixedSize(sizeHint());
    connect(&ticker_, &platform::Ticker::tick, this, qOverload<>(&QWidget::update));
    onThemeChanged(this);
}

QSize TypingIndicator::sizeHint() const {
    return {int(std::ceil(dot_ * kBoxWidthDots)), int(std::ceil(dot_ * kBoxHeightDots))};
}

double TypingIndicator::lift(double s, int i, double t) {
    // fmod keeps the sign: dot 2 at t = 0.1 gives -0.2, which wraps to 0.8, the end of its
    // previous bounce.
    double p = std::fmod(t - kDotDelay * i, 1.0);
    if (p < 0) p += 1.0;
    // Both halves reach kLiftDots * s at p = 0.5, so the curve has no jump there.
    if (p < 0.5) {
        const double x = 2 * p;
        return kLiftDots * s * (1 - std::pow(1 - x, 3));
    }
    const double x = 2 * (1 - p);
    return kLiftDots * s * x * x * x;
}

void TypingIndicator::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::of(this).colorScheme.primary);
    const double t = double(ticker_.elapsed() % kPeriodMs) / kPeriodMs;
    const double cell = dot_ * (1 + 2 * kMarginDots);
    const double start = (width() - 3 * cell) / 2;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (int i = 0; i < 3; ++i) {
        const int slot = rtl ? 2 - i : i;  // dot 0 stands at the start side
        const double x = start + slot * cell + dot_ * kMarginDots;
        const double y = height() - dot_ - lift(dot_, i, t);
        p.drawEllipse(QRectF(x, y, dot_, dot_));
    }
}

}  // namespace app
