#include "platform/views/curves.h"

#include <cmath>

#include <QPointF>

namespace platform {

namespace {
double bezier(double a, double b, double s) {
    // One coordinate of a cubic Bezier from (0,0) through a, b to (1,1).
    const double u = 1 - s;
    return 3 * u * u * s * a + 3 * u * s * s * b + s * s * s;
}
}  // namespace

double CubicBezier::transform(double t) const {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    // Bisection on x(s) = t: monotonic in s for x1, x2 within 0..1.
    double lo = 0, hi = 1, s = t;
    for (int i = 0; i < 40; ++i) {
        s = (lo + hi) / 2;
        const double x = bezier(x1_, x2_, s);
        if (std::abs(x - t) < 1e-7) break;
        if (x < t) lo = s;
        else hi = s;
    }
    return bezier(y1_, y2_, s);
}

QEasingCurve CubicBezier::easing() const {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(x1_, y1_), QPointF(x2_, y2_), QPointF(1, 1));
    return c;
}

}  // namespace platform
