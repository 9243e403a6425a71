/*
 * Paints the certificate look and the competition button. CertPaper turns one dark-or-light flag
 * into colours, and the CertArt functions draw shapes with whatever QPainter they are given,
 * saving and restoring its state so the caller's pen, brush and clip survive. The small widgets
 * add only a size and a paintEvent that hands their rectangle to the matching CertArt function.
 * CompetitionButton draws itself: its sizeHint and paintEvent share the same font, icon size, gap
 * and padding, so a change to one must be made in the other.
 */
#include "app/presentation/shared/competition/competition.style.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "app/infrastructure/widgets/page_text.h"
#include "platform/views/svg_icon.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace app {

namespace {
// The paper
constexpr QRgb kFoilLight = 0xFFE65100, kFoilDark = 0xFFFFD54F;
constexpr QRgb kInkLight = 0xFF1B3350, kInkDark = 0xFFF3EDE2;
constexpr QRgb kGroundLightFrom = 0xFFFFFFFF, kGroundLightTo = 0xFFF7F3EA;
constexpr QRgb kGroundDarkFrom = 0xFF272521, kGroundDarkTo = 0xFF1C1B17;
constexpr double kInkFaint = 0.62;
constexpr double kFrame = 0.24;
constexpr QRgb kWatermarkBase = 0xFFE65100;
constexpr double kWatermarkLight = 0.07, kWatermarkDark = 0.12;
constexpr double kShadowLight = 0.16, kShadowDark = 0.30;
constexpr double kBorderLight = 0.40, kBorderDark = 0.45;
// The band and the rule
constexpr QRgb kBandGreen = 0xFF3CB44B, kBandBlue = 0xFF4363D8, kBandCoral = 0xFFF25D5A;
// Qt limits a corner radius to half the side, so on a bar 2 high the radius of 2 acts as 1 and the
// ends become half circles.
constexpr double kRuleHeight = 2;
constexpr double kRuleRadius = 2;
// The diamond
constexpr double kDiamondSide = 7;
// The seal
constexpr double kGlowDrop = 3;
// A share of half the seal's width, as are the rosette and ring values below; the drop and the
// sigma are plain lengths that do not grow with the seal.
constexpr double kGlowShare = 0.78;
constexpr double kGlowAlpha = 0.38;
constexpr double kGlowSigma = 10;
// Ten points for each of the 14 scallops, so every crest and every trough falls exactly on a
// point. Keep this a multiple of twice kScallops, or the scallops come out uneven.
constexpr int kRosettePoints = 140;
// Base plus wave is 1.00, so the crests just touch the edge of the area; base minus wave, 0.86, is
// the depth of the troughs.
constexpr double kRosetteBase = 0.93, kRosetteWave = 0.07;
constexpr int kScallops = 14;
constexpr QRgb kSealFrom = 0xFFFFB300, kSealTo = 0xFFE65100;
constexpr double kRingShare = 0.7;
constexpr double kRingAlpha = 0.55;
// The seal widget keeps room around the seal for its glow.
constexpr double kSealMargin = 14;
// The buttons
constexpr double kButtonIcon = 20;
constexpr double kCompetitionStyleButtonGap = 8;
constexpr double kButtonPadding = 14;
constexpr double kOutlineAlpha = 0.5;

// Multiplies the colour's own alpha instead of replacing it, so the constants need their leading
// FF to come out opaque at alpha 1.
QColor rgba(QRgb c, double alpha = 1) {
    QColor q = QColor::fromRgba(c);
    q.setAlphaF(q.alphaF() * alpha);
    return q;
}
}  // namespace

// Reads the theme once and keeps only the flag: a stored CertPaper does not follow a later theme
// change, so take a new one when painting.
CertPaper CertPaper::of(const QWidget* widget) { return CertPaper(AppTheme::of(widget).isDark()); }
QColor CertPaper::foil() const { return rgba(dark_ ? kFoilDark : kFoilLight); }
QColor CertPaper::ink() const { return rgba(dark_ ? kInkDark : kInkLight); }
QColor CertPaper::groundFrom() const { return rgba(dark_ ? kGroundDarkFrom : kGroundLightFrom); }
QColor CertPaper::groundTo() const { return rgba(dark_ ? kGroundDarkTo : kGroundLightTo); }
QColor CertPaper::inkFaint() const { return fadedBy(ink(), kInkFaint); }
QColor CertPaper::frame() const { return fadedBy(foil(), kFrame); }
// Watermark and shadow keep the same orange in both themes; only the opacity rises on dark paper.
QColor CertPaper::watermark() const { return rgba(kWatermarkBase, dark_ ? kWatermarkDark : kWatermarkLight); }
QColor CertPaper::shadow() const { return rgba(kWatermarkBase, dark_ ? kShadowDark : kShadowLight); }
QColor CertPaper::border() const { return fadedBy(foil(), dark_ ? kBorderDark : kBorderLight); }

