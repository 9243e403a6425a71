#pragma once
// What makes the membership cards look like precious objects: a glow under the rarer levels,
// the empty socket where the member level has no jewel yet, the painted crest that stands in
// for a jewel picture, and three moving pieces (pulsing capsules while the stars load, the
// floating jewel, the sheen that sweeps the current card). The painters lay their geometry on
// a grid of 100 units across their (square) box. The moving pieces are values of the time
// since their card appeared; the card's one frame clock drives them all. And the two effects of
// the membership overlays: the app blurred behind them, and a picture flying into its place.

#include "app/data/models/membership_level.model.h"
#include "platform/views/ticker.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <array>
#include <functional>

class QPainter;

namespace app {

class VelvetGlowPainter {
public:
    VelvetGlowPainter(QColor from, QColor to, double strength) : from_(from), to_(to), strength_(strength) {}
    // A soft coloured glow rising from the bottom edge of a w × h card (the card clips it).
    void paint(QPainter& p, QSizeF size) const;
    bool operator==(const VelvetGlowPainter&) const = default;

private:
    QColor from_, to_;
    double strength_;
};

class EmptySocketPainter {
public:
    static constexpr int kDashes = 16;
    static constexpr double kDashSweep = 0.2159844949342983;  // 0.55 of the step of π/8
    explicit EmptySocketPainter(QColor color) : color_(color) {}
    void paint(QPainter& p, const QRectF& box) const;

private:
    QColor color_;
};

enum class Gem { spark, star, diamond, crown };

struct TierSkin {
    Gem emblem;
    std::array<QRgb, 3> rim;
    std::array<QRgb, 4> face;
    std::array<QRgb, 2> gem;
    QRgb shade;
    // Silver, gold and diamond their own; any other level the ambassador's.
    static const TierSkin& of(MembershipLevel level);
};

class CrestPainter {
public:
    explicit CrestPainter(const TierSkin& skin) : skin_(&skin) {}
    // The shield: a crown of three points along the top, sides curving to the bottom point.
    static QPainterPath shieldPath(double u, double scale = 1, double offset = 0);
    void paint(QPainter& p, const QRectF& box) const;
    // The gloss's opacity at its top (lower for the crown's dark face).
    double glossAlpha() const;
    // The glint circle in the box's coordinates.
    static QRectF glintRect(const QRectF& box);

private:
    const TierSkin* skin_;
};

// A capsule whose fill pulses between 0.18 and 0.34 opacity, back and forth every 1400 ms,
// starting at its phase; still, it stays at 0.18.
struct PendingPulse {
    static constexpr qint64 kPeriodMs = 1400;
    double width = 0, height = 0;
    QColor color;
    bool still = false;
    double phase = 0;
    double valueAt(qint64 elapsedMs) const;
    double opacityAt(qint64 elapsedMs) const;
    void paint(QPainter& p, QPointF topRight, qint64 elapsedMs) const;
};

// A smooth bob: sin(2π v) × amplitude, v running 0..1 every 3400 ms (down first on screen).
struct Float {
    static constexpr qint64 kPeriodMs = 3400;
    double amplitude = 0;
    double offsetAt(qint64 elapsedMs) const;
};

// A band 90 × 220 turned by 0.14 rad, white 0 → peak → 0 across, resting beyond the right edge
// for the first 0.55 of every 5500 ms and crossing to the left in the rest.
struct SheenSweep {
    static constexpr qint64 kPeriodMs = 5500;
    static constexpr double kRest = 0.55, kBandWidth = 90, kBandHeight = 220, kAngle = 0.14;
    double peak = 0.22;
    // The band's horizontal alignment: 1.8 at rest, 1.8 − 3.6 × p while crossing.
    double alignmentAt(qint64 elapsedMs) const;
    void paint(QPainter& p, const QRectF& card, qint64 elapsedMs) const;
};

// The picture of the app under a see-through overlay, blurred once, the first time the overlay
// paints it.
class BlurredBackdrop {
public:
    BlurredBackdrop(QImage behind, double sigma) : behind_(std::move(behind)), sigma_(sigma) {}
    // Fills the box with the blurred picture; nothing where there is none.
    void paint(QPainter& p, const QRect& box);

private:
    QImage behind_;
    QPixmap blurred_;
    double sigma_;
};

// A picture on its way from where it was tapped to its target's place, drawn above every route
// in the navigator's overlay and eased in and out over its time; the target is told when the
// flight takes off and when it lands.
class FlightOverlay : public QWidget {
public:
    // Shows the flight make() builds, where the navigator has an overlay to put it in.
    static void launch(const std::function<FlightOverlay*()>& make);
    void finish();
    double progress() const { return t_; }

protected:
    using Flying = std::function<void(QWidget& target, bool flying)>;
    FlightOverlay(QWidget* target, QRect fromInWindow, int ms, Flying flying);
    QWidget* target() const { return target_; }
    // Draws the picture in the box it has reached.
    virtual void paintFlight(QPainter& p, const QRectF& now) = 0;
    void paintEvent(QPaintEvent*) final;

private:
    QPointer<QWidget> target_;
    QRect from_;
    int ms_;
    Flying flying_;
    double t_ = 0;
    platform::Ticker ticker_{this};
};

}  // namespace app
