/*
 * Deals the circle game and holds the letter bag and the triple searches that the builder game
 * shares. A deal fills a bag from sampled roots and weighted letters, lists the roots its letters
 * spell and is accepted when their number lies in the configured range; evaluate then judges a
 * word against such a list. A word uses each position at most once, while equal letters at
 * different positions count as separate.
 */
#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/game_random.h"

#include <optional>

namespace app {

namespace {

constexpr int kDealTries = 40;
constexpr int kFillDraws = 100;
constexpr int kFarAway = 1 << 30;

QString reversed(const QString& word) {
    QString out;
    for (qsizetype i = word.size() - 1; i >= 0; --i) out += word.at(i);
    return out;
}

}  // namespace

CircleConfig CircleConfig::of(GameDifficulty d) {
    switch (d) {
    case GameDifficulty::medium: return {7, 6, 6, 16, 90, false};
    case GameDifficulty::hard: return {9, 12, 12, 26, 90, true};
    case GameDifficulty::easy: break;
    }
    return {6, 4, 4, 10, 0, false};
}

// Keeps at most two copies of a letter. A draw that would add a third is thrown away, so the
// filling loop is bounded by kFillDraws and the bag may come back shorter than count. Surplus
// letters are removed at random, so a sampled root need not survive whole.
QStringList buildLetterBag(const WeightedRootSampler& sampler, GameRandom& random, int rootCount, int count) {
    QStringList bag;
    for (const QString& root : sampler.sample(rootCount, random))
        for (const QString& letter : lettersOf(root))
            if (bag.count(letter) < 2) bag.append(letter);
    while (bag.size() > count) bag.removeAt(random.nextInt(int(bag.size())));
    for (int draw = 0; draw < kFillDraws && bag.size() < count; ++draw) {
        const QString letter = sampler.weightedLetter(random);
        if (bag.count(letter) < 2) bag.append(letter);
    }
    return bag;
}

// Tries the ordered triples of distinct positions, n * (n - 1) * (n - 2) of them: 9 letters cost
// 504 lookups.
RootSet enumerateTriples(const QStringList& letters, const RootSet& rootSet) {
    RootSet out;
    const qsizetype n = letters.size();
    for (qsizetype i = 0; i < n; ++i)
        for (qsizetype j = 0; j < n; ++j) {
            if (j == i) continue;
            for (qsizetype k = 0; k < n; ++k) {
                if (k == i || k == j) continue;
                const QString word = letters.at(i) + letters.at(j) + letters.at(k);
                if (rootSet.contains(word)) out.insert(word);
            }
        }
    return out;
}

// Returns the first match in position order, so with repeated letters it may differ from the path
// a player took. An empty list means the word is not three characters long or cannot be laid.
QList<int> triplePathFor(const QStringList& letters, const QString& word) {
    if (word.size() != 3) return {};
    const QString a(word.at(0)), b(word.at(1)), c(word.at(2));
    const int n = int(letters.size());
    for (int i = 0; i < n; ++i) {
        if (letters.at(i) != a) continue;
        for (int j = 0; j < n; ++j) {
            if (j == i || letters.at(j) != b) continue;
            for (int k = 0; k < n; ++k)
                if (k != i && k != j && letters.at(k) == c) return {i, j, k};
        }
    }
    return {};
}

RootSet CircleRound::reversedPairCanonicals() const {
    RootSet out;
    for (const QString& w : solutions) {
        const QString r = reversed(w);
        // Of two solutions that are each other's reverse, only the smaller in string order is
        // kept. A word that reads the same both ways is no pair.
        if (r != w && solutions.contains(r) && w < r) out.insert(w);
    }
    return out;
}

int CircleRound::effectiveTargetCount(const CircleConfig& config) const {
    if (!config.reversedPairsOnce) return solutions.size();
    // Each pair counts as one target: 16 solutions with three reversed pairs among them give 16 -
    // 3 = 13.
    return solutions.size() - reversedPairCanonicals().size();
}

CircleRound CircleEngine::generate(const CircleConfig& config) {
    std::optional<CircleRound> best;
    int bestDistance = kFarAway;
    const int rootCount = config.letterCount > 6 ? 3 : 2;
    for (int attempt = 0; attempt < kDealTries; ++attempt) {
        QStringList bag = buildLetterBag(sampler_, random_, rootCount, config.letterCount);
        RootSet solutions = enumerateSolutions(bag, rootSet_);
        const int count = solutions.size();
        if (count >= config.minSolutions && count <= config.maxSolutions) {
            shuffleWith(bag, random_);
            return {bag, solutions};
        }
        // Measures how far the count lies outside the range: with 6 to 16 allowed, 4 and 18
        // solutions are both 2 away.
        const int distance = count < config.minSolutions ? config.minSolutions - count : count - config.maxSolutions;
        if (count >= 2 && distance < bestDistance) {
            bestDistance = distance;
            shuffleWith(bag, random_);
            best = CircleRound{bag, solutions};
        }
    }
    // The fallback deal has at least two solutions. Without one, the letters of two sampled roots
    // are used as they are, free of the two-copy cap and of config.letterCount.
    if (best) return *best;
    QStringList letters;
    for (const QString& root : sampler_.sample(2, random_)) letters += lettersOf(root);
    shuffleWith(letters, random_);
    return {letters, enumerateSolutions(letters, rootSet_)};
}

RootSet CircleEngine::enumerateSolutions(const QStringList& letters, const RootSet& rootSet) {
    return enumerateTriples(letters, rootSet);
}

CircleSubmitResult CircleEngine::evaluate(bool reversedPairsOnce, const RootSet& found, const RootSet& solutions,
                                          const QString& word) {
    if (!solutions.contains(word)) return CircleSubmitResult::notARoot;
    if (found.contains(word)) return CircleSubmitResult::alreadyFound;
    // Comes after the alreadyFound test, so a word that equals its own reverse is never blocked by
    // itself.
    if (reversedPairsOnce && found.contains(reversed(word))) return CircleSubmitResult::reversedBlocked;
    return CircleSubmitResult::accepted;
}

QString CircleEngine::wordForPath(const QStringList& letters, const QList<int>& path) {
    QString word;
    for (int i : path)
        if (i >= 0 && i < letters.size()) word += letters.at(i);
    return word;
}

QList<int> CircleEngine::pathFor(const QStringList& letters, const QString& word) { return triplePathFor(letters, word); }

}  // namespace app
