// The root grid round over the shipped seed, on a virtual clock: traces through neighbouring
// cells (diagonals included), refused cells, verdicts and their charges, the goal and bonus time,
// the first-letter hint, a pool that yields no grid, and the board's geometry and gestures.
#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/grid/grid_game.controller.h"
#include "app/presentation/games/grid/widgets/letter_grid.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_economy.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"

using namespace app;
using games_testing::RoundFixture;

namespace {

// A controller whose engine deals from the roots a test gives it.
class StarvedGridController : public GridGameController {
public:
    using GridGameController::GridGameController;
    // The deal draws from this list in place of the shipped pool's roots, so a test must fill or
    // empty it before startRound; engineRoots hands it back as it stands at each call, and
    // newRound therefore meets the same list again.
    QStringList roots;

protected:
    QStringList engineRoots() const override { return roots; }
};

class GridRoundTest : public RoundFixture {
protected:
    // configure has to come before startRound, since the deal and the team count depend on the
    // chosen set-up. The controller comes back already dealt, so tests that need known letters
    // overwrite its round afterwards.
    std::shared_ptr<GridGameController> begin(GameDifficulty d, int teams = 1, const QString& tag = QStringLiteral("grid")) {
        auto c = std::make_shared<GridGameController>(pool, scores);
        GameSetupResult setup;
        setup.difficulty = d;
        setup.playerCount = teams;
        c->configure(setup);
        return startRound(c, tag);
    }
    // The third cell submits by itself, with no release needed. The clock then moves on by
    // kVerdictMs, because the board refuses cells while a verdict is showing and the next trace
    // would otherwise be lost.
    void trace(GridGameController& c, const QList<int>& cells) {
        for (int i : cells) c.onCellEntered(i);
        advance(GridGameController::kVerdictMs);
    }
    // The path is worked out from the round in place at the time of the call, so the root must be
    // spelled by the current letters, not by those of an earlier deal.
    void trace(GridGameController& c, const QString& root) {
        trace(c, GridEngine::pathFor(c.round.peek()->letters, c.round.peek()->size, root));
    }
    // A 4 x 4 grid (row by row, column 0 at the right) holding roots of the shipped pool.
    GridRound plantedGrid(const QStringList& letters) {
        // The solutions are enumerated from the planted letters instead of being listed by hand,
        // so letters and solutions agree and only roots the pool holds count as finds.
        return {letters, 4, GridEngine::enumerateSolutions(letters, 4, RootSet(pool->trilateralRoots()))};
    }
};

}  // namespace

TEST_F(GridRoundTest, ADiagonalTraceSpellsARootAndCellsOffThePathAreIgnored) {
    // FAIL returns from the test at once, so nothing below runs without the seeded pool that the
    // deal and the planted roots rely on.
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium);
    ASSERT_EQ(c->phase.peek(), GridPhase::playing);
    // علم along the diagonal 0, 5, 10; the rest filler.
    const QStringList letters = {"ع", "ث", "ث", "ث", "ث", "ل", "ث", "ث", "ث", "ث", "م", "ث", "ث", "ث", "ث", "ث"};
    // Enumeration keeps only pool roots, so this tells a seed without the word apart from a fault
    // in the path search checked two lines below.
    ASSERT_TRUE(pool->keys()->contains(QStringLiteral("علم")));
    c->round = plantedGrid(letters);
    ASSERT_TRUE(c->round.peek()->solutions.contains(QStringLiteral("علم")));
    // Cell i sits in row i / 4 and column i % 4: 0 is (0,0), 5 is (1,1) and 10 is (2,2), each one
    // step diagonally from the last, while 2 is (0,2), two columns away from 0.
    c->onCellEntered(0);
    c->onCellEntered(2);  // not a neighbour of 0
    c->onCellEntered(0);  // already on the path
    EXPECT_EQ(c->path.peek(), QList<int>{0});
    c->onCellEntered(5);  // diagonal neighbour
    EXPECT_EQ(c->path.peek(), (QList<int>{0, 5}));
    c->onCellEntered(0);  // moving back over a traced cell does not shorten it
    c->onCellEntered(10);
    EXPECT_EQ(c->submitResult.peek(), GridSubmitResult::accepted);
    EXPECT_EQ(c->foundRoots.peek(), QStringList{"علم"});
    EXPECT_EQ(c->points.peek(), 10);
    c->onCellEntered(1);  // the verdict holds the board
    EXPECT_EQ(c->path.peek(), (QList<int>{0, 5, 10}));
    advance(GridGameController::kVerdictMs);
    // The verdict and the path are cleared together once the hold is over, but lastRoot outlives
    // them.
    EXPECT_FALSE(c->submitResult.peek());
    EXPECT_TRUE(c->path.peek().isEmpty());
    EXPECT_EQ(c->lastRoot.peek(), QStringLiteral("علم"));
}

