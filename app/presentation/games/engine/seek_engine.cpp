/*
 * Deals target words and builds boards on which one of them can be traced through neighbouring
 * cells, then judges the paths a player traces. buildBoard draws many candidates: each plants the
 * target, plants beginnings of it as decoys, fills the empty cells, blunts stray solutions and is
 * then measured and scored. Pruning, counting and lookup share one depth-first walk and steer it
 * through a visitor. Judging is static and holds no board, so the caller passes the cells and size
 * that belong together.
 */
#include "app/presentation/games/engine/seek_engine.h"

#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/engine/root_set.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/game_random.h"

#include <QSet>

#include <functional>

namespace app {

namespace {

constexpr int kCandidates = 32;
constexpr int kPlantTries = 60;
constexpr int kPruneRounds = 60;
constexpr int kBluntDraws = 12;
constexpr int kWorstScore = -(1 << 30);
const QStringList kBluntFallback = {QStringLiteral("ا"), QStringLiteral("ل"), QStringLiteral("م"),
                                    QStringLiteral("ن"), QStringLiteral("ه"), QStringLiteral("و"),
                                    QStringLiteral("ي"), QStringLiteral("ب"), QStringLiteral("ر")};

// The indices stand in path order, so a path and its reverse get different keys. The comma keeps
// 1,12 apart from 11,2.
QString pathKey(const QList<int>& path) {
    QStringList parts;
    for (int i : path) parts << QString::number(i);
    return parts.join(QLatin1Char(','));
}

// Depth-first over neighbours in neighbour order; visit returns true to stop the walk.
void walkPaths(const QStringList& cells, int size, const QString& word, int start,
               const std::function<bool(const QList<int>&)>& visit) {
    // A start with another letter ends the walk before visit is called, so callers can simply try
    // each cell of the board.
    if (word.isEmpty() || cells.at(start) != QString(word.at(0))) return;
    QList<int> path{start};
    std::function<bool()> extend = [&]() -> bool {
        if (path.size() == word.size()) return visit(path);
        const QString next(word.at(path.size()));
        for (int n : GridEngine::neighbors(path.last(), size)) {
            // A cell serves once per path, so a word with a doubled letter needs two cells that
            // hold it.
            if (path.contains(n) || cells.at(n) != next) continue;
            path.append(n);
            if (extend()) return true;
            path.removeLast();
        }
        return false;
    };
    extend();
}

}  // namespace

SeekConfig SeekConfig::of(GameDifficulty d) {
    switch (d) {
    case GameDifficulty::medium: return {5, 5, 100, 0.45, 2, 1200};
    case GameDifficulty::hard: return {6, 7, 130, 0.6, 4, std::nullopt};
    case GameDifficulty::easy: break;
    }
    // Easy leaves the switch and ends here, as would a value outside the enumerators.
    return {4, 3, 0, 0.3, 1, 400};
}

QStringList SeekEngine::dealTargets(const SeekConfig& config) {
    return sampler_.sample(config.targetCount, random_, config.tierSize);
}

SeekBoard SeekEngine::buildBoard(const QString& target, const SeekConfig& config) {
    std::optional<SeekBoard> best;
    int bestScore = kWorstScore;
    for (int i = 0; i < kCandidates; ++i) {
        std::optional<SeekBoard> board = candidate(target, config);
        if (!board) continue;
        // Two paths and 5 dead starts score 15, one path and no dead start 1000. On the largest
        // configured board 36 dead starts would add 108, so a second path always outweighs them.
        // Of equal scores the earlier candidate stays.
        const int score = boardScore(board->solutionPathCount, board->deadStarts);
        if (score > bestScore) {
            bestScore = score;
            best = std::move(board);
        }
    }
    if (best) return *best;
    // Reached when no candidate could plant the target, which includes an empty target.
    return fallbackBoard(target, config);
}

std::optional<SeekBoard> SeekEngine::candidate(const QString& target, const SeekConfig& config) {
    if (target.isEmpty()) return std::nullopt;
    const int size = config.boardSize;
    QStringList cells(size * size);
    const QList<int> path = GridEngine::plantAlongPath(cells, size, target, random_, kPlantTries);
    if (path.isEmpty()) return std::nullopt;
    if (target.size() > 1) {
        // A decoy spells all but the target's last letter, so a trace along it fails at the final
        // step unless that letter happens to lie beside it. A one-letter target has no such
        // beginning.
        const QString prefix = target.left(target.size() - 1);
        for (int i = 0; i < config.decoyPrefixes; ++i) GridEngine::plantAlongPath(cells, size, prefix, random_, kPlantTries);
    }
    for (QString& cell : cells) {
        if (!cell.isEmpty()) continue;
        const double r = random_.nextDouble();
        // The draw picks a position in the target, so a letter that occurs twice there counts
        // twice.
        if (r < config.targetLetterShare) cell = QString(target.at(random_.nextInt(int(target.size()))));
        else cell = sampler_.weightedLetter(random_);
    }
    // Pruning waits until the board is full, because decoys and filler letters can complete
    // further paths.
    pruneExtraPaths(cells, size, target, path);
    return measured(std::move(cells), size, target, path);
}

SeekBoard SeekEngine::measured(QStringList cells, int size, const QString& target, QList<int> path) const {
    SeekBoard board;
    // Both counts read the cells, so they come before the move into the board.
    board.solutionPathCount = countSolutionPaths(cells, size, target);
    board.deadStarts = countDeadStarts(cells, size, target);
    board.cells = std::move(cells);
    board.size = size;
    board.target = target;
    board.solutionPath = std::move(path);
    return board;
}

// Lays the target along the snake from cell 0, which needs no search. A target longer than the
// board is cut at the last cell; an empty one gives a board of weighted letters with no path and
// both counts 0.
SeekBoard SeekEngine::fallbackBoard(const QString& target, const SeekConfig& config) {
    const int size = config.boardSize;
    QStringList cells(size * size);
    const QList<int> snake = snakeOrder(size);
    QList<int> path;
    for (qsizetype i = 0; i < target.size() && i < snake.size(); ++i) {
        cells[snake.at(i)] = QString(target.at(i));
        path.append(snake.at(i));
    }
    for (QString& cell : cells)
        if (cell.isEmpty()) cell = sampler_.weightedLetter(random_);
    pruneExtraPaths(cells, size, target, path);
    return measured(std::move(cells), size, target, path);
}

// Finds a letter the target does not contain, so the cell that gets it can lie on no path of the
// target. Weighted draws come first, which keeps the letter in the style of the filler; after 12
// misses the fixed list is tried in order.
QString SeekEngine::bluntLetter(const QString& target) {
    for (int i = 0; i < kBluntDraws; ++i) {
        const QString letter = sampler_.weightedLetter(random_);
        if (!target.contains(letter)) return letter;
    }
    for (const QString& letter : kBluntFallback)
        if (!target.contains(letter)) return letter;
    return QStringLiteral("ا");
}

// Each round finds the first path that is not skipped and breaks it, until none is left or the
// rounds run out. Paths may therefore remain; buildBoard's score is what ranks such boards low.
void SeekEngine::pruneExtraPaths(QStringList& cells, int size, const QString& target, const QList<int>& planted) {
    if (target.isEmpty() || planted.isEmpty()) return;
    QSet<QString> skipped{pathKey(planted)};
    const QSet<int> plantedCells(planted.cbegin(), planted.cend());
    for (int round = 0; round < kPruneRounds; ++round) {
        QList<int> other;
        for (int start = 0; start < cells.size() && other.isEmpty(); ++start)
            walkPaths(cells, size, target, start, [&](const QList<int>& path) {
                if (skipped.contains(pathKey(path))) return false;
                other = path;
                return true;
            });
        if (other.isEmpty()) return;
        int loose = -1;
        // The last cell outside the planted path is the one to change, so the planted solution
        // keeps its letters. With 0,1,2 planted and 4,1,5 found, cell 5 is blunted.
        for (int cell : other)
            if (!plantedCells.contains(cell)) loose = cell;
        // A path wholly on planted cells cannot be broken without breaking the solution. A target
        // that reads the same backwards gives one: 0,1,2 planted, 2,1,0 found. Skipping it lets
        // the next round look further.
        if (loose < 0) skipped.insert(pathKey(other));
        else cells[loose] = bluntLetter(target);
    }
}

// The shape is tested first, so the cells are read with indices already known to be in range. Any
// path that spells the target is correct, not just the planted one.
SeekSubmitResult SeekEngine::evaluate(const QStringList& cells, const QList<int>& path, const QString& target, int size) {
    if (!isPathShaped(path, size, int(target.size()), int(cells.size()))) return SeekSubmitResult::notAPath;
    if (GridEngine::wordForPath(cells, path) == target) return SeekSubmitResult::correct;
    return SeekSubmitResult::wrongRoot;
}

bool SeekEngine::isPathShaped(const QList<int>& path, int size, int wantedLength, int cellCount) {
    if (path.size() != wantedLength) return false;
    QSet<int> seen;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const int cell = path.at(i);
        // Range and repetition are settled before the adjacency test, which then sees two valid
        // cells.
        if (cell < 0 || cell >= cellCount || seen.contains(cell)) return false;
        seen.insert(cell);
        if (i > 0 && !areAdjacent(path.at(i - 1), cell, size)) return false;
    }
    return true;
}

