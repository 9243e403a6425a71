// The letter grid, wheel and builder: the neighbour rule, judging, hint paths, the letter bag,
// and deals over the shipped root pool with many seeds.
#include "app/presentation/games/engine/game_state_error.h"
#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/game_random.h"
#include "tests/app/presentation/games/shipped_game_pool.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Splits a string into one-letter cells. Grids are written as rows joined end to end, so a cell's
// index is its row times the width plus its column.
QStringList cells(const QString& row) { return lettersOf(row); }

// Stops at the third copy of a letter. A missing hash entry starts at 0, so the first sighting
// counts as 1, and an empty list passes.
bool noLetterThrice(const QStringList& letters) {
    QHash<QString, int> n;
    for (const QString& l : letters)
        if (++n[l] > 2) return false;
    return true;
}

}  // namespace

TEST(GridEngineRules, Neighbours) {
    struct Case {
        int index, size;
        QList<int> neighbours;
    };
    // Neighbours include diagonals and come in rising order. Cell 12 on a board of 5 is row 2,
    // column 2, with all eight around it; corner 3 on a board of 4 has just 2, 6 and 7.
    const std::vector<Case> cases = {
        {0, 4, {1, 4, 5}}, {5, 4, {0, 1, 2, 4, 6, 8, 9, 10}}, {3, 4, {2, 6, 7}}, {15, 4, {10, 11, 14}}, {12, 5, {6, 7, 8, 11, 13, 16, 17, 18}},
    };
    for (const Case& c : cases) EXPECT_EQ(GridEngine::neighbors(c.index, c.size), c.neighbours) << c.index;
    // Consecutive indexes are not always neighbours: 3 ends the first row and 4 starts the second.
    // Cells 3 and 6 touch on a diagonal.
    EXPECT_FALSE(GridEngine::areAdjacent(3, 4, 4));
    EXPECT_TRUE(GridEngine::areAdjacent(3, 6, 4));
}

TEST(GridEngineRules, SolutionsJudgingAndPaths) {
    // كتب along the top row and again down the first column: listed once.
    const QStringList grid = cells(QStringLiteral("كتبا" "تززز" "بززز" "زززز"));
    // بتك is كتب read backwards along the same cells and counts as a root of its own. ملك is in
    // the pool, but the board has no م.
    const RootSet roots({QStringLiteral("كتب"), QStringLiteral("بتك"), QStringLiteral("ملك")});
    const RootSet solutions = GridEngine::enumerateSolutions(grid, 4, roots);
    EXPECT_EQ(solutions.ordered(), (QStringList{"كتب", "بتك"}));
    // The word can be traced two ways, as 0, 1, 2 and as 0, 4, 8; the path along the top row is
    // the one returned.
    EXPECT_EQ(GridEngine::pathFor(grid, 4, QStringLiteral("كتب")), (QList<int>{0, 1, 2}));
    // Reading a path only joins the letters at its cells, so the other way of tracing the word
    // gives it too.
    EXPECT_EQ(GridEngine::wordForPath(grid, {0, 4, 8}), QStringLiteral("كتب"));
    // Paths exist only for words of three letters. كتبا does lie along the top row, and still all
    // three engines return an empty path.
    for (const QString& w : {QStringLiteral("كت"), QStringLiteral("كتبا")}) {
        EXPECT_TRUE(GridEngine::pathFor(grid, 4, w).isEmpty());
        EXPECT_TRUE(CircleEngine::pathFor(grid, w).isEmpty());
        EXPECT_TRUE(BuilderEngine::pathFor(grid, w).isEmpty());
    }
    RootSet found;
    // Judging goes by the solutions of this board, not by the pool: ملك is a pool root and is
    // refused here.
    EXPECT_EQ(GridEngine::evaluate(found, solutions, QStringLiteral("ملك")), GridSubmitResult::notARoot);
    EXPECT_EQ(GridEngine::evaluate(found, solutions, QStringLiteral("كتب")), GridSubmitResult::accepted);
    found.insert(QStringLiteral("كتب"));
    EXPECT_EQ(GridEngine::evaluate(found, solutions, QStringLiteral("كتب")), GridSubmitResult::alreadyFound);
}