TEST_F(GridRoundTest, AWrongWordCostsThreeAFoundOneCostsNothingAndKeepsTheTurn) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium, 2);
    const QStringList letters = {"ع", "ث", "ث", "ث", "ث", "ل", "ث", "ث", "ث", "ث", "م", "ث", "ث", "ث", "ث", "ث"};
    c->round = plantedGrid(letters);
    trace(*c, QList<int>{1, 2, 3});  // ثثث: no root
    // A team's balance reads 10 before it scores, so the wrong word leaves team 0 at 10 - 3 = 7.
    // The points stay at 0 rather than going negative, and the 3 is held in overdraft.
    EXPECT_EQ(c->balances.peek(), (QList<int>{7, 10}));
    EXPECT_EQ(c->overdraft, 3);
    EXPECT_EQ(c->points.peek(), 0);
    EXPECT_EQ(c->turn.peek(), 1);
    trace(*c, QList<int>{0, 5, 10});
    // Team 1 finds the root at its first try: 10 + 10 = 20. A find passes the turn on just as a
    // wrong word does; only a repeat keeps it.
    EXPECT_EQ(c->balances.peek(), (QList<int>{7, 20}));
    EXPECT_EQ(c->turn.peek(), 0);
    // The cells are entered one by one here, because trace would run out the verdict before it
    // could be read.
    c->onCellEntered(0);
    c->onCellEntered(5);
    c->onCellEntered(10);
    EXPECT_EQ(c->submitResult.peek(), GridSubmitResult::alreadyFound);
    advance(GridGameController::kVerdictMs);
    EXPECT_EQ(c->turn.peek(), 0);  // kept
    EXPECT_EQ(c->balances.peek(), (QList<int>{7, 20}));
    EXPECT_EQ(c->streak.peek(), 0);  // team 0's own streak was broken
}

TEST_F(GridRoundTest, AnEasyRoundEndsAtItsGoalWithoutAClockAndReportsItsKeys) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    ASSERT_TRUE(c->hasDeal());
    EXPECT_EQ(c->secondsLeft.peek(), 0);
    const QStringList solutions = c->round.peek()->solutions.ordered();
    for (const QString& s : solutions) EXPECT_TRUE(pool->keys()->contains(s));
    const int goal = c->goalCount();
    ASSERT_GE(goal, 1);
    for (int i = 0; i < goal; ++i) trace(*c, solutions.at(i));
    pumpUntil([&] { return c->phase.peek() == GridPhase::ended; });
    EXPECT_EQ(c->starsEarned(), 3);
    int expected = 0;
    // No wrong word comes between the finds, so find number i is paid at streak i, and the sum has
    // to follow the award rule rather than goal × 10.
    for (int i = 1; i <= goal; ++i) expected += GameEconomy::awardForStreak(i, 10);
    EXPECT_EQ(c->points.peek(), expected);
    ASSERT_EQ(reportsSent(), 1);
    // The keys are compared in order, so one added, dropped or moved fails here. game_id must stay
    // first, as the check below reads its value from the first pair.
    EXPECT_EQ(reportKeys(), (QStringList{"game_id", "score", "duration_seconds", "is_new_best", "roots_found", "roots_possible",
                                         "roots_goal", "reached_goal", "bonus_found", "hints_used", "best_streak", "meanings_correct",
                                         "meanings_asked", "difficulty", "players"}));
    EXPECT_EQ(reports.last().first().second.toString(), QStringLiteral("root_grid"));
    // After the round every cell is ignored; the review lights a root's three cells.
    c->onCellEntered(0);
    EXPECT_TRUE(c->path.peek().isEmpty());
    c->openSolutions();
    c->selectSolution(solutions.first());
    EXPECT_EQ(c->solutionPath.peek().size(), 3);
}

