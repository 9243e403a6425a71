// The three games whose page may close while the end of their round is being recorded (the
// crossword, odd one out and the Quranic sort), each on its real controller: the round is settled
// and recorded, but once the page has gone nothing is reported and the phase stays as it was.
#include "app/data/services/game_points.service.h"
#include "app/presentation/games/crossword/crossword_game.controller.h"
#include "app/presentation/games/odd_one_out/odd_one_out_game.controller.h"
#include "app/presentation/games/quranic/quranic_game.controller.h"
#include "app/presentation/games/setup/game_setup.options.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"

#include <functional>

using namespace app;
using games_testing::RoundFixture;

namespace {

class RoundEndGuardTest : public RoundFixture {
protected:
    // Starts the round under a tag of its own, closes its page (removes it) while the round's end
    // is being recorded, and lets the clock end the round.
    template <typename C>
    void endWhileClosing(const char* id) {
        SCOPED_TRACE(id);
        auto c = std::make_shared<C>(pool, scores);
        GameSetupResult setup;
        setup.difficulty = GameDifficulty::medium;
        c->configure(setup);
        startRound<C>(c, QStringLiteral("closing"));
        ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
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
