/*
 * Draws a ring of letter orbs and turns pointer traces over it into letter indexes. The setters
 * hold the deal, the traced path, the verdict and the tint, and ask for a repaint; the trace
 * gesture finds the orb under a point through hitNode and reports through the two callbacks.
 * Layout comes from the letter count and a centred square, which painting and hit testing share,
 * so both agree on where an orb is. One ticker drives the entrance and the burst and stops once
 * both have played. After the entrance, paintWheel takes the rings and the untraced orbs from
 * cached pixmaps.
 */
#include "app/presentation/games/circle/widgets/letter_wheel.h"

#include "app/presentation/shared/games/arcade.style.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_paint.h"
#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The rings
constexpr double kRingInset = 4;
constexpr double kOuterStroke = 1.2;
constexpr double kOuterOpacity = 0.08;
const QColor kInnerRing = QColor::fromRgba(0xFF9D8CFF);
constexpr double kInnerStroke = 1.0;
constexpr double kInnerOpacity = 0.10;
constexpr double kInnerGap = 12;
// Orbs
constexpr double kOrbGap = 6;
constexpr double kMinOrb = 8;
constexpr double kMaxOrb = 36;
constexpr double kHitSlack = 6;
// The burst
constexpr int kBurstDots = 14;
// The trail
const QColor kTrail = QColor::fromRgba(0xFF9D8CFF);
const QColor kTrailDeep = QColor::fromRgba(0xFF6C4FE0);
constexpr double kTintedGlow = 0.55;
constexpr double kPlainGlow = 0.32;
constexpr double kCoreOpacity = 0.90;
// Letters
const QColor kOrbFill = QColor::fromRgba(0xFF272443);
constexpr double kRimStroke = 1.4;
constexpr double kRimOpacity = 0.16;
constexpr double kHighlightOpacity = 0.05;
constexpr double kEntranceStagger = 0.45;
constexpr double kEntranceSpan = 0.55;

QColor trailColour(std::optional<CircleSubmitResult> result) {
    if (!result) return kTrail;
    return *result == CircleSubmitResult::accepted ? kArcadeGreen : kArcadeRed;
}

// A soft disc standing for a blurred one: a radial fade over three sigmas.
void softDisc(QPainter& p, QPointF c, double radius, double sigma, QColor colour) {
    const double reach = radius + 2 * sigma;
    QRadialGradient g(c, reach);
    g.setColorAt(0, colour);
    g.setColorAt(std::clamp(radius / reach, 0.0, 1.0), withAlpha(colour, colour.alphaF() * 0.55));
    g.setColorAt(1, withAlpha(colour, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, reach, reach);
}

}  // namespace

LetterWheel::LetterWheel(ArcadePalette palette, std::function<void(int)> onNodeEntered, std::function<void()> onClear, QWidget* parent)
    : QWidget(parent), palette_(palette), onNodeEntered_(std::move(onNodeEntered)), onClear_(std::move(onClear)) {
    setMinimumSize(120, 120);
    // The members are passed on, not the parameters, which the initialiser list has already moved
    // from.
    trace_ = new TraceGesture(this, [this](QPointF p) { return hitNode(p); }, onNodeEntered_, onClear_);
    trace_->toBoard = [this](QPointF p) { return toWheel(p); };
    ticker_ = new platform::Ticker(this);
    connect(ticker_, &platform::Ticker::tick, this, [this](qint64 ms) { animate(ms); });
}

void LetterWheel::setLetters(const QStringList& letters) {
    // The same letters in the same order count as the same deal and do not restart the entrance.
    if (letters == letters_) return;
    letters_ = letters;
    // A new deal: the entrance plays again.
    if (!ticker_->isActive()) ticker_->start();
    entranceStart_ = ticker_->elapsed();
    entrance_ = 0;
    update();
}

void LetterWheel::setPath(const QList<int>& path) {
    if (path == path_) return;
    path_ = path;
    update();
}

