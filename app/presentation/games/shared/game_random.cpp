/*
 * Supplies a game's random draws from a generator that is replaced at each deal. Normally the new
 * one is seeded by the system, but with a fixed seed it comes from a second generator, so a whole
 * series of deals repeats.
 */
#include "app/presentation/games/shared/game_random.h"

#include <array>

namespace app {

namespace {

QRandomGenerator platformSeeded() {
    std::array<quint32, 4> seed;
    QRandomGenerator::system()->fillRange(seed.data(), seed.size());
    return QRandomGenerator(seed.data(), seed.data() + seed.size());
}

}  // namespace

GameRandom::GameRandom(QString gameId) : gameId_(std::move(gameId)), inner_(platformSeeded()) {}

// Both halves of the seed count: they are folded into 32 bits by XOR.
GameRandom::GameRandom(QString gameId, quint64 seed)
    : gameId_(std::move(gameId)), seeds_(QRandomGenerator(quint32(seed ^ (seed >> 32)))) {
    newDeal();
}

GameRandom GameRandom::seededForTests(QString gameId, quint64 seed) { return GameRandom(std::move(gameId), seed); }

bool GameRandom::claimDeal() {
    newDeal();
    return true;
}

void GameRandom::newDeal() {
    if (seeds_) {
        inner_ = QRandomGenerator(seeds_->generate());
        return;
    }
    inner_ = platformSeeded();
}

int GameRandom::nextInt(int max) {
    // Returns without drawing, so the sequence doesn't advance.
    if (max <= 1) return 0;
    return int(inner_.bounded(quint32(max)));
}

double GameRandom::nextDouble() { return inner_.generateDouble(); }

}  // namespace app
