/*
 * Turns mouse drags into an angle and draws a coin at that angle. The mouse handlers call
 * dragStart, dragBy and dragEnd; the last hands the angle to motion_, whose valueChanged signal
 * writes angle_ back and repaints until the coin rests on a multiple of π. paintCoin folds the
 * angle into a small turn plus a front or back flag, then stacks the rim layers, a cached face
 * pixmap and the glare. Drawing happens in a 250 by 250 design space that a matrix fits to the
 * box.
 */
#include "app/presentation/membership/widgets/tilt_medal.widget.h"

#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/theme/color_math.h"
#include "app/infrastructure/widgets/page_text.h"
#include "app/presentation/membership/widgets/badge_medal.h"
#include "platform/time/clock.h"

#include <QLinearGradient>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace app {

namespace {

// The coin.
constexpr int kRimLayers = 13;
// kRimDepth is half the thickness: the layers run from +7 to -7, so the coin is 14 pixels deep
// whatever the size of its box.
constexpr double kRimDepth = 7, kRimMix = 0.45, kRimLight = 0.14;
// The glare.
constexpr double kGlareTurn = 0.5, kGlareTravel = 130, kGlareAlpha = 0.20, kGlareLockedAlpha = 0.10;
// The back face.
constexpr double kBackMargin = 45, kWordPx = 13, kTiltMedalTitlePx = 20.5, kNamePx = 14.5;
constexpr double kWordGap = 3.75, kNameGap = 15, kEngraveDy = 1.5;
constexpr double kInkAlpha = 0.42, kNameInkAlpha = 0.30, kShineAlpha = 0.30, kNameShineAlpha = 0.22;

// Rounds halves away from zero, as the face picking asks.
double roundAway(double x) { return x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5); }

// One line of engraved text: a faint white copy below the dark one.
void engrave(QPainter& p, const QRectF& r, const QString& text, const QFont& f, double ink, double shine, int flags) {
    p.setFont(f);
    p.setPen(withAlpha(Qt::white, shine));
    drawPageText(p, r.translated(0, kEngraveDy), flags, text, Qt::RightToLeft);
    p.setPen(withAlpha(Qt::black, ink));
    drawPageText(p, r, flags, text, Qt::RightToLeft);
}

}  // namespace

TiltMedal::TiltMedal(TiltMedalLook look, QWidget* parent) : QWidget(parent), look_(std::move(look)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::OpenHandCursor);
    // The title is read from look_ because look has been moved from by now.
    setAccessibleName(QStringLiteral("وسام ") + look_.title);
    connect(&motion_, &platform::SpringMotion::valueChanged, this, [this](double v) {
        angle_ = v;
        update();
    });
}

void TiltMedal::setSide(double side) {
    side_ = side;
    setFixedSize(int(std::round(side)), int(std::round(side)));
    update();
}

void TiltMedal::setFlying(bool flying) {
    flying_ = flying;
    update();
}

// k counts half turns, and an odd k shows the back. For 4.0 radians, 4.0 / π is 1.27, so k is 1
// and the result is 0.86 with the back showing. The small folded angle also keeps the back from
// being drawn mirrored.
std::pair<double, bool> TiltMedal::foldSpin(double a) {
    const double k = roundAway(a / M_PI);
    const bool back = std::fmod(std::abs(k), 2.0) == 1.0;
    return {a - k * M_PI, back};
}

// Adds the way a coast under friction would cover, then takes the nearest half turn. ln(0.08) is
// about -2.53, so the subtraction moves along with the velocity: from 0.3 at 5 radians per second
// the coast ends near 2.28 and rounds to π, the back; at 2 it ends near 1.09 and rounds to 0.
double TiltMedal::restingTarget(double angle, double velocity) {
    const double coast = angle - velocity / std::log(kFriction);
    return roundAway(coast / M_PI) * M_PI;
}

// Catches a coin that is still settling at the angle it shows.
void TiltMedal::dragStart() {
    motion_.stop();
    motion_.jumpTo(angle_);
}

