/*
 * Deals the tray of the builder game and finds the roots it can spell. generate draws up to 30
 * trays, returns the first with three or more solutions and otherwise the best one seen. The
 * solution search and the path lookup are the ones the circle game uses too.
 */
#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/game_random.h"

namespace app {

namespace {

constexpr int kTrayTries = 30;
constexpr int kEnoughSolutions = 3;

}  // namespace

BuilderConfig BuilderConfig::of(GameDifficulty d) {
    switch (d) {
    case GameDifficulty::medium: return {8, 5, 120};
    case GameDifficulty::hard: return {9, 8, 120};
    case GameDifficulty::easy: break;
    }
    return {7, 3, 0};
}

BuilderRound BuilderEngine::generate(const BuilderConfig& config) {
    BuilderRound best;
    int bestCount = -1;
    for (int attempt = 0; attempt < kTrayTries; ++attempt) {
        QStringList tray = buildLetterBag(sampler_, random_, 3, config.traySize);
        shuffleWith(tray, random_);
        RootSet solutions = enumerateSolutions(tray, rootSet_);
        if (solutions.size() >= kEnoughSolutions) return {tray, solutions};
        // Starting bestCount at -1 lets even a tray without solutions be kept, so the fallback is
        // a dealt tray, though its solution set may be empty.
        if (solutions.size() > bestCount) {
            bestCount = solutions.size();
            best = BuilderRound{tray, solutions};
        }
    }
    return best;
}

RootSet BuilderEngine::enumerateSolutions(const QStringList& tray, const RootSet& rootSet) {
    return enumerateTriples(tray, rootSet);
}

QList<int> BuilderEngine::pathFor(const QStringList& tray, const QString& word) { return triplePathFor(tray, word); }

}  // namespace app
