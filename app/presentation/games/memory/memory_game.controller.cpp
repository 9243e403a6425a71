/*
 * Runs the rules of a pair-matching round on top of a shared levelled round. A second turned card
 * makes an attempt, which goes to bankPair or rejectPair; both lead to finishAttempt, which passes
 * the turn and ends the round when the board is clear. isBusy is raised at the second card and
 * lowered once the attempt is settled, and taps and hints are refused in between. The overrides
 * supply the deal, the bonuses and the figures for records and reports.
 */
#include "app/presentation/games/memory/memory_game.controller.h"

#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_economy.h"
#include "app/presentation/games/shared/game_helpers.h"

#include <algorithm>

namespace app {

MemoryGameController::MemoryGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                                           QObject* parent)
    : LevelledRound(QStringLiteral("memory_pairs"), std::move(pool), std::move(scores), MeaningHandBack::continuation, parent) {}

MemoryConfig MemoryGameController::config() const {
    const MemoryConfig base = MemoryConfig::of(difficulty.peek());
    return base.withPairs(evenRoundLength(base.pairs));
}

// A card shows for one of three reasons: solutions are on display, it is turned or hinted, or its
// pair is matched. The last needs the round, to get from the card to its pair id.
bool MemoryGameController::isFaceUp(int cardId) const {
    if (showingSolutions.peek()) return true;
    if (faceUpCards.peek().contains(cardId) || hintedCards.peek().contains(cardId)) return true;
    if (!round.peek()) return false;
    const std::optional<MemoryCard> card = round.peek()->cardById(cardId);
    return card && matchedPairs.peek().contains(card->pairId);
}

// Takes the lowest pair id carrying the chosen root, so the answer does not depend on the order of
// the cards. No selection or no round gives none.
std::optional<int> MemoryGameController::selectedPairId() const {
    const QString& root = selectedSolution.peek();
    if (root.isEmpty() || !round.peek()) return std::nullopt;
    std::optional<int> lowest;
    for (const MemoryCard& c : round.peek()->cards)
        if (c.root == root && (!lowest || c.pairId < *lowest)) lowest = c.pairId;
    return lowest;
}

QStringList MemoryGameController::dealAnswers() const {
    QStringList out;
    if (!round.peek()) return out;
    for (int pair = 0; pair < round.peek()->pairCount; ++pair) {
        const QList<MemoryCard> cards = MemoryEngine::cardsOfPair(*round.peek(), pair);
        if (!cards.isEmpty() && !cards.first().root.isEmpty()) out << cards.first().root;
    }
    return out;
}

// Walks pair ids from 0 like dealAnswers but leaves out the matched ones. Either card of a pair
// would do, so the first one's root is taken, and empty roots are skipped.
QStringList MemoryGameController::missedSolutions() const {
    QStringList out;
    if (!round.peek()) return out;
    for (int pair = 0; pair < round.peek()->pairCount; ++pair) {
        if (matchedPairs.peek().contains(pair)) continue;
        const QList<MemoryCard> cards = MemoryEngine::cardsOfPair(*round.peek(), pair);
        if (!cards.isEmpty() && !cards.first().root.isEmpty()) out << cards.first().root;
    }
    return out;
}

int MemoryGameController::starsEarned() const { return starsForShare(int(matchedPairs.peek().size()), pairCount()); }

bool MemoryGameController::buildEngine() {
    engine_ = std::make_unique<MemoryEngine>(pool->trilateralRoots(), meaningsByRoot, random);
    return true;
}

void MemoryGameController::cancelGameTimers() {
    hintGlowTimer.cancel();
    questionDelayTimer.cancel();
    pulseTimer.cancel();
}

// Timers go first: one left over from the last deal could clear a new hint or ask about an old
// root. missCount_ is not reset, so miss numbers keep rising across deals.
void MemoryGameController::resetDeal() {
    cancelGameTimers();
    faceUpCards = QList<int>{};
    matchedPairs = QSet<int>{};
    hintedCards = QSet<int>{};
    attempts = 0;
    missTrigger = std::nullopt;
    isBusy = false;
}

void MemoryGameController::dealRound() {
    dealOrFail(round, [this] { return engine_->generate(config()); });
}

void MemoryGameController::onCardTap(int cardId) {
    if (isEnding || !isPlaying() || isBusy.peek() || showingSolutions.peek() || !round.peek()) return;
    const std::optional<MemoryCard> card = round.peek()->cardById(cardId);
    // Refusing a card that is already up keeps one card, tapped twice, from counting as an
    // attempt.
    if (!card || matchedPairs.peek().contains(card->pairId) || faceUpCards.peek().contains(cardId)) return;
    playGameHaptic(GameHaptic::tap);
    QList<int> up = faceUpCards.peek();
    up << cardId;
    faceUpCards = up;
    if (up.size() < 2) return;
    // Raised before the verdict, so no third card can be turned while two are being judged.
    isBusy = true;
    attempts = attempts.peek() + 1;
    const std::optional<MemoryCard> first = round.peek()->cardById(up.first());
    if (first && first->id != card->id && first->pairId == card->pairId) bankPair(*card);
    else rejectPair();
}

// Both cards stay up for the level's delay. holdVerdict is given two steps: turning the cards back
// and freeing the board, and closing the attempt.
void MemoryGameController::rejectPair() {
    playGameHaptic(GameHaptic::wrong);
    chargeWrongAnswer();
    markTurnResult(false, -3);
    // Each miss gets a new number, 0, then 1, then 2, so two misses in a row are distinct
    // triggers.
    missTrigger = missCount_++;
    holdVerdict(config().flipBackDelayMs, [this] { faceUpCards = QList<int>{}; missTrigger = std::nullopt; isBusy = false; },
                [this] { finishAttempt(); });
}

