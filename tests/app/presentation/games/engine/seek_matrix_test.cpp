// The root seek boards and the letter matrix: board measures and scores, judging traces, the
// fallback board, the matrix rules and move search, and deals over the shipped pool.
#include "app/presentation/games/engine/game_state_error.h"
#include "app/presentation/games/engine/matrix_engine.h"
#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/engine/seek_engine.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/game_random.h"
#include "tests/app/presentation/games/shipped_game_pool.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// Boards are flat lists in row order, so a 3 by 3 board is written as three words and cell i sits
// in row i / 3, column i % 3.
QStringList cells(const QString& text) { return lettersOf(text); }

}  // namespace

TEST(SeekEngineRules, SnakeOrderAndScores) {
    // The second row runs backwards, which keeps each cell next to the one before it: 2 is
    // followed by 5 just below, not by 3 at the far side.
    EXPECT_EQ(SeekEngine::snakeOrder(3), (QList<int>{0, 1, 2, 5, 4, 3, 6, 7, 8}));
    // Both samples fit three points for each unit of the second argument, with 1000 more when the
    // first is 1: 1000 + 15 and 60.
    EXPECT_EQ(SeekEngine::boardScore(1, 5), 1015);
    EXPECT_EQ(SeekEngine::boardScore(2, 20), 60);
}

TEST(SeekEngineRules, MeasuresAndJudging) {
    // 3 x 3: كتب across the top; a second ك in the middle row with ت beside it leads nowhere.
    const QStringList board = cells(QStringLiteral("كتب" "كتز" "ززز"));
    const QString target = QStringLiteral("كتب");
    EXPECT_EQ(SeekEngine::countSolutionPaths(board, 3, target), 4);  // 0-1-2, 0-4-2, 3-1-2 and 3-4-2
    // A dead start is a cell with the first letter from which no full path runs. Cells 0 and 3
    // both begin paths here, so neither counts.
    EXPECT_EQ(SeekEngine::countDeadStarts(board, 3, target), 0);
    // Cell 8 holds the first letter, but its neighbours 4, 5 and 7 all hold a filler letter, which
    // makes it the one dead start.
    const QStringList dead = cells(QStringLiteral("كتب" "ززز" "ززك"));
    EXPECT_EQ(SeekEngine::countSolutionPaths(dead, 3, target), 1);
    EXPECT_EQ(SeekEngine::countDeadStarts(dead, 3, target), 1);
    EXPECT_EQ(SeekEngine::pathFor(dead, 3, target), (QList<int>{0, 1, 2}));
    struct Case {
        QList<int> path;
        SeekSubmitResult result;
    };
    // The shape of the trace is judged apart from its spelling. A repeated cell, a jump from 0 to
    // 2, a wrong length and a cell off the board are not paths; 2-1-0 and 3-4-5 are proper paths
    // that spell something else.
    const std::vector<Case> cases = {
        {{0, 1, 2}, SeekSubmitResult::correct},   {{2, 1, 0}, SeekSubmitResult::wrongRoot}, {{0, 1, 1}, SeekSubmitResult::notAPath},
        {{0, 2, 1}, SeekSubmitResult::notAPath},  {{0, 1}, SeekSubmitResult::notAPath},     {{0, 1, 9}, SeekSubmitResult::notAPath},
        {{3, 4, 5}, SeekSubmitResult::wrongRoot},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SeekEngine::evaluate(dead, c.path, target, 3), c.result);
    }
}

TEST(SeekEngineRules, ATargetTooLongForTheBoardGetsTheFallback) {
    WeightedRootSampler sampler({QStringLiteral("كتب")});
    GameRandom random = GameRandom::seededForTests(QStringLiteral("root_seek"), 4);
    SeekEngine engine(sampler, random);
    SeekConfig config = SeekConfig::of(GameDifficulty::easy);
    config.boardSize = 2;  // five letters cannot be planted on four cells
    const SeekBoard board = engine.buildBoard(QStringLiteral("كتبمل"), config);
    // The fallback lays the target along the snake order, 0, 1, 3, 2 on two rows. Its path stops
    // at the four cells there are, so it is shorter than the five-letter target.
    EXPECT_EQ(board.solutionPath, (QList<int>{0, 1, 3, 2}));
    EXPECT_EQ(board.hintCell(), 0);
    config.boardSize = 3;
    const SeekBoard snake = engine.buildBoard(QStringLiteral("ككككككككك"), config);  // nine equal letters: every cell
    EXPECT_EQ(snake.solutionPath.size(), 9);
}

