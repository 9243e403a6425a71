// The root seek round over the shipped seed, on a virtual clock: the pool of targets, traces that
// spell the target (and open the next board) or another word, the hint paid once per board, the
// goal, and the clock running out with the missed root lit in gold.
#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/seek/seek_game.controller.h"
#include "app/presentation/games/seek/widgets/seek_letter_board.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"

using namespace app;
using games_testing::RoundFixture;

namespace {

// Adds the steps that seek tests share: starting a configured round, tracing a path through to its
// verdict, and finding a path that is sure to be wrong.
class SeekRoundTest : public RoundFixture {
protected:
    std::shared_ptr<SeekGameController> begin(GameDifficulty d, int teams = 1, const QString& tag = QStringLiteral("seek")) {
        auto c = std::make_shared<SeekGameController>(pool, scores);
        GameSetupResult setup;
        setup.difficulty = d;
        setup.playerCount = teams;
        // Must come before startRound, since registering the controller runs its start, which
        // deals with the difficulty and teams set here.
        c->configure(setup);
        return startRound(c, tag);
    }
    // Returns after the verdict time, when the next board may be in place. The cells may refer
    // into the current board, so they are read to the end before the clock moves.
    void trace(SeekGameController& c, const QList<int>& cells) {
        for (int i : cells) c.onCellEntered(i);
        advance(SeekGameController::kVerdictMs);
    }
    // Three neighbouring cells that spell something other than the target.
    static QList<int> wrongChain(const SeekBoard& b) {
        const int n = b.size;
        for (int i = 0; i < n * n; ++i)
            for (int j = 0; j < n * n; ++j)
                for (int k = 0; k < n * n; ++k) {
                    // The three cells must differ: going from one cell to a neighbour and back
                    // would pass both adjacency tests but isn't a path of three.
                    if (i == j || j == k || i == k) continue;
                    if (!SeekEngine::areAdjacent(i, j, n) || !SeekEngine::areAdjacent(j, k, n)) continue;
                    if (b.cells.at(i) + b.cells.at(j) + b.cells.at(k) != b.target) return {i, j, k};
                }
        return {};
    }
};

}  // namespace

// Checks that each root in the pool has a meaning and that the pool starts with its best-ranked
// root. The order of the rest isn't compared.
TEST_F(SeekRoundTest, TargetsComeFromTheRootsWithAMeaningMostFrequentFirst) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    ASSERT_EQ(c->phase.peek(), SeekPhase::playing);
    ASSERT_GE(pool->rootsWithMeaning().size(), SeekGameController::kMeaningPoolFloor);
    const QStringList& seekable = c->seekPool();
    for (const QString& r : seekable) ASSERT_TRUE(pool->meaningFor(r).has_value()) << r.toStdString();
    const QStringList ranked = pool->trilateralRoots();
    // Walks the ranked list and takes the first root that is also in the pool, which is what the
    // pool must begin with. If none were found, the empty string would fail the comparison.
    EXPECT_EQ(seekable.first(), [&] {
        for (const QString& r : ranked)
            if (seekable.contains(r)) return r;
        return QString();
    }());
    EXPECT_EQ(c->targets.peek().size(), 3);
    for (const QString& t : c->targets.peek()) EXPECT_TRUE(seekable.contains(t));
    EXPECT_FALSE(c->targetMeaning.peek().isEmpty());
}

TEST_F(SeekRoundTest, ThePlantedPathSpellsTheTargetAndOpensTheNextBoard) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium);
    // A copy, because the controller replaces its board after the verdict while the checks below
    // still need the first one.
    const SeekBoard first = *c->board.peek();
    ASSERT_EQ(first.target, c->targetRoot());
    EXPECT_EQ(GridEngine::wordForPath(first.cells, first.solutionPath), first.target);
    for (int i : first.solutionPath) c->onCellEntered(i);
    EXPECT_EQ(c->lastResult.peek(), SeekSubmitResult::correct);
    c->onCellEntered(0);  // the verdict holds the board
    // Cell 0 was not added, so input during the verdict leaves the finished path as it was.
    EXPECT_EQ(c->path.peek(), first.solutionPath);
    advance(SeekGameController::kVerdictMs);
    EXPECT_EQ(c->foundRoots.peek(), QStringList{first.target});
    EXPECT_EQ(c->points.peek(), 10);
    EXPECT_EQ(c->targetIndex.peek(), 1);
    EXPECT_EQ(c->board.peek()->target, c->targets.peek().at(1));
    // The solved board is kept under its target, which lets the review show it after play has
    // moved on.
    EXPECT_TRUE(c->boardsByTarget.contains(first.target));
}

TEST_F(SeekRoundTest, AnotherWordCostsThreeAndKeepsTheBoard) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium, 2);
    const SeekBoard b = *c->board.peek();
    const QList<int> wrong = wrongChain(b);
    // Stops here if no wrong chain was found, before the indexes below are read.
    ASSERT_EQ(wrong.size(), 3);
    c->onCellEntered(wrong.at(0));
    c->onCellEntered(wrong.at(2) == wrong.at(0) ? wrong.at(1) : wrong.at(1));
    c->onCellEntered(wrong.at(2));
    EXPECT_EQ(c->lastResult.peek(), SeekSubmitResult::wrongRoot);
    advance(SeekGameController::kVerdictMs);
    EXPECT_EQ(c->wrongAttempts.peek(), 1);
    // The team that traced loses 3 and stands at 7, against the other's untouched 10. The
    // overdraft shows the same 3, and the turn passes to index 1.
    EXPECT_EQ(c->balances.peek(), (QList<int>{7, 10}));
    EXPECT_EQ(c->overdraft, 3);
    EXPECT_EQ(c->turn.peek(), 1);
    // The cells are compared with the copy taken before the attempt, so a new deal with the same
    // target would be noticed.
    EXPECT_EQ(c->board.peek()->cells, b.cells);
    EXPECT_TRUE(c->path.peek().isEmpty());
}

