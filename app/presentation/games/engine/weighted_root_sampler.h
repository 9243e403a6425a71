#pragma once
// A handful of roots from the top of a ranked list, and filler letters drawn in proportion to
// how often each letter occurs in the whole list. The tables are built once, so a weighted
// letter costs one draw and a short scan; every draw goes through the game's random source.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

class GameRandom;

class WeightedRootSampler {
public:
    // ranked: root keys, highest rank first (kept in the caller's order).
    explicit WeightedRootSampler(QStringList ranked);

    // At most count distinct positions of the list, shuffled, from its first tierSize roots (the
    // whole list without a tier; a tier smaller than count widens to count).
    QStringList sample(int count, GameRandom& random, std::optional<int> tierSize = std::nullopt) const;
    // One letter, weighted by its share of all letters; bare alef for an empty list.
    QString weightedLetter(GameRandom& random) const;

    const QStringList& ranked() const { return ranked_; }
    const QStringList& letters() const { return letters_; }
    const QList<int>& cumulative() const { return cumulative_; }

private:
    QStringList ranked_;
    QStringList letters_;
    QList<int> cumulative_;
};

}  // namespace app
