#pragma once
// The clock of a timed run of questions (a quiz, a competition exam): a tick each second on the
// app's clock (which tests step), the whole seconds gone as an observable and, under a limit,
// the seconds left and one time-up call a run. Each screen draws it in its own look (the quiz's
// bar, the exam's pill).

#include "platform/registry/rx.h"
#include "platform/time/stopwatch.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace platform {
class Clock;
}

namespace app {

class Countdown {
public:
    static constexpr qint64 kTickMs = 1000;

    struct Limit {
        qint64 seconds = 0;
        std::function<void()> onTimeUp;
        // Whether time may run out now; asked at each tick from the limit on until it holds
        // (a quiz waits while no question is on screen). None: at once.
        std::function<bool()> mayRunOut;
    };

    // The ticks and the time-up call run only while `context` lives.
    Countdown(platform::Clock* clock, QObject* context);
    Countdown(const Countdown&) = delete;
    Countdown& operator=(const Countdown&) = delete;

    // The whole seconds gone, as of the last tick.
    platform::Rx<qint64> elapsedSeconds{0};

    // None counts up without end.
    void setLimit(std::optional<Limit> limit);
    std::optional<qint64> limitSeconds() const;

    void start();
    // Banks the run so far and stops the ticks; the seconds keep the last tick's reading.
    void stop();
    // Stops, and the seconds take the reading of now.
    void finish();
    // Stops at zero, with the time-up call armed again.
    void reset();

    bool isRunning() const { return stopwatch_.isRunning(); }
    qint64 elapsedMs() const { return stopwatch_.elapsedMs(); }
    bool isTimeUp() const { return timeUp_; }
    // Under a limit, the seconds left (never below zero); reads the observable.
    std::optional<qint64> remainingSeconds() const;
    // The clock's face, minutes and seconds: what is left under a limit, else what is gone.
    QString text() const;

private:
    void onTick();

    std::optional<Limit> limit_;
    bool timeUp_ = false;
    platform::Stopwatch stopwatch_;
};

}  // namespace app