TEST_F(SeekRoundTest, TheHintIsPaidOncePerBoard) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard);
    // Points are given by hand so that there is enough to pay for hints without playing boards
    // first.
    c->points = 30;
    const SeekBoard b = *c->board.peek();
    ASSERT_TRUE(b.hintCell());
    c->takeHint();
    // Cells count row by row, so dividing by the size gives the row from 0, and 1 is added for the
    // reader: cell 7 on a board 5 wide gives 7 / 5 = 1, which is row 2.
    const QString message = QStringLiteral("ابدأ من الحرف المضيء — الصف ") + QString::number(*b.hintCell() / b.size + 1);
    EXPECT_EQ(c->hintMessage.peek(), message);
    EXPECT_EQ(c->shownHintCell.peek(), b.hintCell());
    EXPECT_EQ(c->points.peek(), 25);
    // Emptied so that the next check proves the second call wrote the message again.
    c->hintMessage = QString();
    c->takeHint();  // again on the same board: the message, for free
    EXPECT_EQ(c->hintMessage.peek(), message);
    EXPECT_EQ(c->points.peek(), 25);
    EXPECT_EQ(c->hintsUsed.peek(), 1);
    trace(*c, b.solutionPath);
    EXPECT_FALSE(c->shownHintCell.peek());  // the next board has no lit cell
    // Read after the trace, which itself earns points, so the difference below is the price of the
    // hint alone.
    const int before = c->points.peek();
    c->takeHint();
    // The second paid hint costs 7, where the first took the points from 30 to 25.
    EXPECT_EQ(c->points.peek(), before - 7);
    // A board without a planted chain has no hint, and costs nothing.
    SeekBoard bare = *c->board.peek();
    // Emptying the path on a copy and putting it back as the board gives a case without a planted
    // chain, while the dealt boards stay as they are.
    bare.solutionPath.clear();
    c->board = bare;
    c->takeHint();
    EXPECT_EQ(c->hintMessage.peek(), QStringLiteral("لا يوجد تلميح لهذه اللوحة"));
    EXPECT_EQ(c->points.peek(), before - 7);
}

TEST_F(SeekRoundTest, AnEasyRoundEndsWhenEveryTargetIsFound) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    // An easy round has no clock, so it can end here through its targets and not through time.
    EXPECT_EQ(c->secondsLeft.peek(), 0);
    // The board is read anew on each pass, because the trace before it has opened the next one.
    for (int k = 0; k < 3; ++k) trace(*c, c->board.peek()->solutionPath);
    pumpUntil([&] { return c->phase.peek() == SeekPhase::ended; });
    EXPECT_EQ(c->foundRoots.peek().size(), 3);
    EXPECT_EQ(c->starsEarned(), 3);
    // The reward grows by 5 with each root found in a row: 10, 15 and 20, together 45.
    EXPECT_EQ(c->points.peek(), 10 + 15 + 20);  // untimed: no clock bonus
    EXPECT_TRUE(c->revealedPath.peek().isEmpty());
    ASSERT_EQ(reportsSent(), 1);
    // The list is compared in order, so adding, removing or moving a report key makes this fail.
    EXPECT_EQ(reportKeys(), (QStringList{"game_id", "score", "duration_seconds", "is_new_best", "difficulty", "roots_found", "roots_goal",
                                         "reached_goal", "board_size", "wrong_attempts", "hints_used", "best_streak", "meanings_correct",
                                         "meanings_asked", "players"}));
    // The review shows a found root on its own board.
    const QString first = c->foundRoots.peek().first();
    c->openSolutions();
    c->selectSolution(first);
    ASSERT_TRUE(c->visibleBoard());
    // The first root's board was replaced twice during play, so this shows that the review returns
    // to the stored board and not to the last one dealt.
    EXPECT_EQ(c->visibleBoard()->target, first);
    EXPECT_EQ(GridEngine::wordForPath(c->visibleBoard()->cells, c->solutionPath.peek()), first);
}

// One root is found and the next is left unsolved, so the round ends by time with exactly one
// missed target on the board.
TEST_F(SeekRoundTest, TheClockRunningOutLightsTheMissedRootInGold) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium);
    trace(*c, c->board.peek()->solutionPath);
    // Copied after the first trace, so it is the second board, the one on show when time runs out.
    const SeekBoard missed = *c->board.peek();
    advance(101000);
    pumpUntil([&] { return c->phase.peek() == SeekPhase::ended; });
    EXPECT_EQ(c->missedTargets(), QStringList{missed.target});
    // The path shown at the end is the planted one of the unsolved board, so the player sees where
    // the root was.
    EXPECT_EQ(c->revealedPath.peek(), missed.solutionPath);
    EXPECT_EQ(c->points.peek(), 10);  // short of the goal: no clock bonus
    EXPECT_EQ(c->starsEarned(), 1);
}

// The gap narrows from 8 to 6 at size 6. The pulse runs from 0.45 up to full weight, so the hinted
// cell never fades out entirely at either end.
TEST(SeekLetterBoardLook, GapsFollowTheSizeAndTheHintPulses) {
    EXPECT_EQ(SeekLetterBoard::gapFor(4), 8);
    EXPECT_EQ(SeekLetterBoard::gapFor(5), 8);
    EXPECT_EQ(SeekLetterBoard::gapFor(6), 6);
    EXPECT_DOUBLE_EQ(SeekLetterBoard::pulseWeight(0), 0.45);
    EXPECT_DOUBLE_EQ(SeekLetterBoard::pulseWeight(1), 1.0);
}
