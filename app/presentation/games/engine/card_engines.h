#pragma once
// The two card games. Letter cards: a hand and a pile of letter cards, three laid at a time to
// spell a root. Memory pairs: two face-down cards per root, turned two at a time; the board's
// columns and card size are fitted to the space available.

#include "app/presentation/games/engine/game_difficulty.h"
#include "app/presentation/games/engine/root_set.h"

#include <QList>
#include <QMap>
#include <QStringList>

#include <optional>

namespace app {

class GameRandom;
class WeightedRootSampler;

struct LetterCard {
    int id = 0;
    QString letter;
    bool operator==(const LetterCard&) const = default;
};

struct CardsDeal {
    QList<LetterCard> hand;
    QList<LetterCard> pile;
};

struct CardsConfig {
    int handSize;
    int pileSize;
    int handRoots;
    int durationSeconds;
    std::optional<int> tierSize;
    static CardsConfig of(GameDifficulty d);
    // Hand and pile together hold three cards per lay.
    CardsConfig withLays(int lays) const;
};

class CardsEngine {
public:
    CardsEngine(const RootSet& rootSet, const WeightedRootSampler& sampler, GameRandom& random)
        : rootSet_(rootSet), sampler_(sampler), random_(random) {}

    CardsDeal deal(const CardsConfig& config);
    bool isValidPlay(const QList<LetterCard>& cards) const;
    RootSet playableRoots(const QList<LetterCard>& hand) const;
    bool hasPlay(const QList<LetterCard>& hand) const;

private:
    QStringList lettersFor(int roots, int count, const CardsConfig& config);

    const RootSet& rootSet_;
    const WeightedRootSampler& sampler_;
    GameRandom& random_;
    int nextCardId_ = 0;
};

struct MemoryCard {
    int id = 0;
    int pairId = 0;
    QString root;
    QString meaning;
};

struct MemoryRound {
    QList<MemoryCard> cards;
    int pairCount = 0;
    std::optional<MemoryCard> cardById(int id) const;
};

struct MemoryConfig {
    int pairs;
    int durationSeconds;
    std::optional<int> tierSize;
    int flipBackDelayMs;
    static MemoryConfig of(GameDifficulty d);
    MemoryConfig withPairs(int n) const {
        MemoryConfig c = *this;
        c.pairs = n;
        return c;
    }
};

struct MemoryGrid {
    int columns = 0;
    int rows = 0;
    double cardWidth = 0;
    double cardHeight = 0;
};

class MemoryEngine {
public:
    static constexpr double kGap = 8;
    static constexpr double kAspect = 0.8;
    static constexpr double kMaxCardWidth = 220;
    static constexpr double kMinCardWidth = 48;

    MemoryEngine(QStringList ranked, QMap<QString, QString> meanings, GameRandom& random)
        : ranked_(std::move(ranked)), meanings_(std::move(meanings)), random_(random) {}

    // Throws GameStateError when fewer than 2 roots can be picked.
    MemoryRound generate(const MemoryConfig& config);

    static QList<MemoryCard> cardsOfPair(const MemoryRound& round, int pairId);
    static std::optional<int> hintPairId(const MemoryRound& round, const QSet<int>& matched, GameRandom& random);
    static MemoryGrid gridFor(int cardCount, double height, double width);
    static int columnsFor(int cardCount, double height, double width);
    static double cardWidthFor(int cardCount, int columns, double height, double width);

private:
    QStringList tier(std::optional<int> size) const;
    QStringList draw(const QStringList& tier, int n);

    QStringList ranked_;
    QMap<QString, QString> meanings_;
    GameRandom& random_;
};

}  // namespace app
