// The shared point rules and the round's points: the economy tables, charges and the overdraft,
// streaks, settling a round with the balance and the outbox flush behind pending emits.
#include "app/data/services/game_points.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/infrastructure/services/game_haptics.service.h"
#include "app/infrastructure/services/game_sound.service.h"
#include "app/presentation/games/shared/game_economy.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_random.h"
#include "app/presentation/games/shared/round_points_tracking.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/support/event_loop.h"
#include "tests/support/async.h"
#include "tests/support/memory_storage.h"

#include <QCoreApplication>
#include <QTimer>
#include <QtTest/QTest>

#include <QCoro/QCoroSignal>

#include <gtest/gtest.h>

using namespace app;
using testing_support::runTask;

namespace {

// The smallest concrete round: it supplies just the score, so the streak, charge and overdraft
// results below come from RoundPointsTracking itself. Since score() returns a reference to points,
// a test can set a starting score and read the outcome from the same field.
class TestRound : public RoundPointsTracking {
public:
    platform::Rx<int> points{0};
    platform::Rx<int>& score() override { return points; }
};

}  // namespace

TEST(GameEconomyTable, HintCosts) {
    // Indexes outside the table take the nearest price: -1 costs 5 like the first hint, and 9
    // costs 15 like index 3.
    const std::vector<std::pair<int, int>> cases = {{-1, 5}, {0, 5}, {1, 7}, {2, 10}, {3, 15}, {9, 15}};
    for (auto [index, cost] : cases) EXPECT_EQ(GameEconomy::hintCost(index), cost) << index;
}

TEST(GameEconomyTable, StreakAwards) {
    // The position is the streak. Streaks 0 and 1 pay the plain base, each further answer adds
    // half of it, and the award stops at three times the base: streak 4 pays 10 + 3 * 5 = 25,
    // streaks 5 and 6 both pay 30.
    const std::vector<int> base10 = {10, 10, 15, 20, 25, 30, 30};
    for (int streak = 0; streak <= 6; ++streak) EXPECT_EQ(GameEconomy::awardForStreak(streak, 10), base10[streak]) << streak;
    EXPECT_EQ(GameEconomy::awardForStreak(3, 0), 0);
    // The ceiling is a multiple of the base, not a fixed 30: at streak 5 a base of 4 pays 12 and a
    // base of 5 pays 15.
    EXPECT_EQ(GameEconomy::awardForStreak(5, 4), 12);
    EXPECT_EQ(GameEconomy::awardForStreak(5, 5), 15);
}

TEST(GameEconomyTable, ClockAndEarlyEndBonuses) {
    struct Case {
        int remaining, score, clock, early;
    };
    // The clock bonus is the time left, but no more than the score: 90 left on 20 points pays 20.
    // The early-end bonus is a third of the time, rounded down, under the same limit: 25 / 3 gives
    // 8, 2 / 3 gives 0, and 90 / 3 = 30 is cut to 20.
    const std::vector<Case> cases = {{0, 40, 0, 0}, {40, 0, 0, 0}, {25, 40, 25, 8}, {2, 10, 2, 0}, {90, 20, 20, 20}, {100, 50, 50, 33}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameEconomy::clockBonus(c.remaining, c.score), c.clock) << c.remaining << "," << c.score;
        EXPECT_EQ(GameEconomy::earlyEndBonus(c.remaining, c.score), c.early) << c.remaining << "," << c.score;
    }
}

TEST(GameEconomyTable, RequiredRoots) {
    // At least one root is required, but never more than are available, and the second rule wins:
    // 0 of 3 becomes 1, while 5 of 0 and 3 of -1 both become 0.
    const std::vector<std::tuple<int, int, int>> cases = {{5, 3, 3}, {0, 3, 1}, {5, 0, 0}, {2, 9, 2}, {-4, 6, 1}, {3, -1, 0}};
    for (auto [required, available, out] : cases) EXPECT_EQ(requiredRootsFor(required, available), out) << required << "," << available;
}

// Stars by the share of the goal: odd goals round the half up, and a goal of none earns none.
TEST(GameEconomyTable, StarsForShare) {
    // Half of 5 rounds up to 3, so 3 done earns the second star and 2 done does not. With a goal
    // of 2, half is 1 and one root already earns two stars. Going past the goal, 7 of 5, stays at
    // three.
    const std::vector<std::tuple<int, int, int>> cases = {{0, 0, 0}, {4, 0, 0}, {0, 5, 0}, {1, 5, 1}, {2, 5, 1},
                                                          {3, 5, 2}, {4, 5, 2}, {5, 5, 3}, {7, 5, 3}, {1, 2, 2}};
    for (auto [done, goal, out] : cases) EXPECT_EQ(starsForShare(done, goal), out) << done << "/" << goal;
}

