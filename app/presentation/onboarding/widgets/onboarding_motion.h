#pragma once
// The moving values of the onboarding: a value tweened on the platform clock towards a target
// along any easing function, and a value that loops from 0 to 1 over a period.

#include "platform/views/curves.h"
#include "platform/views/ticker.h"

#include <QObject>

#include <functional>

namespace app {

using Ease = std::function<double(double)>;

namespace OnboardingCurves {
inline constexpr platform::CubicBezier onboarding{0.22, 1.0, 0.36, 1.0};
// Waits until `delay` of the run, then follows the onboarding ease to the end.
Ease delayedOnboarding(double delay);
Ease of(const platform::CubicBezier& curve);
// A linear interval of t: 0 below from, 1 above to.
double interval(double t, double from, double to);
}  // namespace OnboardingCurves

class AnimatedValue : public QObject {
    Q_OBJECT
public:
    explicit AnimatedValue(double initial = 0, QObject* parent = nullptr);
    double value() const { return value_; }
    // Jumps (stopping a run).
    void set(double v);
    // Runs from the current value to target over ms; 0 ms jumps.
    void animateTo(double target, int ms, Ease ease, std::function<void()> onDone = {});
    void stop() { runner_.stop(); }
    bool isRunning() const { return runner_.isRunning(); }
    double target() const { return target_; }

signals:
    void changed();

private:
    double value_;
    double target_;
    platform::TweenRunner runner_;
};

class LoopValue : public QObject {
    Q_OBJECT
public:
    LoopValue(int periodMs, QObject* parent = nullptr);
    double value() const { return value_; }
    // Loops on from the current value.
    void loop();
    // Stops at v.
    void stopAt(double v);
    bool isLooping() const { return ticker_.isActive(); }

signals:
    void changed();

private:
    int periodMs_;
    double value_ = 0;
    double from_ = 0;
    platform::Ticker ticker_;
};

}  // namespace app
