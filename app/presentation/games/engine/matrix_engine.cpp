/*
 * Deals boards for the letter matrix and answers the rule questions about them. A board is a flat
 * list of nine letters read row by row, so tile 5 ends the middle row. Both generators sample
 * roots, swap tiles at random and test the result with the same static checks that judge a
 * player's swaps. The engine keeps references to the root set, the sampler and the random source,
 * so all three must outlive it.
 */
#include "app/presentation/games/engine/matrix_engine.h"

#include "app/presentation/games/engine/game_state_error.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/game_random.h"

#include <QHash>
#include <QSet>

namespace app {

namespace {

// These caps bound every random loop, so a poor pool ends in a fallback board or an exception and
// not in an endless search.
constexpr int kRowsTries = 30;
constexpr int kScrambleDraws = 200;
constexpr int kSquareTries = 600;
constexpr int kSquareSwapDraws = 40;

using ThirdLetters = QHash<QString, QSet<QChar>>;

// Maps the first two letters of each three-letter root to the letters that can follow: abc and abd
// give "ab" the set {c, d}.
ThirdLetters thirdLetterIndex(const RootSet& rootSet) {
    ThirdLetters index;
    for (const QString& root : rootSet)
        if (root.size() == 3) index[root.left(2)].insert(root.at(2));
    return index;
}

// Reads tiles c, c + 3 and c + 6 without a size check, so callers must first make sure there are
// nine letters.
QString columnWord(const QStringList& letters, int c) { return letters.at(c) + letters.at(c + 3) + letters.at(c + 6); }

// Samples the top two rows, then looks for a third root that completes all three columns. Rows abc
// and bde need a root whose letters complete "ab", "bd" and "ce", in that order. One call tries
// one pair of rows; the caller repeats it.
std::optional<QStringList> findSquare(const RootSet& rootSet, const WeightedRootSampler& sampler, GameRandom& random,
                                      const ThirdLetters& index) {
    const QStringList two = sampler.sample(2, random);
    if (two.size() < 2 || two.at(0).size() != 3 || two.at(1).size() != 3) return std::nullopt;
    std::array<QSet<QChar>, 3> thirds;
    for (int c = 0; c < 3; ++c) {
        const auto it = index.constFind(QString(two.at(0).at(c)) + two.at(1).at(c));
        // When no root begins with this column's two letters, no third row can help, and the scan
        // of the whole set is spared.
        if (it == index.cend() || it->isEmpty()) return std::nullopt;
        thirds[c] = *it;
    }
    for (const QString& root : rootSet) {
        if (root.size() != 3) continue;
        if (thirds[0].contains(root.at(0)) && thirds[1].contains(root.at(1)) && thirds[2].contains(root.at(2)))
            return QStringList{two.at(0), two.at(1), root};
    }
    return std::nullopt;
}

}  // namespace

QString matrixModeName(MatrixMode mode) { return mode == MatrixMode::square ? QStringLiteral("square") : QStringLiteral("rows"); }

MatrixMode matrixModeByName(const QString& name) { return name == QStringLiteral("square") ? MatrixMode::square : MatrixMode::rows; }

// The values stand in the order scramble swaps, move budget, least moves, square flag. Medium rows
// {3, 5, 2, false} thus scramble with up to three swaps, allow five moves and ask for a board at
// least two moves from solved. Square boards are dealt one swap away whatever the first value
// says.
MatrixConfig MatrixConfig::of(MatrixMode mode, GameDifficulty d) {
    if (mode == MatrixMode::square) {
        switch (d) {
        case GameDifficulty::medium: return {1, 3, 1, true};
        case GameDifficulty::hard: return {1, 1, 1, true};
        case GameDifficulty::easy: break;
        }
        return {1, 0, 1, true};
    }
    switch (d) {
    case GameDifficulty::medium: return {3, 5, 2, false};
    case GameDifficulty::hard: return {4, 3, 3, false};
    case GameDifficulty::easy: break;
    }
    return {2, 0, 2, false};
}

// Raises the budget to the known minimum so that the allowance never falls below it: budget 3 with
// minimum 4 gives 4. A budget of 0 means no limit and becomes kUnlimitedMoves.
int MatrixEngine::allowanceFor(const MatrixConfig& config, int minimum) {
    if (config.moveBudget == 0) return kUnlimitedMoves;
    return std::max(config.moveBudget, minimum);
}

MatrixRound MatrixEngine::generate(const MatrixConfig& config) {
    return config.squareMode ? generateSquare(config) : generateRows(config);
}

// Returns the first scramble with at most one valid row and a large enough minimum. If no attempt
// gives one, it settles for the last unsolved board seen, which may need fewer moves than the
// config asks.
MatrixRound MatrixEngine::generateRows(const MatrixConfig& config) {
    std::optional<QStringList> candidate;
    for (int attempt = 0; attempt < kRowsTries; ++attempt) {
        const QStringList roots = sampler_.sample(3, random_);
        if (roots.size() < 3) break;
        QStringList letters;
        for (const QString& root : roots) letters += lettersOf(root);
        if (letters.size() != 9) continue;  // the pool's roots are three letters; anything else cannot fill rows
        int swaps = 0;
        // Draws are capped apart from swaps because a draw that changes nothing is not counted as
        // a swap.
        for (int draw = 0; draw < kScrambleDraws && swaps < config.scrambleSwaps; ++draw) {
            const int a = random_.nextInt(9);
            const int b = random_.nextInt(9);
            if (a == b || letters.at(a) == letters.at(b)) continue;
            std::swap(letters[a], letters[b]);
            ++swaps;
        }
        const std::array<bool, 3> valid = rowValidity(letters, rootSet_);
        const int validRows = int(valid[0]) + int(valid[1]) + int(valid[2]);
        // A scramble can land on three valid roots again, even other ones than were sampled; such
        // a board is already won.
        if (validRows == 3) continue;
        if (validRows <= 1) {
            // A later swap may undo an earlier one, so the true distance is measured. When the
            // search gives up, the number of scrambling swaps stands in as the estimate.
            const int minimum = minMovesToSolve(letters, rootSet_, config.scrambleSwaps).value_or(config.scrambleSwaps);
            if (minimum >= config.minMovesRequired) return {letters, minimum, allowanceFor(config, minimum), false};
        }
        candidate = letters;
    }
    if (!candidate) throw GameStateError(QStringLiteral("MatrixEngine.generate: root pool too small"));
    const int minimum = minMovesToSolve(*candidate, rootSet_, config.scrambleSwaps).value_or(config.scrambleSwaps);
    return {*candidate, minimum, allowanceFor(config, minimum), false};
}

// Builds the index once for all attempts, since the root set does not change between them.
MatrixRound MatrixEngine::generateSquare(const MatrixConfig& config) {
    const ThirdLetters index = thirdLetterIndex(rootSet_);
    for (int attempt = 0; attempt < kSquareTries; ++attempt) {
        const std::optional<QStringList> square = findSquare(rootSet_, sampler_, random_, index);
        if (!square) continue;
        QStringList letters;
        for (const QString& root : *square) letters += lettersOf(root);
        for (int draw = 0; draw < kSquareSwapDraws; ++draw) {
            const int a = random_.nextInt(9);
            const int b = random_.nextInt(9);
            if (a == b || letters.at(a) == letters.at(b)) continue;
            // Each draw swaps in a fresh copy of the square, so the dealt board is exactly one
            // swap away and repeating that swap solves it.
            QStringList copy = letters;
            std::swap(copy[a], copy[b]);
            // Three valid rows would look finished to the player even if the columns fail, so such
            // a board is not dealt.
            if (isSquare(copy, rootSet_) || isSolved(copy, rootSet_)) continue;
            return {copy, 1, allowanceFor(config, 1), true};
        }
    }
    throw GameStateError(QStringLiteral("MatrixEngine.generate: no word square in this pool"));
}

std::array<bool, 3> MatrixEngine::rowValidity(const QStringList& letters, const RootSet& rootSet) {
    std::array<bool, 3> out{false, false, false};
    if (letters.size() < 9) return out;
    for (int r = 0; r < 3; ++r) out[r] = rootSet.contains(rowWord(letters, r));
    return out;
}

// Row 1 is tiles 3, 4 and 5. A bad row or a short board gives an empty string.
QString MatrixEngine::rowWord(const QStringList& letters, int row) {
    if (row < 0 || row > 2 || letters.size() < 9) return {};
    return letters.at(3 * row) + letters.at(3 * row + 1) + letters.at(3 * row + 2);
}

int MatrixEngine::validColumns(const QStringList& letters, const RootSet& rootSet) {
    if (letters.size() < 9) return 0;
    int n = 0;
    for (int c = 0; c < 3; ++c)
        if (rootSet.contains(columnWord(letters, c))) ++n;
    return n;
}

bool MatrixEngine::isSolved(const QStringList& letters, const RootSet& rootSet) {
    const auto v = rowValidity(letters, rootSet);
    return v[0] && v[1] && v[2];
}

bool MatrixEngine::isSquare(const QStringList& letters, const RootSet& rootSet) {
    return isSolved(letters, rootSet) && validColumns(letters, rootSet) == 3;
}

bool MatrixEngine::isWin(const QStringList& letters, const RootSet& rootSet, bool squareMode) {
    return squareMode ? isSquare(letters, rootSet) : isSolved(letters, rootSet);
}

// In rows mode every swap stays; in square mode only a swap that completes the square does.
// undoSwap can put the tiles back.
bool MatrixEngine::swapStands(const QStringList& lettersAfter, const RootSet& rootSet, bool squareMode) {
    return squareMode ? isSquare(lettersAfter, rootSet) : true;
}

// Rows missing from previous count as not valid before. Previous {true, false, false} and now
// {true, false, true} give 2; -1 means no row was gained.
int MatrixEngine::firstNewlyValidRow(const QList<bool>& previous, const QList<bool>& now) {
    for (qsizetype i = 0; i < now.size(); ++i) {
        const bool before = i < previous.size() && previous.at(i);
        if (now.at(i) && !before) return int(i);
    }
    return -1;
}

// Tries the 36 tile pairs in order and returns the first that makes a square; a board further away
// gives none.
std::optional<MatrixSwap> MatrixEngine::squareSwap(const QStringList& letters, const RootSet& rootSet) {
    if (letters.size() < 9) return std::nullopt;
    for (int i = 0; i < 9; ++i)
        for (int j = i + 1; j < 9; ++j) {
            if (letters.at(i) == letters.at(j)) continue;
            QStringList copy = letters;
            std::swap(copy[i], copy[j]);
            if (isSquare(copy, rootSet)) return MatrixSwap{i, j};
        }
    return std::nullopt;
}

// Searches breadth first, one swap per level, so the first solved board found has the least depth.
// None means either that the limit was reached or that the search grew past kSearchCap, so it does
// not prove the board unsolvable.
std::optional<int> MatrixEngine::minMovesToSolve(const QStringList& letters, const RootSet& rootSet, int limit) {
    if (isSolved(letters, rootSet)) return 0;
    if (limit <= 0 || letters.size() < 9) return std::nullopt;
    QSet<QString> seen{letters.join(QString())};
    QList<QStringList> frontier{letters};
    for (int depth = 1; depth <= limit; ++depth) {
        QList<QStringList> next;
        for (const QStringList& matrix : frontier) {
            for (int i = 0; i < 8; ++i)
                for (int j = i + 1; j < 9; ++j) {
                    if (matrix.at(i) == matrix.at(j)) continue;
                    QStringList copy = matrix;
                    std::swap(copy[i], copy[j]);
                    const QString key = copy.join(QString());
                    // A board met before was reached in as few or fewer swaps, so expanding it
                    // again could not shorten the answer.
                    if (seen.contains(key)) continue;
                    seen.insert(key);
                    if (isSolved(copy, rootSet)) return depth;
                    if (seen.size() > kSearchCap) return std::nullopt;
                    next.append(std::move(copy));
                }
        }
        frontier = std::move(next);
    }
    return std::nullopt;
}

}  // namespace app