namespace CertArt {

// Clips to a shape with rounded top corners and square bottom ones, then fills three plain
// rectangles, so the bands need no rounding of their own.
void paintTriBar(QPainter& p, const QRectF& box, double radius, Qt::LayoutDirection direction) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Only the top corners are rounded, so the radius may use the full height but just half the
    // width, where the two arcs would meet. A box 120 by 6 with radius 14 gets 6.
    const double r = std::min({radius, box.height(), box.width() / 2});
    shape.moveTo(box.left(), box.bottom());
    shape.lineTo(box.left(), box.top() + r);
    // Qt counts angles anticlockwise from the right: start at 180, the left side, and sweep -90 to
    // reach the top.
    shape.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
    shape.lineTo(box.right() - r, box.top());
    shape.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    shape.lineTo(box.right(), box.bottom());
    shape.closeSubpath();
    // Intersecting keeps a clip the caller has already set; replacing it could paint outside that
    // region.
    p.setClipPath(shape, Qt::IntersectClip);
    const QRgb bands[3] = {kBandGreen, kBandBlue, kBandCoral};
    const double third = box.width() / 3;
    for (int i = 0; i < 3; ++i) {
        // The first band sits at the start side: the right in right-to-left text.
        const int slot = direction == Qt::RightToLeft ? 2 - i : i;
        const double left = box.left() + slot * third;
        // The last slot ends at the box's own edge, so rounding in the division leaves no sliver.
        // The test is on the slot, not the band, because in right-to-left text the first band lies
        // there.
        const double right = slot == 2 ? box.right() : left + third;
        p.fillRect(QRectF(left, box.top(), right - left, box.height()), rgba(bands[i]));
    }
    p.restore();
}

void paintRule(QPainter& p, QPointF topLeft, double width) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(rgba(kBandCoral));
    p.drawRoundedRect(QRectF(topLeft, QSizeF(width, kRuleHeight)), kRuleRadius, kRuleRadius);
    p.restore();
}

void paintDiamond(QPainter& p, QPointF centre, const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Move first, then turn: the square is drawn around the origin, so it rotates about its own
    // centre.
    p.translate(centre);
    p.rotate(45);
    p.fillRect(QRectF(-kDiamondSide / 2, -kDiamondSide / 2, kDiamondSide, kDiamondSide), color);
    p.restore();
}

SealRadii sealRadii(double width) {
    const double half = width / 2;
    // The values fill SealRadii by position, so their order must match the struct. A width of 100
    // gives glow 39, rosette 43 to 50, ring 35 and drop 3.
    return {kGlowShare * half, (kRosetteBase - kRosetteWave) * half, (kRosetteBase + kRosetteWave) * half, kRingShare * half,
            kGlowDrop};
}