TEST(SeekEngineShippedPool, BoardsSpellTheirTargetAndCountPathsTruly) {
    const auto& pool = games_testing::shippedGamePool();
    if (!pool.loaded) FAIL() << "the seed database has not been built";
    QStringList withMeaning;
    for (const QString& r : pool.trilaterals)
        if (!pool.meanings.value(r).isEmpty()) withMeaning << r;
    // Targets come from roots with a meaning, but fewer than 24 of those would be too thin a list,
    // so the whole pool is used then.
    WeightedRootSampler sampler(withMeaning.size() >= 24 ? withMeaning : pool.trilaterals);
    for (quint64 seed = 1; seed <= 8; ++seed) {
        GameRandom random = GameRandom::seededForTests(QStringLiteral("root_seek"), seed);
        SeekEngine engine(sampler, random);
        for (GameDifficulty d : games_testing::kAllDifficulties) {
            const SeekConfig config = SeekConfig::of(d);
            const QStringList targets = engine.dealTargets(config);
            ASSERT_EQ(targets.size(), config.targetCount);
            // The tier is optional, and when it is set the targets must come from the first
            // tierSize positions of the ranked list, counted from 0.
            if (config.tierSize)
                for (const QString& t : targets) {
                    EXPECT_LT(sampler.ranked().indexOf(t), *config.tierSize);
                }
            for (const QString& target : targets) {
                const SeekBoard board = engine.buildBoard(target, config);
                ASSERT_EQ(board.cells.size(), config.boardSize * config.boardSize);
                // The board carries its own path and counts, and each is worked out again from the
                // cells alone, so a stored value that no longer matches the final letters is
                // caught.
                EXPECT_EQ(SeekEngine::evaluate(board.cells, board.solutionPath, target, board.size), SeekSubmitResult::correct);
                EXPECT_EQ(board.solutionPathCount, SeekEngine::countSolutionPaths(board.cells, board.size, target));
                EXPECT_EQ(board.deadStarts, SeekEngine::countDeadStarts(board.cells, board.size, target));
                EXPECT_GE(board.solutionPathCount, 1);
                EXPECT_EQ(board.hintCell(), board.solutionPath.first());
            }
        }
    }
}

TEST(MatrixEngineRules, AllowanceRowsAndSwaps) {
    // The easy allowance is so large that it sets no practical limit on moves.
    EXPECT_EQ(MatrixEngine::allowanceFor(MatrixConfig::of(MatrixMode::rows, GameDifficulty::easy), 2), 1048576);
    MatrixConfig budget3 = MatrixConfig::of(MatrixMode::rows, GameDifficulty::hard);
    // The allowance is the larger of the budget and the moves the deal needs: a need of 4 lifts
    // the budget of 3, and a need of 2 leaves it. Without the lift a deal could be impossible to
    // finish.
    EXPECT_EQ(MatrixEngine::allowanceFor(budget3, 4), 4);
    EXPECT_EQ(MatrixEngine::allowanceFor(budget3, 2), 3);
    EXPECT_EQ(MatrixEngine::firstNewlyValidRow({true, false, false}, {true, true, false}), 1);
    EXPECT_EQ(MatrixEngine::firstNewlyValidRow({true, true, true}, {true, true, true}), -1);
    // The earlier list is shorter, and rows it lacks count as not valid before, so row 2 is new.
    EXPECT_EQ(MatrixEngine::firstNewlyValidRow({true}, {true, false, true}), 2);
    EXPECT_EQ(MatrixEngine::undoSwap(QList<int>{1, 2, 3}, {0, 2}), (QList<int>{3, 2, 1}));

    // A symmetric word square: its rows are its columns.
    const RootSet roots({QStringLiteral("كتب"), QStringLiteral("تمن"), QStringLiteral("بنل")});
    const QStringList square = cells(QStringLiteral("كتب" "تمن" "بنل"));
    EXPECT_TRUE(MatrixEngine::isSquare(square, roots));
    EXPECT_EQ(MatrixEngine::minMovesToSolve(square, roots, 3), 0);
    QStringList one = square;
    // Cells 0 and 4 lie on the diagonal, so the exchange spoils rows 0 and 1 and columns 0 and 1
    // but leaves row 2 and column 2 as roots. Exchanging them back is the single move that
    // restores the square.
    std::swap(one[0], one[4]);
    EXPECT_FALSE(MatrixEngine::swapStands(one, roots, true));
    EXPECT_TRUE(MatrixEngine::swapStands(one, roots, false));
    EXPECT_EQ(MatrixEngine::squareSwap(one, roots), (MatrixSwap{0, 4}));
    EXPECT_EQ(MatrixEngine::minMovesToSolve(one, roots, 3), 1);
    // With a limit of 0 the search may not make the one move needed, so it reports no answer
    // instead of a number.
    EXPECT_EQ(MatrixEngine::minMovesToSolve(one, roots, 0), std::nullopt);
    // Every row a root but a column not: the swap does not stand in square mode.
    const QStringList rowsOnly = cells(QStringLiteral("كتب" "بنل" "تمن"));
    EXPECT_TRUE(MatrixEngine::isSolved(rowsOnly, roots));
    EXPECT_EQ(MatrixEngine::validColumns(rowsOnly, roots), 0);
    EXPECT_FALSE(MatrixEngine::swapStands(rowsOnly, roots, true));
    EXPECT_TRUE(MatrixEngine::isWin(rowsOnly, roots, false));
    EXPECT_FALSE(MatrixEngine::isWin(rowsOnly, roots, true));
    // All nine letters are equal, so no exchange changes the board and no swap can make a square.
    EXPECT_EQ(MatrixEngine::squareSwap(cells(QStringLiteral("ززز" "ززز" "ززز")), roots), std::nullopt);
    EXPECT_EQ(MatrixEngine::rowWord(square, 1), QStringLiteral("تمن"));
}

