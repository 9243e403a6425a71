// The letter matrix round over the shipped seed, on a virtual clock: swaps that stand, equal
// letters, refused square swaps (a move, 3 points, the starting board back, lost at the budget),
// undo keeping the move counted, the budget reached, the square mode's hint, two teams playing
// the same board and settling once, and a pool that yields no board.
#include "app/data/services/game_points.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/matrix/matrix_game.controller.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"

using namespace app;
using games_testing::RoundFixture;

namespace {

// Puts the root list a deal draws from in the test's hands. The constructors are inherited, so it
// is built just like the real controller, on the same pool and scores; only the answer of
// engineRoots differs, which lets a test bring on a failed deal while the seed itself stays whole.
class StarvedMatrixController : public MatrixGameController {
public:
    using MatrixGameController::MatrixGameController;
    // Public so that a test can fill or empty it between building the controller and startRound,
    // which is when the first deal is made.
    QStringList roots;

protected:
    QStringList engineRoots() const override { return roots; }
};

class MatrixRoundTest : public RoundFixture {
protected:
    // Builds a controller on the fixture's pool and scores and starts it. configure comes before
    // startRound because the deal depends on the difficulty, mode and team count. The mode travels
    // as the plain string "rows" or "square" under matrix_mode, among the setup's free values
    // rather than in a field of its own.
    std::shared_ptr<MatrixGameController> begin(GameDifficulty d, const QString& mode, int teams = 1,
                                                const QString& tag = QStringLiteral("matrix")) {
        auto c = std::make_shared<MatrixGameController>(pool, scores);
        GameSetupResult setup;
        setup.difficulty = d;
        setup.playerCount = teams;
        setup.values.insert(QStringLiteral("matrix_mode"), mode);
        c->configure(setup);
        return startRound(c, tag);
    }
    // Three roots of the pool whose columns read no root, laid out as a solved board.
    QStringList solvedRowsBoard() const {
        // The same roots are kept in two shapes: a set for asking whether a column is a root, and
        // the ordered list for picking rows by position.
        const RootSet roots(pool->trilateralRoots());
        const QStringList ranked = pool->trilateralRoots();
        // With a < b < d each trio is tried once, in one row order, so at most 40 x 39 x 38 / 6 =
        // 9880 boards are looked at. The pool must hold at least 40 roots, as ranked.at() takes no
        // index past the end.
        for (int a = 0; a < 40; ++a)
            for (int b = a + 1; b < 40; ++b)
                for (int d = b + 1; d < 40; ++d) {
                    QStringList board;
                    // Row by row, so the first root fills cells 0-2, the second 3-5 and the third
                    // 6-8.
                    for (const QString& r : {ranked.at(a), ranked.at(b), ranked.at(d)})
                        for (QChar ch : r) board << QString(ch);
                    // Nine cells are needed because a root of another length would shift the rows
                    // after it. Columns that read a root are turned down so that the award
                    // expected later has no column part in it.
                    if (board.size() != 9 || MatrixEngine::validColumns(board, roots) != 0) continue;
                    // useRowsBoard swaps cells 0-4 and 2-8. Were either pair the same letter, that
                    // swap would change nothing and the board would no longer be two moves from
                    // solved.
                    if (board.at(0) == board.at(4) || board.at(2) == board.at(8)) continue;
                    return board;
                }
        return {};
    }
    // The solved board scrambled by swapping cells 0-4 and 2-8: two swaps from solved.
    void useRowsBoard(MatrixGameController& c, int allowance) {
        const QStringList solved = solvedRowsBoard();
        // A failed ASSERT returns from this helper alone; the test that called it runs on.
        ASSERT_EQ(solved.size(), 9);
        // A swap is its own inverse, so undoSwap serves to scramble as well. The two swaps share
        // no cell, so their order makes no difference and the player may undo them in either
        // order.
        QStringList scrambled = MatrixEngine::undoSwap(MatrixEngine::undoSwap(solved, {0, 4}), {2, 8});
        // The 2 is the least number of moves and the allowance is what maxMoves answers. Both must
        // agree with the scramble above, since the award is worked out from them.
        c.round = MatrixRound{scrambled, 2, allowance, false};
        // Setting the round alone leaves the board on screen as it was; the retry copies the
        // round's letters into play and sets the moves back to 0. It suits one team only, as a
        // match of two teams refuses the retry.
        c.retrySameRound();
        ASSERT_FALSE(MatrixEngine::isSolved(c.letters.peek(), RootSet(pool->trilateralRoots())));
    }
};

}  // namespace