// Paints from back to front: the rosette covers the middle of the glow, and the ring lies on the
// rosette. The radii come from the width alone, hence the need for a square area.
void paintSeal(QPainter& p, const QRectF& area) {
    const double w = area.width();
    const QPointF c = area.center();
    const SealRadii radii = sealRadii(w);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // 1. The glow: a blurred disc, drawn as the blur's radial profile (half strength at the edge).
    {
        const QPointF g = c + QPointF(0, radii.glowDrop);
        // The fade runs two sigmas to either side of the disc's edge. For a width of 100 the edge
        // is at 39, so full colour holds up to 19, half is left at 39 and nothing at 59.
        const double outer = radii.glow + 2 * kGlowSigma;
        QRadialGradient glow(g, outer);
        const QColor full = rgba(kSealFrom, kGlowAlpha);
        glow.setColorAt(0, full);
        // In a seal narrower than about 51 the fade is longer than the disc's radius; without the
        // limit the stop would be negative, which QGradient rejects.
        glow.setColorAt(std::max(0.0, (radii.glow - 2 * kGlowSigma) / outer), full);
        glow.setColorAt(radii.glow / outer, fadedBy(full, 0.5));
        glow.setColorAt(1, fadedBy(full, 0));
        p.setBrush(glow);
        p.drawEllipse(g, outer, outer);
    }
    // 2. The rosette: fourteen scallops through 141 points.
    QPainterPath rosette;
    // The last step, k equal to kRosettePoints, comes back to the starting angle, so the outline
    // is complete before it is closed.
    for (int k = 0; k <= kRosettePoints; ++k) {
        const double t = double(k) / kRosettePoints * 2 * M_PI;
        const double r = (kRosetteBase + kRosetteWave * std::cos(kScallops * t)) * w / 2;
        const QPointF pt = c + QPointF(std::cos(t), std::sin(t)) * r;
        if (k == 0) rosette.moveTo(pt);
        else rosette.lineTo(pt);
    }
    rosette.closeSubpath();
    QLinearGradient fill(area.topLeft(), area.bottomRight());
    fill.setColorAt(0, rgba(kSealFrom));
    fill.setColorAt(1, rgba(kSealTo));
    p.fillPath(rosette, fill);
    // 3. The ring.
    p.setBrush(Qt::NoBrush);
    // The brush had to be cleared first: the glow's gradient is still set, and drawEllipse would
    // fill the ring with it.
    p.setPen(QPen(rgba(0xFFFFFFFF, kRingAlpha), 1));
    p.drawEllipse(c, radii.ring, radii.ring);
    p.restore();
}

}  // namespace CertArt

CertTriBar::CertTriBar(double height, double radius, QWidget* parent) : QWidget(parent), height_(height), radius_(radius) {
    // Rounded up so that a fractional height is not cut off; paintEvent then fills the whole
    // rounded rectangle.
    setFixedHeight(int(std::ceil(height)));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}
QSize CertTriBar::sizeHint() const { return {120, int(std::ceil(height_))}; }
void CertTriBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    CertArt::paintTriBar(p, QRectF(rect()), radius_, layoutDirection());
}

// Here width is the argument; in paintEvent width() is the widget's own rounded-up size, so the
// bar fills the widget.
CertRule::CertRule(double width, QWidget* parent) : QWidget(parent) { setFixedSize(int(std::ceil(width)), int(kRuleHeight)); }
void CertRule::paintEvent(QPaintEvent*) {
    QPainter p(this);
    CertArt::paintRule(p, QPointF(0, 0), width());
}

CertDiamond::CertDiamond(QColor color, QWidget* parent) : QWidget(parent), color_(color) {
    // The turned square reaches 7 × √2 across.
    setFixedSize(10, 10);
}
void CertDiamond::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // QRectF gives the true middle, (5, 5) in a 10 by 10 widget; QRect::center() would round it to
    // (4, 4) and shift the diamond.
    CertArt::paintDiamond(p, QRectF(rect()).center(), color_);
}

SealPainter::SealPainter(double size, QString icon, double iconSize, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), iconSize_(iconSize) {
    // Size 100 makes a widget of 128. The glow then reaches 39 + 20 + 3 = 62 below the centre,
    // inside the 64 there. Raise the margin if the sigma or the drop grows.
    setFixedSize(int(size + 2 * kSealMargin), int(size + 2 * kSealMargin));
    // Clicks pass through to the widget underneath, so the seal can lie on top of something
    // clickable.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}
void SealPainter::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF area = QRectF(rect()).adjusted(kSealMargin, kSealMargin, -kSealMargin, -kSealMargin);
    CertArt::paintSeal(p, area);
    if (!icon_.isEmpty()) {
        const QRectF box(area.center() - QPointF(iconSize_ / 2, iconSize_ / 2), QSizeF(iconSize_, iconSize_));
        platform::SvgIcon::paint(p, appIconPath(icon_), Qt::white, box);
    }
}

