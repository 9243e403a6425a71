// The scroll gate's three states and its fast flag on a manual clock, the wheel page turner and
// the pull to search.

#include "app/presentation/mushaf/modes/mushaf_scroll_gate.h"
#include "platform/time/clock.h"

#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

using namespace app;
using Kind = MushafScrollNotification::Kind;

namespace {

struct Gate : ::testing::Test {
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    int idles = 0, actives = 0;
    MushafScrollGate gate{[this] { ++idles; }, [this] { ++actives; }};

    void start(bool drag = true) { gate.handle({Kind::start, 0, drag, 0, 800}); }
    void update(double delta, bool drag = true, std::optional<qint64> stamp = std::nullopt, int depth = 0) {
        gate.handle({Kind::update, depth, drag, delta, 800, stamp});
    }
    void end() { gate.handle({Kind::end}); }
    // One drag event per frame of 16 ms moving delta pixels.
    void drag(double delta, int frames) {
        for (int i = 0; i < frames; ++i) {
            clock.advance(16);
            update(delta);
        }
    }
};

}  // namespace

TEST_F(Gate, StatesChangeAtTheQuietAndIdleDelays) {
    EXPECT_TRUE(gate.scrollIdle());
    start();
    EXPECT_TRUE(gate.active.peek());
    EXPECT_FALSE(gate.scrollIdle());
    EXPECT_EQ(actives, 1);
    // No activity for 160 ms: the gate settles; 80 ms later onIdle runs once.
    clock.advance(159);
    EXPECT_TRUE(gate.active.peek());
    clock.advance(1);
    EXPECT_FALSE(gate.active.peek());
    EXPECT_TRUE(gate.settling());
    clock.advance(79);
    EXPECT_EQ(idles, 0);
    clock.advance(1);
    EXPECT_EQ(idles, 1);
    EXPECT_FALSE(gate.settling());
    EXPECT_TRUE(gate.scrollIdle());
    // Activity keeps the quiet timer going until 160 ms after the latest one.
    start();
    clock.advance(100);
    update(4);
    clock.advance(100);
    EXPECT_TRUE(gate.active.peek());
    clock.advance(60);
    EXPECT_FALSE(gate.active.peek());
    EXPECT_EQ(actives, 2);
}

TEST_F(Gate, FastOnlyAboveOneAndThreeQuarterViewportsPerSecondAndUntilSettled) {
    start();
    drag(20, 10);  // 1250 px/s on an 800 px viewport: below 1400
    EXPECT_FALSE(gate.fast.peek());
    drag(40, 10);  // 2500 px/s, smoothed up past 1400
    EXPECT_TRUE(gate.fast.peek());
    drag(2, 10);  // slowing down does not clear it
    EXPECT_TRUE(gate.fast.peek());
    end();
    EXPECT_FALSE(gate.fast.peek());
    EXPECT_FALSE(gate.active.peek());
}

TEST_F(Gate, ProgrammaticMovementKeepsTheGateActiveButIsNeverFast) {
    start(false);
    for (int i = 0; i < 10; ++i) {
        clock.advance(16);
        update(400, false);
    }
    EXPECT_TRUE(gate.active.peek());
    EXPECT_FALSE(gate.fast.peek());
    EXPECT_FALSE(gate.dragging());
    end();
    clock.advance(80);
    EXPECT_EQ(idles, 1);
}

TEST_F(Gate, NestedScrollsAndRepeatedStampsChangeNothing) {
    update(500, true, std::nullopt, 1);
    EXPECT_FALSE(gate.active.peek());
    start();
    update(10, true, 1000);   // no earlier stamp: the clock's 1/120 s, 1200 px/s
    update(10, true, 11000);  // 10 px in 10 ms: 1000 px/s, smoothed towards it
    EXPECT_DOUBLE_EQ(gate.velocity(), 1200 + (1000 - 1200) * 0.4);
    const double before = gate.velocity();
    update(300, true, 11000);  // same stamp: not sampled
    EXPECT_DOUBLE_EQ(gate.velocity(), before);
    // Without stamps the gate's clock measures, at least 1/120 s.
    end();
    start();
    update(10);
    EXPECT_DOUBLE_EQ(gate.velocity(), 1200);
}

