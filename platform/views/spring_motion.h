#pragma once
// One animated value driven by the frame clock: a spring towards a target (keeping the speed it
// already has) or a timed tween; read it in paintEvent or on valueChanged.

#include "platform/views/spring.h"
#include "platform/views/ticker.h"

#include <QObject>

#include <optional>

namespace platform {

class SpringMotion : public QObject {
    Q_OBJECT
public:
    explicit SpringMotion(double value = 0, QObject* parent = nullptr);

    double value() const { return value_; }
    // Units per second.
    double velocity() const { return velocity_; }
    bool isAnimating() const { return ticker_.isActive(); }
    double target() const { return target_; }

    void springTo(double target, double velocity, SpringDescription spring);
    void tweenTo(double target, qint64 durationMs, CubicBezier curve);
    // Sets the value at once (a drag, or reduced motion); stops any motion.
    void jumpTo(double value);
    // Stops where it is; `settled` is emitted as for a finished motion.
    void stop();

signals:
    void valueChanged(double value);
    // A motion ended, by reaching its target or by stop().
    void settled();

private:
    void step(qint64 elapsedMs);

    Ticker ticker_{this};
    double value_;
    double velocity_ = 0;
    double target_;
    std::optional<SpringSimulation> spring_;
    std::optional<Tween> tween_;
};

}  // namespace platform