TEST(MatrixEngineRules, TinyPoolsThrowTheExactMessages) {
    for (MatrixMode mode : {MatrixMode::rows, MatrixMode::square}) {
        // Two roots are too few for either mode, and each mode reports it with its own message.
        const QStringList ranked = {QStringLiteral("كتب"), QStringLiteral("ملك")};
        const RootSet roots(ranked);
        WeightedRootSampler sampler(ranked);
        GameRandom random = GameRandom::seededForTests(QStringLiteral("letter_matrix"), 1);
        MatrixEngine engine(roots, sampler, random);
        try {
            engine.generate(MatrixConfig::of(mode, GameDifficulty::medium));
            ADD_FAILURE() << "no error";
        } catch (const GameStateError& e) {
            EXPECT_EQ(e.message(), mode == MatrixMode::rows ? QStringLiteral("MatrixEngine.generate: root pool too small")
                                                            : QStringLiteral("MatrixEngine.generate: no word square in this pool"));
        }
    }
}

TEST(MatrixEngineShippedPool, DealsNeedTheirMovesAndSquaresAreOneSwapAway) {
    const auto& pool = games_testing::shippedGamePool();
    if (!pool.loaded) FAIL() << "the seed database has not been built";
    WeightedRootSampler sampler(pool.trilaterals);
    for (quint64 seed = 1; seed <= 6; ++seed) {
        GameRandom random = GameRandom::seededForTests(QStringLiteral("letter_matrix"), seed);
        MatrixEngine engine(pool.rootSet, sampler, random);
        for (GameDifficulty d : games_testing::kAllDifficulties) {
            const MatrixConfig rows = MatrixConfig::of(MatrixMode::rows, d);
            const MatrixRound r = engine.generate(rows);
            ASSERT_EQ(r.letters.size(), 9);
            EXPECT_FALSE(MatrixEngine::isSolved(r.letters, pool.rootSet));
            EXPECT_GE(r.moveAllowance, r.minMoves);
            // The search goes no deeper than the number of scramble swaps. If it finds nothing
            // within that depth, the round is expected to state the scramble count itself as its
            // minimum.
            const auto needed = MatrixEngine::minMovesToSolve(r.letters, pool.rootSet, rows.scrambleSwaps);
            EXPECT_EQ(needed.value_or(rows.scrambleSwaps), r.minMoves);
            const MatrixConfig square = MatrixConfig::of(MatrixMode::square, d);
            const MatrixRound s = engine.generate(square);
            EXPECT_TRUE(s.squareMode);
            EXPECT_EQ(s.minMoves, 1);
            EXPECT_FALSE(MatrixEngine::isSolved(s.letters, pool.rootSet));
            // The swap found must lead to a full square, rows and columns both, which is stricter
            // than the unsolved check above, where only rows count.
            const auto swap = MatrixEngine::squareSwap(s.letters, pool.rootSet);
            ASSERT_TRUE(swap);
            QStringList solved = s.letters;
            std::swap(solved[swap->first], solved[swap->second]);
            EXPECT_TRUE(MatrixEngine::isSquare(solved, pool.rootSet));
        }
    }
}
