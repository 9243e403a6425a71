/*
 * Animates one number from ticker steps, using either a spring or a tween. Starting one kind drops
 * the other, so at most one is set while the ticker runs, and step reads whichever it finds.
 */
#include "platform/views/spring_motion.h"

namespace platform {

SpringMotion::SpringMotion(double value, QObject* parent) : QObject(parent), value_(value), target_(value) {
    connect(&ticker_, &Ticker::tick, this, [this](qint64 ms) { step(ms); });
}

void SpringMotion::springTo(double target, double velocity, SpringDescription spring) {
    ticker_.stop();
    tween_.reset();
    target_ = target;
    spring_.emplace(spring, value_, target, velocity);
    velocity_ = velocity;
    ticker_.start();
}

void SpringMotion::tweenTo(double target, qint64 durationMs, CubicBezier curve) {
    ticker_.stop();
    spring_.reset();
    target_ = target;
    tween_ = Tween{value_, target, durationMs, curve};
    // Speed is not tracked during a tween, so velocity() reads 0 until a spring runs.
    velocity_ = 0;
    ticker_.start();
}

void SpringMotion::jumpTo(double value) {
    const bool wasRunning = ticker_.isActive();
    ticker_.stop();
    spring_.reset();
    tween_.reset();
    velocity_ = 0;
    target_ = value;
    if (value_ != value) {
        value_ = value;
        emit valueChanged(value_);
    }
    // Emitted only if a motion was cut short; a jump at rest reports just the value.
    if (wasRunning) emit settled();
}

void SpringMotion::stop() {
    if (!ticker_.isActive()) return;
    ticker_.stop();
    spring_.reset();
    tween_.reset();
    velocity_ = 0;
    emit settled();
}

void SpringMotion::step(qint64 elapsedMs) {
    bool done = false;
    if (spring_) {
        const double t = elapsedMs / 1000.0;
        done = spring_->isDone(t);
        // Lands exactly on the target instead of within the spring's tolerance.
        value_ = done ? target_ : spring_->x(t);
        velocity_ = done ? 0 : spring_->dx(t);
    } else if (tween_) {
        done = tween_->done(elapsedMs);
        value_ = tween_->at(elapsedMs);
    } else {
        done = true;
    }
    emit valueChanged(value_);
    if (done) {
        ticker_.stop();
        // Cleared before settled is emitted, so a listener can start a new motion from its
        // handler.
        spring_.reset();
        tween_.reset();
        velocity_ = 0;
        emit settled();
    }
}

}  // namespace platform
