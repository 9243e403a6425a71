/*
 * A countdown timer page: a ring with the time left, reset and start/pause buttons, preset lengths
 * and a field for custom minutes. The remaining seconds, the chosen total and the running flag are
 * the whole state; presets and the field both load it stopped, and the start button then arms a
 * one-second single shot that rearms itself until nothing is left. Whatever changes that state
 * calls sync() afterwards, which refreshes the buttons and repaints the ring, and the ring reads
 * its values back from the screen while painting. At most one shot is pending at a time, with a
 * zero handle meaning none.
 */
#include "app/presentation/prayer/screens/prayer_timer.screen.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/utils/clock_text.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/prayer/widgets/prayer_tool_parts.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "app/infrastructure/widgets/flow.layout.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/time/clock.h"

#include <QConicalGradient>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {

// The accent and the end of the ring's gradient.
const QColor kAccent(0xFFB9862E);
const QColor kAccentEnd(0xFF8A6210);
constexpr double kDimmedAlpha = 0.4;
constexpr qint64 kTickMs = 1000;
// The ring.
constexpr int kRingSize = 240;
// Leaves room for the stroke: the radius is 240 / 2 − 12 = 108, and half of the 9-pixel pen takes
// it to 112.5, still inside the 120 available.
constexpr double kRingInset = 12;
constexpr double kRingStroke = 9;
constexpr double kTrackAlpha = 0.08;
constexpr double kTimeSize = 40;
constexpr double kStatusSize = 14;
// The buttons.
constexpr int kResetSize = 52;
constexpr int kStartSize = 76;
constexpr int kButtonGap = 24;
// The presets and the custom row.
constexpr int kPresetGap = 10;
constexpr double kCustomMaxWidth = 440;
constexpr double kPrayerTimerSideMargin = 20;
constexpr int kFieldHeight = 44;
constexpr int kSectionGap = 24;
constexpr int kBodyPadding = 24;