void LetterWheel::setResult(std::optional<CircleSubmitResult> result) {
    if (result == result_) return;
    // The burst belongs to the change into accepted; setting accepted again returns above and does
    // not restart it.
    const bool burst = result == CircleSubmitResult::accepted && result_ != CircleSubmitResult::accepted;
    result_ = result;
    if (burst) {
        if (!ticker_->isActive()) ticker_->start();
        burstStart_ = ticker_->elapsed();
        burst_ = 0;
    }
    update();
}

void LetterWheel::setTint(std::optional<QColor> tint) {
    if (tint == tint_) return;
    tint_ = tint;
    update();
}

void LetterWheel::animate(qint64 ms) {
    entrance_ = std::clamp(double(ms - entranceStart_) / kEntranceMs, 0.0, 1.0);
    if (burstStart_ >= 0) {
        burst_ = std::clamp(double(ms - burstStart_) / kBurstMs, 0.0, 1.0);
        // A finished burst goes back to 0, which paintWheel takes as nothing to draw, and a start
        // of -1 marks that none is running.
        if (burst_ >= 1) {
            burst_ = 0;
            burstStart_ = -1;
        }
    }
    // Idle once both have played: no frames while nothing moves.
    if (entrance_ >= 1 && burstStart_ < 0) ticker_->stop();
    update();
}

// The radius solves for neighbours whose rims stand two gaps apart while the orbs keep one gap
// from the square's edge. For 6 letters on a side of 200, s is 0.5 and the radius (94 * 0.5 - 6) /
// 1.5, about 27.3; the orbit is then 66.7, as is the distance between neighbouring centres, which
// leaves 12 between rims. The clamp to 8..36 overrides this on very small or large wheels. Taking
// n as at least 2 keeps 0 letters from dividing by zero.
double LetterWheel::orbRadiusFor(int n, double side) {
    const double s = std::sin(M_PI / std::max(n, 2));
    return std::clamp(((side / 2 - kOrbGap) * s - kOrbGap) / (s + 1), kMinOrb, kMaxOrb);
}

double LetterWheel::orbitRadiusFor(int n, double side) { return side / 2 - orbRadiusFor(n, side) - kOrbGap; }

// The largest centred square, capped at 560: a widget of 800 by 600 gives a side of 560 at (120,
// 20).
QRectF LetterWheel::square() const {
    const double side = std::min({double(width()), double(height()), double(kMaxSide)});
    return {(width() - side) / 2, (height() - side) / 2, side, side};
}

QPointF LetterWheel::toWheel(QPointF widgetPoint) const { return widgetPoint - square().topLeft(); }

// With 4 letters the order is top, left, bottom, right. Without letters the loop does not run, so
// the division by n is not reached.
QList<QPointF> LetterWheel::centers() const {
    const int n = int(letters_.size());
    const double side = square().width();
    const QPointF c(side / 2, side / 2);
    const double orbit = orbitRadiusFor(n, side);
    QList<QPointF> out;
    for (int i = 0; i < n; ++i) {
        // Position 0 at the top, the rest counter-clockwise on screen (y grows downwards).
        const double theta = -M_PI / 2 - i * 2 * M_PI / n;
        out << QPointF(c.x() + std::cos(theta) * orbit, c.y() + std::sin(theta) * orbit);
    }
    return out;
}

std::optional<int> LetterWheel::hitNode(QPointF point) const {
    // The slack lets a near miss count. Where the radius is not clamped, rims stand 12 apart, so
    // two hit circles just touch; where they do overlap, the lowest index wins.
    const double r = orbRadiusFor(int(letters_.size()), square().width()) + kHitSlack;
    const QList<QPointF> cs = centers();
    for (int i = 0; i < cs.size(); ++i)
        if (std::hypot(point.x() - cs.at(i).x(), point.y() - cs.at(i).y()) <= r) return i;
    return std::nullopt;
}

void LetterWheel::handleDown(QPointF point) { trace_->handleDown(point); }

void LetterWheel::handlePoint(QPointF point) { trace_->handlePoint(point); }

void LetterWheel::handleEnd() { trace_->handleEnd(); }

void LetterWheel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(square().topLeft());
    paintWheel(p);
}

