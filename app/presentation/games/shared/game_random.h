#pragma once
// The random source a game hands to its engine. Every deal draws from a fresh source seeded by
// the platform, so no deal can be replayed; only tests may fix the seed, to make a deal
// reproducible while they check it.

#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <optional>
#include <utility>

namespace app {

class GameRandom {
public:
    explicit GameRandom(QString gameId);
    // Tests only: deals follow from the seed (each deal still gets a source of its own).
    static GameRandom seededForTests(QString gameId, quint64 seed);

    const QString& gameId() const { return gameId_; }

    // A new round or deal starts: the source is replaced. Always true.
    bool claimDeal();
    void newDeal();

    // Uniform in [0, max); the caller passes max >= 1 (0 is returned for less).
    int nextInt(int max);
    // Uniform in [0, 1).
    double nextDouble();

private:
    GameRandom(QString gameId, quint64 seed);

    QString gameId_;
    std::optional<QRandomGenerator> seeds_;  // set for tests only
    QRandomGenerator inner_;
};

// The uniform in-place shuffle (Fisher-Yates, from the last position down), drawn from random.
template <typename List>
void shuffleWith(List& list, GameRandom& random) {
    for (qsizetype i = list.size() - 1; i > 0; --i) {
        const qsizetype j = random.nextInt(int(i + 1));
        if (j != i) std::swap(list[i], list[j]);
    }
}

template <typename T>
QList<T> shuffled(QList<T> list, GameRandom& random) {
    shuffleWith(list, random);
    return list;
}

}  // namespace app