// The ring, the time left in its middle and the status under it.
class TimerRing final : public QWidget {
public:
    // The ring keeps no copy of the countdown, only a pointer to the screen whose widget tree
    // holds it, so a state change shows up only once sync() asks for a repaint.
    explicit TimerRing(const PrayerTimerScreen* screen, QWidget* parent) : QWidget(parent), screen_(screen) {
        setFixedSize(kRingSize, kRingSize);
        onThemeChanged(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeData& t = AppTheme::of(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c = QRectF(rect()).center();
        const double radius = width() / 2.0 - kRingInset;
        const QRectF circle(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
        p.setPen(QPen(withAlphaF(t.colorScheme.onSurface, kTrackAlpha), kRingStroke));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
        // With nothing left the coloured arc is skipped altogether, because a zero-length arc with
        // round caps could still leave a dot at the top.
        const double progress = std::clamp(screen_->progress(), 0.0, 1.0);
        if (progress > 0) {
            // Clockwise from the top; Qt's sweep runs the other way, so its stops are reversed.
            QConicalGradient g(c, 90);
            g.setColorAt(0, kAccentEnd);
            g.setColorAt(1, kAccent);
            QPen pen(QBrush(g), kRingStroke, Qt::SolidLine, Qt::RoundCap);
            p.setPen(pen);
            // Qt measures arcs in sixteenths of a degree, counter-clockwise when positive. The arc
            // starts at 90 * 16 = 1440, the top, and a negative span runs clockwise: a progress of
            // 0.25 gives −1440, a quarter turn. A full ring is drawn as a closed ellipse, so no
            // caps overlap at the top.
            if (progress >= 1) p.drawEllipse(circle);
            else p.drawArc(circle, 90 * 16, -int(std::round(progress * 360 * 16)));
        }
        p.setPen(t.colorScheme.onSurface);
        p.setFont(toolFont(this, kTimeSize, 700));
        drawTabularText(p, PrayerTimerScreen::_fmt(screen_->remaining()), QRectF(0, c.y() - 34, width(), 48), Qt::AlignHCenter);
        p.setPen(t.appColors.textMuted);
        p.setFont(toolFont(this, kStatusSize, 500));
        drawPageText(p, QRectF(0, c.y() + 18, width(), 24), Qt::AlignCenter, screen_->statusText(), layoutDirection());
    }

private:
    const PrayerTimerScreen* screen_;
};

}  // namespace

// The label is display text and the number is the length in seconds; nothing ties them together,
// so change both at once. The array size is part of the type and must follow the number of
// entries.
const std::array<PrayerTimerScreen::Preset, 5> PrayerTimerScreen::kPresets{{
    {"دقيقة", 60},
    {"٥ دقائق", 300},
    {"١٠ دقائق", 600},
    {"١٥ دقائق", 900},
    {"٣٠ دقائق", 1800},
}};

PrayerTimerScreen::PrayerTimerScreen(QWidget* parent) : QWidget(parent), page_(new PrayerToolPage(QStringLiteral("المؤقت"), kAccent)) {
    setObjectName(QStringLiteral("prayerTimer"));
    setLayoutDirection(Qt::RightToLeft);
    auto* outer = cardColumn(this, {});
    outer->addWidget(page_);

    auto* area = plainScrollArea(nullptr, {.clearViewport = false});
    area->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto* content = new QWidget;
    auto* column = cardColumn(content, QMargins(kBodyPadding, kBodyPadding, kBodyPadding, kBodyPadding), kSectionGap);
    // Centred vertically whenever it fits.
    column->addStretch(1);

    ring_ = new TimerRing(this, content);
    column->addWidget(ring_, 0, Qt::AlignHCenter);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(kButtonGap);
    buttons->addStretch(1);
    resetButton_ = new ToolRoundButton(QStringLiteral("refresh-cw"), kResetSize, [this] { _reset(); });
    resetButton_->setOutlined(true);
    resetButton_->setAccessibleName(QStringLiteral("إعادة الضبط"));
    start_ = new ToolRoundButton(QStringLiteral("play"), kStartSize, [this] { _toggle(); });
    // An empty box as wide as the reset button balances the row, so the start button sits exactly
    // in the centre: 52 + 24 + 76 + 24 + 52.
    auto* spacer = new QWidget;
    spacer->setFixedSize(kResetSize, kResetSize);
    buttons->addWidget(resetButton_, 0, Qt::AlignVCenter);
    buttons->addWidget(start_, 0, Qt::AlignVCenter);
    buttons->addWidget(spacer, 0, Qt::AlignVCenter);
    buttons->addStretch(1);
    column->addLayout(buttons);

    auto* presetBox = new QWidget;
    auto* flow = new FlowLayout(presetBox, kPresetGap, kPresetGap, Qt::AlignHCenter);
    for (const Preset& preset : kPresets) {
        const qint64 seconds = preset.seconds;
        auto* b = new ToolPillButton(QString::fromUtf8(preset.label), kAccent, false, [this, seconds] { _setPreset(seconds); });
        flow->addWidget(b);
        presets_ << b;
    }
    column->addWidget(presetBox);

    customRow_ = new QWidget;
    auto* row = cardRow(customRow_, {}, kPresetGap);
    field_ = new QLineEdit;
    field_->setAlignment(Qt::AlignCenter);
    field_->setPlaceholderText(QStringLiteral("عدد الدقائق"));
    field_->setFixedHeight(kFieldHeight);
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
    // Only the digits 0 to 9: anything else typed or pasted is dropped.
    field_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field_));
    field_->setAccessibleName(QStringLiteral("عدد الدقائق"));
    auto* suffix = new ToolText(QStringLiteral("دقيقة"), 14, 500, &ToolText::muted);
    set_ = new ToolPillButton(QStringLiteral("تعيين"), kAccent, true, [this] { _addCustom(); });
    set_->setFixedHeight(kFieldHeight);
    connect(field_, &QLineEdit::returnPressed, this, [this] { _addCustom(); });
    row->addWidget(field_, 1);
    row->addWidget(suffix);
    row->addWidget(set_);
    auto* customLine = new QHBoxLayout;
    customLine->addStretch(1);
    customLine->addWidget(customRow_);
    customLine->addStretch(1);
    column->addLayout(customLine);
    column->addStretch(1);

    // The content already has its layout here, which QScrollArea requires before setWidget(); the
    // area then owns the content.
    area->setWidget(content);
    page_->setBody(area);
    // Comes last because sync() uses the ring and both round buttons, which must exist by now.
    sync();
}

// The pending shot's callback captures this, so it is cancelled before the screen goes away.
PrayerTimerScreen::~PrayerTimerScreen() { cancelTicker(); }

