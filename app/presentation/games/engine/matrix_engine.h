#pragma once
// The letter matrix game: nine letters in a 3 x 3 matrix, two tiles swapped at a time. Rows mode
// deals three roots scrambled by a few swaps (the least number of swaps found by a bounded
// breadth-first search); square mode deals a board one swap away from a word square, whose rows
// and columns all read roots. The rule questions after every swap are static.

#include "app/presentation/games/engine/game_difficulty.h"
#include "app/presentation/games/engine/root_set.h"

#include <QList>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>

namespace app {

class GameRandom;
class WeightedRootSampler;

enum class MatrixMode { rows, square };
QString matrixModeName(MatrixMode mode);
// "square" gives square; anything else rows.
MatrixMode matrixModeByName(const QString& name);

struct MatrixConfig {
    int scrambleSwaps;
    int moveBudget;  // 0: no limit
    int minMovesRequired;
    bool squareMode;
    static MatrixConfig of(MatrixMode mode, GameDifficulty d);
};

struct MatrixRound {
    QStringList letters;
    int minMoves = 0;
    int moveAllowance = 0;
    bool squareMode = false;
};

using MatrixSwap = std::pair<int, int>;

class MatrixEngine {
public:
    static constexpr int kUnlimitedMoves = 1 << 20;
    static constexpr int kSearchCap = 60000;

    MatrixEngine(const RootSet& rootSet, const WeightedRootSampler& sampler, GameRandom& random)
        : rootSet_(rootSet), sampler_(sampler), random_(random) {}

    // Throws GameStateError when the pool cannot yield the mode's board.
    MatrixRound generate(const MatrixConfig& config);

    static int allowanceFor(const MatrixConfig& config, int minimum);
    static std::array<bool, 3> rowValidity(const QStringList& letters, const RootSet& rootSet);
    static QString rowWord(const QStringList& letters, int row);
    static int validColumns(const QStringList& letters, const RootSet& rootSet);
    static bool isSolved(const QStringList& letters, const RootSet& rootSet);
    static bool isSquare(const QStringList& letters, const RootSet& rootSet);
    static bool isWin(const QStringList& letters, const RootSet& rootSet, bool squareMode);
    static bool swapStands(const QStringList& lettersAfter, const RootSet& rootSet, bool squareMode);
    static int firstNewlyValidRow(const QList<bool>& previous, const QList<bool>& now);
    template <typename T>
    static QList<T> undoSwap(QList<T> list, MatrixSwap swap) {
        if (swap.first >= 0 && swap.second >= 0 && swap.first < list.size() && swap.second < list.size())
            std::swap(list[swap.first], list[swap.second]);
        return list;
    }
    static std::optional<MatrixSwap> squareSwap(const QStringList& letters, const RootSet& rootSet);
    static std::optional<int> minMovesToSolve(const QStringList& letters, const RootSet& rootSet, int limit);

private:
    MatrixRound generateRows(const MatrixConfig& config);
    MatrixRound generateSquare(const MatrixConfig& config);

    const RootSet& rootSet_;
    const WeightedRootSampler& sampler_;
    GameRandom& random_;
};

}  // namespace app
