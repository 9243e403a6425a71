#pragma once
// A damped spring moving a value towards a target; stepped by the caller's frame clock.

namespace platform {

struct SpringDescription {
    double mass = 1;
    double stiffness = 180;
    double damping = 22;
    // A spring from a damping ratio (1 = critically damped).
    static SpringDescription withDampingRatio(double mass, double stiffness, double ratio);
};

class SpringSimulation {
public:
    SpringSimulation(SpringDescription spring, double start, double end, double velocity,
                     double tolerance = 1e-3);
    // Position and velocity at t seconds after the start (closed form).
    double x(double t) const;
    double dx(double t) const;
    bool isDone(double t) const;
    double end() const { return end_; }

private:
    SpringDescription spring_;
    double start_, end_, v0_, tol_;
};

}  // namespace platform