void TiltMedal::dragBy(double dx) {
    angle_ -= dx * kRadiansPerPixel;
    motion_.jumpTo(angle_);
    update();
}

void TiltMedal::dragEnd(double velocityX) {
    // The minus sign matches dragBy, where a move to the right lowers the angle: 600 pixels per
    // second become -6.6 radians per second.
    const double v = -velocityX * kRadiansPerPixel;
    const double target = restingTarget(angle_, v);
    if (AppTheme::instance().reduceMotion.peek()) {
        motion_.jumpTo(target);
        angle_ = target;
        update();
        return;
    }
    motion_.jumpTo(angle_);
    motion_.springTo(target, v, platform::SpringDescription::withDampingRatio(kSpringMass, kSpringStiffness, kSpringRatio));
}

void TiltMedal::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    dragging_ = true;
    lastX_ = e->position().x();
    lastMs_ = platform::Clock::current().elapsedMs();
    velocity_ = 0;
    setCursor(Qt::ClosedHandCursor);
    dragStart();
}

void TiltMedal::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return;
    const double x = e->position().x();
    const qint64 now = platform::Clock::current().elapsedMs();
    const double dx = x - lastX_;
    // The newest move weighs 40 percent: two moves of 8 pixels in 16 ms, 500 pixels per second
    // each, give 200 and then 320. Moves within the same millisecond would divide by zero and
    // leave the speed as it was.
    if (now > lastMs_) velocity_ = 0.6 * velocity_ + 0.4 * (dx * 1000.0 / double(now - lastMs_));
    lastX_ = x;
    lastMs_ = now;
    dragBy(dx);
}

void TiltMedal::mouseReleaseEvent(QMouseEvent* e) {
    if (!dragging_ || e->button() != Qt::LeftButton) return;
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
    // A pointer that stood still before the release lets go at rest.
    if (platform::Clock::current().elapsedMs() - lastMs_ > 100) velocity_ = 0;
    dragEnd(velocity_);
}

const QPixmap& TiltMedal::face(bool back, qreal scale) const {
    // Both faces are kept for one scale at a time; a new scale drops both, and each is drawn again
    // when first asked for.
    if (scale != cachedScale_) {
        front_ = {};
        back_ = {};
        cachedScale_ = scale;
    }
    QPixmap& slot = back ? back_ : front_;
    if (!slot.isNull()) return slot;
    const int px = int(std::ceil(kDesign * scale));
    slot = QPixmap(px, px);
    slot.setDevicePixelRatio(scale);
    slot.fill(Qt::transparent);
    QPainter p(&slot);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QSizeF size(kDesign, kDesign);
    if (!back) {
        BadgeMedal{look_.color, look_.darkColor, look_.stars, look_.locked, look_.icon, look_.inDevelopment}.paint(p, QRectF(QPointF(), size));
        return slot;
    }
    MedalPainter{look_.color, look_.darkColor, 0, look_.locked, true}.paint(p, size);
    const QFont word = themeFont(this, kWordPx, 700), title = themeFont(this, kTiltMedalTitlePx, 800), name = themeFont(this, kNamePx, 800);
    const double inner = kDesign - 2 * kBackMargin;
    const QFontMetricsF tm(title);
    const QRectF titleBox = tm.boundingRect(QRectF(0, 0, inner, tm.height() * 2.5), Qt::AlignCenter | Qt::TextWordWrap, look_.title);
    // However long the title, at most two lines of it count towards the column that is centred
    // below.
    const double titleH = std::min(titleBox.height(), tm.height() * 2);
    const double wh = QFontMetricsF(word).height(), nh = QFontMetricsF(name).height();
    const double column = wh + kWordGap + titleH + kNameGap + nh;
    double y = (kDesign - column) / 2;
    engrave(p, QRectF(kBackMargin, y, inner, wh), QStringLiteral("وسام"), word, kInkAlpha, kShineAlpha, Qt::AlignCenter);
    y += wh + kWordGap;
    engrave(p, QRectF(kBackMargin, y, inner, titleH), look_.title, title, kInkAlpha, kShineAlpha, Qt::AlignCenter | Qt::TextWordWrap);
    y += titleH + kNameGap;
    engrave(p, QRectF(kBackMargin, y, inner, nh), QStringLiteral("Tavrel"), name, kNameInkAlpha, kNameShineAlpha, Qt::AlignCenter);
    return slot;
}

