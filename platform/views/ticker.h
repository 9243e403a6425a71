#pragma once
// Frame ticks on the current Clock (about 60 per second), so that animated views run on a
// VirtualClock in tests; and a tween value object read on every tick.

#include "platform/views/curves.h"

#include <QObject>

#include <functional>

namespace platform {

class Ticker : public QObject {
    Q_OBJECT
public:
    static constexpr int kFrameMs = 16;
    explicit Ticker(QObject* parent = nullptr) : QObject(parent) {}
    ~Ticker() override { stop(); }
    void start();
    void stop();
    bool isActive() const { return active_; }
    // Milliseconds since start(), the time spent muted left out.
    qint64 elapsed() const;

    // A muted subtree (a hidden tab page, say) pauses every ticker owned inside it: no ticks, and
    // its time stands still until the subtree is unmuted.
    static void setMuted(QObject* subtree, bool muted);
    static bool isMuted(const QObject* owner);

signals:
    void tick(qint64 elapsedMs);

private:
    void schedule();
    bool active_ = false;
    qint64 startedAt_ = 0;
    qint64 mutedAt_ = -1;
    quint64 pending_ = 0;
};

// A value moving from `from` to `to` over durationMs along a curve.
struct Tween {
    double from = 0, to = 0;
    qint64 durationMs = 0;
    CubicBezier curve = Curves::easeOutCubic;
    double at(qint64 elapsedMs) const {
        if (durationMs <= 0 || elapsedMs >= durationMs) return to;
        return from + (to - from) * curve.transform(double(elapsedMs) / durationMs);
    }
    bool done(qint64 elapsedMs) const { return elapsedMs >= durationMs; }
};

// Runs one tween on its own ticker, calling onValue each frame and onDone at the end.
class TweenRunner : public QObject {
    Q_OBJECT
public:
    explicit TweenRunner(QObject* parent = nullptr);
    void run(Tween tween, std::function<void(double)> onValue, std::function<void()> onDone = {});
    void stop();
    bool isRunning() const { return ticker_.isActive(); }

private:
    Ticker ticker_{this};
    Tween tween_;
    std::function<void(double)> onValue_;
    std::function<void()> onDone_;
};

}  // namespace platform
