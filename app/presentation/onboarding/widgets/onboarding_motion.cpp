/*
 * Produces the moving numbers the onboarding paints from. AnimatedValue runs a linear tween from 0
 * to 1 and bends it with an Ease, while LoopValue folds elapsed time into a repeating phase. Both
 * emit changed() at each step, which listeners use to repaint.
 */
#include "app/presentation/onboarding/widgets/onboarding_motion.h"

#include <algorithm>
#include <cmath>

namespace app {

double OnboardingCurves::interval(double t, double from, double to) {
    // An empty interval becomes a step at its end, which also avoids dividing by zero.
    if (to <= from) return t >= to ? 1 : 0;
    return std::clamp((t - from) / (to - from), 0.0, 1.0);
}

Ease OnboardingCurves::of(const platform::CubicBezier& curve) {
    return [curve](double t) { return curve.transform(t); };
}

Ease OnboardingCurves::delayedOnboarding(double delay) {
    return [delay](double t) { return onboarding.transform(interval(t, delay, 1.0)); };
}

AnimatedValue::AnimatedValue(double initial, QObject* parent) : QObject(parent), value_(initial), target_(initial) {}

void AnimatedValue::set(double v) {
    // Stopped first, or a running tween would overwrite v at its next step.
    runner_.stop();
    target_ = v;
    if (v == value_) return;
    value_ = v;
    emit changed();
}

void AnimatedValue::animateTo(double target, int ms, Ease ease, std::function<void()> onDone) {
    target_ = target;
    // A run that interrupts another starts where that one stood: from 0.4 to 1, an eased 0.5 gives
    // 0.7.
    const double from = value_;
    if (ms <= 0 || from == target) {
        set(target);
        if (onDone) onDone();
        return;
    }
    runner_.run(platform::Tween{0, 1, ms, platform::Curves::linear},
                [this, from, target, ease = std::move(ease)](double u) {
                    value_ = from + (target - from) * ease(u);
                    emit changed();
                },
                std::move(onDone));
}

LoopValue::LoopValue(int periodMs, QObject* parent) : QObject(parent), periodMs_(periodMs) {
    connect(&ticker_, &platform::Ticker::tick, this, [this](qint64 ms) {
        // Starting at 0.75, half a period later the phase is 0.25.
        value_ = std::fmod(from_ + double(ms) / periodMs_, 1.0);
        emit changed();
    });
}

void LoopValue::loop() {
    if (ticker_.isActive()) return;
    from_ = value_;
    ticker_.start();
}

void LoopValue::stopAt(double v) {
    ticker_.stop();
    if (v == value_) return;
    value_ = v;
    emit changed();
}

}  // namespace app
