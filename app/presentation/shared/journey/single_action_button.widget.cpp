/*
 * Draws a round action button and runs its action, with its look derived from two things: whether
 * onTap_ holds a function, and fill_, the share of the armed look drawn now. setOnTap keeps the
 * action and the enabled state in step, while setArmed moves fill_ by a tween, or at once under
 * reduced motion. Each repaint works out shadow, fill, ripple, icon and label from these, in that
 * order from back to front.
 */
#include "app/presentation/shared/journey/single_action_button.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/shared/journey/tap_ripple.h"
#include "platform/views/curves.h"
#include "platform/views/svg_icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace app {

namespace {

// The button
constexpr int kCircle = 48;
constexpr int kButtonIcon = 22;
constexpr int kButtonWidth = 64;
constexpr int kLabelGap = 4;
constexpr double kRestFillAlpha = 0.14;
constexpr double kDisabledAlpha = 0.40;
constexpr double kShadowAlpha = 0.45;
constexpr int kShadowBlur = 10;

}  // namespace

// A button created armed starts with fill_ at 1, so it appears filled without an animation.
SingleActionButton::SingleActionButton(QString icon, QString label, QColor color, std::function<void()> onTap, bool armed,
                                       std::optional<QString> keyHint, QWidget* parent)
    : QAbstractButton(parent), ripple_(new TapRipple(this)), icon_(std::move(icon)), color_(color), armed_(armed),
      fill_(armed ? 1 : 0) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it and Space presses it; a click leaves the focus on the deck and its keys.
    setFocusPolicy(Qt::TabFocus);
    if (keyHint) setToolTip(label + QStringLiteral("  ") + *keyHint);
    setOnTap(std::move(onTap));
    // The action is looked up at the click, so setOnTap can replace it without a new connection.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap_) onTap_();
    });
    onThemeChanged(this);
}

void SingleActionButton::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    setEnabled(bool(onTap_));
    update();
}

void SingleActionButton::setArmed(bool armed) {
    if (armed == armed_) return;
    armed_ = armed;
    const double target = armed ? 1 : 0;
    if (AppTheme::instance().reduceMotion.peek()) {
        fill_ = target;
        update();
        return;
    }
    // The tween starts from the value drawn now: disarmed at 0.4 on the way up, the fill runs back
    // from 0.4 without a jump.
    tween_.run({fill_, target, kFillMs, platform::Curves::easeOut}, [this](double v) {
        fill_ = v;
        update();
    });
}

QColor SingleActionButton::effectiveColor() const {
    if (onTap_) return color_;
    // The theme is read at each call, so the grey of a button without an action follows a theme
    // change on the next paint.
    QColor c = AppTheme::of(this).colorScheme.onSurfaceVariant;
    c.setAlphaF(kDisabledAlpha);
    return c;
}

QSize SingleActionButton::sizeHint() const {
    const QFontMetrics fm(appTextTheme().labelSmall.withWeight(700).font());
    // A label 70 wide gives 78, one 40 wide the minimum of 64. The font must be the one paintEvent
    // uses, or the label may not fit.
    return {std::max(kButtonWidth, fm.horizontalAdvance(text()) + 8), kCircle + kLabelGap + fm.height() + kShadowBlur / 2};
}

void SingleActionButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = effectiveColor();
    const QRectF circle((width() - kCircle) / 2.0, 0, kCircle, kCircle);
    if (fill_ > 0) {
        // Stacked ellipses stand in for a blur. With i from 10 down to 2 the widest has alpha 0
        // and the smallest, fully armed, 0.45 * 0.8 / 3 = 0.12, so the shadow fades outwards.
        for (int i = kShadowBlur; i > 0; i -= 2) {
            QColor s = c;
            s.setAlphaF(kShadowAlpha * fill_ * (1.0 - double(i) / kShadowBlur) / 3);
            p.setPen(Qt::NoPen);
            p.setBrush(s);
            p.drawEllipse(circle.translated(0, 3).adjusted(-i / 2.0, -i / 2.0, i / 2.0, i / 2.0));
        }
    }
    QColor rest = c;
    // The alpha is multiplied, not replaced, so a disabled button stays fainter at rest: 0.40 *
    // 0.14 = 0.056.
    rest.setAlphaF(c.alphaF() * kRestFillAlpha);
    QColor fill = lerpColor(rest, c, fill_);
    if (isDown()) fill = fill.darker(110);
    else if (underMouse() && onTap_) fill.setAlphaF(std::min(1.0, fill.alphaF() + 0.08));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    QPainterPath round;
    round.addEllipse(circle);
    // Ripple and icon turn white from half fill on, since the colour itself would fade into the
    // filled circle.
    ripple_->paint(p, round, fill_ >= 0.5 ? QColor(Qt::white) : c);
    const QColor iconColor = fill_ >= 0.5 ? QColor(Qt::white) : c;
    const QRectF iconRect(circle.center().x() - kButtonIcon / 2.0, circle.center().y() - kButtonIcon / 2.0, kButtonIcon,
                          kButtonIcon);
    platform::SvgIcon::paint(p, appIconPath(icon_), iconColor, iconRect);
    p.setFont(appTextTheme().labelSmall.withWeight(700).font());
    p.setPen(c);
    drawPageText(p, QRectF(0, kCircle + kLabelGap, width(), height() - kCircle - kLabelGap), Qt::AlignHCenter | Qt::AlignTop,
                 text(), layoutDirection());
}

void SingleActionButton::mousePressEvent(QMouseEvent* e) {
    QAbstractButton::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && onTap_) ripple_->press(e->position());
}

void SingleActionButton::mouseReleaseEvent(QMouseEvent* e) {
    QAbstractButton::mouseReleaseEvent(e);
    ripple_->release();
}

}  // namespace app