void LetterWheel::paintRings(QPainter& p, double side) const {
    const QPointF c(side / 2, side / 2);
    const double R = side / 2 - kRingInset;
    const double r = orbRadiusFor(int(letters_.size()), side);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(Qt::white, kOuterOpacity), kOuterStroke));
    p.drawEllipse(c, R, R);
    const double inner = std::max(0.0, R - r - kInnerGap);
    p.setPen(QPen(withAlpha(kInnerRing, kInnerOpacity), kInnerStroke));
    p.drawEllipse(c, inner, inner);
}

void LetterWheel::paintOrb(QPainter& p, int i, double scale, bool traced, const QPointF& at, double r) const {
    const QColor trail = trailColour(result_);
    const double orb = r * scale;
    if (traced) {
        // A verdict overrides the team's tint: with a result the glow takes the verdict's colour,
        // and the tint shows just while the trace is undecided.
        if (result_ || !tint_) softDisc(p, at, orb + 6, 12, withAlpha(trail, 0.45));
        else softDisc(p, at, orb + 6, 22, withAlpha(*tint_, 0.55));
        QLinearGradient g(at - QPointF(orb, orb), at + QPointF(orb, orb));
        g.setColorAt(0, result_ ? trail : kTrail);
        g.setColorAt(1, result_ ? trail : kTrailDeep);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(at, orb, orb);
    } else {
        p.setBrush(kOrbFill);
        p.setPen(QPen(withAlpha(Qt::white, kRimOpacity), kRimStroke));
        p.drawEllipse(at, orb, orb);
        softDisc(p, QPointF(at.x(), at.y() - 0.45 * orb), 0.55 * orb, 6, withAlpha(Qt::white, kHighlightOpacity));
    }
    QFont font(QStringLiteral("Cairo"));
    font.setWeight(QFont::Black);
    // The letter follows the orb's scale but stops growing at 1.2 when the entrance scale goes
    // higher; an r of 27 at full scale gives 24 pixels. A pixel size must be above 0, hence the
    // floor of 1.
    font.setPixelSize(std::max(1, int(std::round(8.0 / 9 * r * std::clamp(scale, 0.0, 1.2)))));
    p.setFont(font);
    const QRectF box(at.x() - orb * 1.5, at.y() - orb * 1.5, orb * 3, orb * 3);
    if (traced && !result_ && tint_) {
        p.setPen(withAlpha(*tint_, 0.55));
        for (const QPointF d : {QPointF(1.5, 0), QPointF(-1.5, 0), QPointF(0, 1.5), QPointF(0, -1.5)})
            p.drawText(box.translated(d), Qt::AlignCenter, letters_.at(i));
    }
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignCenter, letters_.at(i));
}

