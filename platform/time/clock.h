#pragma once
// Time sources. Code that waits or reads the time takes a Clock so that tests can run it on a
// VirtualClock and never sleep.

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic scale.
    virtual qint64 elapsedMs() const = 0;
    // Microseconds on the same scale, for budgets of work smaller than a millisecond.
    virtual qint64 elapsedUs() const { return elapsedMs() * 1000; }
    // Wall-clock time.
    virtual QDateTime now() const = 0;
    // Runs fn once after ms, unless context is destroyed first. Returns an id for cancel().
    virtual quint64 singleShot(qint64 ms, QObject* context, std::function<void()> fn) = 0;
    virtual void cancel(quint64 id) = 0;

    // co_await clock.delay(ms). The coroutine resumes in the event-loop turn after the clock
    // fires (on a VirtualClock: after advance(), once events are processed).
    QCoro::Task<> delay(qint64 ms);

    // The process clock: the system clock unless a test installed another.
    static Clock& current();
    static void setCurrent(Clock* clock);  // nullptr restores the system clock
    static Clock& system();
};

class SystemClock final : public Clock {
public:
    SystemClock();
    qint64 elapsedMs() const override;
    qint64 elapsedUs() const override;
    QDateTime now() const override;
    quint64 singleShot(qint64 ms, QObject* context, std::function<void()> fn) override;
    void cancel(quint64 id) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A manual clock: time moves only when advance() is called, firing due callbacks in time order.
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
    qint64 elapsedMs() const override { return elapsed_; }
    QDateTime now() const override { return start_.addMSecs(elapsed_); }
    quint64 singleShot(qint64 ms, QObject* context, std::function<void()> fn) override;
    void cancel(quint64 id) override;

    // Moves time forward by ms, running every callback that falls due on the way.
    void advance(qint64 ms);
    int pendingCount() const { return int(pending_.size()); }

private:
    struct Pending {
        quint64 id;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void()> fn;
    };
    QDateTime start_;
    qint64 elapsed_ = 0;
    quint64 nextId_ = 1;
    std::multimap<qint64, Pending> pending_;
};

// Installs a clock for the lifetime of the guard (tests).
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) { Clock::setCurrent(&clock); }
    ~ScopedClock() { Clock::setCurrent(nullptr); }
};

}  // namespace platform
