/*
 * Draws the glow, empty socket, crest, pulse, float and sheen effects, a blurred backdrop, and an
 * overlay that flies a picture to a target widget. The pulse, float and sheen hold no clock: they
 * turn elapsed milliseconds given by the caller into an opacity, offset or position, so the caller
 * has to keep repainting. Only the flight overlay runs its own ticker, from construction until it
 * deletes itself. Blurs go through one image routine with sigma in device pixels; the glow and
 * backdrop keep their result, while the crest blurs its shadow again on each paint.
 */
#include "app/presentation/membership/widgets/membership_effects.h"

#include "app/infrastructure/theme/color_math.h"
#include "platform/navigation/nav.h"
#include "platform/views/blur.h"
#include "platform/views/curves.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The glow.
constexpr double kGlowRise = 38, kGlowBelow = 32, kGlowSpill = 20, kGlowSigma = 20;
// The socket.
constexpr double kSocketRadius = 44, kSocketStroke = 3.2, kSparkStroke = 2.6;
// The crest.
constexpr double kCrestShadowDy = 2.5, kCrestShadowAlpha = 0.38, kCrestShadowSigma = 3.5;
// Scale and offset belong together: 50 * 0.82 + 9 = 50, so the smaller face stays centred on the
// 100-unit grid. Changing one alone shifts the face off the body.
constexpr double kFaceScale = 0.82, kFaceOffset = 9;
constexpr double kGloss = 0.75, kGlossCrown = 0.35, kShadeAlpha = 0.35, kMembershipEffectsOutlineAlpha = 0.60, kOutline = 1;
constexpr double kTableAlpha = 0.55, kFacetAlpha = 0.50, kFacet = 0.8, kGlintAlpha = 0.95, kGlintRadius = 2.2;
// The pulse.
constexpr double kPulseLow = 0.18, kPulseRange = 0.16;


QColor rgb(QRgb c) { return QColor::fromRgb(c); }

// Grid points to the box.
struct Grid {
    QRectF box;
    // One hundredth of the box's width, used for y as well. A box that is not square is therefore
    // not stretched: its drawing keeps its shape and hangs from the top left.
    double u;
    explicit Grid(const QRectF& b) : box(b), u(b.width() / 100.0) {}
    QPointF operator()(double x, double y) const { return box.topLeft() + QPointF(x * u, y * u); }
};

QPainterPath polygon(const Grid& g, std::initializer_list<std::pair<double, double>> points) {
    QPainterPath path;
    bool first = true;
    for (const auto& [x, y] : points) {
        // The first point has to open the path, since a lineTo on an empty path would start from
        // (0, 0).
        if (first) path.moveTo(g(x, y));
        else path.lineTo(g(x, y));
        first = false;
    }
    path.closeSubpath();
    return path;
}

// A blurred copy of a filled path, drawn back at its place.
void blurredFill(QPainter& p, const QPainterPath& path, const QColor& color, double sigma) {
    // Three sigmas of room on each side let the blur fade out before the image ends; less would
    // show a cut edge. A sigma of 3.5 gives ceil(10.5) = 11.
    const double pad = std::ceil(sigma * 3);
    const QRectF bounds = path.boundingRect().adjusted(-pad, -pad, pad, pad);
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QImage image((bounds.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        // The inner block ends this painter before the blur works on the image's pixels.
        QPainter ip(&image);
        ip.setRenderHint(QPainter::Antialiasing);
        ip.translate(-bounds.topLeft());
        ip.fillPath(path, color);
    }
    // The path was drawn in logical units, but the blur counts pixels, so sigma grows with the
    // ratio: 3.5 at ratio 2 becomes 7.
    platform::blurImage(image, sigma * dpr);
    p.drawImage(bounds.topLeft(), image);
}

}  // namespace