bool SeekEngine::areAdjacent(int a, int b, int size) { return GridEngine::areAdjacent(a, b, size); }

QList<int> SeekEngine::pathFor(const QStringList& cells, int size, const QString& word) {
    QList<int> found;
    if (word.isEmpty()) return found;
    // Starts are tried in cell order and the walk stops at its first hit, so the same cells always
    // give the same path.
    for (int start = 0; start < cells.size() && found.isEmpty(); ++start)
        walkPaths(cells, size, word, start, [&](const QList<int>& path) {
            found = path;
            return true;
        });
    return found;
}

int SeekEngine::countSolutionPaths(const QStringList& cells, int size, const QString& target) {
    if (target.isEmpty()) return 0;
    int count = 0;
    for (int start = 0; start < cells.size(); ++start)
        walkPaths(cells, size, target, start, [&](const QList<int>&) {
            ++count;
            // Returning false keeps the walk going, so each path from this start is counted.
            return false;
        });
    return count;
}

// A dead start holds the target's first letter but begins no complete path.
int SeekEngine::countDeadStarts(const QStringList& cells, int size, const QString& target) {
    if (target.isEmpty()) return 0;
    int dead = 0;
    const QString first(target.at(0));
    for (int start = 0; start < cells.size(); ++start) {
        if (cells.at(start) != first) continue;
        bool reaches = false;
        // The assignment is also the return value: one complete path settles the question and
        // stops the walk.
        walkPaths(cells, size, target, start, [&](const QList<int>&) { return reaches = true; });
        if (!reaches) ++dead;
    }
    return dead;
}

QList<int> SeekEngine::snakeOrder(int n) {
    QList<int> out;
    // Odd rows run backwards, so consecutive entries are neighbours at the row ends too. For n =
    // 3: 0,1,2,5,4,3,6,7,8.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) out.append(i % 2 == 0 ? i * n + j : i * n + n - 1 - j);
    return out;
}

}  // namespace app