TEST(CircleEngineRules, ReversedPairsCountOnceInHardRounds) {
    const RootSet roots({QStringLiteral("كتب"), QStringLiteral("بتك"), QStringLiteral("تبك")});
    // The wheel has no neighbour rule, so all three orderings of ك, ت, ب can be spelled from the
    // same letters.
    CircleRound round{cells(QStringLiteral("كتبز")), CircleEngine::enumerateSolutions(cells(QStringLiteral("كتبز")), roots)};
    EXPECT_EQ(round.solutions.size(), 3);
    // A hard round counts كتب and its reverse بتك as one target, so three solutions make two. تبك
    // has no reverse among them and counts alone.
    EXPECT_EQ(round.effectiveTargetCount(CircleConfig::of(GameDifficulty::hard)), 2);
    EXPECT_EQ(round.effectiveTargetCount(CircleConfig::of(GameDifficulty::easy)), 3);
    RootSet found({QStringLiteral("كتب")});
    // The first argument switches the reversal rule on. With كتب found, its reverse is blocked
    // under the rule and accepted without it.
    EXPECT_EQ(CircleEngine::evaluate(true, found, round.solutions, QStringLiteral("بتك")), CircleSubmitResult::reversedBlocked);
    EXPECT_EQ(CircleEngine::evaluate(false, found, round.solutions, QStringLiteral("بتك")), CircleSubmitResult::accepted);
    EXPECT_EQ(CircleEngine::evaluate(true, found, round.solutions, QStringLiteral("تبك")), CircleSubmitResult::accepted);
    // The word itself, already found, is reported as such even with the rule on, not as a blocked
    // reversal.
    EXPECT_EQ(CircleEngine::evaluate(true, found, round.solutions, QStringLiteral("كتب")), CircleSubmitResult::alreadyFound);
    EXPECT_EQ(CircleEngine::evaluate(true, found, round.solutions, QStringLiteral("ملك")), CircleSubmitResult::notARoot);
    // A doubled letter spells only when it stands twice.
    const RootSet doubled({QStringLiteral("مدد")});
    EXPECT_TRUE(CircleEngine::enumerateSolutions(cells(QStringLiteral("مدز")), doubled).isEmpty());
    EXPECT_EQ(CircleEngine::enumerateSolutions(cells(QStringLiteral("مدد")), doubled).size(), 1);
    // Each place serves once: م stands at 1, the first د takes place 0, and the second must go on
    // to 2.
    EXPECT_EQ(CircleEngine::pathFor(cells(QStringLiteral("دمد")), QStringLiteral("مدد")), (QList<int>{1, 0, 2}));
}

TEST(CircleEngineRules, ABagNeverHoldsALetterThrice) {
    // Each of these roots repeats د, and one is made of nothing else, so a bag that simply added
    // up whole roots would soon hold it three times.
    WeightedRootSampler sampler({QStringLiteral("ددد"), QStringLiteral("ددب"), QStringLiteral("بدد")});
    for (quint64 seed = 1; seed <= 40; ++seed) {
        GameRandom random = GameRandom::seededForTests(QStringLiteral("w"), seed);
        const QStringList bag = buildLetterBag(sampler, random, 3, 9);
        EXPECT_TRUE(noLetterThrice(bag)) << bag.join(QString()).toStdString();
    }
}

TEST(BuilderEngineRules, ThePoorestPoolGivesItsRichestTray) {
    // Two roots only: no tray ever reaches 3 solutions, so the richest of 30 comes back.
    const QStringList ranked = {QStringLiteral("كتب"), QStringLiteral("ملك")};
    const RootSet roots(ranked);
    WeightedRootSampler sampler(ranked);
    GameRandom random = GameRandom::seededForTests(QStringLiteral("b"), 5);
    BuilderEngine engine(roots, sampler, random);
    const BuilderRound round = engine.generate(BuilderConfig::of(GameDifficulty::easy));
    EXPECT_EQ(round.tray.size(), 7);
    // The two roots need five different letters, ك, ت, ب, م and ل, which fit in a tray of 7. Two
    // solutions are the whole pool, the most this tray can reach.
    EXPECT_EQ(round.solutions.size(), 2);
}

