// The virtual clock that tests run timers on, the system clock behind it in the app, the
// shifted clock of tests that need real timers on a chosen day, and the stopwatch on a clock.
#include "platform/time/clock.h"
#include "platform/time/stopwatch.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <memory>
#include "tests/support/event_loop.h"
#include "tests/support/shifted_clock.h"

using platform::Clock;
using platform::VirtualClock;

namespace {

TEST(VirtualClockTest, RunsDueCallbacksInTimeOrderAsTimeMoves) {
    VirtualClock clock;
    QStringList log;
    clock.singleShot(300, nullptr, [&] { log << "300 at " + QString::number(clock.elapsedMs()); });
    clock.singleShot(100, nullptr, [&] {
        log << "100";
        // Scheduled on the way: runs in the same advance when it falls due.
        clock.singleShot(50, nullptr, [&] { log << "150 at " + QString::number(clock.elapsedMs()); });
    });
    clock.singleShot(100, nullptr, [&] { log << "100 second"; });  // equal times keep their order
    clock.advance(99);
    EXPECT_TRUE(log.isEmpty());
    clock.advance(201);
    EXPECT_EQ(log, (QStringList{"100", "100 second", "150 at 150", "300 at 300"}));
    EXPECT_EQ(clock.elapsedMs(), 300);
    EXPECT_EQ(clock.now(), QDateTime(QDate(2026, 1, 1), QTime(12, 0, 0, 300), Qt::UTC));
}

TEST(VirtualClockTest, CancelAndContextEndStopACallback) {
    VirtualClock clock;
    int runs = 0;
    const quint64 id = clock.singleShot(10, nullptr, [&] { ++runs; });
    auto context = std::make_unique<QObject>();
    clock.singleShot(10, context.get(), [&] { ++runs; });
    clock.singleShot(10, nullptr, [&] { ++runs; });
    clock.cancel(id);
    context.reset();
    clock.advance(10);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(VirtualClockTest, InstalledClockServesClockCurrent) {
    VirtualClock clock;
    EXPECT_EQ(&Clock::current(), &Clock::system());
    {
        platform::ScopedClock scoped(clock);
        EXPECT_EQ(&Clock::current(), &clock);
    }
    EXPECT_EQ(&Clock::current(), &Clock::system());
}

QCoro::Task<> waitThenMark(Clock& clock, qint64 ms, std::shared_ptr<bool> done) {
    co_await clock.delay(ms);
    *done = true;
}

TEST(VirtualClockTest, DelayResumesOnceTimeHasPassed) {
    VirtualClock clock;
    auto done = std::make_shared<bool>(false);
    waitThenMark(clock, 1000, done);
    clock.advance(999);
    testing_support::settleEvents();
    EXPECT_FALSE(*done);
    clock.advance(1);
    testing_support::settleEvents();  // resumes in the turn after the clock fired
    EXPECT_TRUE(*done);
}

TEST(SystemClockTest, FiresAndCancelsOnTheEventLoop) {
    Clock& clock = Clock::system();
    int runs = 0;
    clock.singleShot(0, nullptr, [&] { ++runs; });
    const quint64 id = clock.singleShot(0, nullptr, [&] { runs += 10; });
    clock.cancel(id);
    for (int i = 0; i < 20 && runs == 0; ++i) testing_support::settleEvents();
    EXPECT_EQ(runs, 1);
    EXPECT_GE(clock.elapsedMs(), 0);
}

TEST(SystemClockTest, ItsMicrosecondsSeeLessThanAMillisecondAndKeepPaceWithItsMilliseconds) {
    Clock& clock = Clock::system();
    // Short steps read on the millisecond scale mostly add up to nothing; the finer one counts them.
    // Each step starts where the last ended, and the first reading takes the finer scale first:
    // a pause of the process between two readings then counts on the finer scale too.
    qint64 coarse = 0, fine = 0;
    int underAMillisecond = 0;
    qint64 lastUs = clock.elapsedUs(), lastMs = clock.elapsedMs();
    for (int i = 0; i < 200; ++i) {
        const qint64 until = lastUs + 50;
        while (clock.elapsedUs() < until) {}
        const qint64 ms = clock.elapsedMs(), us = clock.elapsedUs();
        coarse += ms - lastMs;
        const qint64 step = us - lastUs;
        fine += step;
        if (step < 1000) ++underAMillisecond;
        lastMs = ms;
        lastUs = us;
    }
    EXPECT_GE(fine, 200 * 50);
    // Milliseconds times a thousand would make every step at least one whole millisecond.
    EXPECT_GE(underAMillisecond, 100);
    EXPECT_LE(coarse * 1000, fine + 1000);
    const qint64 us = clock.elapsedUs(), ms = clock.elapsedMs();
    EXPECT_LE(std::abs(us / 1000 - ms), 1);
    // A virtual clock's microseconds are its milliseconds.
    VirtualClock v;
    v.advance(7);
    EXPECT_EQ(v.elapsedUs(), 7000);
}

TEST(ShiftedClockTest, KeepsTheSystemClocksPaceAndTimersFromItsOwnStart) {
    const QDateTime start(QDate(2026, 3, 10), QTime(23, 59, 59, 900), Qt::UTC);
    testing_support::ShiftedClock clock(start);
    const QDateTime first = clock.now();
    EXPECT_GE(first, start);
    EXPECT_LT(first, start.addSecs(60));
    int runs = 0;
    clock.singleShot(150, nullptr, [&] { ++runs; });
    const quint64 id = clock.singleShot(0, nullptr, [&] { runs += 10; });
    clock.cancel(id);
    // Waits for the timer on the event loop; a busy machine may take long.
    const QDeadlineTimer deadline(20000);
    while (runs == 0 && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    EXPECT_EQ(runs, 1);
    // Real time passed on the chosen day: past its midnight, whatever the machine's date.
    EXPECT_GE(clock.now(), start.addMSecs(150));
    EXPECT_EQ(clock.now().date(), QDate(2026, 3, 11));
}

}  // namespace

namespace {

// The stopwatch banks its runs across stops, ticks only while running, and reads the clock, not
// its ticks: a tick that comes late leaves the reading true.
TEST(StopwatchTest, BanksRunsTicksWhileRunningAndReadsTheClock) {
    VirtualClock clock;
    QObject context;
    int ticks = 0;
    platform::Stopwatch watch(&clock, &context, 1000, [&] { ++ticks; });
    EXPECT_FALSE(watch.isRunning());
    watch.start();
    clock.advance(2500);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(watch.elapsedMs(), 2500);
    watch.stop();
    clock.advance(5000);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(watch.elapsedMs(), 2500);
    watch.start();
    watch.start();  // a second start neither restarts the run nor doubles the ticks
    clock.advance(1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(watch.elapsedMs(), 3500);
    watch.reset();
    EXPECT_FALSE(watch.isRunning());
    EXPECT_EQ(watch.elapsedMs(), 0);
    clock.advance(3000);
    EXPECT_EQ(ticks, 3);
}

TEST(StopwatchTest, ItsOwnerGoneItTicksNoMore) {
    VirtualClock clock;
    int ticks = 0;
    auto context = std::make_unique<QObject>();
    platform::Stopwatch watch(&clock, context.get(), 1000, [&] { ++ticks; });
    watch.start();
    context.reset();
    clock.advance(3000);
    EXPECT_EQ(ticks, 0);
}

}  // namespace