TEST_F(MatrixRoundTest, ARowsBoardSolvedInItsLeastMovesScoresTheAwardAndThreeStars) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium, "rows");
    ASSERT_EQ(c->matrixPhase(), MatrixPhase::playing);
    useRowsBoard(*c, 5);
    EXPECT_EQ(c->maxMoves(), 5);
    // The first tap only selects; the second, on another cell, makes the swap. The other swap of
    // this board is made by a drop, so both ways of moving are covered in one round.
    c->onCellTap(0);
    EXPECT_EQ(c->selectedCell.peek(), 0);
    c->onCellTap(4);
    EXPECT_EQ(c->movesUsed.peek(), 1);
    // Tile ids start as 0 to 8 in cell order and travel with their letters, so after swapping
    // cells 0 and 4 each holds the other's id.
    EXPECT_EQ(c->tileIds.peek().at(0), 4);
    EXPECT_EQ(c->tileIds.peek().at(4), 0);
    EXPECT_TRUE(c->canUndo.peek());
    c->onCellDropped(2, 8);
    // The end of the round is waited for rather than read straight after the winning drop.
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(c->matrixPhase(), MatrixPhase::won);
    EXPECT_EQ(c->solvedColumns.peek(), 0);
    // Two moves of five leave 3 saved at 25 each, 20 is for solving in the least moves and 50 for
    // the solve: 145. No column reads a root, so the 15 for each column adds nothing.
    EXPECT_EQ(c->points.peek(), 25 * 3 + 20 + 50);
    EXPECT_EQ(c->starsEarned(), 3);
    ASSERT_EQ(reportsSent(), 1);
    // The whole list is compared, so a key added to, dropped from or moved within the report fails
    // here.
    EXPECT_EQ(reportKeys(), (QStringList{"game_id", "score", "duration_seconds", "is_new_best", "moves_used", "max_moves", "unlimited_moves",
                                         "mode", "hints_used", "meanings_correct", "meanings_asked", "rejected_swaps", "solved", "difficulty",
                                         "players"}));
    EXPECT_EQ(scores->summaryFor("letter_matrix")->gamesPlayed, 1);
}

