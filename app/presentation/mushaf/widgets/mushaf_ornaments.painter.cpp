/*
 * Draws the ornaments from tables of operations, each naming a function that makes a path, with a
 * placement, colour roles and a stroke width. Shapes are written in view box units, mostly for one
 * end of the frame, and the tables add the other end by mirroring. A table is built on its first
 * request and then returned by reference. The painter fits the view box into the target rectangle
 * and draws the operations in list order, so later ones cover earlier ones. Finished paths are
 * kept in a shared hash without a lock, so painting must stay on one thread.
 */
#include "app/presentation/mushaf/widgets/mushaf_ornaments.painter.h"

#include <QHash>
#include <QPainter>
#include <QPen>

#include <cmath>
#include <numbers>

namespace app {

namespace {

using R = MushafSvgRole;

// Ornate band: 425.632 x 59.458, centre line y 29.729. Right-side elements are drawn as is, the
// left side mirrored about the vertical centre line.
constexpr double kOW = 425.632;
constexpr double kOH = 59.458;
constexpr double kOC = 29.729;

QPainterPath polygon(std::initializer_list<QPointF> points) {
    QPainterPath p;
    bool first = true;
    for (const QPointF& pt : points) {
        // The first point has to be a move: a line added to an empty path would start from (0, 0).
        if (first) p.moveTo(pt);
        else p.lineTo(pt);
        first = false;
    }
    p.closeSubpath();
    return p;
}

// The coin: a scalloped medallion of 14 lobes, 56 cubic segments.
QPainterPath _p0() {
    // The radius factor runs from 0.92 to 1 and peaks 14 times a turn, so 56 segments give four to
    // a lobe. Peaks and notches then fall on segment joints: joint 0 has factor 1, joint 2 is at
    // pi/14, where the cosine is zero and the factor 0.92. Another count could round the notches
    // off.
    constexpr int kSegments = 56;
    constexpr double cx = 12.2605, cy = 8.8885, rx = 12.2605, ry = 8.8885;
    auto point = [&](double t) {
        const double th = 2 * std::numbers::pi * t;
        const double k = 0.92 + 0.08 * std::abs(std::cos(7 * th));
        return QPointF(cx + rx * k * std::cos(th), cy + ry * k * std::sin(th));
    };
    QPainterPath p;
    p.moveTo(point(0));
    for (int i = 0; i < kSegments; ++i) {
        // At the first and last segments the neighbouring samples lie outside 0..1. The outline is
        // periodic, so they wrap round and the curve closes without a kink.
        const double t0 = double(i) / kSegments, t1 = double(i + 1) / kSegments, h = 1.0 / kSegments;
        const QPointF p0 = point(t0), p3 = point(t1);
        // Catmull-Rom tangents turned into Bezier control points.
        const QPointF m0 = (point(t1) - point(t0 - h)) / 6.0;
        const QPointF m1 = (point(t1 + h) - point(t0)) / 6.0;
        p.cubicTo(p0 + m0, p3 - m1, p3);
    }
    p.closeSubpath();
    return p;
}

// Four-pointed rosette centred on the origin.
QPainterPath _p1() {
    constexpr double r = 12.5, k = 2.2;
    QPainterPath p;
    p.moveTo(r, 0);
    p.cubicTo(k, k, k, k, 0, r);
    p.cubicTo(-k, k, -k, k, -r, 0);
    p.cubicTo(-k, -k, -k, -k, 0, -r);
    p.cubicTo(k, -k, k, -k, r, 0);
    p.closeSubpath();
    // Under the path's default odd-even rule this circle, lying wholly inside the star, is a hole
    // in the fill. The stroke still outlines it.
    p.addEllipse(QPointF(0, 0), 2.6, 2.6);
    return p;
}
// Curled stem from the rosette to the band's end.
QPainterPath _p2() {
    QPainterPath p;
    // Starts at the right tip of the rosette, which the table places at x = 346: 346 + 12.5 =
    // 358.5.
    p.moveTo(358.5, kOC);
    p.cubicTo(366, kOC - 1, 370, kOC - 9, 377, kOC - 8);
    p.cubicTo(383, kOC - 7, 383, kOC + 1, 378, kOC + 1);
    return p;
}
QPainterPath _p3() {
    // Left open and drawn by stroke only; a fill would close it with a straight edge.
    QPainterPath p;
    p.moveTo(340, kOC - 13);
    p.cubicTo(344, kOC - 24, 358, kOC - 25, 362, kOC - 16);
    p.cubicTo(364, kOC - 11, 358, kOC - 9, 355, kOC - 13);
    return p;
}
// Outer outline of the central band, pointed at both ends.
// A band across the frame, pointed at both ends: tips at x = tip on the centre line, curving
// through (bend, rise) to the flat edges at y = inset that start at x = flat.
QPainterPath pointedBand(double tip, double rise, double bend, double inset, double flat) {
    QPainterPath p;
    p.moveTo(tip, kOC);
    // The points (tip + 5, rise) and (bend, inset) are control points: they pull the curve but it
    // does not pass through them. With tip 95 and flat 118 the band spans x = 95 to 330.632, and
    // its flat edges run from 118 to 307.632.
    p.cubicTo(tip + 5, rise, bend, inset, flat, inset);
    p.lineTo(kOW - flat, inset);
    p.cubicTo(kOW - bend, inset, kOW - tip - 5, rise, kOW - tip, kOC);
    p.cubicTo(kOW - tip - 5, kOH - rise, kOW - bend, kOH - inset, kOW - flat, kOH - inset);
    p.lineTo(flat, kOH - inset);
    p.cubicTo(bend, kOH - inset, tip + 5, kOH - rise, tip, kOC);
    p.closeSubpath();
    return p;
}
// Outer outline of the central band.
QPainterPath _p4() { return pointedBand(95, 14, 106, 3.5, 118); }
QPainterPath _p5() { return pointedBand(103, 16, 112, 8, 121); }
QPainterPath _p6() {
    QPainterPath p;
    p.moveTo(340, kOC + 13);
    p.cubicTo(344, kOC + 24, 358, kOC + 25, 362, kOC + 16);
    p.cubicTo(364, kOC + 11, 358, kOC + 9, 355, kOC + 13);
    return p;
}
// Outer-end elements, drawn for the right end.
QPainterPath _p7() { return polygon({{386, kOC - 1.4}, {416, kOC - 0.6}, {416, kOC + 0.6}, {386, kOC + 1.4}}); }
QPainterPath _p8() {
    QPainterPath p;
    p.moveTo(384, kOC - 2);
    p.cubicTo(392, kOC - 16, 404, kOC - 18, 410, kOC - 10);
    return p;
}
QPainterPath _p9() {
    QPainterPath p;
    p.moveTo(396, kOC - 3);
    p.cubicTo(401, kOC - 10, 408, kOC - 10, 412, kOC - 5);
    return p;
}
QPainterPath _p10() {
    QPainterPath p;
    p.moveTo(404, kOC);
    p.lineTo(kOW - 1.5, kOC);
    return p;
}
QPainterPath _p11() {
    QPainterPath p;
    p.moveTo(392, kOC - 21);
    p.lineTo(kOW - 4, kOC - 21);
    return p;
}
QPainterPath _p12() {
    QPainterPath p;
    // The 1.5 inset keeps the 1.2 wide stroke, 0.6 to each side, inside the view box.
    p.moveTo(kOW - 1.5, kOC - 7);
    p.lineTo(kOW - 1.5, kOC + 7);
    return p;
}

// Chevron brackets: 275.401 x 47.622, right end.
constexpr double kCW = 275.401;
constexpr double kCC = 23.811;
QPainterPath _p13() { return polygon({{222, 2.5}, {264, 2.5}, {270, 7.5}, {230, 7.5}}); }
QPainterPath _p14() { return polygon({{222, 45.1}, {264, 45.1}, {270, 40.1}, {230, 40.1}}); }
QPainterPath _p15() {
    // Overlaps the ends of the two bars, so the three ink fills join without a gap.
    return polygon({{264, 2.5}, {270.5, 2.5}, {274.4, kCC}, {270.5, 45.1}, {264, 45.1}, {267.5, kCC}});
}
QPainterPath _p16() {
    return polygon({{230, kCC}, {238, kCC - 3.2}, {260, kCC - 3.2}, {263.5, kCC}, {260, kCC + 3.2}, {238, kCC + 3.2}});
}

// Ruled flourish: 305.409 x 56.893, left end.
constexpr double kRW = 305.409;
constexpr double kRC = 28.4465;
// A square of half side 1 about the origin; its size, turn and position all come from the table's
// transform.
QPainterPath _p17() { return polygon({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}); }
QPainterPath _p18() { return polygon({{40, kRC - 6}, {46, kRC}, {40, kRC + 6}, {34, kRC}}); }
QPainterPath _p19() {
    QPainterPath p;
    p.moveTo(22, kRC);
    p.lineTo(1, kRC);
    return p;
}
QPainterPath _p20() {
    // Drawn at y = 0 so that one path serves both rules, each moved to its height by the table.
    QPainterPath p;
    p.moveTo(64, 0);
    p.lineTo(kRW - 64, 0);
    return p;
}

// Page-number cartouche: 67.59 x 36.201.
QPainterPath _p21() {
    constexpr double w = 67.59, h = 36.201, c = h / 2;
    QPainterPath p;
    p.moveTo(1.5, c);
    p.cubicTo(5, c - 8, 9, 2, 16, 2);
    p.lineTo(w - 16, 2);
    p.cubicTo(w - 9, 2, w - 5, c - 8, w - 1.5, c);
    p.cubicTo(w - 5, c + 8, w - 9, h - 2, w - 16, h - 2);
    p.lineTo(16, h - 2);
    p.cubicTo(9, h - 2, 5, c + 8, 1.5, c);
    p.closeSubpath();
    return p;
}

MushafSvgOp op(QPainterPath (*path)(), R fill, R stroke, double width, QTransform t = {}) {
    // Only the six affine entries are kept, in the order in which the operation's transform()
    // reads them back.
    return MushafSvgOp{path, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy(), fill, stroke, width};
}

// Maps x to w - x, so a shape drawn for one end lands at the same distance from the other.
QTransform mirrorX(double w) { return QTransform(-1, 0, 0, 1, w, 0); }
// Maps y to h - y. With kOH the centre line stays in place, since kOC is exactly half of it.
QTransform mirrorY(double h) { return QTransform(1, 0, 0, -1, 0, h); }

}  // namespace

const QList<MushafSvgOp>& kMushafHeaderOrnateOps() {
    static const QList<MushafSvgOp> ops = [] {
        QList<MushafSvgOp> o;
        const QTransform rosette = QTransform::fromTranslate(346, kOC);
        o << op(_p1, R::fill, R::ink, 1.1, rosette) << op(_p2, R::none, R::ink, 1.3) << op(_p3, R::none, R::ink, 1.2);
        // The two bands are symmetric about the vertical centre, so they are listed once and left
        // out of the mirrored operations.
        o << op(_p4, R::none, R::ink, 1.6) << op(_p5, R::fill, R::ink, 1.0);
        o << op(_p6, R::none, R::ink, 1.2);
        const QTransform m = mirrorX(kOW);
        // The left factor of a product applies first: the rosette moves to x = 346 and is then
        // mirrored to 79.632. The other order would put it at 771.632, outside the view box.
        o << op(_p1, R::fill, R::ink, 1.1, rosette * m) << op(_p2, R::none, R::ink, 1.3, m)
          << op(_p3, R::none, R::ink, 1.2, m) << op(_p6, R::none, R::ink, 1.2, m);
        for (const QTransform& side : {QTransform(), m}) {
            o << op(_p7, R::fill, R::none, 0, side);
            o << op(_p8, R::none, R::ink, 1.2, side) << op(_p8, R::none, R::ink, 1.2, mirrorY(kOH) * side);
            o << op(_p9, R::none, R::ink, 0.8, side) << op(_p9, R::none, R::ink, 0.8, mirrorY(kOH) * side);
            o << op(_p10, R::none, R::ink, 1.2, side);
            // The rule lies 21 above the centre line, so moving it down by 42 gives its
            // counterpart 21 below.
            o << op(_p11, R::none, R::ink, 0.8, side) << op(_p11, R::none, R::ink, 0.8, QTransform::fromTranslate(0, 42) * side);
            o << op(_p12, R::none, R::ink, 1.2, side);
        }
        return o;
    }();
    return ops;
}

const QList<MushafSvgOp>& kMushafHeaderChevronOps() {
    static const QList<MushafSvgOp> ops = [] {
        QList<MushafSvgOp> o;
        for (const QTransform& side : {QTransform(), mirrorX(kCW)})
            o << op(_p13, R::ink, R::none, 0, side) << op(_p14, R::ink, R::none, 0, side)
              << op(_p15, R::ink, R::none, 0, side) << op(_p16, R::ink, R::none, 0, side);
        return o;
    }();
    return ops;
}

const QList<MushafSvgOp>& kMushafHeaderRuledOps() {
    static const QList<MushafSvgOp> ops = [] {
        QList<MushafSvgOp> o;
        const double s = 18 * std::numbers::sqrt2 / 2;
        // Turns the square by 45 degrees and scales it by 18, as s = 18 * cos 45 = 12.728. Corner
        // (1, -1) lands at x = 40 + 2s = 65.456 on the centre line, and corner (1, 1) at 25.456
        // below it.
        const QTransform diamond(s, s, -s, s, 40, kRC);
        for (const QTransform& side : {QTransform(), mirrorX(kRW)})
            o << op(_p17, R::accent, R::none, 0, diamond * side) << op(_p18, R::ink, R::ink, 0.8, side)
              << op(_p19, R::none, R::ink, 1.2, side);
        o << op(_p20, R::none, R::ink, 1.2, QTransform::fromTranslate(0, 4))
          << op(_p20, R::none, R::ink, 1.2, QTransform::fromTranslate(0, 56.893 - 4));
        return o;
    }();
    return ops;
}

const QList<MushafSvgOp>& kMushafAyahCoinOps() {
    // Must stay a single operation: the unit path below takes only the first.
    static const QList<MushafSvgOp> ops = {op(_p0, R::fill, R::none, 0)};
    return ops;
}

const QList<MushafSvgOp>& kMushafPageNumberOps() {
    static const QList<MushafSvgOp> ops = {op(_p21, R::fill, R::ink, 1.4)};
    return ops;
}

QRectF mushafSvgFitRect(QSizeF v, QSizeF z) {
    // The smaller ratio keeps the proportions and the spare room is split evenly. A 425.632 x
    // 59.458 box in 851.264 x 200 gets scale 2 and a top margin of 40.542. Neither side of the
    // view box may be zero.
    const double s = std::min(z.width() / v.width(), z.height() / v.height());
    return QRectF((z.width() - v.width() * s) / 2, (z.height() - v.height() * s) / 2, v.width() * s, v.height() * s);
}

namespace {

// Each op's path is a pure function of nothing; built once, its trigonometry and curves are
// not redone on every paint.
const QPainterPath& builtPath(QPainterPath (*make)()) {
    // Keyed by the function's address, so a path function must give the same result at each call.
    // A later insertion can move the entries, so use the returned reference before calling this
    // again.
    static QHash<quintptr, QPainterPath> built;
    const auto key = reinterpret_cast<quintptr>(make);
    auto it = built.find(key);
    if (it == built.end()) it = built.insert(key, make());
    return *it;
}

}  // namespace

void paintMushafSvgOps(QPainter& painter, const QList<MushafSvgOp>& ops, QSizeF v, const QRectF& r,
                       const QColor& accent, const QColor& fill, const QColor& ink) {
    if (r.width() <= 0 || r.height() <= 0) return;
    const double s = std::min(r.width() / v.width(), r.height() / v.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Centres the scaled view box in the rectangle. Stroke widths are in view box units too and
    // grow with the same scale.
    painter.translate(r.center().x() - v.width() * s / 2, r.center().y() - v.height() * s / 2);
    painter.scale(s, s);
    // The role none would fall through to accent here, so the caller tests for it first.
    auto colorOf = [&](MushafSvgRole role) { return role == R::fill ? fill : role == R::ink ? ink : accent; };
    for (const MushafSvgOp& o : ops) {
        painter.save();
        // Combined with the current transform rather than replacing it, so the operation is placed
        // within the fitted view box.
        painter.setTransform(o.transform(), true);
        const QPainterPath& path = builtPath(o.path);
        if (o.fillRole != R::none) painter.fillPath(path, colorOf(o.fillRole));
        // Ink is the one stroke role drawn; the stroke follows the fill, which would otherwise
        // hide its inner half.
        if (o.strokeRole == R::ink) {
            QPen pen(ink, o.strokeWidth);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            painter.strokePath(path, pen);
        }
        painter.restore();
    }
    painter.restore();
}

const QPainterPath& buildMushafAyahCoinUnitPath() {
    static const QPainterPath unit = [] {
        const auto& ops = kMushafAyahCoinOps();
        Q_ASSERT(ops.size() == 1);
        QPainterPath p = ops.front().transform().map(ops.front().path());
        QTransform t;
        // These calls act on points in reverse order: the scale comes first, then the shift. The
        // coin's centre (12.2605, 8.8885) becomes (0.5, 0.36249) and then the origin. Both axes
        // are divided by the width, so the outline is one unit wide but only about 0.725 high.
        t.translate(-0.5, -0.3624852167529872);
        t.scale(1 / 24.521, 1 / 24.521);
        return t.map(p);
    }();
    return unit;
}

}  // namespace app
