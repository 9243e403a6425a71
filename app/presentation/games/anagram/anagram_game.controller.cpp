/*
 * Runs the round as a state machine in which a submitted guess and a run-out countdown both lead
 * to beginPlay(), which opens play. In play, onTileTap() builds selection and hands submit() to
 * the picker as its callback; submit() scores the word and sets lastResult, which shuts out
 * further taps until holdVerdict() clears it and afterSubmit() decides whether the round goes on.
 * The target count, the stars and the goal are worked out afresh from round and foundRoots, so no
 * separate totals need keeping in step.
 */
#include "app/presentation/games/anagram/anagram_game.controller.h"

#include "app/data/services/root_pool.service.h"
#include "app/data/services/root_topics.service.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/presentation/games/shared/game_economy.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/letter_picks.h"
#include "platform/time/clock.h"

namespace app {

AnagramGameController::AnagramGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<RootTopicsService> topics,
                                             std::shared_ptr<GameScoresService> scores, QObject* parent)
    : TopicsRoundOf(QStringLiteral("anagram"), std::move(pool), std::move(topics), std::move(scores), parent) {}

QStringList AnagramGameController::letters() const { return round.peek() ? round.peek()->tiles : QStringList{}; }

int AnagramGameController::targetCount() const { return round.peek() ? int(round.peek()->answers.size()) : 0; }

bool AnagramGameController::guessWasRight() const {
    const std::optional<int>& g = guess.peek();
    return g && targetCount() >= 1 && *g == targetCount();
}

// Equality holds the result to one stage of the round: with a guess of 3 and 5 answers it is true
// from the third find until the fourth.
bool AnagramGameController::passedOwnGuess() const {
    const std::optional<int>& g = guess.peek();
    return g && *g < targetCount() && foundRoots.peek().size() == *g;
}

int AnagramGameController::starsEarned() const {
    const int total = targetCount();
    const int found = int(foundRoots.peek().size());
    if (total == 0) return 0;
    // The zero test above has to come first, or an empty deal would earn three stars with 0 >= 0.
    if (found >= total) return 3;
    // Two thirds in whole numbers, without rounding: of 5 answers, 4 found give 12 >= 10 and two
    // stars, while 3 give 9 and one star.
    if (found * 3 >= total * 2) return 2;
    return found >= 1 ? 1 : 0;
}

void AnagramGameController::beforeNewDeal() {
    // A round abandoned by a new deal keeps its points; an ended round settled them already.
    if (!round.peek() || isEnding) return;
    const int net = settledNet();
    if (net != 0) settleRoundPoints(net);
}

void AnagramGameController::resetDeal() {
    guessTimer_.cancel();
    selection = QList<int>{};
    lastResult = std::nullopt;
    wrongAttempts = 0;
}

void AnagramGameController::dealRound() {
    dealOrFail(round, [this] { return engine_->generate(); });
}

void AnagramGameController::enterFirstPhase() {
    if (failWithoutDeal()) return;
    secondsLeft = kRoundSeconds;
    guess = std::nullopt;
    startedAt.reset();
    phase = RoundPhase::guessing;
    startGuessClock();
}

void AnagramGameController::startGuessClock() {
    guessSecondsLeft = kGuessSeconds;
    guessTimer_.startRepeating(kClockTickMs, [this] {
        if (phase.peek() != RoundPhase::guessing) return guessTimer_.cancel();
        // From 15, fourteen ticks bring the count to 1 and the fifteenth writes 0 and times out.
        if (guessSecondsLeft.peek() > 1) {
            guessSecondsLeft = guessSecondsLeft.peek() - 1;
            return;
        }
        guessSecondsLeft = 0;
        guessTimer_.cancel();
        guessTimedOut();
    });
}

// guess stays empty here, which later means no bonus, no passedOwnGuess() message and 0 in the
// report.
void AnagramGameController::guessTimedOut() {
    if (phase.peek() != RoundPhase::guessing) return;
    playGameHaptic(GameHaptic::warning);
    beginPlay();
}

