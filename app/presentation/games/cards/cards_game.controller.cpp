/*
 * Runs a round of laying three cards as a word and drawing replacements from a pile. toggleCard
 * gathers the picks and lay judges them through the engine, which buildEngine must have made
 * before dealing. A lay ends in afterLay, which passes the turn and closes the round once too few
 * cards remain. redeal trades the hand for a fresh one at a price. Hand and pile are edited as
 * copies and then written back.
 */
#include "app/presentation/games/cards/cards_game.controller.h"

#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/letter_picks.h"

#include <QRandomGenerator>

#include <algorithm>

namespace app {

CardsGameController::CardsGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores, QObject* parent)
    : LevelledRound(QStringLiteral("letter_cards"), std::move(pool), std::move(scores), MeaningHandBack::continuation, parent) {}

void CardsGameController::configure(const GameSetupResult& setup) {
    LevelledRound::configure(setup);
    // A round the clock has stopped ends once the remaining teams have laid.
    onEvenedOut = [this] { endRound(isPileSpent()); };
}

CardsConfig CardsGameController::configFor(GameDifficulty d, int teams) {
    const CardsConfig base = CardsConfig::of(d);
    if (teams < 2) return base;
    const int lays = (base.handSize + base.pileSize) / kLayCards;
    // Rounds the lays up to a multiple of the teams so each can have as many. With 30 cards there
    // are 10 lays; 3 teams get (10 + 2) / 3 * 3 = 12.
    return base.withLays((lays + teams - 1) / teams * teams);
}

CardsConfig CardsGameController::config() const { return configFor(difficulty.peek(), players.peek()); }

// One or two cards over cannot make a lay, so they count as spent.
bool CardsGameController::isPileSpent() const { return pile.peek().isEmpty() && hand.peek().size() < kLayCards; }

bool CardsGameController::isStuck() const { return engine_ && isPlaying() && !engine_->hasPlay(hand.peek()); }

int CardsGameController::starsEarned() const {
    const int size = config().pileSize;
    // Also keeps the division below from meeting zero.
    if (size <= 0) return 0;
    if (pile.peek().isEmpty()) return 3;
    // With a pile size of 20 and 8 cards left, 12 / 20 is 0.6, which just earns two stars.
    if (double(size - cardsLeft()) / size >= 0.6) return 2;
    return laidRoots().isEmpty() ? 0 : 1;
}

bool CardsGameController::buildEngine() {
    roots_ = pool->trilateralRoots();
    rootSet_ = RootSet(roots_);
    sampler_ = std::make_unique<WeightedRootSampler>(roots_);
    // The root set and the sampler are filled first because the engine is built from them.
    engine_ = std::make_unique<CardsEngine>(rootSet_, *sampler_, random);
    return true;
}

void CardsGameController::resetDeal() {
    selection = QList<int>{};
    shakeTick = std::nullopt;
    clearedDeck = false;
}

void CardsGameController::dealRound() {
    const CardsDeal deal = engine_->deal(config());
    hand = deal.hand;
    pile = deal.pile;
}

void CardsGameController::toggleCard(int id) {
    // A pending shake blocks presses too, so the rejected cards stay as they were until the
    // verdict clears them.
    if (isEnding || isAskingMeaning() || !isPlaying() || shakeTick.peek()) return;
    const QList<LetterCard>& cards = hand.peek();
    // Picks are card ids, not places in the hand, so a pick is checked by looking for its id
    // rather than by range.
    const auto inHand = [&cards](int card) { return std::ranges::any_of(cards, [card](const LetterCard& c) { return c.id == card; }); };
    toggleOrderedPick(selection, id, kLayCards, [this] { lay(); }, inHand);
}

// Draws from the end of the list, which makes the end the top of the pile and the front its
// bottom. An empty deck leaves the hand short.
void CardsGameController::refill(QList<LetterCard>& cards, QList<LetterCard>& deck) const {
    while (cards.size() < config().handSize && !deck.isEmpty()) cards.append(deck.takeLast());
}

