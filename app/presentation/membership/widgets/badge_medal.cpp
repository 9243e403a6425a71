/*
 * Draws a badge medal as vector layers in a 250-unit square and scales the result to the wanted
 * box. BadgeMedal::of turns an id into colours and an icon through badgeLook, and paint then
 * stacks the face from MedalPainter, the icon and, where asked, the sash. pixmap runs the same
 * paint into a transparent pixmap for callers that keep the result. Sizes in the constants below
 * are fractions of the side, and hexPath gives the faces, the rim and the clips one shared shape
 * at different insets.
 */
#include "app/presentation/membership/widgets/badge_medal.h"

#include "app/infrastructure/theme/color_math.h"
#include "app/presentation/membership/membership.open.h"
#include "app/infrastructure/widgets/app_icon.h"
#include "platform/views/blur.h"
#include "platform/views/svg_icon.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>

#include <QtMath>

#include <cmath>

namespace app {

namespace {

// The same greys as kLockedMedalColor and kLockedMedalDark in the header; to keep them equal,
// change both pairs together.
constexpr QRgb kLockedMain = 0xFF757E86, kLockedDark = 0xFF2A3036;
// On the 250-unit side the icon is 86 units wide and lifted by 8, which leaves room for the star
// slots at y = 185.
constexpr double kIcon = 0.344, kIconShadowDy = 0.01, kIconLift = 0.032;
constexpr double kOuterInset = 0.016, kInnerInset = 0.064, kRimInset = 0.056, kRimWidth = 0.0056, kShadowElevation = 0.056;
constexpr double kSlotStep = 0.12, kSlotRadius = 0.036, kSlotY = 0.74;
constexpr double kSashHeight = 0.108, kSashShift = 0.24, kSashText = 0.06, kSashEdge = 0.004, kClipInset = 0.04, kRimClipInset = 0.02;
constexpr double kSashShadowDy = 0.012, kSashBlur = 0.03;
constexpr QRgb kSashTop = 0xFFF6E4A5, kSashMid = 0xFFDDB44A, kSashBottom = 0xFFB8860B, kSashLight = 0xFFFFF3CE, kSashDark = 0xFF8A6510,
               kSashInk = 0xFF3B2C05;

QColor towardWhite(const QColor& c, double t) { return lerpColor(c, Qt::white, t); }

// Ten points 36 degrees apart, starting straight up, alternate between the tips at r and the
// notches at 0.45 * r; with r = 9 the notches sit at 4.05.
QPainterPath starPath(QPointF c, double r) {
    QPainterPath path;
    for (int k = 0; k < 10; ++k) {
        const double d = k % 2 == 0 ? r : 0.45 * r;
        const double a = qDegreesToRadians(k * 36.0 - 90);
        const QPointF pt(c.x() + d * std::cos(a), c.y() + d * std::sin(a));
        if (k == 0) path.moveTo(pt);
        else path.lineTo(pt);
    }
    path.closeSubpath();
    return path;
}

}  // namespace

// The table is built on the first call and kept. Entries need the 0xFF alpha byte, because of()
// and badgeAccentColor read them with fromRgba, which would turn a missing alpha into a
// transparent colour.
BadgeLook badgeLook(const QString& id) {
    static const QHash<QString, BadgeLook> looks{
        {QStringLiteral("most_frequent"), {QStringLiteral("book-open"), 0xFF4363D8, 0xFF2C43A8}},
        {QStringLiteral("rare"), {QStringLiteral("gem"), 0xFF00A8D8, 0xFF076A88}},
        {QStringLiteral("golden_letter"), {QStringLiteral("sparkles"), 0xFFE0A100, 0xFF8F6700}},
        {QStringLiteral("surahs"), {QStringLiteral("mosque"), 0xFF16A085, 0xFF126E63}},
        {QStringLiteral("meanings"), {QStringLiteral("search"), 0xFF4363D8, 0xFF2C43A8}},
        {QStringLiteral("anagrams"), {QStringLiteral("shuffle"), 0xFF7A3BDE, 0xFF3E1687}},
        {QStringLiteral("swaps"), {QStringLiteral("arrow-left-right"), 0xFFC4256D, 0xFF85164B}},
        {QStringLiteral("quad"), {QStringLiteral("square-four"), 0xFF16A085, 0xFF126E63}},
        {QStringLiteral("streak"), {QStringLiteral("flame"), 0xFFE8721C, 0xFF93400F}},
        {QStringLiteral("best_day"), {QStringLiteral("zap"), 0xFFC4256D, 0xFF85164B}},
        {QStringLiteral("committed"), {QStringLiteral("target-arrow"), 0xFF3CB44B, 0xFF1F7A2B}},
        {QStringLiteral("certificates"), {QStringLiteral("certificate"), 0xFFE0A100, 0xFF8F6700}},
        {QStringLiteral("games"), {QStringLiteral("gamepad-2"), 0xFF7A3BDE, 0xFF3E1687}},
    };
    return looks.value(id, BadgeLook{QStringLiteral("gift"), 0xFF00A8D8, 0xFF076A88});
}

// The hexagon stands on a corner and is sized by the shorter side, so a wide box does not stretch
// it. A corner is cut 0.16 * R before and after the vertex and bridged by a curve with the vertex
// as control point; a 250 box with inset 4 gives R = 121 and a cut of 19.36. The inset has to stay
// below half the shorter side, since at half the edges have no length to divide by.
QPainterPath BadgeMedal::hexPath(QSizeF size, double inset) {
    const double s = std::min(size.width(), size.height());
    const QPointF c(size.width() / 2, size.height() / 2);
    const double R = s / 2 - inset, a = 0.16 * R;
    QPointF v[6];
    for (int i = 0; i < 6; ++i) {
        const double t = qDegreesToRadians(i * 60.0 - 90);
        v[i] = c + QPointF(R * std::cos(t), R * std::sin(t));
    }
    QPainterPath path;
    for (int i = 0; i < 6; ++i) {
        const QPointF A = v[(i + 5) % 6], P = v[i], B = v[(i + 1) % 6];
        const QPointF toA = P - A, toB = B - P;
        const double la = std::hypot(toA.x(), toA.y()), lb = std::hypot(toB.x(), toB.y());
        const QPointF from = P - toA * (a / la), to = P + toB * (a / lb);
        if (i == 0) path.moveTo(from);
        else path.lineTo(from);
        path.quadTo(P, to);
    }
    path.closeSubpath();
    return path;
}

void MedalPainter::paint(QPainter& p, const QSizeF& box) const {
    const double s = std::min(box.width(), box.height());
    const double w = box.width(), h = box.height();
    const QColor main = color, dark = darkColor;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outer = BadgeMedal::hexPath(box, kOuterInset * s), inner = BadgeMedal::hexPath(box, kInnerInset * s);
    // The shadow of the outer face, as a raised shape casts it.
    {
        const double sigma = kShadowElevation * s / 2;
        // Three sigmas of margin give the blur room to fade out before the image edge; at 250
        // units sigma is 7 and pad 21.
        const int pad = int(std::ceil(sigma * 3));
        QImage shade(QSize(int(std::ceil(w)) + 2 * pad, int(std::ceil(h)) + 2 * pad), QImage::Format_ARGB32_Premultiplied);
        shade.fill(Qt::transparent);
        QPainter sp(&shade);
        sp.setRenderHint(QPainter::Antialiasing);
        sp.translate(pad, pad + kShadowElevation * s / 2);
        sp.fillPath(outer, withAlpha(Qt::black, 0.35));
        // The painter has to end before the image it draws on is blurred in place.
        sp.end();
        platform::blurImage(shade, sigma);
        p.drawImage(QPointF(-pad, -pad), shade);
    }
    QLinearGradient og(0, 0, 0, h);
    og.setColorAt(0, towardWhite(main, 0.55));
    og.setColorAt(0.4, main);
    og.setColorAt(1, dark);
    p.fillPath(outer, og);
    QLinearGradient ig(0, 0, w, h);
    if (back) {
        ig.setColorAt(0, towardWhite(main, 0.45));
        ig.setColorAt(0.42, towardWhite(main, 0.20));
        ig.setColorAt(1, main);
    } else {
        ig.setColorAt(0, towardWhite(main, 0.30));
        ig.setColorAt(0.42, main);
        ig.setColorAt(1, dark);
    }
    p.fillPath(inner, ig);
    p.setPen(QPen(withAlpha(Qt::white, 0.28), kRimWidth * s));
    p.setBrush(Qt::NoBrush);
    p.drawPath(BadgeMedal::hexPath(box, kRimInset * s));
    // The sheen over the inner face.
    p.save();
    // The ellipse is wider than the medal and starts above it, so the clip trims it to the inner
    // face; the restore afterwards frees the star slots from the clip.
    p.setClipPath(inner);
    QLinearGradient sg(0, 0, 0, h);
    sg.setColorAt(0, withAlpha(Qt::white, locked || back ? 0.14 : 0.26));
    sg.setColorAt(1, withAlpha(Qt::white, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(sg);
    p.drawEllipse(QRectF(-0.1 * w, -0.42 * h, 1.2 * w, 0.72 * h));
    p.restore();
    if (!back) {
        // The four star slots, the first `stars` filled (slot 0 the leftmost).
        const double d = kSlotStep * s, r = kSlotRadius * s;
        for (int i = 0; i < 4; ++i) {
            // Starting 1.5 steps left of the middle centres the row: on a 250 box the slots lie at
            // x = 80, 110, 140 and 170. With stars = 2 the first two are filled.
            const QPainterPath star = starPath(QPointF(w / 2 - 1.5 * d + i * d, kSlotY * h), r);
            if (i < stars) {
                p.fillPath(star, withAlpha(Qt::white, 0.92));
            } else {
                p.fillPath(star, withAlpha(Qt::black, 0.28));
                p.setPen(QPen(withAlpha(Qt::white, 0.25), kSashEdge * s));
                p.setBrush(Qt::NoBrush);
                p.drawPath(star);
            }
        }
    }
    p.restore();
}

QPainterPath medalHexClip(QSizeF size) { return BadgeMedal::hexPath(size, kClipInset * std::min(size.width(), size.height())); }
QPainterPath medalRimClip(QSizeF size) { return BadgeMedal::hexPath(size, kRimClipInset * std::min(size.width(), size.height())); }

BadgeMedal BadgeMedal::of(const QString& badgeId, int stars, bool locked, bool inDevelopment) {
    const BadgeLook look = badgeLook(badgeId);
    return BadgeMedal{QColor::fromRgba(look.color), QColor::fromRgba(look.darkColor), stars, locked, look.icon, inDevelopment};
}

QPixmap BadgeMedal::pixmap(double side, qreal dpr) const {
    // Rounding up keeps the last partial pixel: side 223.1 at ratio 2 gives 447 pixels. The fill
    // below is needed because a new pixmap has undefined content.
    QPixmap out(QSize(int(std::ceil(side * dpr)), int(std::ceil(side * dpr))));
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    paint(p, QRectF(0, 0, side, side));
    return out;
}

void BadgeMedal::paint(QPainter& p, const QRectF& box) const {
    const double side = std::min(box.width(), box.height());
    const double s = kDesignSize;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    // From here on lengths are in the 250 design units, so rounding such as the sash's int font
    // size comes out the same for a small tile and a large medal.
    p.scale(side / s, side / s);
    const QSizeF size(s, s);
    // A badge without progress is grey, whatever its look.
    const QColor main = locked ? QColor::fromRgb(kLockedMain) : color;
    const QColor dark = locked ? QColor::fromRgb(kLockedDark) : darkColor;
    MedalPainter{main, dark, stars, locked, false}.paint(p, size);
    // The icon, twice: a shadow and the white face, lifted above the centre.
    const double is = kIcon * s;
    const QRectF icon(s / 2 - is / 2, s / 2 - is / 2 - kIconLift * s, is, is);
    platform::SvgIcon::paint(p, appIconPath(this->icon), withAlpha(Qt::black, 0.35), icon.translated(0, kIconShadowDy * s));
    platform::SvgIcon::paint(p, appIconPath(this->icon), withAlpha(Qt::white, locked ? 0.55 : 0.92), icon);
    if (inDevelopment) {
        p.save();
        // Clipped before the move and turn, so the clip follows the upright medal and cuts the
        // sash's ends at its edge.
        p.setClipPath(medalHexClip(size));
        // Centres the sash at (185, 65), towards the top right. After the 45 degree turn its text
        // runs down to the right, and the bar is 250 long so that both ends reach past the clip.
        p.translate(s / 2 + kSashShift * s, s / 2 - kSashShift * s);
        p.rotate(45);
        const QRectF bar(-s / 2, -kSashHeight * s / 2, s, kSashHeight * s);
        {
            // Its shadow, blurred, below it.
            const double sigma = kSashBlur * s / 2;
            const int pad = int(std::ceil(sigma * 3));
            QImage shade(QSize(int(s) + 2 * pad, int(std::ceil(kSashHeight * s)) + 2 * pad), QImage::Format_ARGB32_Premultiplied);
            shade.fill(Qt::transparent);
            QPainter sp(&shade);
            sp.fillRect(QRectF(pad, pad, s, kSashHeight * s), withAlpha(Qt::black, 0.35));
            sp.end();
            platform::blurImage(shade, sigma);
            p.drawImage(QPointF(bar.left() - pad, bar.top() - pad + kSashShadowDy * s), shade);
        }
        QLinearGradient bg(0, bar.top(), 0, bar.bottom());
        bg.setColorAt(0, QColor::fromRgb(kSashTop));
        bg.setColorAt(0.5, QColor::fromRgb(kSashMid));
        bg.setColorAt(1, QColor::fromRgb(kSashBottom));
        p.fillRect(bar, bg);
        p.fillRect(QRectF(bar.left(), bar.top(), bar.width(), kSashEdge * s), QColor::fromRgb(kSashLight));
        p.fillRect(QRectF(bar.left(), bar.bottom() - kSashEdge * s, bar.width(), kSashEdge * s), QColor::fromRgb(kSashDark));
        QFont f = p.font();
        f.setPixelSize(std::max(1, int(kSashText * s)));
        f.setWeight(QFont::ExtraBold);
        p.setFont(f);
        p.setPen(QColor::fromRgb(kSashInk));
        p.drawText(bar, Qt::AlignCenter, QStringLiteral("قيد التطوير"));
        p.restore();
    }
    p.restore();
}

QColor badgeAccentColor(const QString& badgeId) { return QColor::fromRgba(badgeLook(badgeId).color); }

// A value of 0 is what locks the medal here; the celebration instead passes locked = false and its
// own star number to of().
QPixmap badgeStateMedal(const BadgeState& badge, double side, qreal dpr) {
    return BadgeMedal::of(badge.spec().id, badge.stars(), badge.value() == 0, badge.spec().inDevelopment).pixmap(side, dpr);
}

}  // namespace app
