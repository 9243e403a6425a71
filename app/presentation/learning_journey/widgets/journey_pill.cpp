/*
 * Draws a rounded label button whose text shortens when space is tight, and runs its callback on a
 * left click released inside it. That callback alone decides whether the pill is interactive: the
 * cursor, the press handling and the availability reported to accessibility all test it. Measuring
 * and painting use the same padding constants, so a change to one has to be matched in the other.
 */
#include "app/presentation/learning_journey/widgets/journey_pill.h"

#include "platform/accessibility/semantics.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/shared/journey/tap_ripple.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace app {

namespace {
constexpr int kIcon = 16;
constexpr int kJourneyPillIconGap = 4;
constexpr int kFilledPadH = 18;
constexpr int kFilledPadV = 10;
constexpr int kTintedPadH = 10;
constexpr int kTintedPadV = 4;
constexpr double kTintAlpha = 0.10;
constexpr double kHoverAlpha = 0.06;
}  // namespace

JourneyPill::JourneyPill(QString text, QString icon, bool filled, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), ripple_(new TapRipple(this)), text_(std::move(text)), icon_(std::move(icon)), filled_(filled),
      onTap_(std::move(onTap)) {
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Hover tracking repaints the pill when the pointer enters or leaves, which the underMouse()
    // tints in paintEvent depend on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    onThemeChanged(this);
    // Read by its text (it paints it); pressed as a tap when it takes one.
    platform::Semantics s = platform::Semantics::button(
        [this] {
            if (onTap_) onTap_();
        },
        [this] { return text_; });
    s.actions.first().available = [this] { return bool(onTap_); };
    platform::declareSemantics(this, std::move(s));
}

QSize JourneyPill::sizeHint() const {
    const QFontMetrics fm(font());
    const int icon = icon_.isEmpty() ? 0 : kIcon + kJourneyPillIconGap;
    const int padH = filled_ ? kFilledPadH : kTintedPadH;
    const int padV = filled_ ? kFilledPadV : kTintedPadV;
    // The extra 2 px cover the half-pixel insets and the truncation to int in paintEvent: a 60 px
    // text in a tinted pill with an icon asks for 60 + 20 + 20 + 2 = 102 px, which leaves 61 for
    // the text.
    return {fm.horizontalAdvance(text_) + icon + padH * 2 + 2, std::max(fm.height(), kIcon) + padV * 2};
}

// Lets a layout squeeze a long pill down to 80 px, where paintEvent elides the text; a shorter
// pill keeps its full width.
QSize JourneyPill::minimumSizeHint() const {
    const QSize full = sizeHint();
    return {std::min(full.width(), 80), full.height()};
}

void JourneyPill::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = t.colorScheme.primary;
    if (!filled_) fill.setAlphaF(kTintAlpha + (underMouse() && onTap_ ? kHoverAlpha : 0));
    else if (underMouse()) fill = fill.lighter(108);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    const QColor ink = filled_ ? t.colorScheme.onPrimary : t.colorScheme.primary;
    QPainterPath shape;
    shape.addRoundedRect(r, r.height() / 2, r.height() / 2);
    ripple_->paint(p, shape, ink);
    const int padH = filled_ ? kFilledPadH : kTintedPadH;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF textRect = r.adjusted(padH, 0, -padH, 0);
    if (!icon_.isEmpty()) {
        const bool leads = icon_ == QLatin1String("eye");
        // An eye in right-to-left text compares true with true and goes right; another icon there
        // compares false with true and goes left.
        const bool atRight = leads == rtl;  // leading is the right edge in right-to-left text
        const QRectF iconRect(atRight ? textRect.right() - kIcon : textRect.left(), r.center().y() - kIcon / 2.0, kIcon, kIcon);
        platform::SvgIcon::paint(p, appIconPath(icon_), ink, iconRect);
        textRect = atRight ? textRect.adjusted(0, 0, -(kIcon + kJourneyPillIconGap), 0) : textRect.adjusted(kIcon + kJourneyPillIconGap, 0, 0, 0);
    }
    p.setFont(font());
    p.setPen(ink);
    const QString shown = QFontMetrics(font()).elidedText(text_, Qt::ElideRight, int(textRect.width()));
    drawPageText(p, textRect, Qt::AlignVCenter | Qt::AlignHCenter, shown, layoutDirection());
}

void JourneyPill::mousePressEvent(QMouseEvent* e) {
    // Without an action the base class ignores the press, so the parent can receive it.
    if (!onTap_) return QWidget::mousePressEvent(e);
    e->accept();
    if (e->button() == Qt::LeftButton) ripple_->press(e->position());
}

void JourneyPill::mouseReleaseEvent(QMouseEvent* e) {
    // The ripple ends on a release outside the pill too, where the callback isn't run, so dragging
    // off cancels the click.
    ripple_->release();
    if (e->button() == Qt::LeftButton && onTap_ && rect().contains(e->position().toPoint())) {
        e->accept();
        onTap_();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

}  // namespace app
