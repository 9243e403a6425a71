// The three games whose page may close while the end of their round is being recorded (the
// crossword, odd one out and the Quranic sort), each on its real controller: the round is settled
// and recorded, but once the page has gone nothing is reported and the phase stays as it was.
#include "app/data/services/game_points.service.h"
#include "app/presentation/games/circle/circle_game.controller.h"
#include "app/presentation/games/crossword/crossword_game.controller.h"
#include "app/presentation/games/grid/grid_game.controller.h"
#include "app/presentation/games/odd_one_out/odd_one_out_game.controller.h"
#include "app/presentation/games/quranic/quranic_game.controller.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"

#include <functional>

using namespace app;
using games_testing::RoundFixture;

namespace {

class RoundEndGuardTest : public RoundFixture {
protected:
    // A medium round on its real controller, registered under the tag, with points earned.
    // The controller with the end steps its clock and its end button take, in reach.
    template <typename C>
    struct Reach : C {
        using C::C;
        using C::endRound;
        using C::onClockTick;
    };
    template <typename C>
    std::shared_ptr<Reach<C>> playing(const QString& tag = QStringLiteral("guarded")) {
        auto c = std::make_shared<Reach<C>>(pool, scores);
        GameSetupResult setup;
        setup.difficulty = GameDifficulty::medium;
        c->configure(setup);
        startRound<C>(std::shared_ptr<C>(c), tag);
        EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
        c->awardPoints(30);
        return c;
    }
    int gamesPlayed(const char* id) const {
        const auto summary = scores->summaryFor(QString::fromLatin1(id));
        return summary ? summary->gamesPlayed : 0;
    }
    // The clock, the end button and a second end at once: one record, one report, one credit.
    template <typename C>
    void endedThreeWaysAtOnce(const char* id) {
        SCOPED_TRACE(id);
        auto c = playing<C>();
        const int reportsBefore = reportsSent();
        const int balanceBefore = pointsService->totalPoints.peek();
        QCoro::Task<> first = c->endRound();
        QCoro::Task<> second = c->endRound();
        QCoro::Task<> early = c->endRoundEarly();
        advance((c->secondsLeft.peek() + 1) * 1000);
        ASSERT_TRUE(pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; }));
        pump();
        EXPECT_EQ(gamesPlayed(id), 1);
        EXPECT_EQ(reportsSent(), reportsBefore + 1);
        EXPECT_EQ(pointsService->totalPoints.peek(), balanceBefore + c->settledNet());
        // Ended, a further end does nothing.
        QCoro::Task<> late = c->endRound();
        pump();
        EXPECT_EQ(gamesPlayed(id), 1);
        EXPECT_EQ(reportsSent(), reportsBefore + 1);
        platform::Registry::instance().remove<C>(QStringLiteral("guarded"), true);
    }
    // Left mid-round: an end that comes after (a late end button, a late clock) counts nothing.
    template <typename C>
    void endedAfterLeaving(const char* id) {
        SCOPED_TRACE(id);
        auto c = playing<C>();
        const int playedBefore = gamesPlayed(id);
        const int reportsBefore = reportsSent();
        const int balanceBefore = pointsService->totalPoints.peek();
        platform::Registry::instance().remove<C>(QStringLiteral("guarded"), true);
        ASSERT_TRUE(c->isClosed());
        QCoro::Task<> early = c->endRoundEarly();
        QCoro::Task<> ending = c->endRound();
        c->onClockTick();
        advance(200000);
        pump();
        EXPECT_EQ(gamesPlayed(id), playedBefore) << "a round left was recorded";
        EXPECT_EQ(reportsSent(), reportsBefore) << "a round left was reported";
        EXPECT_EQ(pointsService->totalPoints.peek(), balanceBefore) << "a round left was credited";
        EXPECT_NE(c->phase.peek(), RoundPhase::ended);
    }

    // Starts the round under a tag of its own, closes its page (removes it) while the round's end
    // is being recorded, and lets the clock end the round.
    template <typename C>
    void endWhileClosing(const char* id) {
        SCOPED_TRACE(id);
        auto c = playing<C>(QStringLiteral("closing"));
        ASSERT_GT(c->secondsLeft.peek(), 0);
        bool recorded = false;
        duringRecord = [&] {
            duringRecord = {};
            recorded = true;
            platform::Registry::instance().remove<C>(QStringLiteral("closing"), true);
        };
        const int reportsBefore = reportsSent();
        advance((c->secondsLeft.peek() + 1) * 1000);
        pump();
        EXPECT_TRUE(recorded);
        EXPECT_TRUE(c->isClosed());
        EXPECT_EQ(scores->summaryFor(QString::fromLatin1(id))->gamesPlayed, 1);
        EXPECT_EQ(reportsSent(), reportsBefore) << "a closed page reported its round";
        EXPECT_EQ(c->phase.peek(), RoundPhase::playing) << "a closed page changed phase";
    }
};

}  // namespace

TEST_F(RoundEndGuardTest, TheCrosswordOddOneOutAndQuranicSortEndNothingOnceTheirPageHasClosed) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    endWhileClosing<CrosswordGameController>("crossword");
    endWhileClosing<OddOneOutGameController>("odd_one_out");
    endWhileClosing<QuranicGameController>("quranic_sort");
}

TEST_F(RoundEndGuardTest, ARoundEndedByTheClockTheEndButtonAndAgainAtOnceCountsOnce) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    endedThreeWaysAtOnce<GridGameController>("root_grid");
    endedThreeWaysAtOnce<CircleGameController>("word_wheel");
    endedThreeWaysAtOnce<CrosswordGameController>("crossword");
}

TEST_F(RoundEndGuardTest, ARoundEndedAfterItsPageWasLeftCountsNothing) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    endedAfterLeaving<GridGameController>("root_grid");
    endedAfterLeaving<CircleGameController>("word_wheel");
    endedAfterLeaving<CrosswordGameController>("crossword");
    endedAfterLeaving<OddOneOutGameController>("odd_one_out");
}
