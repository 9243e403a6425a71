/*
 * Solves the damped spring equation directly for any time, so a result does not depend on frame
 * rate or earlier calls. The sign of the discriminant picks one of three solutions, and speed and
 * the end test are derived from the position.
 */
#include "platform/views/spring.h"

#include <cmath>

namespace platform {

SpringDescription SpringDescription::withDampingRatio(double mass, double stiffness, double ratio) {
    // Mass 1, stiffness 100 and ratio 1 give a damping of 20, for which the discriminant is zero.
    return {mass, stiffness, ratio * 2.0 * std::sqrt(mass * stiffness)};
}

SpringSimulation::SpringSimulation(SpringDescription s, double start, double end, double velocity, double tol)
    : spring_(s), start_(start), end_(end), v0_(velocity), tol_(tol) {}

double SpringSimulation::x(double t) const {
    const double m = spring_.mass, k = spring_.stiffness, c = spring_.damping;
    const double x0 = start_ - end_;
    const double disc = c * c - 4 * m * k;
    // Close to zero the other branches would divide by almost nothing (r2 - r1, or w).
    if (std::abs(disc) < 1e-9) {  // critically damped
        const double r = -c / (2 * m);
        const double c1 = x0, c2 = v0_ - r * x0;
        return end_ + (c1 + c2 * t) * std::exp(r * t);
    }
    if (disc > 0) {  // overdamped
        const double r1 = (-c - std::sqrt(disc)) / (2 * m), r2 = (-c + std::sqrt(disc)) / (2 * m);
        const double c2 = (v0_ - r1 * x0) / (r2 - r1), c1 = x0 - c2;
        return end_ + c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t);
    }
    // underdamped
    const double w = std::sqrt(4 * m * k - c * c) / (2 * m), r = -c / (2 * m);
    const double c1 = x0, c2 = (v0_ - r * x0) / w;
    return end_ + std::exp(r * t) * (c1 * std::cos(w * t) + c2 * std::sin(w * t));
}

double SpringSimulation::dx(double t) const {
    const double h = 1e-4;
    return (x(t + h) - x(std::max(0.0, t - h))) / (t > h ? 2 * h : h + t);
}

bool SpringSimulation::isDone(double t) const {
    // Speed counts too, or a spring crossing its target would end there.
    return std::abs(x(t) - end_) < tol_ && std::abs(dx(t)) < tol_ * 10;
}

}  // namespace platform