CompetitionButton::CompetitionButton(QString icon, QString label, bool filled, QColor color, QWidget* parent)
    : PaintedButton(label, parent), icon_(std::move(icon)), filled_(filled), color_(color) {
    setFocusPolicy(Qt::StrongFocus);
    // With a fixed vertical policy the height is the one sizeHint gives, minHeight_.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void CompetitionButton::setIconName(QString icon) {
    icon_ = std::move(icon);
    update();
}
void CompetitionButton::setLabel(QString label) {
    setText(label);
    setAccessibleName(label);
    // The width in sizeHint depends on the text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QSize CompetitionButton::sizeHint() const {
    QFont f = AppTheme::of(this).textTheme.labelLarge.withWeight(QFont::Bold).font();
    const int textW = QFontMetrics(f).horizontalAdvance(text());
    // A label 60 wide with an icon gives 60 + 28 + 28 + 8 = 124. The final 8 covers the 2 that
    // paintEvent takes off for its inset and leaves 6 spare, so the label is not elided at this
    // size.
    return {int(textW + (icon_.isEmpty() ? 0 : kButtonIcon + kCompetitionStyleButtonGap) + 2 * kButtonPadding + 8), minHeight_};
}
// Narrower than many labels need: a layout may squeeze the button, and paintEvent then shortens
// the text.
QSize CompetitionButton::minimumSizeHint() const { return {80, minHeight_}; }

// QAbstractButton clicks on Space; this adds Return and Enter. Returning early leaves the event
// accepted, so it does not travel on to a parent widget.
void CompetitionButton::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void CompetitionButton::paintEvent(QPaintEvent*) {
    const ThemeData& t = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the outer half of the 1.2 wide outline.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool on = isEnabled();
    QColor content = filled_ ? QColor(Qt::white) : color_;
    if (!on) content = fadedBy(t.colorScheme.onSurfaceVariant, 0.6);
    if (filled_) {
        QColor fill = on ? color_ : fadedBy(t.colorScheme.outline, 0.25);
        if (on && isDown()) fill = fill.darker(110);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
    } else {
        p.setPen(QPen(on ? fadedBy(color_, kOutlineAlpha) : t.colorScheme.outlineVariant, 1.2));
        p.setBrush(isDown() ? fadedBy(color_, 0.08) : QColor(Qt::transparent));
    }
    p.drawRoundedRect(box, radius_, radius_);
    if (hasFocus()) {
        p.setPen(QPen(fadedBy(color_, 0.9), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(-0.5, -0.5, 0.5, 0.5), radius_ + 1, radius_ + 1);
    }
    QFont f = t.textTheme.labelLarge.withWeight(QFont::Bold).font();
    p.setFont(f);
    const QFontMetricsF fm(f);
    const double iconW = icon_.isEmpty() ? 0 : kButtonIcon + kCompetitionStyleButtonGap;
    // At the minimum width of 80 with an icon, 78 - 28 - 28 = 22 is left for the label. A narrower
    // button can make this negative, hence the limit at 0 below.
    const double avail = box.width() - 2 * kButtonPadding - iconW;
    const QString label = fm.elidedText(text(), Qt::ElideRight, std::max(0.0, avail));
    const double total = iconW + fm.horizontalAdvance(label);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon first in reading order: at the right in right-to-left text.
    double x = box.center().x() + (rtl ? total / 2 : -total / 2);
    // x is the edge where the next item starts, and it moves in reading order. With the centre at
    // 100 and a total of 90, left-to-right text puts the icon at 55 to 75 and the label from 83;
    // right-to-left puts the icon at 125 to 145 and the label's right edge at 117.
    if (!icon_.isEmpty()) {
        const QRectF ib(rtl ? x - kButtonIcon : x, box.center().y() - kButtonIcon / 2, kButtonIcon, kButtonIcon);
        platform::SvgIcon::paint(p, appIconPath(icon_), content, ib);
        x += rtl ? -iconW : iconW;
    }
    p.setPen(content);
    const double tw = fm.horizontalAdvance(label);
    // The rectangle below is already placed for the direction; AlignAbsolute stops Qt from
    // mirroring the left alignment in right-to-left text.
    QTextOption o(Qt::AlignVCenter | Qt::AlignAbsolute | Qt::AlignLeft);
    o.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    drawPageText(p, QRectF(rtl ? x - tw : x, box.top(), tw + 1, box.height()), label, o, layoutDirection());
}

}  // namespace app