void VelvetGlowPainter::paint(QPainter& p, QSizeF size) const {
    // The blur is the costly part: kept per size and colours for the run.
    static QHash<QString, QImage> cache;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // Everything baked into the image has to be in the key. A new input left out of it would bring
    // back a glow made for other values.
    const QString key = QStringLiteral("%1x%2@%3:%4:%5:%6")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dpr)
                            .arg(from_.rgba())
                            .arg(to_.rgba())
                            .arg(strength_);
    // Coordinates start at the card's top left. For a 360 by 158 card the band spans x −20 to 380
    // and y 120 to 190; with 60 of padding the image covers x −80 to 440 and y 60 to 250.
    const QRectF band(-kGlowSpill, size.height() - kGlowRise, size.width() + 2 * kGlowSpill, kGlowRise + kGlowBelow);
    const double pad = std::ceil(kGlowSigma * 3);
    const QRectF area = band.adjusted(-pad, -pad, pad, pad);
    auto it = cache.constFind(key);
    if (it == cache.cend()) {
        // Bounds the memory when sizes keep changing, as during a resize: a new key that finds 33
        // entries drops them all. The iterator is set again by the insert below, so clearing here
        // leaves no stale one in use.
        if (cache.size() > 32) cache.clear();
        QImage image((area.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            QPainter ip(&image);
            // The image starts at the padded area's corner, so band positions are shifted by it;
            // the colours run from 60 to 60 short of the right edge.
            QLinearGradient g(band.left() - area.left(), 0, band.right() - area.left(), 0);
            g.setColorAt(0, withAlpha(from_, strength_));
            g.setColorAt(1, withAlpha(to_, strength_));
            ip.fillRect(band.translated(-area.topLeft()), g);
        }
        platform::blurImage(image, kGlowSigma * dpr);
        it = cache.insert(key, image);
    }
    p.drawImage(area.topLeft(), *it);
}

