/*
 * Plays one sorting round from deal to recap. place() judges the card at cardIndex, appends the
 * choice to placements and starts the reveal timer; advance() then offers the meaning question or
 * goes to nextCard(), which shows the next card or ends the round. Entry i of placements belongs
 * to card i of the deal, and the counts, verdicts, stars and root lists are all worked out from
 * that pairing. The score is rebuilt from the same pairing plus four counters, so code that
 * changes placements or a counter has to call recomputeScore() afterwards.
 */
#include "app/presentation/games/quranic/quranic_game.controller.h"

#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/shared/game_economy.h"
#include "app/presentation/games/shared/game_helpers.h"

#include <algorithm>

namespace app {

QuranicGameController::QuranicGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                                             QObject* parent)
    : DealtRoundOf(QStringLiteral("quranic_sort"), std::move(pool), std::move(scores), MeaningHandBack::continuation, parent) {}

QuranicSortConfig QuranicGameController::configFor(GameDifficulty d) {
    switch (d) {
    case GameDifficulty::easy: return {7, 0, 300};
    case GameDifficulty::medium: return {7, 90, 900};
    case GameDifficulty::hard: return {7, 75, 0};
    }
    // Reached only for a value outside the three enumerators; it gives the easy settings.
    return {7, 0, 300};
}

// --- derived values ---------------------------------------------------------------------------

std::optional<QuranicCard> QuranicGameController::currentCard() const {
    // cardIndex moves only in nextCard() and resetDeal(), so through the reveal and the meaning
    // question this is still the card just placed.
    const QList<QuranicCard> all = cards();
    const int i = cardIndex.peek();
    if (i < 0 || i >= all.size()) return std::nullopt;
    return all.at(i);
}

std::optional<QuranicCard> QuranicGameController::lastSettledCard() const {
    const QList<QuranicCard> all = cards();
    const int i = int(placements.peek().size()) - 1;
    if (i < 0 || i >= all.size()) return std::nullopt;
    return all.at(i);
}

// With no deal both bounds are 0, so the result is 0 and the clamp's bounds stay in order.
int QuranicGameController::settledCount() const { return std::clamp(int(placements.peek().size()), 0, cardCount()); }

int QuranicGameController::correctCount() const {
    const QList<QuranicCard> all = cards();
    const QList<bool>& placed = placements.peek();
    int right = 0;
    for (int i = 0; i < all.size() && i < placed.size(); ++i)
        if (placed.at(i) == all.at(i).inQuran) ++right;
    return right;
}

QList<std::optional<bool>> QuranicGameController::verdicts() const {
    const QList<QuranicCard> all = cards();
    const QList<bool>& placed = placements.peek();
    QList<std::optional<bool>> out;
    for (int i = 0; i < all.size(); ++i)
        out << (i < placed.size() ? std::optional<bool>(placed.at(i) == all.at(i).inQuran) : std::nullopt);
    return out;
}

// Together with missedQuranicRoots() this covers the Quranic cards only: a card from outside the
// Quran appears in neither list, even when it was put in the wrong box.
QStringList QuranicGameController::solvedQuranicRoots() const {
    const QList<QuranicCard> all = cards();
    const QList<bool>& placed = placements.peek();
    QStringList out;
    for (int i = 0; i < all.size() && i < placed.size(); ++i)
        if (all.at(i).inQuran && placed.at(i)) out << all.at(i).root;
    return out;
}

// A Quranic card that is not sorted yet counts as missed. During play the list therefore still
// holds the roots to come, and after an early end it holds those never reached.
QStringList QuranicGameController::missedQuranicRoots() const {
    const QList<QuranicCard> all = cards();
    const QList<bool>& placed = placements.peek();
    QStringList out;
    for (int i = 0; i < all.size(); ++i)
        if (all.at(i).inQuran && (i >= placed.size() || !placed.at(i))) out << all.at(i).root;
    return out;
}

int QuranicGameController::starsEarned() const {
    const int total = cardCount();
    const int right = correctCount();
    // Tested first, because with no cards 0 >= 0 would earn three stars. The other limits use
    // whole numbers: of 7 cards, 7 right give 3 stars, 5 give 2 (50 >= 49), 4 give 1 (40 < 49 but
    // 8 >= 7) and 3 give none (6 < 7).
    if (total == 0) return 0;
    if (right >= total) return 3;
    if (10 * right >= 7 * total) return 2;
    if (2 * right >= total) return 1;
    return 0;
}

QStringList QuranicGameController::dealAnswers() const {
    QStringList out;
    for (const QuranicCard& c : cards())
        if (c.inQuran) out << c.root;
    return out;
}

