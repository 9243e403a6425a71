#pragma once
// The three games that spell three-letter roots out of dealt letters: the letter grid (traced
// through neighbouring cells), the letter wheel (any three letters in order) and the root
// builder (three different tiles of a tray). Each engine deals letters so that a good number of
// roots can be found, lists every root the deal holds, judges a word and finds a root's cells or
// tiles for a hint. Nothing here keeps round state; every draw goes through the game's source.

#include "app/presentation/games/engine/game_difficulty.h"
#include "app/presentation/games/engine/root_set.h"

#include <QList>
#include <QStringList>

namespace app {

class GameRandom;
class WeightedRootSampler;

enum class GridSubmitResult { notARoot, alreadyFound, accepted };
enum class CircleSubmitResult { notARoot, alreadyFound, reversedBlocked, accepted };

struct GridConfig {
    int size;
    int plantCount;
    int requiredRoots;
    int durationSeconds;
    int minSolutions;
    int maxSolutions;
    static GridConfig of(GameDifficulty d);
};

struct GridRound {
    QStringList letters;  // size x size, row by row
    int size = 0;
    RootSet solutions;
};

class GridEngine {
public:
    GridEngine(const RootSet& rootSet, const WeightedRootSampler& sampler, GameRandom& random)
        : rootSet_(rootSet), sampler_(sampler), random_(random) {}

    // Throws GameStateError when no grid holding a root can be dealt.
    GridRound generate(const GridConfig& config);

    static RootSet enumerateSolutions(const QStringList& letters, int size, const RootSet& rootSet);
    static QList<int> neighbors(int index, int size);
    static bool areAdjacent(int a, int b, int size);
    static GridSubmitResult evaluate(const RootSet& found, const RootSet& solutions, const QString& word);
    static QString wordForPath(const QStringList& letters, const QList<int>& path);
    static QList<int> pathFor(const QStringList& letters, int size, const QString& word);
    // Writes the word along a random path of neighbours through empty or matching cells, trying
    // up to `tries` starts; the path, or none (cells untouched) when no try got through.
    static QList<int> plantAlongPath(QStringList& cells, int size, const QString& word, GameRandom& random, int tries);

private:
    QStringList buildGrid(const GridConfig& config);

    const RootSet& rootSet_;
    const WeightedRootSampler& sampler_;
    GameRandom& random_;
};

struct CircleConfig {
    int letterCount;
    int requiredRoots;
    int minSolutions;
    int maxSolutions;
    int durationSeconds;
    bool reversedPairsOnce;
    static CircleConfig of(GameDifficulty d);
};

struct CircleRound {
    QStringList letters;
    RootSet solutions;
    // Solutions whose reversal is another solution sorting after them.
    RootSet reversedPairCanonicals() const;
    int effectiveTargetCount(const CircleConfig& config) const;
};

class CircleEngine {
public:
    CircleEngine(const RootSet& rootSet, const WeightedRootSampler& sampler, GameRandom& random)
        : rootSet_(rootSet), sampler_(sampler), random_(random) {}

    CircleRound generate(const CircleConfig& config);

    static RootSet enumerateSolutions(const QStringList& letters, const RootSet& rootSet);
    static CircleSubmitResult evaluate(bool reversedPairsOnce, const RootSet& found, const RootSet& solutions,
                                       const QString& word);
    static QString wordForPath(const QStringList& letters, const QList<int>& path);
    static QList<int> pathFor(const QStringList& letters, const QString& word);

private:
    const RootSet& rootSet_;
    const WeightedRootSampler& sampler_;
    GameRandom& random_;
};

struct BuilderConfig {
    int traySize;
    int requiredRoots;
    int durationSeconds;
    static BuilderConfig of(GameDifficulty d);
};

struct BuilderRound {
    QStringList tray;
    RootSet solutions;
};

class BuilderEngine {
public:
    BuilderEngine(const RootSet& rootSet, const WeightedRootSampler& sampler, GameRandom& random)
        : rootSet_(rootSet), sampler_(sampler), random_(random) {}

    BuilderRound generate(const BuilderConfig& config);

    static RootSet enumerateSolutions(const QStringList& tray, const RootSet& rootSet);
    static QList<int> pathFor(const QStringList& tray, const QString& word);

private:
    const RootSet& rootSet_;
    const WeightedRootSampler& sampler_;
    GameRandom& random_;
};

// The letters of sampled roots with at most two copies of a letter, cut at random down to
// count and topped up with weighted letters (at most 100 draws): the wheel's bag and the tray.
QStringList buildLetterBag(const WeightedRootSampler& sampler, GameRandom& random, int rootCount, int count);
// Every ordered triple of distinct positions that spells a root (the wheel and the tray).
RootSet enumerateTriples(const QStringList& letters, const RootSet& rootSet);
// Three distinct positions spelling a three-letter word, or empty (the wheel and the tray).
QList<int> triplePathFor(const QStringList& letters, const QString& word);

}  // namespace app
