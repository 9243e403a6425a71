/*
 * Builds a square letter board with planted roots and finds the roots that can be traced through
 * touching cells, diagonals included. generate draws boards until the number of solutions falls in
 * the configured range, then falls back to the closest board seen, and after that to a second run
 * that takes the first board with a solution. Planting, solving and path lookup share one
 * adjacency rule, neighbors, over row-major cell indexes.
 */
#include "app/presentation/games/engine/game_state_error.h"
#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/game_random.h"

namespace app {

namespace {

constexpr int kGridEngineDealTries = 40;
constexpr int kPlantTries = 30;
constexpr int kGridEngineFarAway = 1 << 30;

// Lets a planted word run through an earlier one where both need the same letter.
bool freeFor(const QStringList& cells, int cell, const QString& letter) {
    return cells.at(cell).isEmpty() || cells.at(cell) == letter;
}

}  // namespace

// Walks from a random start to a random free neighbour for each further letter, and begins again
// when it gets stuck. The board is written only once the whole path is known, so a failed try
// leaves cells unchanged. An empty list means there were no letters or no path within the tries.
QList<int> GridEngine::plantAlongPath(QStringList& cells, int size, const QString& word, GameRandom& random, int tries) {
    const QStringList letters = lettersOf(word);
    if (letters.isEmpty()) return {};
    for (int attempt = 0; attempt < tries; ++attempt) {
        const int start = random.nextInt(int(cells.size()));
        if (!freeFor(cells, start, letters.first())) continue;
        QList<int> path{start};
        bool ok = true;
        for (qsizetype l = 1; l < letters.size() && ok; ++l) {
            // Cells already on the path are left out even if their letter fits, so a root with a
            // doubled letter takes two cells.
            QList<int> candidates;
            for (int n : GridEngine::neighbors(path.last(), size))
                if (!path.contains(n) && freeFor(cells, n, letters.at(l))) candidates.append(n);
            if (candidates.isEmpty()) ok = false;
            else path.append(candidates.at(random.nextInt(int(candidates.size()))));
        }
        if (!ok) continue;
        for (qsizetype i = 0; i < path.size(); ++i) cells[path.at(i)] = letters.at(i);
        return path;
    }
    return {};
}

GridConfig GridConfig::of(GameDifficulty d) {
    switch (d) {
    case GameDifficulty::medium: return {4, 4, 6, 120, 8, 24};
    case GameDifficulty::hard: return {5, 5, 12, 120, 14, 44};
    case GameDifficulty::easy: break;
    }
    return {4, 3, 4, 0, 4, 16};
}

QStringList GridEngine::buildGrid(const GridConfig& config) {
    QStringList cells(config.size * config.size);
    // A root that finds no path in its tries is left out.
    for (const QString& root : sampler_.sample(config.plantCount, random_)) plantAlongPath(cells, config.size, root, random_, kPlantTries);
    // Filling has to follow planting: an empty string marks a free cell, and on a full board a
    // root could only be planted where its letters already stood.
    for (QString& cell : cells)
        if (cell.isEmpty()) cell = sampler_.weightedLetter(random_);
    return cells;
}

GridRound GridEngine::generate(const GridConfig& config) {
    std::optional<GridRound> best;
    int bestDistance = kGridEngineFarAway;
    for (int attempt = 0; attempt < kGridEngineDealTries; ++attempt) {
        QStringList cells = buildGrid(config);
        RootSet solutions = enumerateSolutions(cells, config.size, rootSet_);
        const int count = solutions.size();
        if (count >= config.minSolutions && count <= config.maxSolutions) return {cells, config.size, solutions};
        // Measures how far the count lies outside the range: with 8 to 24 allowed, 5 solutions
        // miss by 3 and 30 by 6, so the board with 5 is preferred.
        const int distance = count < config.minSolutions ? config.minSolutions - count : count - config.maxSolutions;
        // Boards with fewer than two solutions are passed over here; the second run below accepts
        // a board with just one.
        if (count >= 2 && distance < bestDistance) {
            bestDistance = distance;
            best = GridRound{cells, config.size, solutions};
        }
    }
    if (best) return *best;
    for (int attempt = 0; attempt < kGridEngineDealTries; ++attempt) {
        QStringList cells = buildGrid(config);
        RootSet solutions = enumerateSolutions(cells, config.size, rootSet_);
        if (!solutions.isEmpty()) return {cells, config.size, solutions};
    }
    throw GameStateError(QStringLiteral("GridEngine.generate: root pool yields no playable board"));
}

// Row and column are bounded separately, so the end of one row does not touch the start of the
// next: at size 4, cell 3 has the neighbours 2, 6 and 7, but not 4. A size below 1 gives an empty
// list, which also avoids dividing by zero.
QList<int> GridEngine::neighbors(int index, int size) {
    QList<int> out;
    if (size < 1) return out;
    const int row = index / size;
    const int col = index % size;
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            if (dr == 0 && dc == 0) continue;
            const int r = row + dr;
            const int c = col + dc;
            if (r >= 0 && r < size && c >= 0 && c < size) out.append(c + size * r);
        }
    }
    return out;
}

bool GridEngine::areAdjacent(int a, int b, int size) { return neighbors(a, size).contains(b); }

RootSet GridEngine::enumerateSolutions(const QStringList& letters, int size, const RootSet& rootSet) {
    RootSet out;
    const int cells = std::min(int(letters.size()), size * size);
    for (int i = 0; i < cells; ++i)
        for (int j : neighbors(i, size))
            for (int k : neighbors(j, size)) {
                // neighbors leaves out the cell itself, so j differs from i and k from j already;
                // only the step back to the first cell needs a test.
                if (k == i) continue;
                const QString word = letters.at(i) + letters.at(j) + letters.at(k);
                if (rootSet.contains(word)) out.insert(word);
            }
    return out;
}

GridSubmitResult GridEngine::evaluate(const RootSet& found, const RootSet& solutions, const QString& word) {
    if (!solutions.contains(word)) return GridSubmitResult::notARoot;
    if (found.contains(word)) return GridSubmitResult::alreadyFound;
    return GridSubmitResult::accepted;
}

QString GridEngine::wordForPath(const QStringList& letters, const QList<int>& path) {
    QString word;
    for (int i : path)
        if (i >= 0 && i < letters.size()) word += letters.at(i);
    return word;
}

// Returns the first path in scan order, which may differ from the one a player traced when letters
// repeat. The path keeps the rules of enumerateSolutions: touching steps and no cell used twice.
QList<int> GridEngine::pathFor(const QStringList& letters, int size, const QString& word) {
    if (word.size() != 3) return {};
    const QString a(word.at(0)), b(word.at(1)), c(word.at(2));
    const int cells = std::min(int(letters.size()), size * size);
    for (int i = 0; i < cells; ++i) {
        if (letters.at(i) != a) continue;
        for (int j : neighbors(i, size)) {
            if (letters.at(j) != b) continue;
            for (int k : neighbors(j, size))
                if (k != i && letters.at(k) == c) return {i, j, k};
        }
    }
    return {};
}

}  // namespace app