QString QuranicGameController::explanationFor(const QuranicCard& card) const {
    if (!card.inQuran) return QString::fromUtf8(kNotInQuran);
    const QString meaning = pool ? pool->meaningFor(card.root).value_or(QString()) : QString();
    return meaning.isEmpty() ? QString::fromUtf8(kInQuran) : meaning;
}

// --- the score --------------------------------------------------------------------------------

int QuranicGameController::rawScore() const {
    // streakBonus_ holds only what an award pays above kRightPoints, since correctCount() already
    // brings in the base points.
    return kRightPoints * correctCount() - kWrongPoints * wrongCount() + streakBonus_ + meaningPoints_ + timeBonus_ - hintCharges_;
}

void QuranicGameController::recomputeScore() {
    // With 5 right, 2 wrong and 50 in hint charges, raw is 50 - 6 - 50 = -6: points shows 0 and
    // overdraft becomes 6.
    const int raw = rawScore();
    points = std::max(raw, 0);
    // What the counters owe beyond the score is settled through the net.
    overdraft = std::max(-raw, 0);
}

// recomputeScore() comes last so that points ends as the total of the counters, whatever the base
// call did to it.
void QuranicGameController::awardPoints(int n) {
    meaningPoints_ += n;
    MultiTeamRound::awardPoints(n);
    recomputeScore();
}

void QuranicGameController::chargePoints(int n) {
    meaningPoints_ -= n;
    MultiTeamRound::chargePoints(n);
    recomputeScore();
}

// --- start and deal ---------------------------------------------------------------------------

QCoro::Task<bool> QuranicGameController::loadGameData() {
    // An empty list is not a failure of loading: the engine then cannot deal, which is the error.
    QCoro::Task<QStringList> loading = pool->ensureNonQuranicLoaded();
    QStringList roots = co_await std::move(loading);
    // The round may have been closed while the load was suspended, so this is checked before any
    // member is written.
    if (isClosed()) co_return false;
    nonQuranic_ = std::move(roots);
    co_return true;
}

bool QuranicGameController::buildEngine() {
    try {
        // The engine is kept in a local until canDeal() agrees; on a refusal or an exception
        // engine_ keeps its earlier value.
        auto engine = std::make_unique<QuranicSortEngine>(pool->trilateralRoots(), nonQuranic_, random);
        if (!engine->canDeal()) return false;
        engine_ = std::move(engine);
        return true;
    } catch (...) {
        return false;
    }
}

// Placements and counters are cleared together, so rawScore() starts the new deal at 0.
void QuranicGameController::resetDeal() {
    cardIndex = 0;
    placements = QList<bool>{};
    revealedPlacement = std::nullopt;
    revealedVerdict = std::nullopt;
    showingRecap = false;
    hintCharges_ = 0;
    streakBonus_ = 0;
    timeBonus_ = 0;
    meaningPoints_ = 0;
}

void QuranicGameController::dealRound() {
    // An empty deal is thrown as an error inside the callback, so it leaves by the same way as an
    // exception from generate().
    dealOrFail(round, [this] {
        QuranicSortRound dealt = engine_->generate(config(), evenRoundLength(config().cardCount));
        if (dealt.cards.isEmpty()) throw GameStateError(QStringLiteral("QuranicSortEngine.generate: no card dealt"));
        return dealt;
    });
}

// --- play -------------------------------------------------------------------------------------

void QuranicGameController::place(bool inQuran) {
    // During a reveal cardIndex still points at the placed card, so without the isRevealing() test
    // a second tap would judge it twice.
    if (isEnding || !isPlaying() || isRevealing() || isAskingMeaning()) return;
    const std::optional<QuranicCard> card = currentCard();
    if (!card) return;
    const bool right = inQuran == card->inQuran;
    if (right) {
        lastAward = bumpStreak();
        const int run = streak.peek();
        playGameHaptic(run >= 2 && run <= 5 ? GameHaptic::combo : GameHaptic::correct);
        // An award of 14 adds 4 here; the other 10 come from correctCount().
        streakBonus_ += lastAward.peek() - kRightPoints;
        creditCurrentPlayer(lastAward.peek());
    } else {
        // The boxes' shake plays the wrong sound.
        playGameHaptic(GameHaptic::wrong);
        breakStreak();
        lastAward = 0;
        creditCurrentPlayer(-kWrongPoints);
    }
    markTurnResult(right, right ? lastAward.peek() : -kWrongPoints, card->root);
    lastRoot = card->root;
    lastMeaning = explanationFor(*card);
    hintMessage = QString();
    revealedPlacement = inQuran;
    revealedVerdict = right;
    // lastAward is set before this line because the view's listener on placements reads it.
    // recomputeScore() has to follow, as its counts come from the new list.
    placements = placements.peek() + QList<bool>{inQuran};
    recomputeScore();
    feedbackTimer.startOnce(kRevealMs, [this] { advance(); });
}

