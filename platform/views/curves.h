#pragma once
// Easing curves: cubic Bezier curves given by two control points (as in CSS), and the named
// curves the app's animations use.

#include <QEasingCurve>

namespace platform {

class CubicBezier {
public:
    constexpr CubicBezier(double x1, double y1, double x2, double y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}
    // Progress for time t in 0..1 (solves x(s) = t, returns y(s)).
    double transform(double t) const;
    // The same curve as a QEasingCurve (for Qt animations).
    QEasingCurve easing() const;

private:
    double x1_, y1_, x2_, y2_;
};

namespace Curves {
inline constexpr CubicBezier ease{0.25, 0.1, 0.25, 1.0};
inline constexpr CubicBezier easeIn{0.42, 0.0, 1.0, 1.0};
inline constexpr CubicBezier easeOut{0.0, 0.0, 0.58, 1.0};
inline constexpr CubicBezier easeInOut{0.42, 0.0, 0.58, 1.0};
inline constexpr CubicBezier easeOutCubic{0.215, 0.61, 0.355, 1.0};
inline constexpr CubicBezier easeInCubic{0.55, 0.055, 0.675, 0.19};
inline constexpr CubicBezier easeInOutCubic{0.645, 0.045, 0.355, 1.0};
inline constexpr CubicBezier easeOutBack{0.175, 0.885, 0.32, 1.275};
inline constexpr CubicBezier easeOutQuart{0.165, 0.84, 0.44, 1.0};
inline constexpr CubicBezier easeInOutQuart{0.77, 0.0, 0.175, 1.0};
inline constexpr CubicBezier fastOutSlowIn{0.4, 0.0, 0.2, 1.0};
inline constexpr CubicBezier decelerate{0.0, 0.0, 0.2, 1.0};
inline constexpr CubicBezier emphasizedDecelerate{0.05, 0.7, 0.1, 1.0};
inline constexpr CubicBezier emphasizedAccelerate{0.3, 0.0, 0.8, 0.15};
inline constexpr CubicBezier easeOutQuint{0.23, 1.0, 0.32, 1.0};
inline constexpr CubicBezier easeOutExpo{0.19, 1.0, 0.22, 1.0};
// Both control points on the diagonal: y = x.
inline constexpr CubicBezier linear{0.0, 0.0, 1.0, 1.0};
}  // namespace Curves

}  // namespace platform
