#pragma once
// The system clock's timers and pace, its wall time starting at a chosen moment: for a test with
// real timers (animations, waits on the service) whose dates must not follow the day it runs on,
// which a run across midnight would change between building its data and checking it.

#include "platform/time/clock.h"

namespace testing_support {

class ShiftedClock final : public platform::Clock {
public:
    explicit ShiftedClock(QDateTime start) : start_(std::move(start)), origin_(system().elapsedMs()) {}
    qint64 elapsedMs() const override { return system().elapsedMs(); }
    qint64 elapsedUs() const override { return system().elapsedUs(); }
    QDateTime now() const override { return start_.addMSecs(elapsedMs() - origin_); }
    quint64 singleShot(qint64 ms, QObject* context, std::function<void()> fn) override {
        return system().singleShot(ms, context, std::move(fn));
    }
    void cancel(quint64 id) override { system().cancel(id); }

private:
    QDateTime start_;
    qint64 origin_;
};

// Noon of that day in local time, as the dashboard reads it: twelve hours from either midnight.
inline QDateTime middayOf(QDate day) { return QDateTime(day, QTime(12, 0), Qt::LocalTime); }

}  // namespace testing_support