TEST(RoundPoints, ChargesTakeWhatTheScoreCoversAndOverdrawTheRest) {
    struct Case {
        int score, charge, after, overdraft, net;
    };
    // A charge of 3 on a score of 2 takes the 2, leaves the score at 0 and records 1 as overdraft,
    // so the net is 0 - 1 = -1. Charges of zero or less are ignored: -2 leaves 5 points at 5 and
    // does not add to them.
    const std::vector<Case> cases = {{0, 3, 0, 3, -3}, {2, 3, 0, 1, -1}, {10, 3, 7, 0, 7}, {5, 0, 5, 0, 5}, {5, -2, 5, 0, 5}};
    for (const Case& c : cases) {
        // Each case gets its own round, so an overdraft from one case cannot reach the next.
        TestRound round;
        round.points = c.score;
        round.chargePoints(c.charge);
        EXPECT_EQ(round.points.peek(), c.after) << c.score << "-" << c.charge;
        EXPECT_EQ(round.overdraft, c.overdraft);
        EXPECT_EQ(round.roundNet(), c.net);
    }
}

TEST(RoundPoints, StreaksHintsAndWrongAnswers) {
    // Wrong answers and hints play sounds through the registry, so a service left by another test
    // is dropped first.
    platform::Registry::instance().reset();
    TestRound round;
    // bumpStreak returns the award for the lengthened streak without adding it to the score. The
    // caller hands it to awardPoints, here as one sum: 10 + 15 + 20 = 45.
    EXPECT_EQ(round.bumpStreak(), 10);
    EXPECT_EQ(round.bumpStreak(), 15);
    EXPECT_EQ(round.bumpStreak(), 20);
    round.awardPoints(45);
    EXPECT_EQ(round.bestStreak.peek(), 3);
    // A wrong answer costs 3, so 45 becomes 42. It ends the running streak but keeps the best one.
    round.chargeWrongAnswer();
    EXPECT_EQ(round.streak.peek(), 0);
    EXPECT_EQ(round.bestStreak.peek(), 3);
    EXPECT_EQ(round.points.peek(), 42);
    // The argument picks the price step, and the return value is the price paid: 5 and then 15
    // take the score from 42 to 22.
    EXPECT_EQ(round.buyHint(0), 5);
    EXPECT_EQ(round.buyHint(3), 15);
    EXPECT_EQ(round.points.peek(), 22);
    round.awardRoundBonus(0);
    round.awardRoundBonus(8);
    EXPECT_EQ(round.points.peek(), 30);
    round.resetRoundPoints();
    EXPECT_EQ(round.points.peek(), 0);
    EXPECT_EQ(round.overdraft, 0);
    EXPECT_EQ(round.bestStreak.peek(), 0);
}

TEST(RoundPoints, OverriddenOperationsAreUsedByTheOthers) {
    // A team layer overrides chargePoints; the wrong-answer charge goes through it.
    struct Charged : TestRound {
        int charged = 0;
        // Records the charge without passing it to the base, so a score that moves anyway would
        // show a charge that went round the override.
        void chargePoints(int points) override { charged += points; }
    } round;
    round.points = 9;
    round.chargeWrongAnswer();
    round.buyHint(1);
    // 3 for the wrong answer and 7 for the hint at index 1. The hint's price has to pass through
    // the override too, or a team's balance would miss it.
    EXPECT_EQ(round.charged, 10);
    EXPECT_EQ(round.points.peek(), 9);
}

TEST(GameHelpers, TextsAndMissingServices) {
    platform::Registry::instance().reset();
    EXPECT_EQ(hintUnaffordableMessage(7), QStringLiteral("رصيد الفريق لا يكفي — هذه المساعدة تكلّف 7 نقاط"));
    // Western digits and no thousands separator.
    EXPECT_EQ(gameNumber(1234), QStringLiteral("1234"));
    EXPECT_EQ(canonicalGameRoot(QStringLiteral("ك ت ب")), QStringLiteral("ك ت ب"));
    playGameSound(GameSound::wrong);  // nothing registered: nothing happens
    playGameHaptic(GameHaptic::newBest);
    // settleRoundPoints returns the account's new total, not the round's points. Without a points
    // service there is no total, so the answer is 0 even for a round of 12.
    EXPECT_EQ(runTask(settleRoundPoints(12)), 0);
}

