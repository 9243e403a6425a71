// The shared clock of the quizzes and the exams on a virtual clock: whole seconds a tick, the
// seconds left under a limit, one time-up call a run (held while the owner says time may not run
// out yet), stop, finish and reset, and an owner gone mid-count.
#include "app/presentation/shared/questions/countdown.h"
#include "platform/time/clock.h"

#include <gtest/gtest.h>

#include <QObject>

#include <memory>

using namespace app;

namespace {

class CountdownTest : public ::testing::Test {
protected:
    platform::VirtualClock clock;
    QObject owner;
    int timeUps = 0;

    Countdown::Limit limit(qint64 seconds, std::function<bool()> mayRunOut = {}) {
        return Countdown::Limit{seconds, [this] { ++timeUps; }, std::move(mayRunOut)};
    }
};

TEST_F(CountdownTest, TicksWholeSecondsAndCountsUpWithoutALimit) {
    Countdown c(&clock, &owner);
    EXPECT_FALSE(c.isRunning());
    EXPECT_EQ(c.text(), "00:00");
    EXPECT_FALSE(c.remainingSeconds());
    c.start();
    EXPECT_TRUE(c.isRunning());
    clock.advance(999);
    EXPECT_EQ(c.elapsedSeconds.peek(), 0);
    clock.advance(1);
    EXPECT_EQ(c.elapsedSeconds.peek(), 1);
    clock.advance(74'000);
    EXPECT_EQ(c.elapsedSeconds.peek(), 75);
    EXPECT_EQ(c.text(), "01:15");
    EXPECT_EQ(c.elapsedMs(), 75'000);
    EXPECT_FALSE(c.isTimeUp());
}

TEST_F(CountdownTest, UnderALimitTheFaceShowsWhatIsLeftAndTimeRunsOutOnce) {
    Countdown c(&clock, &owner);
    c.setLimit(limit(3));
    EXPECT_EQ(c.limitSeconds(), 3);
    EXPECT_EQ(c.text(), "00:03");
    c.start();
    clock.advance(2000);
    EXPECT_EQ(c.remainingSeconds(), 1);
    EXPECT_EQ(c.text(), "00:01");
    EXPECT_EQ(timeUps, 0);
    clock.advance(1000);
    EXPECT_EQ(timeUps, 1);
    EXPECT_TRUE(c.isTimeUp());
    EXPECT_EQ(c.remainingSeconds(), 0);
    // Still running (nobody stopped it): the seconds go on, the time left stays at zero, and
    // time runs out only once.
    clock.advance(5000);
    EXPECT_EQ(c.elapsedSeconds.peek(), 8);
    EXPECT_EQ(c.remainingSeconds(), 0);
    EXPECT_EQ(c.text(), "00:00");
    EXPECT_EQ(timeUps, 1);
}

TEST_F(CountdownTest, TimeWaitsUntilTheOwnerLetsItRunOut) {
    bool onScreen = false;
    Countdown c(&clock, &owner);
    c.setLimit(limit(2, [&] { return onScreen; }));
    c.start();
    clock.advance(4000);
    EXPECT_EQ(timeUps, 0);
    EXPECT_FALSE(c.isTimeUp());
    onScreen = true;
    clock.advance(999);
    EXPECT_EQ(timeUps, 0);  // asked at the next tick, not before
    clock.advance(1);
    EXPECT_EQ(timeUps, 1);
    clock.advance(3000);
    EXPECT_EQ(timeUps, 1);
}

TEST_F(CountdownTest, StopKeepsTheLastTickFinishReadsNowAndResetArmsAgain) {
    Countdown c(&clock, &owner);
    c.setLimit(limit(10));
    c.start();
    clock.advance(2500);
    c.stop();
    EXPECT_FALSE(c.isRunning());
    EXPECT_EQ(c.elapsedSeconds.peek(), 2);
    EXPECT_EQ(c.elapsedMs(), 2500);
    clock.advance(60'000);
    EXPECT_EQ(c.elapsedMs(), 2500);  // stopped: no ticks, no time
    EXPECT_EQ(clock.pendingCount(), 0);
    c.start();  // resumes from the banked reading
    clock.advance(600);
    c.finish();
    EXPECT_EQ(c.elapsedSeconds.peek(), 3);  // 3.1 s, read at the finish, between ticks
    c.start();
    clock.advance(7000);
    EXPECT_EQ(timeUps, 1);

    c.reset();
    EXPECT_FALSE(c.isRunning());
    EXPECT_FALSE(c.isTimeUp());
    EXPECT_EQ(c.elapsedSeconds.peek(), 0);
    EXPECT_EQ(c.text(), "00:10");
    c.start();
    clock.advance(10'000);
    EXPECT_EQ(timeUps, 2);  // a new run has its own time-up
}

TEST_F(CountdownTest, TheTimeUpCallMayStopOrResetItsCountdown) {
    Countdown c(&clock, &owner);
    c.setLimit(Countdown::Limit{1, [&] {
                                    ++timeUps;
                                    c.finish();
                                }});
    c.start();
    clock.advance(5000);
    EXPECT_EQ(timeUps, 1);
    EXPECT_FALSE(c.isRunning());
    EXPECT_EQ(c.elapsedSeconds.peek(), 1);
    c.setLimit(Countdown::Limit{1, [&] {
                                    ++timeUps;
                                    c.reset();
                                    c.setLimit(std::nullopt);
                                }});
    c.reset();
    c.start();
    clock.advance(1000);
    EXPECT_EQ(timeUps, 2);
    EXPECT_FALSE(c.isRunning());
    EXPECT_FALSE(c.limitSeconds());
}

// A screen closed mid-count: its countdown goes with it, or its context goes first; either way
// no tick runs on what is gone.
TEST_F(CountdownTest, AnOwnerClosedMidCountEndsTheTicks) {
    {
        auto countdown = std::make_unique<Countdown>(&clock, &owner);
        countdown->setLimit(limit(2));
        countdown->start();
        clock.advance(1000);
        countdown.reset();
    }
    EXPECT_EQ(clock.pendingCount(), 0);
    clock.advance(5000);
    EXPECT_EQ(timeUps, 0);

    auto context = std::make_unique<QObject>();
    Countdown c(&clock, context.get());
    c.setLimit(limit(2));
    c.start();
    clock.advance(1000);
    context.reset();
    clock.advance(5000);
    EXPECT_EQ(c.elapsedSeconds.peek(), 1);
    EXPECT_EQ(timeUps, 0);
}

}  // namespace