void MemoryGameController::bankPair(const MemoryCard& card) {
    lastAward = bumpStreak(kMatchBase);
    playGameHaptic(streak.peek() < 2 ? GameHaptic::correct : GameHaptic::combo);
    awardPoints(lastAward.peek());
    lastRoot = card.root;
    lastMeaning = card.meaning;
    QSet<int> matched = matchedPairs.peek();
    matched.insert(card.pairId);
    matchedPairs = matched;
    foundRoots.add(card.root);
    markTurnResult(true, lastAward.peek(), card.root);
    // Cleared only after matchedPairs holds the pair: isFaceUp then stays true throughout, and the
    // cards do not flip back for a moment.
    faceUpCards = QList<int>{};
    if (meaningEnabled && !card.meaning.isEmpty()) {
        // The root is copied because the timer fires after the card reference may have gone.
        // isBusy stays raised through the delay.
        const QString root = card.root;
        questionDelayTimer.startOnce(kQuestionDelayMs, [this, root] { askAboutBankedPair(root); });
        return;
    }
    isBusy = false;
    finishAttempt();
}

// The round may have ended during the delay, hence the fresh check. When a question is offered,
// the board stays locked and meaningContinuation finishes the attempt; otherwise it is finished
// here.
void MemoryGameController::askAboutBankedPair(const QString& root) {
    if (!isPlaying() || isEnding) return;
    if (offerMeaningQuestion(root)) return;
    isBusy = false;
    finishAttempt();
}

void MemoryGameController::meaningContinuation() {
    isBusy = false;
    finishAttempt();
}

// The turn passes first, so the attempt that clears the board counts as a turn as well, before any
// owed turns are closed.
void MemoryGameController::finishAttempt() {
    passTurn();
    if (!isBoardClear() || isEnding || !isPlaying()) return;
    closeOwedTurns();
    endRound(true);
}

void MemoryGameController::closeOwedTurns() {
    // The cap bounds the loop should the turns not come out even; outside a duel it does not run
    // at all.
    for (int i = 0; i < kMostOwedTurns && isDuel() && !turnsAreEven(); ++i) passTurn();
}

void MemoryGameController::takeHint() {
    if (isEnding || !isPlaying() || isBusy.peek() || showingSolutions.peek() || !round.peek()) return;
    // The pair is chosen before payment, so a board with nothing left to hint costs the player
    // nothing.
    const std::optional<int> pair = MemoryEngine::hintPairId(*round.peek(), matchedPairs.peek(), random);
    if (!pair) {
        hintMessage = nothingLeftMessage();
        return;
    }
    if (!payForNextHint()) return;
    QSet<int> glowing;
    for (const MemoryCard& c : MemoryEngine::cardsOfPair(*round.peek(), *pair)) glowing.insert(c.id);
    hintedCards = glowing;
    hintMessage = QStringLiteral("زوجٌ يلمع للحظة — احفظ موضعه (تلميحاتك ") + gameNumber(hintsUsed.peek()) + QStringLiteral(")");
    playGameHaptic(GameHaptic::hint);
    hintGlowTimer.startOnce(kHintGlowMs, [this] { hintedCards = QSet<int>{}; });
}

// Leaves the board locked until resetDeal. matchedPairs and attempts are kept, as the end bonuses
// and the report still read them.
void MemoryGameController::clearLiveFeedback() {
    cancelGameTimers();
    isBusy = true;
    hintedCards = QSet<int>{};
    faceUpCards = QList<int>{};
}

void MemoryGameController::applyEndBonuses(bool cleared) {
    if (!cleared) return;
    // Accuracy: 5 a pair for every match beyond the misses, to the round score alone.
    const int matched = int(matchedPairs.peek().size());
    // Each matched pair took one successful attempt, so the rest are misses. Eight pairs in 11
    // attempts make 3 misses and add 5 * (8 - 3) = 25; with as many misses as pairs, nothing is
    // added.
    const int misses = attempts.peek() - matched;
    if (misses < matched) points = points.peek() + kAccuracyPoints * (matched - misses);
    // Comes after the accuracy points, so the clock bonus is worked out from a score that includes
    // them.
    awardRoundBonus(GameEconomy::clockBonus(secondsLeft.peek(), points.peek()));
}

void MemoryGameController::playEndHaptic(bool cleared) {
    if (!cleared) {
        playGameHaptic(GameHaptic::roundEnd);
        return;
    }
    playGameHaptic(GameHaptic::correct);
    pulseTimer.startOnce(kClearedPulseGapMs, [] { playGameHaptic(GameHaptic::correct); });
}

GameRoundController::RecordFigures MemoryGameController::recordFigures() const {
    return {int(matchedPairs.peek().size()), pairCount(), attempts.peek()};
}

// The cleared argument is ignored; the reported value is taken from the board itself.
void MemoryGameController::appendReportKeys(RoundProperties& p, bool) const {
    p << qMakePair(QStringLiteral("pairs_found"), QVariant(int(matchedPairs.peek().size())));
    p << qMakePair(QStringLiteral("pairs_total"), QVariant(pairCount()));
    p << qMakePair(QStringLiteral("cleared_board"), QVariant(isBoardClear()));
    p << qMakePair(QStringLiteral("attempts"), QVariant(attempts.peek()));
    p << qMakePair(QStringLiteral("best_streak"), QVariant(bestStreak.peek()));
    p << qMakePair(QStringLiteral("hints_used"), QVariant(hintsUsed.peek()));
    appendMeaningKeys(p);
    p << qMakePair(QStringLiteral("difficulty"), QVariant(gameDifficultyName(difficulty.peek())));
}

}  // namespace app
