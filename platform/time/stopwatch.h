#pragma once
// A stopwatch on a Clock that banks the time it ran across stops and calls its owner once a tick
// while it runs. Readings come from the clock, never from counted ticks, so a late or missed tick
// never lets it drift.

#include "platform/time/clock.h"

#include <QObject>

#include <functional>

namespace platform {

class Stopwatch {
public:
    // onTick runs every tickMs while running, with `context` alive.
    Stopwatch(Clock* clock, QObject* context, qint64 tickMs, std::function<void()> onTick)
        : clock_(clock), context_(context), tickMs_(tickMs), onTick_(std::move(onTick)) {}
    ~Stopwatch() { stop(); }
    Stopwatch(const Stopwatch&) = delete;
    Stopwatch& operator=(const Stopwatch&) = delete;

    void start();
    // Banks the run so far; a stopped watch keeps its reading.
    void stop();
    // Stops and reads zero.
    void reset();
    bool isRunning() const { return running_; }
    qint64 elapsedMs() const { return bankedMs_ + (running_ ? clock_->elapsedMs() - startedAtMs_ : 0); }

private:
    void scheduleTick();

    Clock* clock_;
    QObject* context_;
    qint64 tickMs_;
    std::function<void()> onTick_;
    qint64 bankedMs_ = 0;
    qint64 startedAtMs_ = 0;
    bool running_ = false;
    quint64 tickId_ = 0;
};

}  // namespace platform
