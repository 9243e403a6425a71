/*
 * Lays a crossword of roots on a square grid by random trial. generate calls tryBuild up to 60
 * times, stops at the first grid that reaches the target and otherwise keeps the one with the most
 * entries. tryBuild puts one root across the middle row, then asks findSpot for a random place
 * that crosswordFits accepts. Cells are row-major indexes, row * n + column.
 */
#include "app/presentation/games/engine/crossword_engine.h"

#include "app/presentation/games/engine/game_state_error.h"
#include "app/presentation/games/shared/game_random.h"

#include <algorithm>

namespace app {

namespace {

constexpr int kTries = 60;
constexpr int kPlacements = 300;

using Cells = QList<std::optional<QString>>;

bool filled(const Cells& cells, int i) { return cells.at(i).has_value(); }

struct Spot {
    int start;
    EntryDirection direction;
};

// Gathers the fitting spots over the filled cells that share a letter with the root, then picks
// one at random. The start lies j letters before the crossing: on a grid of 5, crossing cell 12
// with letter 1 going down gives 12 - 5 = 7.
std::optional<Spot> findSpot(const Cells& cells, int n, const QString& root, GameRandom& random) {
    QList<Spot> spots;
    for (int cell = 0; cell < cells.size(); ++cell) {
        if (!filled(cells, cell)) continue;
        for (int j = 0; j < root.size(); ++j) {
            if (*cells.at(cell) != QString(root.at(j))) continue;
            for (EntryDirection d : {EntryDirection::across, EntryDirection::down}) {
                const int start = d == EntryDirection::across ? cell - j : cell - n * j;
                if (crosswordFits(cells, n, root, start, d)) spots.append({start, d});
            }
        }
    }
    if (spots.isEmpty()) return std::nullopt;
    return spots.at(random.nextInt(int(spots.size())));
}

}  // namespace

CrosswordConfig CrosswordConfig::of(GameDifficulty d) {
    switch (d) {
    case GameDifficulty::medium: return {7, 6};
    case GameDifficulty::hard: return {9, 10};
    case GameDifficulty::easy: break;
    }
    return {5, 3};
}

QList<int> CrosswordEntry::cells(int size) const {
    QList<int> out;
    for (int i = 0; i < word.size(); ++i) out.append(direction == EntryDirection::across ? start + i : start + size * i);
    return out;
}

QList<int> CrosswordRound::playableCells() const {
    QList<int> out;
    for (int i = 0; i < cells.size(); ++i)
        if (cells.at(i)) out.append(i);
    return out;
}

QList<int> CrosswordRound::entryIndexesAt(int cell) const {
    QList<int> across, down;
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).cells(size).contains(cell)) continue;
        (entries.at(i).direction == EntryDirection::across ? across : down).append(i);
    }
    return across + down;
}

bool crosswordFits(const Cells& cells, int n, const QString& root, int start, EntryDirection direction) {
    const int length = int(root.size());
    if (start < 0 || n < 1) return false;
    const int row = start / n;
    const int col = start % n;
    const bool across = direction == EntryDirection::across;
    // Also catches an across start that slipped into the row above: on a grid of 5, cell 10 less
    // one letter is 9, column 4, and 4 + 3 > 5.
    if (across ? col + length > n : row + length > n) return false;
    int crossings = 0;
    for (int j = 0; j < length; ++j) {
        const int cell = across ? start + j : start + n * j;
        if (cell >= cells.size()) return false;
        // A crossing cell skips the side checks below, because the letters of the crossed word lie
        // beside it.
        if (filled(cells, cell)) {
            if (*cells.at(cell) != QString(root.at(j))) return false;
            ++crossings;
            continue;
        }
        const int r = cell / n;
        const int c = cell % n;
        if (across) {
            // A filled cell beside a newly written letter would form a second word that has no
            // entry.
            if (r > 0 && filled(cells, cell - n)) return false;
            if (r < n - 1 && filled(cells, cell + n)) return false;
        } else {
            if (c > 0 && filled(cells, cell - 1)) return false;
            if (c < n - 1 && filled(cells, cell + 1)) return false;
        }
    }
    if (crossings != 1) return false;
    // Keeps words from joining end to end. This also refuses a root that overlaps another of the
    // same direction by one letter, which the crossing count alone would let through.
    if (across ? col > 0 && filled(cells, start - 1) : row > 0 && filled(cells, start - n)) return false;
    const bool atEdge = across ? col + length == n : row + length == n;
    if (!atEdge && filled(cells, across ? start + length : start + n * length)) return false;
    return true;
}

std::optional<CrosswordRound> CrosswordEngine::tryBuild(const CrosswordConfig& config, const QStringList& roots) {
    if (roots.isEmpty()) return std::nullopt;
    const int n = config.size;
    Cells cells(n * n);
    struct Placed {
        QString word;
        int start;
        EntryDirection direction;
    };
    QList<Placed> placed;
    auto write = [&](const QString& root, int start, EntryDirection d) {
        for (int j = 0; j < root.size(); ++j) cells[d == EntryDirection::across ? start + j : start + n * j] = QString(root.at(j));
        placed.append({root, start, d});
    };
    const QString first = roots.at(random_.nextInt(int(roots.size())));
    // Centres three letters in the middle row: on a grid of 7 the start is 7 * 3 + 2 = 23, with
    // two free cells on either side.
    const int middle = n * (n / 2) + (n - 3) / 2;
    if (first.size() > n || middle % n + first.size() > n) return std::nullopt;
    write(first, middle, EntryDirection::across);
    for (int attempt = 0; attempt < kPlacements && placed.size() < config.targetEntries; ++attempt) {
        const QString root = roots.at(random_.nextInt(int(roots.size())));
        // A root already on the grid uses up an attempt, as does one without a spot, so the loop
        // ends even when the pool is smaller than the target.
        if (std::any_of(placed.cbegin(), placed.cend(), [&](const Placed& p) { return p.word == root; })) continue;
        const std::optional<Spot> spot = findSpot(cells, n, root, random_);
        if (!spot) continue;
        write(root, spot->start, spot->direction);
    }
    if (placed.size() < 2) return std::nullopt;
    // Numbers are handed out in this order, so sorting first makes them rise with the start cell.
    // An across and a down entry with the same start share one: starts 7, 7 and 16 give 1, 1 and
    // 2.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.start < b.start; });
    CrosswordRound round;
    round.size = n;
    round.cells = cells;
    QMap<int, int> numbers;
    for (const Placed& p : placed) {
        if (!numbers.contains(p.start)) numbers.insert(p.start, int(numbers.size()) + 1);
        // A root without a clue word is clued by the root itself.
        const QString clue = clues_.value(p.word);
        round.entries.append({p.word, p.start, p.direction, clue.isEmpty() ? p.word : clue, numbers.value(p.start)});
    }
    return round;
}

CrosswordRound CrosswordEngine::generate(const CrosswordConfig& config, const QStringList& roots) {
    std::optional<CrosswordRound> best;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        std::optional<CrosswordRound> round = tryBuild(config, roots);
        if (!round) continue;
        if (round->entries.size() >= config.targetEntries) return *round;
        // Only a strictly larger grid replaces the best, so the earliest wins a tie.
        if (!best || round->entries.size() > best->entries.size()) best = std::move(round);
    }
    if (!best) throw GameStateError(QStringLiteral("CrosswordEngine.generate: could not lay a grid"));
    return *best;
}

}  // namespace app