double PrayerTimerScreen::customRowWidth(double available) {
    if (WindowClasses::fromConstraints(available) == WindowClass::compact) return std::max(0.0, available - 2 * kPrayerTimerSideMargin);
    return std::min(kCustomMaxWidth, available - 2 * kPrayerTimerSideMargin);
}

void PrayerTimerScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Within the body's padding, so that the page never scrolls sideways.
    customRow_->setFixedWidth(int(std::min(customRowWidth(width()), double(width() - 2 * kBodyPadding))));
}

// The total is zero before the first choice and after a reset, so it is tested before dividing.
// With 75 of 300 seconds left the result is 0.25.
double PrayerTimerScreen::progress() const { return total_ != 0 ? double(remaining_) / double(total_) : 0.0; }

QString PrayerTimerScreen::statusText() const {
    if (running_) return QStringLiteral("جارٍ العد التنازلي...");
    return remaining_ <= 0 ? QStringLiteral("اختر مدة") : QStringLiteral("متوقف");
}

QString PrayerTimerScreen::_fmt(qint64 seconds) { return clockHhMmSs(seconds); }

void PrayerTimerScreen::cancelTicker() {
    if (ticker_) platform::Clock::current().cancel(ticker_);
    ticker_ = 0;
}

void PrayerTimerScreen::schedule() {
    ticker_ = platform::Clock::current().singleShot(kTickMs, this, [this] {
        // The handle is cleared before tick() because tick() may call schedule(), which stores a
        // new one; clearing it afterwards would lose the handle of the next shot and leave it
        // impossible to cancel.
        ticker_ = 0;
        tick();
    });
}

// Replaces any countdown in progress and leaves the new one stopped at a full ring, waiting for
// the start button.
void PrayerTimerScreen::_setPreset(qint64 seconds) {
    cancelTicker();
    running_ = false;
    remaining_ = total_ = seconds;
    sync();
}

void PrayerTimerScreen::_addCustom() {
    bool ok = false;
    const qint64 minutes = field_->text().toLongLong(&ok);
    // Empty text and numbers too large for 64 bits both fail the conversion, and zero is refused
    // here. In each case the current countdown stays untouched.
    if (!ok || minutes <= 0) return;
    // A longer entry is refused like an unreadable one: the field keeps it for correction.
    if (minutes > kMaxMinutes) return;
    _setPreset(minutes * 60);
    field_->clear();
    if (QWidget* focused = focusWidget()) focused->clearFocus();
    field_->clearFocus();
}

void PrayerTimerScreen::_toggle() {
    // Nothing to count: before a choice, after a reset or once the time has run out, the start
    // button does nothing until a length is set. Pausing is still let through.
    if (!running_ && remaining_ == 0) return;
    running_ = !running_;
    // Drops the pending shot both when pausing and before arming a new one, so two never run
    // together. Seconds are taken off only by completed ticks, so the part of a second elapsed
    // before a pause is not deducted.
    cancelTicker();
    // Each start begins a fresh one-second period.
    if (running_) schedule();
    sync();
}

void PrayerTimerScreen::tick() {
    remaining_ -= 1;
    if (remaining_ > 0) {
        schedule();
        sync();
        return;
    }
    // The total is left as it was, so the ring is empty because 0 is divided by it, and the status
    // asks for a new length. Only _reset() clears the total as well.
    cancelTicker();
    running_ = false;
    sync();
    GetSnackbars::shortSnackbar(QStringLiteral("انتهى الوقت"));
}

void PrayerTimerScreen::_reset() {
    cancelTicker();
    running_ = false;
    remaining_ = 0;
    total_ = 0;
    sync();
}

void PrayerTimerScreen::sync() {
    // Dims the start button when no time is left. This is only its look; the refusal to start is
    // in _toggle().
    const bool active = remaining_ != 0 || running_;
    // The icon and the accessible name give the action a press will perform, not the current
    // state: pause while running, play while stopped.
    start_->setIcon(running_ ? QStringLiteral("pause") : QStringLiteral("play"));
    start_->setFill(active ? kAccent : withAlphaF(kAccent, kDimmedAlpha), Qt::white);
    start_->setAccessibleName(running_ ? QStringLiteral("إيقاف مؤقت") : QStringLiteral("بدء"));
    resetButton_->setFill(kAccent, kAccent);
    ring_->update();
}

}  // namespace app
