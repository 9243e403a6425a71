#pragma once
// The Quranic sort game: a deck of root cards to sort into roots of the Quran and roots that are
// not. Quranic roots come from the most frequent part of the pool, the others from the pool's
// non-Quranic list; the two sides stay roughly balanced with a random tilt.

#include <QList>
#include <QStringList>

#include <utility>

namespace app {

class GameRandom;

struct QuranicSortConfig {
    int cardCount;
    int durationSeconds;
    int tierSize;  // 0: all
};

struct QuranicCard {
    QString root;
    bool inQuran = false;
    bool operator==(const QuranicCard&) const = default;
};

struct QuranicSortRound {
    QList<QuranicCard> cards;
    int quranicCount() const;
};

class QuranicSortEngine {
public:
    QuranicSortEngine(QStringList quranicRoots, QStringList nonQuranicRoots, GameRandom& random)
        : quranic_(std::move(quranicRoots)), nonQuranic_(std::move(nonQuranicRoots)), random_(random) {}

    bool canDeal() const { return !quranic_.isEmpty() && !nonQuranic_.isEmpty(); }
    QStringList tierOf(const QuranicSortConfig& config) const;
    // Throws GameStateError when a side is empty.
    QuranicSortRound generate(const QuranicSortConfig& config, int count);
    static QString hintFor(const QList<QuranicCard>& remaining);
    // The (low, high) number of Quranic cards of a deal of n.
    static std::pair<int, int> bandFor(int n);

private:
    int balancedQuranicCount(int n, const QStringList& tier);
    QStringList sample(const QStringList& list, int k);

    QStringList quranic_;
    QStringList nonQuranic_;
    GameRandom& random_;
};

}  // namespace app