void QuranicGameController::advance() {
    // Cleared before the guard, so the reveal is lifted even if the round ended while the timer
    // ran.
    revealedPlacement = std::nullopt;
    revealedVerdict = std::nullopt;
    if (isEnding || !isPlaying()) return;
    // When the question is offered, the move to the next card is left to meaningContinuation(),
    // which calls nextCard().
    const std::optional<QuranicCard> last = lastSettledCard();
    // Every card of the Quran asks its meaning, whichever box it went to.
    if (last && last->inQuran && offerMeaningQuestion(last->root)) return;
    nextCard();
}

void QuranicGameController::nextCard() {
    if (isEnding || !isPlaying()) return;
    // After the third placement of seven, settledCount() is 3, which is the index of the fourth
    // card.
    if (settledCount() < cardCount()) {
        passTurn();
        cardIndex = settledCount();
        playGameHaptic(GameHaptic::tap);
        return;
    }
    endRound(true);
}

void QuranicGameController::takeHint() {
    if (isEnding || isAskingMeaning() || !isPlaying()) return;
    // A hint may be taken during a reveal: the placed card is already settled, so it is not among
    // the remaining ones.
    const QList<QuranicCard> remaining = cards().mid(settledCount());
    if (remaining.isEmpty()) {
        hintMessage = QuranicSortEngine::hintFor({});
        return;
    }
    // Paid from the round score alone: no team is refused and no balance moves.
    const int cost = GameEconomy::hintCost(hintsUsed.peek());
    hintCharges_ += cost;
    // Raised only after the cost was read, so the price depends on the hints taken before this
    // one.
    hintsUsed = hintsUsed.peek() + 1;
    hintMessage = QuranicSortEngine::hintFor(remaining);
    playGameHaptic(GameHaptic::hint);
    lastRoot = QString();
    lastMeaning = QString();
    recomputeScore();
}

// --- end and recap ----------------------------------------------------------------------------

void QuranicGameController::clearLiveFeedback() {
    revealedPlacement = std::nullopt;
    revealedVerdict = std::nullopt;
}

// Without the first test a round with no deal would count as finished, since 0 >= 0.
bool QuranicGameController::goalReached() const { return cardCount() > 0 && settledCount() >= cardCount(); }

// Of 7 cards, 5 right pass (500 >= 420) and 4 do not (400 < 420).
void QuranicGameController::applyEndBonuses(bool completed) {
    // At least 60 % right earns the clock bonus; an untimed round has no seconds to give.
    if (!completed || 100 * correctCount() < 60 * cardCount()) return;
    // earnedBeforeClock() takes timeBonus_ back out of the raw score, so the bonus is never worked
    // out from itself.
    timeBonus_ = GameEconomy::clockBonus(secondsLeft.peek(), earnedBeforeClock());
    creditEveryPlayer(timeBonus_);
    recomputeScore();
}

GameRoundController::RecordFigures QuranicGameController::recordFigures() const {
    return {correctCount(), cardCount(), settledCount()};
}

void QuranicGameController::appendReportKeys(RoundProperties& p, bool completed) const {
    p << qMakePair(QStringLiteral("difficulty"), QVariant(gameDifficultyName(difficultyChoice())));
    p << qMakePair(QStringLiteral("correct"), QVariant(correctCount()));
    p << qMakePair(QStringLiteral("wrong"), QVariant(wrongCount()));
    p << qMakePair(QStringLiteral("quranic_dealt"), QVariant(quranicDealt()));
    p << qMakePair(QStringLiteral("hints_used"), QVariant(hintsUsed.peek()));
    appendMeaningKeys(p);
    p << qMakePair(QStringLiteral("cards_dealt"), QVariant(cardCount()));
    p << qMakePair(QStringLiteral("cards_sorted"), QVariant(settledCount()));
    p << qMakePair(QStringLiteral("completed_round"), QVariant(completed));
    p << qMakePair(QStringLiteral("best_streak"), QVariant(bestStreak.peek()));
    p << qMakePair(QStringLiteral("players"), QVariant(players.peek()));
}

void QuranicGameController::openRecap() {
    // The recap shows the right answers, so it stays shut until the round has ended.
    if (phase.peek() != RoundPhase::ended || cards().isEmpty()) return;
    showingRecap = true;
}

void QuranicGameController::closeRecap() { showingRecap = false; }

}  // namespace app