TEST_F(MatrixRoundTest, EqualLettersCostNoMoveAndUndoKeepsTheMoveCountedUntilTheBudgetEndsTheBoard) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard, "rows");
    useRowsBoard(*c, 3);
    // Cell 5 is given cell 3's letter directly in play. The round's own letters stay as dealt,
    // which is why the retry at the end is compared with the round and not with this list.
    QStringList same = c->letters.peek();
    same[5] = same.at(3);
    c->letters = same;
    c->onCellDropped(3, 5);
    EXPECT_EQ(c->movesUsed.peek(), 0);
    c->onCellDropped(1, 6);
    EXPECT_EQ(c->movesUsed.peek(), 1);
    // Kept from after the swap, to show that the undo really moved tiles and did not find them in
    // order already.
    const QList<int> tiles = c->tileIds.peek();
    c->undoMove();
    EXPECT_EQ(c->movesUsed.peek(), 1);
    EXPECT_EQ(c->letters.peek(), same);
    EXPECT_EQ(c->tileIds.peek(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_NE(tiles, c->tileIds.peek());
    EXPECT_FALSE(c->canUndo.peek());
    EXPECT_EQ(c->hintMessage.peek(), QStringLiteral("رجعت المصفوفة خطوة — والحركة محسوبة"));
    // Rows mode answers a hint request with a message alone: no hint is counted.
    c->takeHint();
    EXPECT_EQ(c->hintMessage.peek(), QStringLiteral("التلميح متاح في نمط الحركة الواحدة"));
    EXPECT_EQ(c->hintsUsed.peek(), 0);
    // The undone move still counts as 1, so these are moves 2 and 3 of 3. The second drop reverses
    // the first, which leaves the board unsolved as the budget runs out.
    c->onCellDropped(1, 6);
    c->onCellDropped(1, 6);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(c->matrixPhase(), MatrixPhase::lost);
    EXPECT_EQ(c->movesUsed.peek(), 3);
    EXPECT_EQ(c->shakeSerial.peek(), 1);
    EXPECT_EQ(c->starsEarned(), 0);
    // A lost board with one team can be played again from its start, without a new deal.
    c->retrySameRound();
    EXPECT_EQ(c->matrixPhase(), MatrixPhase::playing);
    EXPECT_EQ(c->movesUsed.peek(), 0);
    EXPECT_EQ(c->letters.peek(), c->round.peek()->letters);
}

TEST_F(MatrixRoundTest, ARefusedSquareSwapCostsAMoveAndThreePointsAndPutsTheStartBack) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium, "square");
    ASSERT_EQ(c->matrixPhase(), MatrixPhase::playing);
    ASSERT_TRUE(c->isSquareMode());
    const RootSet roots(pool->trilateralRoots());
    const QStringList start = c->letters.peek();
    // The pair of cells whose exchange completes the square. It is looked up on the starting
    // letters and stays valid after a refusal, because the refused swap puts those same letters
    // back.
    const std::optional<MatrixSwap> solving = MatrixEngine::squareSwap(start, roots);
    ASSERT_TRUE(solving);
    // Points on the board before the refused swap (a right meaning answer earlier, say).
    c->points = 10;
    // A first cell of -1 means none found yet, and both loops stop as soon as it is set.
    MatrixSwap wrong{-1, -1};
    for (int a = 0; a < 9 && wrong.first < 0; ++a)
        for (int b = a + 1; b < 9 && wrong.first < 0; ++b)
            if (start.at(a) != start.at(b) && MatrixSwap{a, b} != *solving &&
                !MatrixEngine::isSquare(MatrixEngine::undoSwap(start, {a, b}), roots))
                wrong = {a, b};
    c->onCellTap(wrong.first);
    c->onCellTap(wrong.second);
    EXPECT_EQ(c->movesUsed.peek(), 1);
    EXPECT_EQ(c->rejectedSwaps.peek(), 1);
    EXPECT_EQ(c->shakeSerial.peek(), 1);
    EXPECT_EQ(c->points.peek(), 7);
    EXPECT_EQ(c->letters.peek(), start);
    EXPECT_EQ(c->hintMessage.peek(), QStringLiteral("حركة خاطئة — لا تكمل المربّع"));
    EXPECT_EQ(c->matrixPhase(), MatrixPhase::playing);
    c->takeHint();
    // The hint points at the first cell of the solving pair and costs 5, taking the 7 left after
    // the refusal down to 2.
    EXPECT_EQ(c->hintCell.peek(), solving->first);
    EXPECT_EQ(c->points.peek(), 2);
    c->onCellDropped(solving->first, solving->second);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(c->matrixPhase(), MatrixPhase::won);
    EXPECT_EQ(c->solvedColumns.peek(), 3);
    // The award (one move saved of three, three columns) joins what play left: 10 - 3 - 5.
    const int award = 25 * 1 + 15 * 3 + 50;
    EXPECT_EQ(c->points.peek(), 2 + award);
    EXPECT_EQ(c->starsEarned(), 2);
    EXPECT_EQ(pointsService->lastRoundPoints.peek(), 2 + award);
}

TEST_F(MatrixRoundTest, AtTheBudgetARefusedSquareSwapLosesTheBoardAndTheUncoveredChargeStays) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard, "square");
    const RootSet roots(pool->trilateralRoots());
    const QStringList start = c->letters.peek();
    // Plays the first swap that changes the board without completing a square. On hard that single
    // move is the whole budget, so the refusal also ends the board.
    for (int a = 0; a < 9; ++a)
        for (int b = a + 1; b < 9; ++b)
            if (c->isPlaying() && start.at(a) != start.at(b) && !MatrixEngine::isSquare(MatrixEngine::undoSwap(start, {a, b}), roots)) {
                c->onCellDropped(a, b);
                // Pushes both counters past their limits, leaving the two loops at once after one
                // swap.
                a = b = 9;
            }
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(c->matrixPhase(), MatrixPhase::lost);
    EXPECT_EQ(c->letters.peek(), start);
    // The 3 points are charged against a score of 0: the score shown stops at 0, the 3 goes to the
    // overdraft, and the points service is told 0 - 3 = -3.
    EXPECT_EQ(c->points.peek(), 0);
    EXPECT_EQ(c->overdraft, 3);
    EXPECT_EQ(pointsService->lastRoundPoints.peek(), -3);
}