void AnagramGameController::submitGuess(int n) {
    // A number outside 3 to 6 is dropped while the countdown runs on, so the player can still
    // choose again.
    if (phase.peek() != RoundPhase::guessing || n < kMinGuess || n > kMaxGuess) return;
    guessTimer_.cancel();
    guess = n;
    playGameSound(GameSound::correct);
    playGameHaptic(GameHaptic::select);
    beginPlay();
}

void AnagramGameController::beginPlay() {
    if (!round.peek()) return;
    secondsLeft = kRoundSeconds;
    startedAt = platform::Clock::current().now();
    phase = RoundPhase::playing;
    startRoundClock();
}

void AnagramGameController::onTileTap(int index) {
    // While a verdict stands the selection is the word just judged, so it must not change until
    // the hold has cleared it.
    if (!isPlaying() || lastResult.peek() || isAskingMeaning()) return;
    if (index < 0 || index >= letters().size()) return;
    toggleOrderedPick(selection, index, int(letters().size()), [this] { submit(); });
}

void AnagramGameController::clearSelection() {
    if (!isPlaying() || lastResult.peek()) return;
    if (selection.peek().isEmpty()) return;
    playGameHaptic(GameHaptic::tap);
    selection = QList<int>{};
}

void AnagramGameController::submit() {
    if (!round.peek()) return;
    const QString word = AnagramEngine::wordForOrder(letters(), selection.peek());
    // The word is judged against the roots found so far, so foundRoots.add() below has to come
    // after this; added first, a new root would look like a repeat.
    const AnagramSubmitResult verdict = AnagramEngine::evaluate(RootSet(foundRoots.peek()), round.peek()->answers, word);
    switch (verdict) {
    case AnagramSubmitResult::notARoot:
        playGameHaptic(GameHaptic::wrong);
        chargeWrongAnswer();
        markTurnResult(false, -3, word);
        wrongAttempts = wrongAttempts.peek() + 1;
        shakeTick = shakeTick.peek() + 1;
        // The penalty can't end the round by itself: with 2 s left the clock goes to 1, not to -1.
        secondsLeft = std::max(secondsLeft.peek() - kWrongWordSeconds, 1);
        break;
    case AnagramSubmitResult::alreadyFound:
        playGameHaptic(GameHaptic::tap);
        shakeTick = shakeTick.peek() + 1;
        break;
    case AnagramSubmitResult::accepted: {
        lastAward = bumpStreak();
        playGameHaptic(streak.peek() < 2 ? GameHaptic::correct : GameHaptic::combo);
        lastRoot = word;
        lastMeaning = pool->meaningFor(word).value_or(QString());
        awardPoints(lastAward.peek());
        markTurnResult(true, lastAward.peek(), word);
        foundRoots.add(word);
        offerMeaningQuestion(word);
        break;
    }
    }
    lastResult = verdict;
    // The first callback reopens the board by clearing the verdict and the selection; the second
    // carries the verdict on to afterSubmit().
    holdVerdict(kVerdictMs, [this] { lastResult = std::nullopt; selection = QList<int>{}; },
                [this, verdict] { afterSubmit(verdict); });
}

// Also entered from afterMeaningQuestion() with accepted. A repeated root keeps the turn where it
// is, while a new root and a wrong word pass it on.
void AnagramGameController::afterSubmit(AnagramSubmitResult verdict) {
    if (verdict != AnagramSubmitResult::alreadyFound) passTurn();
    if (isEnding || !isPlaying()) return;
    if (targetCount() >= 1 && foundRoots.peek().size() >= targetCount()) {
        endRound(true);
        return;
    }
    if (passedOwnGuess())
        hintMessage = QStringLiteral("خمّنت ") + gameNumber(*guess.peek()) + QStringLiteral(" — وما زال في الحروف أكثر. واصل البحث.");
}

