/*
 * Deals letter cards and judges plays of three. deal draws the hand and the pile separately, each
 * from the letters of sampled roots topped up with weighted letters, and numbers the cards from
 * one running counter, so ids differ across hand, pile and later deals of the same engine.
 * Playable roots are found by trying ordered triples of cards against the root set.
 */
#include "app/presentation/games/engine/card_engines.h"

#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/game_random.h"

namespace app {

CardsConfig CardsConfig::of(GameDifficulty d) {
    switch (d) {
    case GameDifficulty::medium: return {6, 20, 1, 90, 1000};
    case GameDifficulty::hard: return {5, 16, 1, 75, std::nullopt};
    case GameDifficulty::easy: break;
    }
    return {7, 24, 2, 120, 500};
}

CardsConfig CardsConfig::withLays(int lays) const {
    CardsConfig c = *this;
    // Solves hand + pile = 3 * lays: a hand of 7 and 10 lays give a pile of 23. With few lays the
    // result can be negative, which lettersFor turns into no letters.
    c.pileSize = 3 * lays - handSize;
    return c;
}

QStringList CardsEngine::lettersFor(int roots, int count, const CardsConfig& config) {
    QStringList letters;
    for (const QString& root : sampler_.sample(roots, random_, config.tierSize)) letters += lettersOf(root);
    while (letters.size() < count) letters.append(sampler_.weightedLetter(random_));
    if (letters.size() > count) letters.resize(std::max(count, 0));
    shuffleWith(letters, random_);
    return letters;
}

CardsDeal CardsEngine::deal(const CardsConfig& config) {
    const QStringList hand = lettersFor(config.handRoots, config.handSize, config);
    // Asks for one root per six pile cards, rounded up: 20 cards take (20 + 5) / 6 = 4 roots, and
    // weighted letters fill what is left.
    const QStringList pile = lettersFor((config.pileSize + 5) / 6, config.pileSize, config);
    CardsDeal out;
    for (const QString& l : hand) out.hand.append({nextCardId_++, l});
    for (const QString& l : pile) out.pile.append({nextCardId_++, l});
    return out;
}

bool CardsEngine::isValidPlay(const QList<LetterCard>& cards) const {
    if (cards.size() != 3) return false;
    // Two cards may carry the same letter, so the ids tell whether one card was laid twice.
    if (cards[0].id == cards[1].id || cards[0].id == cards[2].id || cards[1].id == cards[2].id) return false;
    return rootSet_.contains(cards[0].letter + cards[1].letter + cards[2].letter);
}

RootSet CardsEngine::playableRoots(const QList<LetterCard>& hand) const {
    RootSet out;
    const qsizetype n = hand.size();
    for (qsizetype i = 0; i < n; ++i)
        for (qsizetype j = 0; j < n; ++j) {
            if (j == i) continue;
            for (qsizetype k = 0; k < n; ++k) {
                if (k == i || k == j) continue;
                const QString word = hand[i].letter + hand[j].letter + hand[k].letter;
                if (rootSet_.contains(word)) out.insert(word);
            }
        }
    return out;
}

bool CardsEngine::hasPlay(const QList<LetterCard>& hand) const { return !playableRoots(hand).isEmpty(); }

}  // namespace app