void TiltMedal::paintCoin(QPainter& p, const QRectF& box, double angle, bool withGlare) const {
    const auto [f, back] = foldSpin(angle);
    const double side = std::min(box.width(), box.height());
    const double scale = side / kDesign;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The plane of one layer at depth z: perspective, then the turn, about the box's centre.
    auto planeAt = [&](double z) {
        // Each call multiplies on the right, so a point meets them from last to first: design
        // centre to the origin, depth, fit, turn, perspective, box centre. The perspective gives w
        // = 1 + 0.0012 z, so a negative z comes out larger, that is nearer.
        QMatrix4x4 m;
        m.translate(float(box.center().x()), float(box.center().y()));
        QMatrix4x4 perspective;
        perspective(3, 2) = float(kPerspective);
        m *= perspective;
        m.rotate(float(-f * 180 / M_PI), 0, 1, 0);
        // The 250 design is fitted to the box in the plane only: depths stay in pixels.
        m.scale(float(scale), float(scale), 1.0f);
        m.translate(0, 0, float(z));
        m.translate(float(-kDesign / 2), float(-kDesign / 2));
        // The layer's own plane, its depth already in the matrix.
        return m.toTransform(0.0f);
    };
    const QSizeF design(kDesign, kDesign);
    const QColor rim = lerpColor(look_.color, look_.darkColor, kRimMix);
    const QPainterPath rimPath = medalRimClip(design);
    // Painted from far to near, since later layers cover earlier ones. The light peaks at the
    // middle layer, i = 6, and is zero at both ends; that 6 is half of kRimLayers - 1 and must
    // change with it.
    for (int i = 0; i < kRimLayers; ++i) {
        const double z = kRimDepth - i * (2 * kRimDepth) / (kRimLayers - 1);
        const double light = (1 - std::abs(i - 6) / 6.0) * kRimLight;
        // This replaces the painter's own transform, so box must be given in untransformed
        // coordinates.
        p.setTransform(planeAt(z));
        p.fillPath(rimPath, lerpColor(rim, Qt::white, light));
    }
    p.setTransform(planeAt(-kRimDepth));
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // The pixmap has a quarter more pixels than the box needs and never fewer than the design: a
    // side of 100 at ratio 1 gives 0.5, raised to 1.
    p.drawPixmap(QRectF(QPointF(), design), face(back, std::max(1.0, scale * dpr * 1.25)), QRectF());
    if (withGlare) {
        // Clipping before the glare is moved keeps the clip on the face while the band slides up
        // to 130 units either way.
        p.setClipPath(medalHexClip(design));
        p.translate(kDesign / 2 - std::sin(f) * kGlareTravel, kDesign / 2);
        p.rotate(kGlareTurn * 180 / M_PI);
        QLinearGradient g(-kDesign / 2, 0, kDesign / 2, 0);
        const double a = look_.locked ? kGlareLockedAlpha : kGlareAlpha;
        g.setColorAt(0.25, withAlpha(Qt::white, 0));
        g.setColorAt(0.5, withAlpha(Qt::white, a));
        g.setColorAt(0.75, withAlpha(Qt::white, 0));
        p.fillRect(QRectF(-kDesign / 2, -kDesign / 2, kDesign, kDesign), g);
    }
    p.restore();
}

void TiltMedal::paintEvent(QPaintEvent*) {
    if (flying_) return;
    QPainter p(this);
    paintCoin(p, QRectF(rect()), angle_, true);
}

}  // namespace app