TEST_F(Gate, ActivityWhileSettlingCancelsIdleAndDisposalSilencesIt) {
    start();
    end();
    clock.advance(40);
    start();  // back to active: the pending onIdle is dropped
    clock.advance(100);
    EXPECT_EQ(idles, 0);
    end();
    clock.advance(80);
    EXPECT_EQ(idles, 1);
    start();
    end();
    gate.dispose();
    clock.advance(500);
    EXPECT_EQ(idles, 1);
}

namespace {

struct Wheel : ::testing::Test {
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    QWidget target;
    QList<bool> turns;
    MushafWheelPageTurner turner{&target, [this](bool forward) { turns.append(forward); }};
};

}  // namespace

TEST_F(Wheel, AccumulatesResetsOnReversalAndCoolsDown) {
    struct Case {
        QList<double> deltas;
        QList<bool> turns;
    };
    const QList<Case> cases{
        {{15, 15, 15}, {true}},
        {{30, -30}, {}},
        {{-50}, {false}},
        {{100, 100}, {true}},  // the second comes within 240 ms and is not kept
    };
    for (const Case& c : cases) {
        clock.advance(1000);
        turns.clear();
        for (double d : c.deltas) turner.onDelta(d);
        EXPECT_EQ(turns, c.turns);
        EXPECT_DOUBLE_EQ(turner.accumulated(), c.deltas.size() == 2 && c.deltas[0] == 30 ? -30 : 0);
    }
    // After the cooldown the wheel turns again.
    clock.advance(240);
    turns.clear();
    turner.onDelta(45);
    EXPECT_EQ(turns, QList<bool>{true});
}

TEST_F(Wheel, QtNotchesTurnOnePageAndHorizontalWheelsAreLeftAlone) {
    EXPECT_DOUBLE_EQ(MushafWheelPageTurner::logicalDeltaOf(-120), 60);
    QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    EXPECT_TRUE(QCoreApplication::sendEvent(&target, &down));
    EXPECT_EQ(turns, QList<bool>{true});
    clock.advance(300);
    QWheelEvent side(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(120, 0), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&target, &side);
    EXPECT_EQ(turns.size(), 1);
}

namespace {

struct FakeSearch : MushafPullSearchSink {
    double progress = 0;
    QList<bool> ends;
    int closes = 0;
    int updates = 0;
    void dragUpdate(double p) override {
        progress = std::clamp(p, 0.0, 1.0);
        ++updates;
    }
    void dragEnd(bool open) override { ends.append(open); }
    void close() override { ++closes; }
    double pullProgress() const override { return progress; }
};

}  // namespace

TEST(PullSearch, OpensPastAThirdOrOnAQuickFlickAndNeverFromAboveTheStart) {
    struct Case {
        QList<double> moves;
        double velocity;
        bool open;
    };
    // The reference is 0.45 x 1000 = 450 px: a third is 148.5 px.
    const QList<Case> cases{
        {{100, 60}, 0, true},
        {{100}, 0, false},
        {{40}, 900, true},
        {{100, -150}, 900, false},
    };
    for (const Case& c : cases) {
        FakeSearch search;
        MushafPullSearchHost host(&search, 1000);
        host.dragStart();
        for (double m : c.moves) host.dragUpdate(m);
        host.dragEnd(c.velocity);
        EXPECT_EQ(search.ends, QList<bool>{c.open});
        EXPECT_DOUBLE_EQ(host.pullDistance(), 0);
    }
    FakeSearch search;
    MushafPullSearchHost host(&search, 1000);
    host.dragStart();
    host.dragUpdate(90);
    host.dragUpdate(-150);  // at or below the start: no progress reported, the last one stays
    EXPECT_EQ(search.updates, 1);
    EXPECT_DOUBLE_EQ(search.progress, 0.2);
    host.dragCancel();
    EXPECT_EQ(search.closes, 1);
}
