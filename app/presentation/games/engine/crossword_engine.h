#pragma once
// The crossword game: a small square grid of three-letter roots, each clued by a Quranic word of
// that root. One root goes across the middle, then each further root crosses exactly one letter
// already on the grid and touches nothing else; entries are numbered by their start cells.

#include "app/presentation/games/engine/game_difficulty.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <optional>

namespace app {

class GameRandom;

enum class EntryDirection { across, down };

struct CrosswordConfig {
    int size;
    int targetEntries;
    static CrosswordConfig of(GameDifficulty d);
};

struct CrosswordEntry {
    QString word;
    int start = 0;
    EntryDirection direction = EntryDirection::across;
    QString clue;
    int number = 0;
    QList<int> cells(int size) const;
};

struct CrosswordRound {
    int size = 0;
    QList<std::optional<QString>> cells;  // none: a blocked cell
    QList<CrosswordEntry> entries;        // by start cell
    QList<int> playableCells() const;
    // Across entries first, then down entries.
    QList<int> entryIndexesAt(int cell) const;
};

class CrosswordEngine {
public:
    CrosswordEngine(QMap<QString, QString> clueWords, GameRandom& random) : clues_(std::move(clueWords)), random_(random) {}

    // Throws GameStateError when no try lays a grid of at least two entries.
    CrosswordRound generate(const CrosswordConfig& config, const QStringList& roots);

private:
    std::optional<CrosswordRound> tryBuild(const CrosswordConfig& config, const QStringList& roots);

    QMap<QString, QString> clues_;
    GameRandom& random_;
};

// Whether the root can stand at start in that direction (exactly one crossing, nothing beside or
// end to end); exposed for tests.
bool crosswordFits(const QList<std::optional<QString>>& cells, int n, const QString& root, int start, EntryDirection direction);

}  // namespace app
