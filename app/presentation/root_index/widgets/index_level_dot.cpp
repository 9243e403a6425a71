/*
 * Folds a learning level into a rung from 0 to 3, paints that rung as a dot, and shows hover
 * tooltips after a delay. The dot widget and rows that draw without a widget share one static
 * paint routine, so they look the same. The tooltip filters its own events: entering starts a
 * timer, and leaving or pressing goes through cancel, which clears both the pending timer and a
 * tip already on screen.
 */
#include "app/presentation/root_index/widgets/index_level_dot.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "platform/time/clock.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {
// The dot
constexpr double kRingWidth = 1.4;
// Multiplies the alpha the faint text colour already has, rather than replacing it.
constexpr double kRingOpacity = 0.5;
constexpr QRgb kReadingColor = 0xFF4363D8;
constexpr QRgb kUnderstandingColor = 0xFFD9A406;
constexpr QRgb kMasteryColor = 0xFF3CB44B;
constexpr double kGlowOpacity = 0.45;
constexpr double kGlowBlur = 7;
}  // namespace

// Rounding comes before clamping, so 1.4 gives 1, 2.5 gives 3, and negative levels end at 0.
int indexLevelRung(LearningLevel level) {
    const double v = level.value_or(0);
    return std::clamp(int(std::round(v)), 0, 3);  // std::round rounds halves away from zero
}

std::optional<QColor> indexRungColor(int rung) {
    switch (rung) {
    case 1: return QColor::fromRgba(kReadingColor);
    case 2: return QColor::fromRgba(kUnderstandingColor);
    case 3: return QColor::fromRgba(kMasteryColor);
    default: return std::nullopt;
    }
}

QString indexRungName(int rung) {
    switch (rung) {
    case 1: return QStringLiteral("قراءة");
    case 2: return QStringLiteral("فهم");
    case 3: return QStringLiteral("تمكّن");
    default: return QStringLiteral("لم تبدأ");
    }
}

IndexLevelDot::IndexLevelDot(LearningLevel level, QWidget* parent) : QWidget(parent), level_(level) {
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_TranslucentBackground);
    onThemeChanged(this);
}

void IndexLevelDot::setLevel(LearningLevel level) {
    if (level_ == level) return;
    level_ = level;
    update();
}

QSize IndexLevelDot::sizeHint() const { return QSize(kSize, kSize); }

// Saves and restores the painter, so a row that paints a dot midway keeps its own pen, brush and
// hints.
void IndexLevelDot::paint(QPainter& p, QPointF at, int rung, const QWidget* themeOf) {
    const ThemeData& theme = AppTheme::of(themeOf);
    const QRectF box(at, QSizeF(kSize, kSize));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (const auto fill = indexRungColor(rung)) {
        if (rung == 3) {
            // A soft glow: rings of falling opacity out to the blur radius.
            QColor glow = theme.appColors.success;
            // Steps through i = 7, 5, 3, 1 with alphas from about 0.019 to 0.131. The discs
            // overlap, so the glow thickens towards the dot, and the widest reaches 3.5 pixels
            // beyond the box on each side.
            for (int i = int(kGlowBlur); i > 0; i -= 2) {
                glow.setAlphaF(kGlowOpacity * (1.0 - double(i) / (kGlowBlur + 1)) / 3);
                p.setPen(Qt::NoPen);
                p.setBrush(glow);
                p.drawEllipse(box.adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0));
            }
        }
        p.setPen(Qt::NoPen);
        p.setBrush(*fill);
        p.drawEllipse(box);
    } else {
        p.setPen(QPen(withAlpha(theme.appColors.textFaint, kRingOpacity * theme.appColors.textFaint.alphaF()), kRingWidth));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so moving in by half its width (0.7) keeps the ring's
        // outer edge within the box.
        const double inset = kRingWidth / 2;
        p.drawEllipse(box.adjusted(inset, inset, -inset, -inset));
    }
    p.restore();
}

void IndexLevelDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint(p, QPointF(0, 0), rung(), this);
}

IndexTooltip::IndexTooltip(QString message, bool enabled, QWidget* child, QWidget* parent)
    : QWidget(parent), message_(std::move(message)), enabled_(enabled), child_(child) {
    auto* layout = cardColumn(this, {});
    if (child_) {
        layout->addWidget(child_);
        child_->setAttribute(Qt::WA_Hover);
    }
    // Whether the tooltip works is settled here once: if it starts disabled or with an empty
    // message, a later setMessage does not switch it on.
    if (enabled_ && !message_.isEmpty()) installEventFilter(this);
}

// QToolTip is shared by the whole application, so the text is hidden only if this widget showed
// it.
void IndexTooltip::cancel() {
    if (timer_) platform::Clock::current().cancel(*timer_);
    timer_.reset();
    if (showing_) QToolTip::hideText();
    showing_ = false;
}

bool IndexTooltip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this) {
        switch (event->type()) {
        case QEvent::Enter:
            // Clears any earlier wait first, so at most one timer is pending.
            cancel();
            timer_ = platform::Clock::current().singleShot(kWaitMs, this, [this] {
                // The timer has fired, so its id is forgotten and cancel will not use it again.
                // The message is read now, which lets a setMessage made during the wait take
                // effect.
                timer_.reset();
                showing_ = true;
                QToolTip::showText(QCursor::pos(), message_, this);
            });
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin: cancel(); break;
        case QEvent::ToolTip: return true;  // our own wait, not the style's
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace app