TEST(GameHelpers, SoundsGoToTheRegisteredService) {
    auto& registry = platform::Registry::instance();
    registry.reset();
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    // put hands back a plain pointer while the registry keeps the service, so sound must not be
    // used after the registry.reset() further down.
    auto* sound = registry.put(std::make_shared<GameSoundService>(storage));
    TestRound round;
    round.chargeWrongAnswer();
    round.buyHint(0);
    // One sound for each operation, although the round has no points and both charges go to the
    // overdraft.
    EXPECT_EQ(sound->playedCount(), 2);
    sound->setEnabled(false);
    round.chargeWrongAnswer();
    EXPECT_EQ(sound->playedCount(), 2);
    // The switch is written to storage as text at the moment it changes, which lets a second
    // service on the same storage read it back.
    EXPECT_EQ(storage->getString(GameSoundSettings::enabled.storageKey()), QStringLiteral("false"));
    sound->setTheme(GameSoundTheme::playful);
    registry.reset();
    // The next start reads both settings back; silent here, since nothing can play short effects.
    GameSoundService again(storage);
    EXPECT_FALSE(again.enabled.peek());
    EXPECT_EQ(again.theme.peek(), GameSoundTheme::playful);
    EXPECT_FALSE(GameSoundService::isSupported);
}

TEST(GamePoints, SettlingANegativeNetLowersTheTotal) {
    auto& registry = platform::Registry::instance();
    registry.reset();
    auto* points = registry.put(std::make_shared<GamePointsService>());
    // Adopting the account's total sets the starting figure without counting as a round, as the
    // second adoption below shows by leaving the last round at -4.
    points->adoptAccountTotal(100);
    // The net is added with its sign: 100 - 4 = 96. A loss is neither dropped nor raised to zero.
    EXPECT_EQ(runTask(settleRoundPoints(-4)), 96);
    EXPECT_EQ(points->totalPoints.peek(), 96);
    EXPECT_EQ(points->lastRoundPoints.peek(), -4);
    points->adoptAccountTotal(50);
    EXPECT_EQ(points->lastRoundPoints.peek(), -4);
    registry.reset();
}

TEST(GamePoints, AHangingEmitDelaysTheFlushThreeSecondsButNotTheTotal) {
    auto& registry = platform::Registry::instance();
    registry.reset();
    platform::VirtualClock clock;
    // Declared after the clock, so it is destroyed first and does not outlive the clock it was
    // given.
    platform::ScopedClock scoped(clock);
    registry.put(std::make_shared<GamePointsService>());
    auto outbox = std::make_shared<RevisionOutboxService>(nullptr, std::make_shared<testing_support::MemoryStorageProvider>());
    int loginChecks = 0;
    // A flush asks whether the user is signed in, so the number of questions shows whether one has
    // run.
    outbox->loginProbe = [&] {
        ++loginChecks;
        return false;
    };
    outbox->userIdProbe = [] { return std::optional<qint64>(7); };
    registry.put(outbox);
    runTask(outbox->enqueue(RevisionEvent::now(RevisionEventKind::game, RevisionModality::game, 5, 7)));
    testing_support::settleEvents(5);
    // The baseline is taken once the enqueue has settled, so any checks made on its account are
    // not mistaken for the round's flush.
    const int before = loginChecks;

    // An emit that never ends.
    QTimer never;
    never.setSingleShot(true);
    // The timer is a parameter and not a capture, because parameters are copied into the
    // coroutine's frame. Captures would stay in the temporary lambda, which is gone at the end of
    // this statement while the coroutine is still waiting.
    trackRevisionEmit([](QTimer* t) -> QCoro::Task<> { co_await qCoro(t, &QTimer::timeout); }(&never));
    EXPECT_EQ(pendingRevisionEmitCount(), 1);
    // The total comes back while the emit is still pending: a new service starts from 0, so 0 + 20
    // = 20. Waiting for the emit here would hang the test.
    EXPECT_EQ(runTask(settleRoundPoints(20)), 20);  // returns at once
    testing_support::settleEvents(5);
    EXPECT_EQ(loginChecks, before);
    // One millisecond short of the limit. The next advance completes the 3000.
    clock.advance(2999);
    testing_support::settleEvents(5);
    EXPECT_EQ(loginChecks, before);
    clock.advance(1);
    testing_support::settleEvents(5);
    EXPECT_GT(loginChecks, before);  // the flush ran
    // Starting the timer at last lets the emit end while the timer it waits on still exists.
    // QTimer follows the real event loop and not the virtual clock, hence the real wait.
    never.start(0);
    QTest::qWait(5);
    testing_support::settleEvents(5);
    EXPECT_EQ(pendingRevisionEmitCount(), 0);
    registry.reset();
}