void EmptySocketPainter::paint(QPainter& p, const QRectF& box) const {
    const Grid g(box);
    const QPointF c = box.center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(color_, kSocketStroke * g.u, Qt::SolidLine, Qt::RoundCap));
    const double r = kSocketRadius * g.u;
    const QRectF ring(c.x() - r, c.y() - r, 2 * r, 2 * r);
    // Clockwise from the x axis, as screen angles run; Qt counts the other way in 1/16 degrees.
    for (int i = 0; i < kDashes; ++i)
        p.drawArc(ring, int(std::round(-qRadiansToDegrees(i * M_PI / 8) * 16)), int(std::round(-qRadiansToDegrees(kDashSweep) * 16)));
    p.setPen(QPen(color_, kSparkStroke * g.u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double u = g.u;
    QPainterPath s;
    // Four curves from tip to tip, each bending in towards the centre. The last one ends at the
    // starting point, so the outline closes without closeSubpath.
    s.moveTo(c.x(), c.y() - 18 * u);
    s.cubicTo(c.x() + 2.5 * u, c.y() - 6 * u, c.x() + 6 * u, c.y() - 2.5 * u, c.x() + 18 * u, c.y());
    s.cubicTo(c.x() + 6 * u, c.y() + 2.5 * u, c.x() + 2.5 * u, c.y() + 6 * u, c.x(), c.y() + 18 * u);
    s.cubicTo(c.x() - 2.5 * u, c.y() + 6 * u, c.x() - 6 * u, c.y() + 2.5 * u, c.x() - 18 * u, c.y());
    s.cubicTo(c.x() - 6 * u, c.y() - 2.5 * u, c.x() - 2.5 * u, c.y() - 6 * u, c.x(), c.y() - 18 * u);
    p.drawPath(s);
    p.restore();
}

const TierSkin& TierSkin::of(MembershipLevel level) {
    // The tables read in the order paint uses them: emblem, three body colours from top to bottom
    // (the last also tints the shadow), four face colours, two emblem colours, and the shade over
    // part of the emblem.
    static const TierSkin silver{Gem::spark, {0xFF9FB2C1, 0xFF5F7181, 0xFF3E4E5C}, {0xFFFFFFFF, 0xFFC9D6E1, 0xFFA9BCCB, 0xFFEFF5FA},
                                 {0xFFFFFFFF, 0xFF7E9CB4}, 0xFF5F7181};
    static const TierSkin gold{Gem::star, {0xFFE2B534, 0xFF9A7005, 0xFF5C4404}, {0xFFFFF6CE, 0xFFF7D566, 0xFFEBC144, 0xFFFDEFB6},
                               {0xFFFFFBE8, 0xFFDFA818}, 0xFF8F6700};
    static const TierSkin diamond{Gem::diamond, {0xFF63B7D3, 0xFF0D6F8E, 0xFF084A60}, {0xFFF4FCFF, 0xFFB4E4F3, 0xFF96D6EA, 0xFFE0F6FD},
                                  {0xFFFFFFFF, 0xFF2FA9D0}, 0xFF0D6F8E};
    static const TierSkin ambassador{Gem::crown, {0xFFE3C568, 0xFFA8811E, 0xFF6B5210}, {0xFF34323E, 0xFF1B1A22, 0xFF121118, 0xFF2A2833},
                                     {0xFFFFF3C9, 0xFFD9A91C}, 0xFF8F6700};
    switch (level) {
        case MembershipLevel::silver: return silver;
        case MembershipLevel::gold: return gold;
        case MembershipLevel::diamond: return diamond;
        // Any level without a case above, MembershipLevel::member among them, gets the crown skin.
        default: return ambassador;
    }
}

QPainterPath CrestPainter::shieldPath(double u, double s, double o) {
    // Points are scaled and offset on the grid first and turned into pixels last. With 0.82 and 9
    // the notch (50, 6) moves to (50, 13.92) and the foot (50, 94) to (50, 86.08), an equal inset
    // at both ends. The path starts from (0, 0), so the caller places it.
    auto at = [&](double x, double y) { return QPointF((x * s + o) * u, (y * s + o) * u); };
    QPainterPath path;
    path.moveTo(at(18, 10));
    path.lineTo(at(38, 18));
    path.lineTo(at(50, 6));
    path.lineTo(at(62, 18));
    path.lineTo(at(82, 10));
    path.lineTo(at(80, 34));
    path.cubicTo(at(94, 42), at(92, 62), at(84, 72));
    // The left side mirrors the right with x replaced by 100 − x, so a point changed on one side
    // needs its partner changed too.
    path.cubicTo(at(74, 84), at(62, 90), at(50, 94));
    path.cubicTo(at(38, 90), at(26, 84), at(16, 72));
    path.cubicTo(at(8, 62), at(6, 42), at(20, 34));
    path.closeSubpath();
    return path;
}

// The crown goes with the one dark face among the skins, where the highlight is held to the lower
// strength.
double CrestPainter::glossAlpha() const { return skin_->emblem == Gem::crown ? kGlossCrown : kGloss; }

QRectF CrestPainter::glintRect(const QRectF& box) {
    const Grid g(box);
    const double r = kGlintRadius * g.u;
    const QPointF c = g(43, 42);
    return {c.x() - r, c.y() - r, 2 * r, 2 * r};
}

void CrestPainter::paint(QPainter& p, const QRectF& box) const {
    const TierSkin& k = *skin_;
    const Grid g(box);
    const double u = g.u;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // shieldPath knows nothing of the box's position, so the origin moves to its corner. From here
    // on points come from lg; using g would add the corner twice.
    p.translate(box.topLeft());
    const QRectF local(0, 0, box.width(), box.height());
    const Grid lg(local);

    // 1. The shadow.
    blurredFill(p, shieldPath(u).translated(0, kCrestShadowDy * u), withAlpha(rgb(k.rim[2]), kCrestShadowAlpha), kCrestShadowSigma * u);
    // 2. The body, over the whole box.
    QLinearGradient body(0, 0, 0, local.height());
    // The stops are measured over the full box height, not the shield's own extent of 6 to 94, so
    // the end colours lie just outside the shape.
    body.setColorAt(0, rgb(k.rim[0]));
    body.setColorAt(0.45, rgb(k.rim[1]));
    body.setColorAt(1, rgb(k.rim[2]));
    p.fillPath(shieldPath(u), body);
    // 3. The face, with its sharp horizon at mid-height.
    QLinearGradient face(0, 0, 0, local.height());
    face.setColorAt(0, rgb(k.face[0]));
    face.setColorAt(0.5, rgb(k.face[1]));
    // Only 5% of the height separates this stop from the one before, which makes the change read
    // as a line. Moving them apart would blur the horizon.
    face.setColorAt(0.55, rgb(k.face[2]));
    face.setColorAt(1, rgb(k.face[3]));
    p.fillPath(shieldPath(u, kFaceScale, kFaceOffset), face);
    // 4. The gloss.
    QPainterPath gloss;
    gloss.moveTo(lg(22, 20));
    gloss.cubicTo(lg(34, 26), lg(66, 26), lg(78, 20));
    gloss.lineTo(lg(77, 32));
    gloss.cubicTo(lg(64, 38), lg(36, 38), lg(23, 32));
    gloss.closeSubpath();
    const QRectF gb = gloss.boundingRect();
    QLinearGradient gl(0, gb.top(), 0, gb.bottom());
    // The fade follows the shape's real bounds, about y 20 to 36.5 on the grid, so it reaches zero
    // at the lowest point of the curved lower edge.
    gl.setColorAt(0, withAlpha(Qt::white, glossAlpha()));
    gl.setColorAt(1, withAlpha(Qt::white, 0));
    p.fillPath(gloss, gl);
    // 5. The emblem: filled, half shaded, outlined.
    QLinearGradient fill(local.topLeft(), local.bottomRight());
    fill.setColorAt(0, rgb(k.gem[0]));
    fill.setColorAt(1, rgb(k.gem[1]));
    const QColor shade = withAlpha(rgb(k.shade), kShadeAlpha);
    const QPen outline(withAlpha(Qt::white, kMembershipEffectsOutlineAlpha), kOutline * u, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Sets its own pen each time because the diamond changes the pen for its facets. It is called
    // after the fills so that the shade does not cover the outline.
    auto stroke = [&](const QPainterPath& path) {
        p.setPen(outline);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    switch (k.emblem) {
        case Gem::spark: {
            QPainterPath star;
            star.moveTo(lg(50, 26));
            star.cubicTo(lg(53.5, 41), lg(60, 47.5), lg(75, 51));
            star.cubicTo(lg(60, 54.5), lg(53.5, 61), lg(50, 76));
            star.cubicTo(lg(46.5, 61), lg(40, 54.5), lg(25, 51));
            star.cubicTo(lg(40, 47.5), lg(46.5, 41), lg(50, 26));
            star.closeSubpath();
            QPainterPath half;
            // Repeats the star's first two curves, from top tip to bottom tip, and closes down the
            // middle. A change to the star's right side has to be made here as well.
            half.moveTo(lg(50, 26));
            half.cubicTo(lg(53.5, 41), lg(60, 47.5), lg(75, 51));
            half.cubicTo(lg(60, 54.5), lg(53.5, 61), lg(50, 76));
            half.closeSubpath();
            p.fillPath(star, fill);
            p.fillPath(half, shade);
            stroke(star);
            break;
        }
        case Gem::star: {
            const QPainterPath star = polygon(lg, {{50, 30}, {54.7, 44.5}, {69.5, 44.8}, {57.6, 53.8}, {61.8, 68}, {50, 59.5}, {38.2, 68},
                                                   {42.4, 53.8}, {30.5, 44.8}, {45.3, 44.5}});
            p.fillPath(star, fill);
            // The star's first six points, closed straight from (50, 59.5) up to (50, 30), give
            // its right half.
            p.fillPath(polygon(lg, {{50, 30}, {54.7, 44.5}, {69.5, 44.8}, {57.6, 53.8}, {61.8, 68}, {50, 59.5}}), shade);
            stroke(star);
            break;
        }
        case Gem::diamond: {
            const QPainterPath gem = polygon(lg, {{36, 38}, {64, 38}, {71, 48}, {50, 72}, {29, 48}});
            p.fillPath(gem, fill);
            // The light triangle on top and the shaded one below leave two side triangles in the
            // plain fill, which gives the stone its facets.
            p.fillPath(polygon(lg, {{36, 38}, {64, 38}, {50, 48}}), withAlpha(Qt::white, kTableAlpha));
            p.fillPath(polygon(lg, {{29, 48}, {71, 48}, {50, 72}}), shade);
            p.setPen(QPen(withAlpha(Qt::white, kFacetAlpha), kFacet * u, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(lg(36, 38), lg(29, 48));
            p.drawLine(lg(64, 38), lg(71, 48));
            p.drawLine(lg(29, 48), lg(71, 48));
            p.drawLine(lg(50, 48), lg(50, 72));
            stroke(gem);
            break;
        }
        case Gem::crown: {
            const QPainterPath crown = polygon(lg, {{32, 62}, {28, 42}, {40, 49}, {50, 36}, {60, 49}, {72, 42}, {68, 62}});
            p.fillPath(crown, fill);
            p.fillPath(polygon(lg, {{50, 36}, {60, 49}, {72, 42}, {68, 62}, {50, 62}}), shade);
            stroke(crown);
            QPainterPath band;
            // The crown's base is at 62 and this band starts at 65, so a strip of the face shows
            // between them.
            band.addRoundedRect(QRectF(lg(31, 65), lg(69, 70)), 2.5 * u, 2.5 * u);
            p.fillPath(band, fill);
            break;
        }
    }
    // 6. The glint.
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(Qt::white, kGlintAlpha));
    p.drawEllipse(glintRect(local));
    p.restore();
}

double PendingPulse::valueAt(qint64 elapsedMs) const {
    if (still) return 0;
    // Back and forth from the phase: up to 1, down to 0, and again.
    const double s = std::fmod(phase * kPeriodMs + double(std::max<qint64>(0, elapsedMs)), 2.0 * kPeriodMs) / kPeriodMs;
    // s runs from 0 to 2 over two periods and is folded back above 1: phase 0.5 after one full
    // period gives s = 1.5, so 0.5 on the way down.
    return s <= 1 ? s : 2 - s;
}

double PendingPulse::opacityAt(qint64 elapsedMs) const {
    // Value 0 gives 0.18 and value 1 gives 0.34, so the bar never fades out fully; a still pulse
    // rests at the low end.
    return kPulseLow + kPulseRange * platform::Curves::easeInOut.transform(valueAt(elapsedMs));
}

void PendingPulse::paint(QPainter& p, QPointF topRight, qint64 elapsedMs) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withAlpha(color, opacityAt(elapsedMs)));
    // The anchor is the right corner, so the bar extends to the left; a radius of half the height
    // makes its ends round.
    p.drawRoundedRect(QRectF(topRight.x() - width, topRight.y(), width, height), height / 2, height / 2);
    p.restore();
}

double Float::offsetAt(qint64 elapsedMs) const {
    const double v = double(std::max<qint64>(0, elapsedMs) % kPeriodMs) / kPeriodMs;
    // A full sine per period starts and ends at 0, so the loop has no jump: a quarter in gives
    // +amplitude, three quarters in −amplitude.
    return std::sin(2 * M_PI * v) * amplitude;
}

double SheenSweep::alignmentAt(qint64 elapsedMs) const {
    const double v = double(std::max<qint64>(0, elapsedMs) % kPeriodMs) / kPeriodMs;
    // The rest holds the position where the sweep begins, so the start of the movement is smooth.
    // The sweep then runs from right to left, passing 0 at the eased halfway point.
    if (v < kRest) return 1.8;
    const double t = platform::Curves::easeInOut.transform((v - kRest) / (1 - kRest));
    return 1.8 - 3.6 * t;
}

void SheenSweep::paint(QPainter& p, const QRectF& card, qint64 elapsedMs) const {
    const double a = alignmentAt(elapsedMs);
    // Alignment −1 puts the band's left edge on the card's left, +1 its right edge on the right.
    const double cx = card.left() + (a + 1) / 2 * (card.width() - kBandWidth) + kBandWidth / 2;
    const double cy = card.center().y();
    // The full band height is a generous margin for the tilted band, which reaches only about half
    // of it from its centre.
    if (cx + kBandHeight < card.left() || cx - kBandHeight > card.right()) return;  // far off the card
    p.save();
    p.translate(cx, cy);
    // Turning after the move to (cx, cy) tilts the band about its own centre. Nothing clips it
    // here, so the caller's painter needs a clip if the band must stay inside the card.
    p.rotate(qRadiansToDegrees(kAngle));
    QLinearGradient g(-kBandWidth / 2, 0, kBandWidth / 2, 0);
    g.setColorAt(0, withAlpha(Qt::white, 0));
    g.setColorAt(0.5, withAlpha(Qt::white, peak));
    g.setColorAt(1, withAlpha(Qt::white, 0));
    p.fillRect(QRectF(-kBandWidth / 2, -kBandHeight / 2, kBandWidth, kBandHeight), g);
    p.restore();
}

// ---- BlurredBackdrop, FlightOverlay --------------------------------------------------------------

void BlurredBackdrop::paint(QPainter& p, const QRect& box) {
    // The blur is made on the first paint and the source is then dropped, so later paints only
    // draw the result, scaled to the box. With no source nothing is drawn.
    if (blurred_.isNull() && !behind_.isNull()) {
        QImage img = behind_.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        platform::blurImage(img, sigma_ * img.devicePixelRatio());
        blurred_ = QPixmap::fromImage(img);
        behind_ = {};
    }
    if (!blurred_.isNull()) p.drawPixmap(box, blurred_);
}

void FlightOverlay::launch(const std::function<FlightOverlay*()>& make) {
    platform::Nav* nav = platform::Nav::tryInstance();
    // make is called only once an overlay can be shown. Constructing a flight already tells the
    // target it has started, so it must not be built and then thrown away.
    if (!nav || !nav->overlayContext()) return;
    nav->insertOverlay(make(), true);
}

FlightOverlay::FlightOverlay(QWidget* target, QRect fromInWindow, int ms, Flying flying)
    : target_(target), from_(fromInWindow), ms_(ms), flying_(std::move(flying)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    connect(&ticker_, &platform::Ticker::tick, this, [this](qint64 elapsed) {
        // The floor of 1 avoids dividing by zero for a zero duration. At 150 of 300 ms this gives
        // 0.5, and late ticks stay at 1.
        t_ = std::clamp(double(elapsed) / std::max(1, ms_), 0.0, 1.0);
        update();
        if (t_ >= 1) finish();
    });
    // The target must exist here, as it is dereferenced unchecked. This call is paired with the
    // one in finish, which passes false if the target is still there.
    flying_(*target_, true);
    ticker_.start();
}

void FlightOverlay::finish() {
    // Stopping first keeps another tick from ending the flight again before the deletion happens.
    // That deletion is deferred because this runs inside a tick handler or a paint event.
    ticker_.stop();
    if (target_) flying_(*target_, false);
    deleteLater();
}

void FlightOverlay::paintEvent(QPaintEvent*) {
    if (!target_) return finish();
    // Measured on every paint, so the flight still lands correctly if the target moves or resizes
    // on the way.
    const QRect to(target_->mapTo(target_->window(), QPoint()), target_->size());
    // Both rectangles are in window coordinates, and this offset brings them into the overlay's
    // own. An overlay 40 below the window's top gives y = −40, so window y 100 is painted at 60.
    const QPoint origin = mapFrom(window(), QPoint());
    const double e = platform::Curves::easeInOut.transform(t_);
    const QRectF now(from_.x() + (to.x() - from_.x()) * e + origin.x(), from_.y() + (to.y() - from_.y()) * e + origin.y(),
                     from_.width() + (to.width() - from_.width()) * e, from_.height() + (to.height() - from_.height()) * e);
    QPainter p(this);
    paintFlight(p, now);
}

}  // namespace app