void CardsGameController::lay() {
    if (!engine_) return;
    QList<LetterCard> laid;
    // The outer loop follows the picks, so the word is spelt in the order pressed, whatever the
    // order in the hand.
    for (int id : selection.peek())
        for (const LetterCard& card : hand.peek())
            if (card.id == id) laid << card;
    QString word;
    for (const LetterCard& card : laid) word += card.letter;
    if (engine_->isValidPlay(laid)) {
        lastAward = bumpStreak();
        const int s = streak.peek();
        playGameHaptic(s >= 2 && s <= 5 ? GameHaptic::combo : GameHaptic::correct);
        awardPoints(lastAward.peek());
        markTurnResult(true, lastAward.peek(), word);
        QList<LetterCard> cards = hand.peek();
        QList<LetterCard> deck = pile.peek();
        cards.erase(std::remove_if(cards.begin(), cards.end(), [&](const LetterCard& c) { return laid.contains(c); }), cards.end());
        refill(cards, deck);
        // Cleared before the hand changes, so the selection does not name cards that have left it.
        selection = QList<int>{};
        pile = deck;
        hand = cards;
        foundRoots.add(word);
        if (!offerMeaningQuestion(word)) afterLay();
        return;
    }
    playGameHaptic(GameHaptic::wrong);
    chargeWrongAnswer();
    markTurnResult(false, -3, word);
    shakeTick = wrongLays;
    wrongLays += 1;
    // The three cards stay picked while the hand shakes; then the turn ends.
    holdVerdict(kWrongLayMs, [this] { shakeTick = std::nullopt; selection = QList<int>{}; },
                [this] { afterLay(); });
}

// Valid and wrong lays both come here. A wrong one leaves hand and pile as they were, so it only
// passes the turn unless the cards were already spent.
void CardsGameController::afterLay() {
    passTurn();
    if (!isPileSpent()) return;
    closeOwedTurns();
    endRound(true);
}

void CardsGameController::redeal() {
    if (isEnding || isAskingMeaning() || !isPlaying()) return;
    playGameHaptic(GameHaptic::select);
    // An ordinary random source: the exchange is no part of the deal.
    QList<LetterCard> old = hand.peek();
    // A Fisher-Yates shuffle: each place from the last down swaps with a random one at or below
    // it.
    for (qsizetype i = old.size() - 1; i > 0; --i) std::swap(old[i], old[QRandomGenerator::global()->bounded(int(i + 1))]);
    // The old hand goes to the bottom and is drawn last. A hand of 8 and a pile of 10 make 18; 3
    // are removed, 8 drawn, and 7 stay in the pile.
    QList<LetterCard> deck = old + pile.peek();
    selection = QList<int>{};
    // Three cards from the bottom are the price: the old hand's, whenever it held three.
    deck.remove(0, std::min<qsizetype>(kLayCards, deck.size()));
    QList<LetterCard> cards;
    refill(cards, deck);
    pile = deck;
    hand = cards;
    // With fewer than three cards no lay is possible, so the round ends without its goal.
    if (cards.size() >= kLayCards) return;
    closeOwedTurns();
    endRound(false);
}

void CardsGameController::closeOwedTurns() {
    // Lowered first, since the callers end the round themselves right after this.
    evenOutPending = false;
    if (!isDuel()) return;
    // The cap ends the loop even if the turns do not come out even.
    for (int i = 0; i < kMaxOwedTurns && !turnsAreEven(); ++i) passTurn();
}

void CardsGameController::applyEndBonuses(bool reachedGoal) {
    clearedDeck = reachedGoal;
    GameRoundController::applyEndBonuses(reachedGoal);
}

GameRoundController::RecordFigures CardsGameController::recordFigures() const {
    const int laid = int(laidRoots().size());
    // The second figure is the lays still possible plus those made: 4 laid with 14 cards left
    // gives 14 / 3 + 4 = 8. Cards given up in a redeal no longer count.
    return {laid, int(hand.peek().size() + pile.peek().size()) / kLayCards + laid, 0};
}

void CardsGameController::appendReportKeys(RoundProperties& p, bool) const {
    p << qMakePair(QStringLiteral("roots_laid"), QVariant(int(laidRoots().size())));
    p << qMakePair(QStringLiteral("cards_left"), QVariant(cardsLeft()));
    // Set by applyEndBonuses, so it tells how the round ended rather than whether the pile is
    // empty now.
    p << qMakePair(QStringLiteral("cleared_deck"), QVariant(clearedDeck.peek()));
    p << qMakePair(QStringLiteral("best_streak"), QVariant(bestStreak.peek()));
    appendMeaningKeys(p);
    p << qMakePair(QStringLiteral("difficulty"), QVariant(gameDifficultyName(difficulty.peek())));
}

}  // namespace app