void LetterWheel::paintWheel(QPainter& p) const {
    const double side = square().width();
    const QPointF c(side / 2, side / 2);
    const double R = side / 2 - kRingInset;
    const int n = int(letters_.size());
    const double r = orbRadiusFor(n, side);
    const QList<QPointF> cs = centers();
    // Once the entrance has played, the rings and the untraced orbs change only with the deal and
    // the traced set: they are drawn once into layers, and a frame of a trace draws the trail and
    // the traced orbs alone.
    const bool settled = entrance_ >= 1;
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    QStringList key{QString::number(side), QString::number(dpr), letters_.join(QString())};
    QList<int> tracedSet = path_;
    // Sorted, since the layers depend on which orbs are traced and not on the order: 2, 0, 1 and
    // 0, 1, 2 give the same key.
    std::sort(tracedSet.begin(), tracedSet.end());
    for (int i : tracedSet) key << QString::number(i);
    const QString cacheKey = key.join(QLatin1Char('|'));
    // Entrance frames leave the layers alone. The key holds no result or tint, as the rings and
    // untraced orbs use neither; a new input to paintRings or to an untraced orb must join the
    // key, or stale layers stay on screen.
    if (settled && cacheKey != cacheKey_) {
        const QSize pixels(int(std::ceil(side * dpr)), int(std::ceil(side * dpr)));
        ringLayer_ = QPixmap(pixels);
        ringLayer_.setDevicePixelRatio(dpr);
        ringLayer_.fill(Qt::transparent);
        orbLayer_ = QPixmap(pixels);
        orbLayer_.setDevicePixelRatio(dpr);
        orbLayer_.fill(Qt::transparent);
        QPainter rp(&ringLayer_);
        rp.setRenderHint(QPainter::Antialiasing);
        paintRings(rp, side);
        QPainter op(&orbLayer_);
        op.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < n; ++i)
            if (!path_.contains(i)) paintOrb(op, i, 1.0, false, cs.at(i), r);
        cacheKey_ = cacheKey;
    }

    if (settled) p.drawPixmap(QPointF(0, 0), ringLayer_);
    else paintRings(p, side);

    if (burst_ > 0) {
        const double t = platform::Curves::easeOutCubic.transform(burst_);
        const double f = std::clamp(1 - burst_, 0.0, 1.0);
        const double ring = (0.85 * t + 0.25) * R;
        p.setBrush(Qt::NoBrush);
        for (int k = 3; k >= 1; --k) {
            p.setPen(QPen(withAlpha(kArcadeGreen, 0.6 * f / k), 5 * f + k * 4));
            p.drawEllipse(c, ring, ring);
        }
        for (int k = 0; k < kBurstDots; ++k) {
            const double a = k * 2 * M_PI / kBurstDots;
            const double d = (0.9 * t + 0.2) * R;
            softDisc(p, QPointF(c.x() + std::cos(a) * d, c.y() + std::sin(a) * d), 4 * f + 1, 2, withAlpha(k % 2 ? kArcadeGreen : kArcadeGold, f));
        }
    }

    const QColor trail = trailColour(result_);
    if (!path_.isEmpty()) {
        QPainterPath line;
        for (int i = 0; i < path_.size(); ++i) {
            const int pos = path_.at(i);
            // Positions outside the present letters are skipped: the path and the letters are set
            // separately, so a path may outlast a longer deal.
            if (pos < 0 || pos >= cs.size()) continue;
            if (line.elementCount() == 0) line.moveTo(cs.at(pos));
            else line.lineTo(cs.at(pos));
        }
        if (const std::optional<QPointF> finger = trace_->pointer(); finger && path_.size() < 3 && !result_) line.lineTo(*finger);
        const QColor glow = tint_ && !result_ ? *tint_ : trail;
        const double glowOpacity = tint_ && !result_ ? kTintedGlow : kPlainGlow;
        const double glowWidth = 2.0 / 3 * r;
        // For an r of 36 the glow passes are 44, 34 and 24 wide, getting stronger as they narrow,
        // under a core of 8. The core keeps the trail colour; the tint colours the glow alone.
        const double sigma = 5.0 / 18 * r;
        p.setBrush(Qt::NoBrush);
        for (int k = 3; k >= 1; --k) {
            p.setPen(QPen(withAlpha(glow, glowOpacity / (k * 1.4)), glowWidth + (k - 1) * sigma, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(line);
        }
        p.setPen(QPen(withAlpha(trail, kCoreOpacity), 2.0 / 9 * r, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(line);
    }

    if (settled) {
        p.drawPixmap(QPointF(0, 0), orbLayer_);
        // Traced orbs are painted afresh because their colours follow the verdict and the tint,
        // which the cached layers leave out. Orbs come after the trail so that the line runs
        // behind the letters.
        for (int i = 0; i < n; ++i)
            if (path_.contains(i)) paintOrb(p, i, 1.0, true, cs.at(i), r);
        return;
    }
    for (int i = 0; i < n; ++i) {
        // Each orb pops in after the one before it, over the first 45 % of the entrance.
        const double h = std::clamp((entrance_ - (double(i) / n) * kEntranceStagger) / kEntranceSpan, 0.0, 1.0);
        const double s = elasticOut(h);
        if (s <= 0.01) continue;
        paintOrb(p, i, s, path_.contains(i), cs.at(i), r);
    }
}

}  // namespace app
