#pragma once
// The root seek game: one target root at a time, traced through neighbouring cells of a board
// on which the target can be spelled along one path while many cells start it and lead nowhere.
// Boards are chosen among candidates by that measure; every draw goes through the game's source.

#include "app/presentation/games/engine/game_difficulty.h"

#include <QList>
#include <QStringList>

#include <optional>

namespace app {

class GameRandom;
class WeightedRootSampler;

enum class SeekSubmitResult { notAPath, correct, wrongRoot };

struct SeekConfig {
    int boardSize;
    int targetCount;
    int durationSeconds;
    double targetLetterShare;
    int decoyPrefixes;
    std::optional<int> tierSize;  // none: the whole list
    static SeekConfig of(GameDifficulty d);
};

struct SeekBoard {
    QStringList cells;
    int size = 0;
    QString target;
    QList<int> solutionPath;
    int solutionPathCount = 0;
    int deadStarts = 0;
    std::optional<int> hintCell() const {
        if (solutionPath.isEmpty()) return std::nullopt;
        return solutionPath.first();
    }
};

class SeekEngine {
public:
    SeekEngine(const WeightedRootSampler& sampler, GameRandom& random) : sampler_(sampler), random_(random) {}

    QStringList dealTargets(const SeekConfig& config);
    SeekBoard buildBoard(const QString& target, const SeekConfig& config);

    // 3 per dead start, minus 1000 per path beyond the first (one path and 5 dead starts: 1015).
    static int boardScore(int solutionPathCount, int deadStarts) {
        return 3 * deadStarts - 1000 * (solutionPathCount - 1) + 1000;
    }
    static SeekSubmitResult evaluate(const QStringList& cells, const QList<int>& path, const QString& target, int size);
    static bool isPathShaped(const QList<int>& path, int size, int wantedLength, int cellCount);
    static bool areAdjacent(int a, int b, int size);
    static QList<int> pathFor(const QStringList& cells, int size, const QString& word);
    static int countSolutionPaths(const QStringList& cells, int size, const QString& target);
    static int countDeadStarts(const QStringList& cells, int size, const QString& target);
    static QList<int> snakeOrder(int n);

private:
    std::optional<SeekBoard> candidate(const QString& target, const SeekConfig& config);
    SeekBoard fallbackBoard(const QString& target, const SeekConfig& config);
    QString bluntLetter(const QString& target);
    void pruneExtraPaths(QStringList& cells, int size, const QString& target, const QList<int>& planted);
    SeekBoard measured(QStringList cells, int size, const QString& target, QList<int> path) const;

    const WeightedRootSampler& sampler_;
    GameRandom& random_;
};

}  // namespace app