TEST(GridEngineRules, EmptyAndTinyPoolsThrowTheExactMessage) {
    for (const QStringList& ranked : {QStringList{}, QStringList{QStringLiteral("ءءء")}}) {
        // Only the empty pool fails; a lone root fills the whole grid and is found.
        const RootSet roots(ranked);
        WeightedRootSampler sampler(ranked);
        // The seed is the same for both pools, so the pool is the only difference between the run
        // that throws and the run that deals.
        GameRandom random = GameRandom::seededForTests(QStringLiteral("g"), 2);
        GridEngine engine(roots, sampler, random);
        if (ranked.isEmpty()) {
            try {
                engine.generate(GridConfig::of(GameDifficulty::easy));
                ADD_FAILURE() << "no error";
            } catch (const GameStateError& e) {
                EXPECT_EQ(e.message(), QStringLiteral("GridEngine.generate: root pool yields no playable board"));
            }
        } else {
            EXPECT_FALSE(engine.generate(GridConfig::of(GameDifficulty::easy)).solutions.isEmpty());
        }
    }
    // The wheel and the builder always deal, even from nothing.
    const RootSet none;
    WeightedRootSampler emptySampler({});
    GameRandom random = GameRandom::seededForTests(QStringLiteral("g"), 3);
    // With no roots to find, a round still comes back with an empty solution set, where the grid
    // engine throws.
    EXPECT_TRUE(CircleEngine(none, emptySampler, random).generate(CircleConfig::of(GameDifficulty::easy)).solutions.isEmpty());
    EXPECT_TRUE(BuilderEngine(none, emptySampler, random).generate(BuilderConfig::of(GameDifficulty::hard)).solutions.isEmpty());
}

TEST(PathEnginesShippedPool, EverySolutionIsAPoolRootSpelledByItsPath) {
    const auto& pool = games_testing::shippedGamePool();
    if (!pool.loaded) FAIL() << "the seed database has not been built";
    WeightedRootSampler sampler(pool.trilaterals);
    for (quint64 seed = 1; seed <= 25; ++seed) {
        GameRandom random = GameRandom::seededForTests(QStringLiteral("root_grid"), seed);
        // The three engines get the same root set, sampler and random source, as parts of one
        // seeded run.
        GridEngine grid(pool.rootSet, sampler, random);
        CircleEngine wheel(pool.rootSet, sampler, random);
        BuilderEngine builder(pool.rootSet, sampler, random);
        for (GameDifficulty d : games_testing::kAllDifficulties) {
            const GridConfig gc = GridConfig::of(d);
            const GridRound g = grid.generate(gc);
            // Stops the test on a wrong cell count, because the checks below index into this list.
            ASSERT_EQ(g.letters.size(), gc.size * gc.size);
            // Only the grid promises at least one solution. The loops for the wheel and the
            // builder may run over nothing.
            EXPECT_FALSE(g.solutions.isEmpty());
            // Lists the solutions again from the dealt letters, so a round cannot carry a stale or
            // partial set.
            EXPECT_EQ(g.solutions, GridEngine::enumerateSolutions(g.letters, g.size, pool.rootSet));
            for (const QString& root : g.solutions) {
                EXPECT_TRUE(pool.rootSet.contains(root));
                const QList<int> path = GridEngine::pathFor(g.letters, g.size, root);
                ASSERT_EQ(path.size(), 3) << root.toStdString();
                // Only consecutive steps must touch; the first and third cells may lie apart. The
                // length check above makes these three indexes valid.
                EXPECT_TRUE(GridEngine::areAdjacent(path[0], path[1], g.size) && GridEngine::areAdjacent(path[1], path[2], g.size));
                EXPECT_EQ(GridEngine::wordForPath(g.letters, path), root);
            }
            const CircleConfig cc = CircleConfig::of(d);
            const CircleRound w = wheel.generate(cc);
            // The letter count is an upper bound; a wheel may come out shorter.
            EXPECT_LE(w.letters.size(), cc.letterCount);
            EXPECT_TRUE(noLetterThrice(w.letters));
            for (const QString& root : w.solutions) {
                EXPECT_TRUE(pool.rootSet.contains(root));
                const QList<int> path = CircleEngine::pathFor(w.letters, root);
                ASSERT_EQ(path.size(), 3);
                // With no neighbour rule on the wheel, what matters is that the three places
                // differ, so no letter is used twice.
                EXPECT_EQ(QSet<int>(path.cbegin(), path.cend()).size(), 3);
                EXPECT_EQ(CircleEngine::wordForPath(w.letters, path), root);
            }
            const BuilderConfig bc = BuilderConfig::of(d);
            const BuilderRound b = builder.generate(bc);
            EXPECT_LE(b.tray.size(), bc.traySize);
            EXPECT_TRUE(noLetterThrice(b.tray));
            for (const QString& root : b.solutions) {
                EXPECT_TRUE(pool.rootSet.contains(root));
                const QList<int> path = BuilderEngine::pathFor(b.tray, root);
                ASSERT_EQ(path.size(), 3);
                // The wheel's reader serves the tray as well, since both only join the letters at
                // the given places.
                EXPECT_EQ(CircleEngine::wordForPath(b.tray, path), root);
            }
        }
    }
}
