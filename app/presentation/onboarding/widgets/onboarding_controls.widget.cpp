/*
 * Implements the pressable controls of the onboarding on one shared base. A key press, a pointer
 * release inside the control or the accessibility action ends in onActivate, which the owner
 * assigns; the subclasses add look and size. The owner pushes state in through setInert,
 * setOpacity, setLook, setColour and setLabel, and the paint handlers read it back. Inertness is
 * kept in a widget attribute, which the accessibility state reads too.
 */
#include "app/presentation/onboarding/widgets/onboarding_controls.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/onboarding/widgets/onboarding_stage.painter.h"
#include "platform/accessibility/semantics.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

namespace app {

namespace {

// The dots.
constexpr double kDotHeight = 8, kDotRadius = 4, kDotWideWidth = 26, kDotFocusRadius = 8;
const char kDotLabel[] = "صفحة ";

// The main button.
constexpr double kOnboardingControlsButtonHeight = 52, kButtonRadius = 16, kButtonFontSize = 17;
constexpr double kPressedScale = 0.98;
constexpr int kPressMs = 150;
constexpr double kButtonShadow = 0.7, kButtonShadowDy = 14, kButtonShadowBlur = 28, kButtonShadowSpread = -12;

// The skip pill.
constexpr double kSkipFontSize = 13, kSkipBorder = 1.5, kSkipPadH = 14, kSkipPadV = 5, kSkipOpacity = 0.8;
const char kSkipLabel[] = "تخطّي";

constexpr double kFocusRingWidth = 2;

}  // namespace

OnboardingPressable::OnboardingPressable(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    onThemeChanged(this);
    // onActivate is looked up when the action runs, so it can be assigned after construction and
    // may stay empty.
    platform::Semantics s = platform::Semantics::button([this] {
        if (onActivate) onActivate();
    });
    s.enabled = [this] { return !testAttribute(Qt::WA_TransparentForMouseEvents); };
    platform::declareSemantics(this, std::move(s));
}

// Changing the focus policy does not take focus away from a widget that has it, so focus is handed
// to the parent; otherwise Enter would still activate an inert control. A focused control
// therefore needs a parent here.
void OnboardingPressable::setInert(bool inert) {
    setAttribute(Qt::WA_TransparentForMouseEvents, inert);
    setFocusPolicy(inert ? Qt::NoFocus : Qt::StrongFocus);
    if (inert && hasFocus()) parentWidget()->setFocus();
}

void OnboardingPressable::setOpacity(double opacity) {
    // The hidden state is compared as well as the number: opacity_ starts at 1, so setOpacity(1)
    // on a control not yet shown must still get through to setVisible.
    if (opacity == opacity_ && isHidden() == (opacity <= 0)) return;
    opacity_ = opacity;
    setVisible(opacity > 0);
    update();
}

void OnboardingPressable::activate() {
    if (onActivate) onActivate();
}

void OnboardingPressable::keyPressEvent(QKeyEvent* event) {
    const int k = event->key();
    // Auto-repeat is left out so that holding Enter activates once. Other keys go to the base
    // handler, which leaves them unaccepted for the parent.
    if (!event->isAutoRepeat() && (k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space)) {
        event->accept();
        activate();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OnboardingPressable::mousePressEvent(QMouseEvent* event) {
    // Accepting keeps the press from reaching the parent, which handles mouse events itself.
    event->accept();
    pressed_ = true;
    pressedChanged(true);
}

void OnboardingPressable::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // Qt sends the release to the pressed widget even when the pointer has left it, so the press
    // is always undone here, while the action needs the pointer back inside.
    if (!pressed_) return;
    pressed_ = false;
    pressedChanged(false);
    if (rect().contains(event->position().toPoint())) activate();
}

void OnboardingPressable::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void OnboardingPressable::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

void OnboardingPressable::paintFocusRing(QPainter& p, const QRectF& shape, double radius, const QColor& colour) const {
    if (!hasFocus()) return;
    p.setPen(QPen(colour, kFocusRingWidth));
    p.setBrush(Qt::NoBrush);
    const double r = std::min(radius, shape.height() / 2);
    // A stroke is centred on its path, so insetting by half of its width of 2 keeps the ring
    // within the shape.
    p.drawRoundedRect(shape.adjusted(1, 1, -1, -1), r, r);
}

OnboardingDot::OnboardingDot(int page, QWidget* parent) : OnboardingPressable(parent) {
    setObjectName(QStringLiteral("onboardingDot%1").arg(page));
    // Pages count from 0 in the object name and from 1 in the spoken name.
    setAccessibleName(QString::fromUtf8(kDotLabel) + QString::number(page + 1));
    // A choice, unlike the base's plain button, can report which dot is current; current_ is read
    // at each query.
    platform::Semantics s = platform::Semantics::choice(QAccessible::Button, [this] { return current_; }, [this] {
        if (onActivate) onActivate();
    });
    s.enabled = [this] { return !testAttribute(Qt::WA_TransparentForMouseEvents); };
    platform::declareSemantics(this, std::move(s));
}

void OnboardingDot::setLook(double width, QColor colour, bool current) {
    width_ = width;
    colour_ = colour;
    if (current != current_) {
        // Stored before the announcement, so a reader that asks back gets the new state. The check
        // keeps width changes during an animation silent.
        current_ = current;
        platform::announceStateChange(this);
    }
    updateGeometry();
    // The size takes effect at once, which layoutControls relies on when it adds up the dots'
    // widths.
    setFixedSize(sizeHint());
    update();
}

QSize OnboardingDot::sizeHint() const {
    // The widget is rounded to whole pixels while the painted dot keeps its fraction: a width of
    // 21.5 gives a widget of 28 by 24.
    return QSize(qRound(width_) + 2 * kHitH, int(kDotHeight) + 2 * kHitV);
}

void OnboardingDot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    const QRectF dot(kHitH, kHitV, width_, kDotHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    p.drawRoundedRect(dot, kDotRadius, kDotRadius);
    QColor ring = colour_;
    // The dot's own alpha can be as low as 0.25, too faint for a focus mark, so the ring uses the
    // opaque colour.
    ring.setAlphaF(1);
    paintFocusRing(p, dot.adjusted(-2, -2, 2, 2), kDotFocusRadius, ring);
}

OnboardingPrimaryButton::OnboardingPrimaryButton(QWidget* parent) : OnboardingPressable(parent) {
    setObjectName("onboardingNext");
    connect(&scale_, &AnimatedValue::changed, this, qOverload<>(&QWidget::update));
}

void OnboardingPrimaryButton::setLabel(const QString& label) {
    label_ = label;
    setAccessibleName(label);
    update();
}

void OnboardingPrimaryButton::setColour(QColor colour) {
    colour_ = colour;
    update();
}

QSize OnboardingPrimaryButton::sizeHint() const { return QSize(360, int(kOnboardingControlsButtonHeight)); }

void OnboardingPrimaryButton::pressedChanged(bool down) {
    // A duration of 0 makes animateTo jump, so reduced motion keeps the pressed look without the
    // movement.
    scale_.animateTo(down ? kPressedScale : 1.0, reduceMotion_ ? 0 : kPressMs, OnboardingCurves::of(OnboardingCurves::onboarding));
}

void OnboardingPrimaryButton::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity_);
    // The shadow hangs below the box: the box keeps a margin for it inside the widget.
    const QRectF box(0, 0, width(), kOnboardingControlsButtonHeight);
    const QPointF c = box.center();
    p.translate(c);
    p.scale(scale_.value(), scale_.value());
    p.translate(-c);
    QColor glow = colour_;
    glow.setAlphaF(kButtonShadow / 6);
    p.setPen(Qt::NoPen);
    // The negative spread shrinks the box by 12 a side: 0 to 52 becomes 12 to 40, then 26 to 54
    // after the shift. The widest layer adds 14 and ends at 68, which the widget's extra height
    // must hold.
    const QRectF shadowBase = box.adjusted(-kButtonShadowSpread, -kButtonShadowSpread, kButtonShadowSpread, kButtonShadowSpread)
                                  .translated(0, kButtonShadowDy);
    // Five equal faint layers of growing size imitate a blur: the middle lies under all five and
    // reaches about 0.46 alpha, the rim under one.
    for (int i = 5; i >= 1; --i) {
        const double g = kButtonShadowBlur / 2 * i / 5;
        p.setBrush(glow);
        p.drawRoundedRect(shadowBase.adjusted(-g, -g, g, g), kButtonRadius + g, kButtonRadius + g);
    }
    p.setBrush(colour_);
    p.drawRoundedRect(box, kButtonRadius, kButtonRadius);
    p.setFont(onboardingFont(theme.textTheme.titleSmall, kButtonFontSize, 800));
    p.setPen(Qt::white);
    drawPageText(p, box, Qt::AlignCenter, label_, layoutDirection());
    paintFocusRing(p, box, kButtonRadius, theme.appColors.foreground);
}

