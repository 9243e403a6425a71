/*
 * Draws three custom-painted widgets, a round button, a legend with a hint line and a disc in
 * flight, each from the current theme and its own stored state. Setters store values and ask for a
 * repaint, and the painting code reads them back. The footer runs its own fade with a tween, while
 * the leaf has no timer: its caller sets the path with setFlight and then moves it with setValue.
 * The leaf's geometry comes from poseAt, which depends on its arguments and constants alone, so
 * painting and callers get the same pose for the same value.
 */
#include "app/presentation/roots/widgets/tree/tree_controls.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/roots/widgets/tree/roots_tree_canvas.widget.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace app {

namespace {

// The zoom button.
constexpr double kShadowAlpha = 0.22, kShadowOffset = 1.5, kHoverWash = 0.06;
// The footer.
constexpr double kDot = 8, kLegendGap = 14, kDotGap = 5, kRingBorder = 1.4;
constexpr double kLegendText = 12, kHintText = 12;
constexpr double kFooterPad = 8, kLineGap = 4;
constexpr QRgb kFamiliarGold = 0xFFC9A227;
// The flying leaf.
constexpr double kRise = 52, kDip = 34, kSwing = 64;
constexpr double kMinScale = 0.18, kMaxScale = 0.95;
constexpr double kWobble = 0.24, kWobbleTurns = 1.6;
constexpr double kLabelFrom = 0.62, kLabelSpan = 0.38, kLabelOutRate = 2.4;
constexpr double kBorder = 3, kShadowBlur = 10, kTreeControlsShadowOpacity = 0.4;
constexpr double kLetterSize = 20;

// Rounds to a whole pixel because setPixelSize takes an int. The footer's sizeHint and paintEvent
// both take their fonts from here, which keeps measured and painted text the same size.
QFont sized(const QWidget* w, double px, int weight) {
    QFont f = AppTheme::of(w).font();
    f.setPixelSize(int(std::round(px)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

}  // namespace

TreeZoomButton::TreeZoomButton(QString iconName, QString tooltip, QWidget* parent)
    : QAbstractButton(parent), icon_(std::move(iconName)) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
    setFixedSize(kSize, kSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    onThemeChanged(this);
}

void TreeZoomButton::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The insets turn the 40 px square into a 36 px circle from y = 1 to y = 37, so the shadow,
    // moved down by 1.5, ends at 38.5 and is not cut off.
    const QRectF disc = QRectF(rect()).adjusted(2, 1, -2, -3);
    if (isEnabled()) {
        QColor shadow(0, 0, 0);
        shadow.setAlphaF(float(kShadowAlpha));
        p.setPen(Qt::NoPen);
        p.setBrush(shadow);
        p.drawEllipse(disc.translated(0, kShadowOffset));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(theme.colorScheme.surface);
    p.drawEllipse(disc);
    if (isEnabled() && (underMouse() || isDown())) {
        QColor wash = theme.colorScheme.onSurface;
        wash.setAlphaF(float(isDown() ? kHoverWash * 2 : kHoverWash));
        p.setBrush(wash);
        p.drawEllipse(disc);
    }
    // Set after the disc is drawn, so only the icon fades on a disabled button and the disc stays
    // solid.
    p.setOpacity(isEnabled() ? 1.0 : kDisabledOpacity);
    const QRectF iconRect(disc.center().x() - kIconSize / 2.0, disc.center().y() - kIconSize / 2.0, kIconSize, kIconSize);
    platform::SvgIcon::paint(p, appIconPath(icon_), theme.colorScheme.onSurface, iconRect);
}

TreeFooter::TreeFooter(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    onThemeChanged(this);
}

// Builds the hint text and compares it with the present one. Repeated calls with the same values
// return early and do not restart a running fade.
void TreeFooter::setValues(int shown, int total, bool zoomed, bool hasBuds, bool buttonHint) {
    const QString hint = zoomed ? QStringLiteral("ظاهر ") + QString::number(shown) + QStringLiteral(" من ") +
                                      QString::number(total) + QStringLiteral(" — انقر ورقةً لتعرف جذرها")
                         : buttonHint ? QStringLiteral("قرّب بزرّي + و − لترى بقيّة جذورك")
                                      : QStringLiteral("قرّب بإصبعين لترى بقيّة جذورك");
    // Checked before the hint comparison, because the buds can change while the hint stays the
    // same.
    if (hasBuds != hasBuds_) {
        hasBuds_ = hasBuds;
        update();
    }
    if (hint == hint_) return;
    const bool first = hint_.isEmpty();
    previousHint_ = hint_;
    hint_ = hint;
    // The first hint has nothing to fade from. Stopping the tween keeps an earlier fade from
    // writing to fade_ after it was set to its end value.
    if (first || AppTheme::instance().reduceMotion.peek()) {
        fade_ = 1;
        fader_.stop();
        update();
        return;
    }
    fade_ = 0;
    fader_.run(platform::Tween{0, 1, kFadeMs, platform::Curves::easeInOut}, [this](double v) {
        fade_ = v;
        update();
    });
}

// The order matters: paintEvent pairs the first three labels with its three colours by index and
// draws an entry after them as a ring.
QStringList TreeFooter::legend() const {
    QStringList out{treeLevelLabel(0), treeLevelLabel(1), treeLevelLabel(2)};
    if (hasBuds_) out << QStringLiteral("مقترح");
    return out;
}

// Adds up the same lines and gaps that paintEvent lays out, so a change to one needs the other.
// The vertical policy is Fixed, which makes this height binding.
QSize TreeFooter::sizeHint() const {
    const QFontMetricsF legend(sized(this, kLegendText, 600)), hint(sized(this, kHintText, 500));
    return QSize(320, int(std::ceil(kFooterPad * 2 + legend.height() + kLineGap + hint.height())));
}

void TreeFooter::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QFont legendFont = sized(this, kLegendText, 600);
    const QFontMetricsF lm(legendFont);
    const QColor colours[3] = {theme.colorScheme.primary, QColor::fromRgba(kFamiliarGold), theme.appColors.success};
    const QStringList labels = legend();
    // Right to left: the first entry at the right.
    double total = 0;
    // Three labels of 40 px give 3 * 53 + 2 * 14 = 187. In a width of 320, x then starts at 253.5
    // and the last label ends at 66.5, which centres the row.
    for (const QString& l : labels) total += kDot + kDotGap + lm.horizontalAdvance(l);
    total += kLegendGap * (labels.size() - 1);
    double x = (width() + total) / 2;
    const double y = kFooterPad;
    p.setFont(legendFont);
    for (int i = 0; i < labels.size(); ++i) {
        const double tw = lm.horizontalAdvance(labels[i]);
        const QRectF dot(x - kDot, y + (lm.height() - kDot) / 2, kDot, kDot);
        if (i < 3) {
            p.setPen(Qt::NoPen);
            p.setBrush(colours[i]);
        } else {
            p.setPen(QPen(theme.colorScheme.primary, kRingBorder));
            p.setBrush(Qt::NoBrush);
        }
        p.drawEllipse(dot);
        p.setPen(theme.colorScheme.onSurfaceVariant);
        drawPageText(p, QRectF(x - kDot - kDotGap - tw, y, tw, lm.height()), Qt::AlignCenter, labels[i], layoutDirection());
        x -= kDot + kDotGap + tw + kLegendGap;
    }
    const QFont hintFont = sized(this, kHintText, 500);
    p.setFont(hintFont);
    const QRectF line(0, y + lm.height() + kLineGap, width(), QFontMetricsF(hintFont).height());
    QColor ink = theme.colorScheme.onSurfaceVariant;
    // Both hints share one rectangle and their opacities add up to 1: at fade_ 0.25 the old text
    // is drawn at 0.75 and the new one at 0.25.
    auto drawHint = [&](const QString& text, double opacity) {
        if (text.isEmpty() || opacity <= 0) return;
        QColor c = ink;
        c.setAlphaF(float(c.alphaF() * opacity));
        p.setPen(c);
        drawPageText(p, line, Qt::AlignCenter, text, layoutDirection());
    };
    drawHint(previousHint_, 1 - fade_);
    drawHint(hint_, fade_);
}

FlyingLeaf::FlyingLeaf(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    onThemeChanged(this);
}

// Leaves t_ untouched, so a new flight is painted at the last value until setValue is called.
void FlyingLeaf::setFlight(QPointF from, QPointF to, bool back, QColor colour, QString letter, double leafDiameter) {
    from_ = from;
    to_ = to;
    back_ = back;
    colour_ = colour;
    letter_ = std::move(letter);
    diameter_ = leafDiameter;
    update();
}

void FlyingLeaf::setValue(double t) {
    t_ = t;
    update();
}

// Moves the centre along a cubic Bézier curve from one point to the other. The value is clamped
// and eased first, and path, scale, rotation and label all work on the eased t.
FlyingLeaf::Pose FlyingLeaf::poseAt(double value, QPointF from, QPointF to, bool back, double leafDiameter) {
    const double t = platform::Curves::easeInOutCubic.transform(std::clamp(value, 0.0, 1.0));
    // The tree leaf's size relative to the 46 px disc: 23 gives 0.5, while 4.6 gives 0.1 and is
    // raised to 0.18.
    const double s0 = std::clamp(leafDiameter / kDiameter, kMinScale, kMaxScale);
    // Y grows downwards, so the way out first rises by 52 and the way back first dips by 34.
    const QPointF p1 = from + QPointF(0, back ? kDip : -kRise);
    // The curve arrives from the side it started on: from x = 300 to x = 100, side is 1 and the
    // second control point lies at x = 164.
    const double side = from.x() >= to.x() ? 1 : -1;
    const QPointF p2(to.x() + kSwing * side, (from.y() + to.y()) / 2);
    const double u = 1 - t;
    Pose pose;
    pose.centre = from * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + to * (t * t * t);
    pose.scale = back ? 1 + (s0 - 1) * platform::Curves::easeInCubic.transform(t)
                      : s0 + (1 - s0) * platform::Curves::easeOutBack.transform(t);
    // The factor 1 - t * t damps the swing to zero, so the disc lands upright. At t = 0.5 the
    // angle is about 0.106 radians, or 6 degrees.
    pose.rotation = std::sin(M_PI * t * kWobbleTurns) * kWobble * (1 - t * t);
    // On the way out the label appears late, at half opacity when t = 0.81. On the way back it is
    // gone by about t = 0.42.
    pose.labelOpacity = back ? std::clamp(1 - kLabelOutRate * t, 0.0, 1.0) : std::clamp((t - kLabelFrom) / kLabelSpan, 0.0, 1.0);
    return pose;
}

void FlyingLeaf::paintEvent(QPaintEvent*) {
    const ThemeData& theme = AppTheme::of(this);
    const Pose pose = poseAt(t_, from_, to_, back_, diameter_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moving, then turning, then scaling puts the origin at the disc's centre, so all shapes below
    // are drawn around (0, 0) at full size.
    p.translate(pose.centre);
    p.rotate(qRadiansToDegrees(pose.rotation));
    p.scale(pose.scale, pose.scale);
    const double r = kDiameter / 2;
    QColor shadow = colour_;
    shadow.setAlphaF(float(kTreeControlsShadowOpacity * 0.5));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawEllipse(QPointF(0, 3), r + kShadowBlur / 4, r + kShadowBlur / 4);
    p.setBrush(colour_);
    p.drawEllipse(QPointF(0, 0), r, r);
    if (pose.labelOpacity > 0) {
        p.setOpacity(pose.labelOpacity);
        p.setPen(QPen(theme.colorScheme.surface, kBorder));
        p.setBrush(Qt::NoBrush);
        // Pulled in by half the pen width: the 3 px stroke on radius 21.5 ends exactly at the
        // disc's edge of 23.
        p.drawEllipse(QPointF(0, 0), r - kBorder / 2, r - kBorder / 2);
        p.setPen(Qt::white);
        p.setFont(sized(this, kLetterSize, 800));
        drawPageText(p, QRectF(-r, -r, 2 * r, 2 * r), Qt::AlignCenter, letter_, layoutDirection());
    }
}

}  // namespace app
