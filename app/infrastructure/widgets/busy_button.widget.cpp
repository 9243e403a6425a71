#include "app/infrastructure/widgets/busy_button.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "platform/views/ticker.h"

#include <QPainter>

#include <utility>

namespace app {

namespace {
// The spinner.
constexpr double kStrokeWidth = 2.4;
constexpr int kSweepDegrees = 270;
constexpr double kDegreesPerMs = 0.36;  // one turn a second
}  // namespace

BusyButton::BusyButton(const QString& label, QWidget* parent)
    : QPushButton(label, parent), label_(label), ticker_(new platform::Ticker(this)) {
    setCursor(Qt::PointingHandCursor);
    connect(ticker_, &platform::Ticker::tick, this, [this] { update(); });
    onThemeChanged(this);
}

void BusyButton::setLabel(const QString& label) {
    label_ = label;
    if (!busy_) setText(label_);
}

void BusyButton::setBusy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    // The label stays for the accessible name; only its drawing goes, and the icon's with it.
    setText(busy_ ? QString() : label_);
    if (busy_) {
        icon_ = icon();
        setIcon(QIcon());
    } else if (!icon_.isNull()) {
        setIcon(std::exchange(icon_, QIcon()));
    }
    setAccessibleName(label_);
    if (busy_) ticker_->start();
    else ticker_->stop();
    update();
}

void BusyButton::paintEvent(QPaintEvent* e) {
    QPushButton::paintEvent(e);
    if (!busy_) return;
    const ThemeData& t = AppTheme::of(this);
    const QString variant = property("variant").toString();
    // Filled buttons carry on-primary text; outlined and text buttons the primary colour. A
    // disabled button dims its label, and so its spinner.
    QColor ink = variant.isEmpty() ? t.colorScheme.onPrimary : t.colorScheme.primary;
    if (!isEnabled()) ink = withAlpha(t.colorScheme.onSurface, 0.38);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, kStrokeWidth, Qt::SolidLine, Qt::RoundCap));
    const double inset = kStrokeWidth / 2;
    const QRectF r((width() - kSpinnerSize) / 2.0 + inset, (height() - kSpinnerSize) / 2.0 + inset,
                   kSpinnerSize - kStrokeWidth, kSpinnerSize - kStrokeWidth);
    const int start = int(ticker_->elapsed() * kDegreesPerMs) % 360;
    p.drawArc(r, -start * 16, kSweepDegrees * 16);
}

}  // namespace app
