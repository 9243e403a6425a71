/*
 * Paints the layer behind the onboarding texts and computes the layout it depends on.
 * OnboardingGeometry::of turns the screen size and insets into start and end places, and
 * paintOnboardingStage blends between them by one eased value, so watermark fade, mark and tagline
 * move in step. The mark is handed to paintMarkWithJewels, which sends each jewel with a raised
 * value from its place in the mark to the target given by stageOf. Jewel flight follows its own
 * values, apart from the slot value. Nothing is kept between frames: the same geometry, theme and
 * frame give the same picture.
 */
#include "app/presentation/onboarding/widgets/onboarding_stage.painter.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/shared/launch/lens_splash.overlay.h"
#include "app/presentation/onboarding/widgets/onboarding_motion.h"

#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>

namespace app {

namespace {

// Geometry.
constexpr double kMaxBase = TavrelMark::kStageMaxSide;
constexpr double kMarkFraction = TavrelMark::kStageMarkFraction;
constexpr double kSlotFraction = 0.654;
constexpr double kSlotCentreBelowInset = 100;
constexpr double kTagLineHeight = 24;
constexpr double kTagBottomFraction = 0.1;
constexpr double kSlotTagGap = 6;
constexpr double kFootBottom = 16;
constexpr double kTextTopAboveBottom = 222;
// Equals kTagLineHeight * kTagSlotScale, 24 * 0.78 = 18.72; change it together with those two.
constexpr double kShrunkTagLine = 18.72;
constexpr double kWideFrom = 600;
constexpr double kSkipInset = 22;

// Stage scales of the jewels, in slot units.
constexpr double kGreenStageScale = 10.5;
constexpr double kBlueStageScale = 12.5;
constexpr double kBlueStageDrop = 12;
constexpr double kRedStageScale = 6.4;

// Tagline.
constexpr double kTagSize = 17;
constexpr int kTagWeight = 600;
constexpr double kTagSideMargin = 24;
constexpr double kTagSlotScale = 0.78;
constexpr double kTagSlotOpacity = 0.7;
const char kTagline[] = "من الجذور إلى المعنى";

// Watermark.
constexpr double kWatermarkBox = 0.788;
constexpr double kWatermarkZoom = 2.4;
constexpr double kWatermarkDriftX = 0.127;
constexpr double kWatermarkDriftY = -0.424;
constexpr double kWatermarkFromDark = 0.08, kWatermarkFromLight = 0.06;
constexpr double kWatermarkToDark = 0.045, kWatermarkToLight = 0.03;

// The slot a jewel leaves.
constexpr double kAtHome = 0.001;
constexpr double kOutlineOpacity = 0.45;
constexpr double kOutlineFrom = 0.3, kOutlineTo = 0.7;
constexpr double kDashSlotUnits = 2.2;
constexpr double kOutlineWidth = 1.1;

// The lerps do not clamp: a t outside 0..1 runs past the end points.
double lerp(double a, double b, double t) { return a + (b - a) * t; }
QPointF lerp(QPointF a, QPointF b, double t) { return a + (b - a) * t; }
QRectF lerp(const QRectF& a, const QRectF& b, double t) {
    return QRectF(QPointF(lerp(a.left(), b.left(), t), lerp(a.top(), b.top(), t)),
                  QPointF(lerp(a.right(), b.right(), t), lerp(a.bottom(), b.bottom(), t)));
}

// Dashes along each closed contour from its start; the last dash is cut at the contour's end.
QPainterPath dashed(const QPainterPath& path, double dash) {
    // Curves are flattened to polygons first, so a dash can cross several short edges: left
    // carries the rest of the current dash or gap over each vertex. With dash 5 and edges of 3 and
    // 4, the first dash covers the whole first edge and 2 of the second, then a gap starts. The
    // dash must be above zero, as a zero step would never use up an edge.
    QPainterPath out;
    for (const QPolygonF& contour : path.toSubpathPolygons()) {
        bool on = true;
        double left = dash;
        for (int i = 1; i < contour.size(); ++i) {
            QPointF a = contour[i - 1];
            const QPointF b = contour[i];
            double seg = QLineF(a, b).length();
            while (seg > 0) {
                const double step = std::min(seg, left);
                // Here a has already moved along the edge, so the step is taken as a share of what
                // remains, not of the full edge.
                const QPointF c = a + (b - a) * (step / QLineF(a, b).length());
                if (on) {
                    out.moveTo(a);
                    out.lineTo(c);
                }
                a = c;
                seg -= step;
                left -= step;
                // The tolerance absorbs rounding from the repeated subtraction, which could
                // otherwise leave a sliver instead of zero.
                if (left <= 1e-9) {
                    on = !on;
                    left = dash;
                }
            }
        }
    }
    return out;
}

}  // namespace

// QFont takes whole pixels only, so a fractional size is rounded to the nearest one.
QFont onboardingFont(const TextStyle& style, double size, int weight) {
    QFont f = style.font();
    f.setPixelSize(qRound(size));
    f.setWeight(QFont::Weight(weight));
    return f;
}

OnboardingGeometry OnboardingGeometry::of(QSizeF size, double topInset, double bottomInset) {
    OnboardingGeometry g;
    g.w = size.width();
    g.h = size.height();
    // The smallest of width, height and the cap sets the mark's size, so it fits both orientations
    // and stops growing on large screens.
    g.base = std::min({g.w, g.h, kMaxBase});
    const QSizeF intro(kMarkFraction * g.base, kMarkFraction * g.base * TavrelMark::kHeight / TavrelMark::kWidth);
    g.introMark = QRectF(QPointF(g.w / 2 - intro.width() / 2, g.h / 2 - intro.height() / 2), intro);
    const QSizeF slot = intro * kSlotFraction;
    g.slotMark = QRectF(QPointF(g.w / 2 - slot.width() / 2, topInset + kSlotCentreBelowInset - slot.height() / 2), slot);
    g.slotMarkScale = g.slotMark.width() / TavrelMark::kWidth;
    // On a screen 800 high without insets this is 800 - 80 - 24 = 696, and textTop below is 800 -
    // 222 = 578.
    g.introTagTop = g.h - bottomInset - kTagBottomFraction * g.h - kTagLineHeight;
    g.slotTagTop = g.slotMark.bottom() + kSlotTagGap;
    g.footBottom = bottomInset + kFootBottom;
    g.textTop = g.h - bottomInset - kTextTopAboveBottom;
    // Halfway between the tagline in its slot and the top of the texts. It needs slotTagTop and
    // textTop, so it has to be computed after both.
    g.stageCy = (g.slotTagTop + kShrunkTagLine + g.textTop) / 2;
    // From 600 wide on, the inset is measured from the edge of a centred column kMaxBase wide
    // instead of the screen edge.
    g.skipEnd = g.w >= kWideFrom ? (g.w - kMaxBase) / 2 + kSkipInset : kSkipInset;
    return g;
}

// Targets scale with the mark's slot size, not its current size, so a jewel's destination stays
// put while the mark is still gliding.
StageTarget OnboardingGeometry::stageOf(MarkPart part) const {
    const double s = slotMarkScale;
    switch (part) {
        case MarkPart::green: return {QPointF(cx(), stageCy), kGreenStageScale * s};
        case MarkPart::blue: return {QPointF(cx(), stageCy + kBlueStageDrop), kBlueStageScale * s};
        case MarkPart::red: return {QPointF(cx(), stageCy), kRedStageScale * s};
        default: return {QPointF(cx(), stageCy), s};
    }
}

// Pages out of range take the nearest jewel: -1 gives green, 5 gives red.
MarkPart jewelOfPage(int page) {
    static const MarkPart jewels[] = {MarkPart::green, MarkPart::blue, MarkPart::red};
    return jewels[std::clamp(page, 0, 2)];
}

QColor jewelColor(MarkPart jewel, const ThemeData& theme) {
    switch (jewel) {
        case MarkPart::green: return theme.appColors.success;
        case MarkPart::blue: return theme.appColors.primary;
        case MarkPart::red: return theme.appColors.danger;
        default: return theme.appColors.foreground;
    }
}

void paintMarkWithJewels(QPainter& p, const QRectF& markRect, double slotMarkScale, const ThemeData& theme,
                         const QHash<MarkPart, double>& jewelValues, const OnboardingGeometry& g) {
    const double s = markRect.width() / TavrelMark::kWidth;
    const QColor ink = theme.appColors.foreground;
    // Flying jewels wait for a second pass, so that they cover the parts of the mark they pass
    // over. A jewel missing from jewelValues reads as 0 and stays home.
    QList<MarkPart> flying;
    for (MarkPart part : kMarkParts) {
        if (!isJewel(part)) {
            p.fillPath(TavrelMark::placedPart(part, markRect), ink);
        } else if (jewelValues.value(part) <= kAtHome) {
            p.fillPath(TavrelMark::placedPart(part, markRect), jewelColor(part, theme));
        } else {
            flying << part;
        }
    }
    for (MarkPart part : flying) {
        const double v = jewelValues.value(part);
        const double o = kOutlineOpacity * OnboardingCurves::interval(v, kOutlineFrom, kOutlineTo);
        if (o > 0) {
            QColor c = ink;
            c.setAlphaF(o);
            // The dashes are already cut into the path, hence a solid pen; flat caps keep their
            // length exact. Dash length follows the slot scale, so it does not change as markRect
            // shrinks.
            p.strokePath(dashed(TavrelMark::placedPart(part, markRect), kDashSlotUnits * slotMarkScale),
                         QPen(c, kOutlineWidth, Qt::SolidLine, Qt::FlatCap));
        }
        const QPointF centre = TavrelMark::boundsOf(part).center();
        const StageTarget target = g.stageOf(part);
        // Position and scale blend from the jewel's place in the mark to its target. With the mark
        // in its slot, green at v = 0.5 has (1 + 10.5) / 2 = 5.75 times the slot scale.
        const QPointF at = lerp(markRect.topLeft() + centre * s, target.centre, v);
        const double scale = lerp(s, target.scale, v);
        // QTransform applies the last call first: the jewel's centre moves to the origin, is
        // scaled there, then lands on at. In another order the scaling would shift the jewel.
        QTransform t = QTransform::fromTranslate(at.x(), at.y()).scale(scale, scale).translate(-centre.x(), -centre.y());
        p.fillPath(t.map(TavrelMark::paths().value(part)), jewelColor(part, theme));
    }
}

void paintOnboardingStage(QPainter& p, const OnboardingGeometry& g, const ThemeData& theme, const StageFrame& frame) {
    const double e = OnboardingCurves::onboarding.transform(frame.slot);
    const bool dark = theme.isDark();

    // Watermark: the splash's last calligraphy frame, fading further as the mark moves up.
    {
        p.save();
        const double side = kWatermarkBox * g.base;
        const QPointF c = g.introMark.center();
        const QRectF box(c - QPointF(side / 2, side / 2), QSizeF(side, side));
        // The drift comes before the zoom, so it is not multiplied by 2.4. The zoom is centred on
        // the intro mark, which keeps the watermark still while the mark glides away.
        p.translate(kWatermarkDriftX * g.base, kWatermarkDriftY * g.base);
        p.translate(c);
        p.scale(kWatermarkZoom, kWatermarkZoom);
        p.translate(-c);
        const double opacity = lerp(dark ? kWatermarkFromDark : kWatermarkFromLight, dark ? kWatermarkToDark : kWatermarkToLight, e);
        paintCalligraphySilhouette(p, box, theme.appColors.textStrong, opacity);
        p.restore();
    }

    paintMarkWithJewels(p, lerp(g.introMark, g.slotMark, e), g.slotMarkScale, theme, frame.jewelValues, g);

    // Tagline: at e = 0 exactly where the splash left it.
    p.save();
    const QRectF line(kTagSideMargin, lerp(g.introTagTop, g.slotTagTop, e), g.w - 2 * kTagSideMargin, kTagLineHeight);
    const double scale = lerp(1, kTagSlotScale, e);
    // Scaling around the line's centre keeps the text centred while it shrinks.
    p.translate(line.center());
    p.scale(scale, scale);
    p.translate(-line.center());
    // Multiplied into the current opacity, so a fade set by the caller still counts.
    p.setOpacity(p.opacity() * lerp(1, kTagSlotOpacity, e));
    p.setFont(onboardingFont(theme.textTheme.titleMedium, kTagSize, kTagWeight));
    p.setPen(theme.appColors.textStrong);
    p.drawText(line, Qt::AlignCenter, QString::fromUtf8(kTagline));
    p.restore();
}

}  // namespace app