OnboardingSkipButton::OnboardingSkipButton(QWidget* parent) : OnboardingPressable(parent) {
    setObjectName("onboardingSkip");
    setAccessibleName(QString::fromUtf8(kSkipLabel));
}

// Measured with the same font that paintEvent sets; the two must stay alike or the label no longer
// fits the pill.
QSize OnboardingSkipButton::sizeHint() const {
    const QFont f = onboardingFont(AppTheme::of(this).textTheme.labelMedium, kSkipFontSize, 700);
    QFontMetricsF m(f);
    return QSize(qCeil(m.horizontalAdvance(QString::fromUtf8(kSkipLabel)) + 2 * kSkipPadH + 2 * kSkipBorder),
                 qCeil(m.height() + 2 * kSkipPadV + 2 * kSkipBorder));
}

void OnboardingSkipButton::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(kSkipOpacity * opacity_);
    const QRectF pill = QRectF(rect()).adjusted(kSkipBorder / 2, kSkipBorder / 2, -kSkipBorder / 2, -kSkipBorder / 2);
    p.setPen(QPen(theme.appColors.foreground, kSkipBorder));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
    p.setFont(onboardingFont(theme.textTheme.labelMedium, kSkipFontSize, 700));
    p.setPen(theme.appColors.foreground);
    drawPageText(p, pill, Qt::AlignCenter, QString::fromUtf8(kSkipLabel), layoutDirection());
    // The pill and its text are dimmed to 0.8 of the fade, but the focus ring is not.
    p.setOpacity(opacity_);
    paintFocusRing(p, QRectF(rect()), height() / 2.0, theme.appColors.foreground);
}

}  // namespace app
