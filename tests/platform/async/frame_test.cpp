// "End of this turn" and "after the next frame" on the Qt event loop.
#include "platform/async/frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include "tests/support/event_loop.h"

namespace {

// Counts every paint event, on screen or into a recording, so tests compare the count before and
// after a step.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(Frame, EndOfTurnRunsAfterTheCurrentCodeAndBeforeTheFrame) {
    QStringList log;
    // Registered before the end-of-turn callback on purpose: the expected log then proves that the
    // order comes from the scheduling and not from the order of the calls.
    platform::afterNextFrame([&] { log << "frame"; });
    platform::endOfTurn([&] { log << "turn"; });
    log << "now";
    testing_support::settleEvents(6);
    EXPECT_EQ(log, (QStringList{"now", "turn", "frame"}));
}

TEST(Frame, AfterNextFrameFollowsThePaintsOfThisTurn) {
    PaintCounter w;
    w.resize(50, 50);
    w.show();
    testing_support::settleEvents(6);
    // Taken after the paints of the first show have settled, so only the update below can raise
    // the count.
    const int before = w.paints;
    // Stays -1 if the callback never runs, which fails the comparison too.
    int paintsSeen = -1;
    w.update();
    platform::afterNextFrame([&] { paintsSeen = w.paints; });
    testing_support::settleEvents(6);
    EXPECT_GT(paintsSeen, before);
}

TEST(Frame, CallbacksOfAGoneContextDoNotRun) {
    int runs = 0;
    auto context = std::make_unique<QObject>();
    platform::afterNextFrame(context.get(), [&] { ++runs; });
    platform::endOfTurn(context.get(), [&] { ++runs; });
    // The context goes while both callbacks are still pending, before the event loop has had a
    // turn.
    context.reset();
    testing_support::settleEvents(6);
    EXPECT_EQ(runs, 0);
}

// The log is shared and passed by value, so the coroutine keeps it alive across its suspensions.
QCoro::Task<> frameThenTurn(std::shared_ptr<QStringList> log) {
    co_await platform::nextFrame();
    *log << "after frame";
    co_await platform::yieldTurn();
    *log << "after turn";
}

TEST(Frame, CoroutinesAwaitTheNextFrameAndALaterTurn) {
    auto log = std::make_shared<QStringList>();
    // Runs up to its first co_await and returns here, hence "started" comes first in the log. The
    // dropped task does not stop the coroutine.
    frameThenTurn(log);
    *log << "started";
    testing_support::settleEvents(6);
    EXPECT_EQ(*log, (QStringList{"started", "after frame", "after turn"}));
}


// The name is taken by value, since a reference to the caller's temporary would dangle once the
// coroutine is suspended.
QCoro::Task<> waitForFirstFrame(std::shared_ptr<QStringList> log, QString name) {
    co_await platform::afterFirstFrame();
    *log << name;
}

TEST(Frame, WorkHeldForTheFirstFrameRunsOnceItIsReleasedAndFreeWorkNeverWaits) {
    auto log = std::make_shared<QStringList>();
    waitForFirstFrame(log, "free");  // nobody holds the gate: resumes at once
    EXPECT_EQ(*log, QStringList{"free"});

    // The gate belongs to the process and not to this test, so it must be released again before
    // the test ends or later waits would stall.
    platform::holdUntilFirstFrame();
    EXPECT_TRUE(platform::firstFrameHeld());
    waitForFirstFrame(log, "a");
    waitForFirstFrame(log, "b");
    testing_support::settleEvents(6);
    EXPECT_EQ(*log, QStringList{"free"});

    platform::releaseFirstFrame();
    EXPECT_FALSE(platform::firstFrameHeld());
    testing_support::settleEvents(6);
    // The waiters resume in the order in which they began to wait.
    EXPECT_EQ(*log, (QStringList{"free", "a", "b"}));
    waitForFirstFrame(log, "late");
    // Checked without running the event loop: once the gate is open, the await goes straight on.
    EXPECT_EQ(log->last(), QStringLiteral("late"));
}

TEST(Frame, WhileTheFirstFrameIsHeldWhatWaitsForTheNextFrameFollowsItsRelease) {
    QStringList log;
    platform::holdUntilFirstFrame();
    platform::afterNextFrame([&] { log << "frame"; });
    testing_support::settleEvents(6);
    // Events have run, yet the callback is still pending, because the held gate also holds back
    // the next frame.
    EXPECT_TRUE(log.isEmpty());
    log << "first frame";
    platform::releaseFirstFrame();
    testing_support::settleEvents(6);
    EXPECT_EQ(log, (QStringList{"first frame", "frame"}));
}

TEST(Frame, AfterPaintedOnScreenWaitsForAPaintOnScreenNotARecording) {
    PaintCounter w;
    w.resize(60, 40);
    int runs = 0;
    int paintsWhenRun = -1;
    // The last argument limits the wait for a paint. At 60000 ms it lies far beyond the 5000 ms
    // loop below, so a run seen there comes from the paint and not from the limit.
    platform::afterPaintedOnScreen(&w, [&] {
        ++runs;
        paintsWhenRun = w.paints;
    }, 60000);
    (void)w.grab();  // drawn, but not on screen
    testing_support::settleEvents(6);
    EXPECT_EQ(runs, 0);
    // The grab has raised the count without running the callback; the later check needs a count
    // above this one.
    const int offScreen = w.paints;
    EXPECT_GT(offScreen, 0);
    w.show();
    QElapsedTimer waited;
    waited.start();
    while (runs == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    EXPECT_EQ(runs, 1);
    EXPECT_GT(paintsWhenRun, offScreen) << "just after the paint on screen";
    w.update();
    testing_support::settleEvents(6);
    EXPECT_EQ(runs, 1) << "once";
}

// Three ways to go on without a paint: the limit passes, the widget is destroyed, or there is no
// widget. The callback still runs once in each, unlike those of afterNextFrame and endOfTurn,
// which are dropped with their context.
TEST(Frame, AfterPaintedOnScreenGoesOnWhenNoPaintComesOrTheWidgetGoes) {
    int runs = 0;
    {
        PaintCounter never;  // never shown
        platform::afterPaintedOnScreen(&never, [&] { ++runs; }, 20);
        QElapsedTimer waited;
        // placeholder
        waited.start();
        while (runs == 0 && waited.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        EXPECT_EQ(runs, 1);
    }
    // The long limit rules out a timeout, so the second run can only come from the widget's
    // destruction.
    auto gone = std::make_unique<PaintCounter>();
    platform::afterPaintedOnScreen(gone.get(), [&] { ++runs; }, 60000);
    gone.reset();
    testing_support::settleEvents(6);
    EXPECT_EQ(runs, 2);
    platform::afterPaintedOnScreen(nullptr, [&] { ++runs; }, 60000);
    testing_support::settleEvents(6);
    EXPECT_EQ(runs, 3);
}

}  // namespace
