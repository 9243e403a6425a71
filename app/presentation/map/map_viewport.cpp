/*
 * Computes the scale, centre, shift and layout spacing that place a graph on its canvas. Each
 * function works from its arguments and the limits in MapViewport alone, keeping no state, so they
 * can be called in any order. Results are returned for the caller to apply.
 */
#include "app/presentation/map/map_viewport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

std::optional<MapViewport::Fit> MapViewport::fit(const QList<QPointF>& points, QSizeF canvas, double maxScale) {
    if (points.isEmpty()) return std::nullopt;
    double minX = points[0].x(), maxX = minX, minY = points[0].y(), maxY = minY;
    for (const QPointF& p : points) {
        minX = std::min(minX, p.x());
        maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y());
        maxY = std::max(maxY, p.y());
    }
    // The floor of 1 keeps the scale positive on a canvas narrower than both margins: 100 wide
    // would give 100 − 128 = −28.
    const double usableW = std::max(1.0, canvas.width() - 2 * kFitMargin);
    const double usableH = std::max(1.0, canvas.height() - 2 * kFitMargin);
    const double inf = std::numeric_limits<double>::infinity();
    // A zero extent sets no limit on its axis. A single point leaves both infinite, and maxScale
    // is used.
    const double sx = maxX - minX > 0 ? usableW / (maxX - minX) : inf;
    const double sy = maxY - minY > 0 ? usableH / (maxY - minY) : inf;
    // The tighter axis wins: nodes spanning 1000 × 400 on an 800 × 600 canvas give 672 / 1000 =
    // 0.672 and 472 / 400 = 1.18, so 0.672 before clamping.
    double scale = std::min(sx, sy);
    if (!std::isfinite(scale)) scale = maxScale;
    // maxScale must not be below kMinScale, or std::clamp is undefined.
    scale = std::clamp(scale, kMinScale, maxScale);
    return Fit{QPointF((minX + maxX) / 2, (minY + maxY) / 2), scale};
}

MapViewport::Zoom MapViewport::zoomAbout(QPointF focal, double factor, double current) {
    const double next = std::clamp(factor * current, kMinScale, kMaxScale);
    // Keeps the point under the pointer still. From scale 1 to 2, k is −0.5: with the focal x at
    // 100, the point at 100 moves to 50 and is drawn at 100 again. Using the clamped scale makes
    // the shift zero at a limit; y is negated because view y points up.
    const double k = 1.0 / next - 1.0 / current;
    return Zoom{next, QPointF(focal.x() * k, -focal.y() * k)};
}

platform::ForceLayoutSettings MapViewport::configFor(double spread) {
    platform::ForceLayoutSettings s;
    if (spread == 1.0) return s;
    s.staticFriction *= spread;
    s.repulsion *= spread;
    s.repulsionRadius *= spread;
    s.restSpeed *= spread;
    s.edgeLength *= spread;
    return s;
}

double MapViewport::spreadFor(QSizeF canvas) {
    if (!std::isfinite(canvas.width()) || !std::isfinite(canvas.height())) return kMinSpread;
    const double d = std::min(canvas.width(), canvas.height());
    if (d <= kSpreadSide) return kMinSpread;
    // Rounds down to quarter steps, so small resizes keep the same spread: a shorter side of 1000
    // gives 1.67, then 1.5; 750 is the first to reach 1.25.
    const double stepped = std::floor(d / kSpreadSide / kSpreadStep) * kSpreadStep;
    return std::clamp(stepped, kMinSpread, kMaxSpread);
}

// A delta of −500 doubles the scale and +500 halves it, so equal turns back and forth cancel out.
double MapViewport::wheelZoomFactor(const QWheelEvent*, double verticalDelta) { return std::pow(2.0, -verticalDelta / 500.0); }

}  // namespace app