TEST_F(GridRoundTest, AMediumRoundTurnsToBonusTimeAndEndsWithTheClockBonusWhenAllAreFound) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium);
    const QStringList solutions = c->round.peek()->solutions.ordered();
    const int goal = c->goalCount();
    for (int i = 0; i < goal; ++i) trace(*c, solutions.at(i));
    // When the goal equals the number of solutions, the last goal find leaves nothing for bonus
    // time, and the round ends directly.
    if (solutions.size() == goal) {
        pumpUntil([&] { return c->phase.peek() == GridPhase::ended; });
        return;
    }
    EXPECT_EQ(c->stage.peek(), RoundStage::bonus);
    EXPECT_TRUE(c->canEndRoundEarly());
    for (int i = goal; i < solutions.size(); ++i) trace(*c, solutions.at(i));
    // Read after the last trace, as each trace moves the clock, and before the wait for the end.
    const int seconds = c->secondsLeft.peek();
    pumpUntil([&] { return c->phase.peek() == GridPhase::ended; });
    int found = 0;
    for (int i = 1; i <= solutions.size(); ++i) found += GameEconomy::awardForStreak(i, 10);
    // Each second left pays one point, up to the points found: with 60 found, 45 seconds add 45
    // and 90 seconds add only 60.
    EXPECT_EQ(c->points.peek(), found + std::min(seconds, found));
}

TEST_F(GridRoundTest, TheHintNamesTheCommonestFirstLetterAndIsCharged) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium);
    GridRound r = *c->round.peek();
    // Only the solutions are swapped, as the hint counts first letters among the roots still to be
    // found: ك opens two of these and ع one.
    r.solutions = RootSet(QStringList{"علم", "كتب", "كرم"});
    c->round = r;
    c->points = 20;
    c->takeHint();
    EXPECT_EQ(c->hintMessage.peek(), QStringLiteral("يتبقّى جذران يبدآن بحرف «ك»"));
    // The first hint costs 5 (20 to 15) and the second 7 (15 to 8).
    EXPECT_EQ(c->points.peek(), 15);
    EXPECT_EQ(c->hintsUsed.peek(), 1);
    // Now each letter opens one root, and the tie goes to ع, whose root is listed first.
    r.solutions = RootSet(QStringList{"علم", "كتب", "درس"});
    c->round = r;
    c->takeHint();
    EXPECT_EQ(c->hintMessage.peek(), QStringLiteral("يتبقّى جذر واحد يبدأ بحرف «ع»"));
    EXPECT_EQ(c->points.peek(), 8);
    // With all roots found the hint still answers, but takes no points.
    c->foundRoots.assignAll(r.solutions.ordered());
    c->takeHint();
    EXPECT_EQ(c->hintMessage.peek(), QStringLiteral("لم يتبقَّ شيء — أحسنت!"));
    EXPECT_EQ(c->points.peek(), 8);
}