void AnagramGameController::clearLiveFeedback() {
    selection = QList<int>{};
    lastResult = std::nullopt;
}

// Without the first test a controller with no deal would count as cleared, since 0 found is >= 0.
bool AnagramGameController::goalReached() const {
    return targetCount() >= 1 && foundRoots.peek().size() >= targetCount();
}

void AnagramGameController::applyEndBonuses(bool reachedGoal) {
    if (guessWasRight()) awardRoundBonus(kGuessBonus);
    if (reachedGoal) {
        // The 20 points for clearing must be in points before clockBonus() is called, because it
        // takes points as an argument.
        points = points.peek() + kClearingBonus;
        awardRoundBonus(GameEconomy::clockBonus(secondsLeft.peek(), points.peek()));
    }
}

// The third figure counts attempts: 4 found and 2 wrong words with 5 answers give {4, 5, 6}.
// Repeats of a found root are in no figure.
GameRoundController::RecordFigures AnagramGameController::recordFigures() const {
    const int found = int(foundRoots.peek().size());
    return {found, targetCount(), found + wrongAttempts.peek()};
}

void AnagramGameController::appendReportKeys(RoundProperties& p, bool reachedGoal) const {
    const int found = int(foundRoots.peek().size());
    p << qMakePair(QStringLiteral("roots_found"), QVariant(found));
    p << qMakePair(QStringLiteral("roots_possible"), QVariant(targetCount()));
    p << qMakePair(QStringLiteral("reached_goal"), QVariant(reachedGoal));
    p << qMakePair(QStringLiteral("wrong_attempts"), QVariant(wrongAttempts.peek()));
    p << qMakePair(QStringLiteral("hints_used"), QVariant(hintsUsed.peek()));
    p << qMakePair(QStringLiteral("best_streak"), QVariant(bestStreak.peek()));
    p << qMakePair(QStringLiteral("class_size"), QVariant(targetCount()));
    appendMeaningKeys(p);
    // 0 stands for no guess and can't be mistaken for one, since submitGuess() takes nothing below
    // 3.
    p << qMakePair(QStringLiteral("guessed_total"), QVariant(guess.peek().value_or(0)));
    p << qMakePair(QStringLiteral("guess_was_right"), QVariant(guessWasRight()));
    p << qMakePair(QStringLiteral("players"), QVariant(players.peek()));
}

std::optional<QString> AnagramGameController::hintSentence() {
    const std::optional<AnagramHint> hint = AnagramEngine::nextHint(RootSet(foundRoots.peek()), hintsUsed.peek(), dealAnswers());
    if (!hint) return std::nullopt;
    const QString x = hint->letter;
    if (hint->kind == AnagramHintKind::firstLetter) return QStringLiteral("جرّب ترتيبًا يبدأ بحرف «") + x + QStringLiteral("»");
    // Arabic has its own singular and dual forms, so 1 and 2 are written out whole and larger
    // counts go through arabicCount().
    if (hint->count == 1) return QStringLiteral("يتبقّى تقليب واحد يبدأ بحرف «") + x + QStringLiteral("»");
    if (hint->count == 2) return QStringLiteral("يتبقّى تقليبان يبدآن بحرف «") + x + QStringLiteral("»");
    return QStringLiteral("تتبقّى ") + arabicCount(hint->count, nouns::anagram()) + QStringLiteral(" تبدأ بحرف «") + x + QStringLiteral("»");
}

QString AnagramGameController::nothingLeftMessage() const { return QStringLiteral("وجدت كل التقليبات — أحسنت!"); }

QList<int> AnagramGameController::solutionPathFor(const QString& root) const { return AnagramEngine::orderFor(letters(), root); }

QStringList AnagramGameController::dealAnswers() const { return round.peek() ? round.peek()->answers : QStringList{}; }

}  // namespace app