TEST_F(MatrixRoundTest, TwoTeamsPlayTheSameBoardInTurnAndTheMatchSettlesOnce) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard, "square", 2);
    const RootSet roots(pool->trilateralRoots());
    const QStringList start = c->letters.peek();
    // Taken without a check, so the dealt board must have a solving swap. It is worked out before
    // the first team plays and used by the second, on the same letters.
    const MatrixSwap solving = *MatrixEngine::squareSwap(start, roots);
    for (int a = 0; a < 9; ++a)
        for (int b = a + 1; b < 9; ++b)
            if (c->isPlaying() && start.at(a) != start.at(b) && !MatrixEngine::isSquare(MatrixEngine::undoSwap(start, {a, b}), roots)) {
                c->onCellDropped(a, b);
                a = b = 9;
            }
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(c->matrixPhase(), MatrixPhase::lost);
    EXPECT_FALSE(c->matchComplete());
    EXPECT_FALSE(c->canRetry());
    // The turn has passed to team 1 although its board has not begun. Each team starts with 10, so
    // the refused swap leaves 10 - 3 = 7 for team 0 and the other balance untouched.
    EXPECT_EQ(c->turn.peek(), 1);
    EXPECT_EQ(c->balances.peek(), (QList<int>{7, 10}));
    EXPECT_FALSE(scores->summaryFor("letter_matrix"));  // nothing recorded for the first team's board
    c->retrySameRound();                                 // no retry with teams
    EXPECT_EQ(c->matrixPhase(), MatrixPhase::lost);
    c->startNextTeamBoard();
    ASSERT_EQ(c->matrixPhase(), MatrixPhase::playing);
    EXPECT_EQ(c->letters.peek(), start);
    c->onCellDropped(solving.first, solving.second);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(c->matrixPhase(), MatrixPhase::won);
    EXPECT_TRUE(c->matchComplete());
    // No move is saved from a budget of one, so there is no 25 here: 20 + 45 + 50 = 115, and the
    // second team ends on 125.
    const int award = 20 + 15 * 3 + 50;  // one move of one, optimal
    EXPECT_EQ(c->balances.peek(), (QList<int>{7, 10 + award}));
    EXPECT_EQ(scores->summaryFor("letter_matrix")->gamesPlayed, 1);
    EXPECT_EQ(pointsService->lastRoundPoints.peek(), 10 + award);
    EXPECT_EQ(c->duelResultLine(), QStringLiteral("فاز الفريق الثاني بـ") + QString::number(10 + award) + QStringLiteral(" مقابل 7"));
    // Two boards give two reports, while the score record above counts the match as one game.
    EXPECT_EQ(reportsSent(), 2);
    c->startNextTeamBoard();  // the match is complete: nothing
    EXPECT_EQ(c->matrixPhase(), MatrixPhase::won);
    c->newRound();
    // A new round starts a new match, so both balances go back to 10 instead of carrying over 7
    // and 125.
    EXPECT_EQ(c->balances.peek(), (QList<int>{10, 10}));
}

TEST_F(MatrixRoundTest, APoolThatYieldsNoBoardLeavesNoRoundAndTheErrorPhase) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    struct Case {
        const char* mode;
        QString failure;
    };
    // The modes fail in different steps of the generator, so each has its own message for the same
    // empty list.
    const QList<Case> cases = {{"rows", QStringLiteral("MatrixEngine.generate: root pool too small")},
                               {"square", QStringLiteral("MatrixEngine.generate: no word square in this pool")}};
    int n = 0;
    for (const Case& k : cases) {
        auto c = std::make_shared<StarvedMatrixController>(pool, scores);
        c->roots = {};
        GameSetupResult setup;
        setup.values.insert(QStringLiteral("matrix_mode"), QString::fromLatin1(k.mode));
        c->configure(setup);
        // A tag of its own for each controller keeps the two cases apart within one test.
        startRound(c, QStringLiteral("starved") + QString::number(n++));
        EXPECT_EQ(c->matrixPhase(), MatrixPhase::error) << k.mode;
        EXPECT_FALSE(c->hasDeal());
        EXPECT_EQ(c->dealFailure, k.failure);
        // Asking again with the list still empty must end in the error phase once more, not in a
        // half-made round.
        c->newRound();
        EXPECT_EQ(c->matrixPhase(), MatrixPhase::error);
    }
}