TEST_F(GridRoundTest, APoolThatYieldsNoGridLeavesNoRoundAndTheErrorPhase) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = std::make_shared<StarvedGridController>(pool, scores);
    c->roots = {};
    c->configure(GameSetupResult{});
    startRound(c);
    EXPECT_EQ(c->phase.peek(), GridPhase::error);
    EXPECT_FALSE(c->hasDeal());
    // The failed deal is kept as text on the controller instead of escaping as an exception, and
    // no report is sent for it.
    EXPECT_EQ(c->dealFailure, QStringLiteral("GridEngine.generate: root pool yields no playable board"));
    c->newRound();  // again: still no round, no exception
    EXPECT_EQ(c->phase.peek(), GridPhase::error);
    EXPECT_EQ(reportsSent(), 0);
}

TEST(LetterGridGeometry, CellsRunRightToLeftAndHitOnlyNearTheirCentres) {
    // Three gaps of 8 come off the width and four cells share the rest: (300 - 24) / 4 = 69.
    EXPECT_DOUBLE_EQ(CellTraceBoard::cellSideFor(300, 4, 8), 69);
    const QPointF first = CellTraceBoard::centreFor(0, 4, 300, 8);
    // Column 0 is at the right, so x is 300 - 69 / 2 = 265.5. Cell 15 lies three steps of 69 + 8
    // further left and down: 265.5 - 231 = 34.5 for x, and 34.5 + 231 = 265.5 for y.
    EXPECT_DOUBLE_EQ(first.x(), 265.5);
    EXPECT_DOUBLE_EQ(first.y(), 34.5);
    const QPointF last = CellTraceBoard::centreFor(15, 4, 300, 8);
    EXPECT_DOUBLE_EQ(last.x(), 34.5);
    EXPECT_DOUBLE_EQ(last.y(), 265.5);
    // The wave starts at the top right and overshoots before it settles.
    EXPECT_GT(CellTraceBoard::entranceScale(0, 0, 4, 0.3), CellTraceBoard::entranceScale(3, 3, 4, 0.3));
    EXPECT_DOUBLE_EQ(CellTraceBoard::entranceScale(3, 3, 4, 1.0), 1.0);
    EXPECT_GT(CellTraceBoard::entranceScale(0, 0, 4, 0.4), 1.0);
}

TEST(LetterGridGestures, APressBetweenCellsTracesWhatItCrossesAndClearsOnRelease) {
    QList<int> entered;
    int cleared = 0;
    LetterGrid grid({QColor(0x52E0B8), QColor(0x1E8F73), QColor(0x33C79E)}, [&](int i) { entered << i; }, [&] { ++cleared; });
    grid.resize(300, 300);
    LetterGrid::Inputs in;
    in.width = 4;
    in.letters = QStringList(16, QStringLiteral("ب"));
    grid.setInputs(in);
    // The corner between cells 0, 1, 4 and 5 hits nothing.
    const QPointF corner = (grid.centre(0) + grid.centre(5)) / 2;
    EXPECT_FALSE(grid.hitCell(corner));
    // A press that hits no cell still starts the gesture, so the trace begins with the first cell
    // the drag reaches.
    grid.handleDown(corner);
    grid.handlePoint(grid.centre(5));
    grid.handlePoint(grid.centre(10));
    grid.handleEnd();
    EXPECT_EQ(entered, (QList<int>{5, 10}));
    EXPECT_EQ(cleared, 1);
    // A tap on a cell keeps the trace; a drag of more than 18 that ends clears it.
    entered.clear();
    grid.handleDown(grid.centre(3));
    // An offset of (5, 5) is about 7 long, under the limit of 18, so the release counts as a tap;
    // (20, 20) below is about 28 and counts as a drag. cleared runs on from the first gesture,
    // hence 1 and then 2.
    grid.handlePoint(grid.centre(3) + QPointF(5, 5));
    grid.handleEnd();
    EXPECT_EQ(cleared, 1);
    grid.handleDown(grid.centre(3));
    grid.handlePoint(grid.centre(3) + QPointF(20, 20));
    grid.handleEnd();
    EXPECT_EQ(cleared, 2);
}