TEST(GamePoints, EmitsThatEndLetTheFlushStartAtOnce) {
    auto& registry = platform::Registry::instance();
    registry.reset();
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto outbox = std::make_shared<RevisionOutboxService>(nullptr, std::make_shared<testing_support::MemoryStorageProvider>());
    int loginChecks = 0;
    outbox->loginProbe = [&] {
        ++loginChecks;
        return false;
    };
    registry.put(outbox);
    runTask(outbox->enqueue(RevisionEvent::now(RevisionEventKind::game, RevisionModality::game, 5, 7)));
    testing_support::settleEvents(5);
    const int before = loginChecks;
    QTimer later;
    later.setSingleShot(true);
    trackRevisionEmit([](QTimer* t) -> QCoro::Task<> {
        co_await qCoro(t, &QTimer::timeout);
        // An emit that fails has to count as ended, just like one that succeeds. Otherwise the
        // flush would wait for the time limit and the pending count would never fall back to zero.
        throw std::runtime_error("emit failed");
    }(&later));
    EXPECT_EQ(runTask(settleRoundPoints(3)), 0);  // no points service: 0
    later.start(0);
    QTest::qWait(5);
    testing_support::settleEvents(5);
    // The virtual clock was never advanced, so this flush cannot come from the three-second limit.
    // The end of the emit released it.
    EXPECT_GT(loginChecks, before);
    EXPECT_EQ(pendingRevisionEmitCount(), 0);
    registry.reset();
}

TEST(GameRandomSource, SeededDealsRepeatAndFreshDealsDiffer) {
    GameRandom a = GameRandom::seededForTests(QStringLiteral("anagram"), 42);
    GameRandom b = GameRandom::seededForTests(QStringLiteral("anagram"), 42);
    QList<int> first, second;
    for (int i = 0; i < 20; ++i) {
        first << a.nextInt(1000);
        second << b.nextInt(1000);
    }
    EXPECT_EQ(first, second);
    // The twenty numbers drawn after claiming the deal must not replay the first twenty.
    EXPECT_TRUE(a.claimDeal());
    QList<int> next;
    for (int i = 0; i < 20; ++i) next << a.nextInt(1000);
    EXPECT_NE(next, first);
    for (int i = 0; i < 1000; ++i) {
        // The upper bound is left out: nextInt(7) gives 0 to 6, and nextDouble stays below 1.0.
        // ASSERT stops at the first bad value instead of reporting up to a thousand.
        const int v = a.nextInt(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        const double d = a.nextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
    }
    // Platform-seeded sources do not repeat each other.
    GameRandom c(QStringLiteral("x")), d(QStringLiteral("x"));
    QList<int> cs, ds;
    for (int i = 0; i < 20; ++i) {
        // The wide range makes an accidental match of all twenty pairs practically impossible, so
        // the comparison below does not fail by chance.
        cs << c.nextInt(1 << 30);
        ds << d.nextInt(1 << 30);
    }
    EXPECT_NE(cs, ds);
}

TEST(GameHaptics, LongPatternsDoNotOverlapAndShortOnesAlwaysFire) {
    // Keeps the impacts in the order they arrive, so the test can check both which ones fired and
    // when they fell between each other.
    struct Recorder : HapticBackend {
        QList<HapticImpact> impacts;
        void impact(HapticImpact i) override { impacts << i; }
    };
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto backend = std::make_shared<Recorder>();
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    GameHapticsService haptics(storage, backend);
    haptics.play(GameHaptic::newBest);
    EXPECT_TRUE(haptics.running());
    clock.advance(50);
    haptics.play(GameHaptic::combo);  // dropped
    haptics.play(GameHaptic::tap);    // fires at once
    clock.advance(200);
    EXPECT_FALSE(haptics.running());
    using I = HapticImpact;
    // At 50 ms the long pattern had given its light impact. The tap's click came next, in between,
    // and medium and heavy followed during the remaining 200 ms. Nothing from the combo appears,
    // since it was dropped while the pattern ran and not put off until later.
    EXPECT_EQ(backend->impacts, (QList<I>{I::light, I::selectionClick, I::medium, I::heavy}));
    haptics.setEnabled(false);
    haptics.play(GameHaptic::newBest);
    // Still the four from before: a disabled service sends nothing to the backend.
    EXPECT_EQ(backend->impacts.size(), 4);
    EXPECT_EQ(storage->getString(GameHapticsSettings::enabled.storageKey()), QStringLiteral("false"));
    GameHapticsService again(storage, backend);
    EXPECT_FALSE(again.enabled.peek());
}
