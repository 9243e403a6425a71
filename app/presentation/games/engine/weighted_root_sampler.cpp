/*
 * Counts the letters of a ranked root list once, then serves shuffled picks from its top and
 * letters drawn by frequency. Both kinds of draw are const and take the random source from the
 * caller.
 */
#include "app/presentation/games/engine/weighted_root_sampler.h"

#include "app/presentation/games/shared/game_random.h"

#include <QHash>

#include <algorithm>

namespace app {

WeightedRootSampler::WeightedRootSampler(QStringList ranked) : ranked_(std::move(ranked)) {
    QHash<QChar, int> counts;
    for (const QString& root : ranked_) {
        for (QChar c : root) {
            auto it = counts.find(c);
            if (it == counts.end()) {
                counts.insert(c, 1);
                letters_.append(QString(c));
            } else {
                ++*it;
            }
        }
    }
    int running = 0;
    for (const QString& letter : letters_) {
        // Letters with counts 2, 1 and 3 give totals 2, 3 and 6.
        running += counts.value(letter.at(0));
        cumulative_.append(running);
    }
}

QStringList WeightedRootSampler::sample(int count, GameRandom& random, std::optional<int> tierSize) const {
    if (ranked_.isEmpty() || count < 1) return {};
    const int length = int(ranked_.size());
    int tier = length;
    // A list shorter than the tier is used whole. A tier of 3 with count 5 widens to 5.
    if (tierSize && length >= *tierSize) tier = std::clamp(std::max(*tierSize, count), 1, length);
    QStringList copy = ranked_.mid(0, tier);
    shuffleWith(copy, random);
    if (copy.size() > count) copy.resize(count);
    return copy;
}

QString WeightedRootSampler::weightedLetter(GameRandom& random) const {
    if (letters_.isEmpty()) return QStringLiteral("ا");
    const int r = random.nextInt(cumulative_.last());
    // The first total above r wins: with totals 2, 3, 6, r = 2 gives the second letter.
    for (qsizetype i = 0; i < cumulative_.size(); ++i)
        if (cumulative_.at(i) > r) return letters_.at(i);
    return letters_.last();
}

}  // namespace app
