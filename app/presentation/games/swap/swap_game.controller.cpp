/*
 * Runs the letter swap round on top of the shared round base: it judges taps, books their points
 * and decides when the round enters its bonus stage or ends. onLetterTap() judges and records at
 * once, then holdVerdict() leads on to afterTap(), which passes the turn and checks the goal.
 * Progress is the size of foundRoots, measured against targetCount() for the whole family and
 * goalCount() for the required part. Hints take two steps: hintSentence() prepares one in
 * pendingHint_ and hintBought() applies it.
 */
#include "app/presentation/games/swap/swap_game.controller.h"

#include "app/data/services/root_pool.service.h"
#include "app/data/services/root_topics.service.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_helpers.h"

#include <algorithm>

namespace app {

SwapGameController::SwapGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<RootTopicsService> topics,
                                       std::shared_ptr<GameScoresService> scores, QObject* parent)
    : ConfiguredRound(QStringLiteral("letter_swap"), std::move(pool), std::move(topics), std::move(scores), parent) {}

int SwapGameController::goalCount() const { return requiredRootsFor(config().requiredRoots, targetCount()); }

// With a goal of 5, 7 found roots give 2 and 3 found roots give 0, since the clamp stops the
// difference from going negative.
int SwapGameController::bonusFound() const {
    const int found = int(foundRoots.peek().size());
    return std::clamp(found - goalCount(), 0, found);
}

QSet<QString> SwapGameController::solvedLetters() const {
    QSet<QString> out;
    if (const SwapFamily* f = family())
        for (const QString& root : foundRoots.peek()) out.insert(f->letterOf(root));
    // An empty letter stands for no pad key, so it must not count as solved.
    out.remove(QString());
    return out;
}

std::array<QString, 3> SwapGameController::pattern() const {
    if (const SwapFamily* f = family()) return f->fixedLetters;
    return {};
}

QString SwapGameController::selectedLetter() const {
    const SwapFamily* f = family();
    return f ? f->letterOf(selectedSolution.peek()) : QString();
}

QString SwapGameController::familyLine() const {
    const SwapFamily* f = family();
    if (!f) return {};
    const QString place = f->varyingPosition == 0   ? QStringLiteral("بدّل الحرف الأول")
                          : f->varyingPosition == 1 ? QStringLiteral("بدّل الحرف الأوسط")
                                                    : QStringLiteral("بدّل الحرف الأخير");
    return f->type.isEmpty() ? place : f->type + QStringLiteral(" — ") + place;
}

// The stage turns to bonus only in afterTap(), and only in a timed round, so an untimed round does
// not offer an early end.
bool SwapGameController::canEndRoundEarly() const { return isPlaying() && secondsLeft.peek() > 0 && hasMetRequirement(); }

int SwapGameController::starsEarned() const { return starsForShare(int(foundRoots.peek().size()), goalCount()); }

void SwapGameController::resetDeal() {
    wrongLetters = QSet<QString>{};
    ruledOutLetters = QSet<QString>{};
    tappedLetter = QString();
    tapResult = std::nullopt;
    wrongTaps = 0;
    stage = RoundStage::required;
    // A hint prepared for the previous deal names letters of that deal's pad, so it must not
    // survive into the next one.
    pendingHint_.reset();
}

void SwapGameController::dealRound() {
    dealOrFail(round, [this] { return engine_->generate(config()); });
}

void SwapGameController::clearLiveFeedback() {
    tappedLetter = QString();
    tapResult = std::nullopt;
}

void SwapGameController::onLetterTap(const QString& letter) {
    // The guards come before any scoring: a tap outside play, during a meaning question, while the
    // round is ending, without a family or on a ruled-out letter changes nothing. They also make
    // the dereference of family() below valid.
    if (!isPlaying() || isAskingMeaning() || isEnding || !family() || ruledOutLetters.peek().contains(letter)) return;
    const SwapFamily& f = *family();
    const QString word = f.wordFor(letter);
    // The tap is judged against foundRoots before its own word is added; otherwise a first correct
    // tap would come back as alreadyFound.
    const SwapTapResult result = SwapEngine::evaluate(f, RootSet(foundRoots.peek()), letter);
    switch (result) {
    case SwapTapResult::notARoot: {
        playGameHaptic(GameHaptic::wrong);
        QSet<QString> wrong = wrongLetters.peek();
        wrong.insert(letter);
        wrongLetters = wrong;
        wrongTaps = wrongTaps.peek() + 1;
        chargeWrongAnswer();
        markTurnResult(false, -3, word);
        break;
    }
    // A repeated root is shown but neither scored nor charged, and afterTap() leaves the turn with
    // the same player.
    case SwapTapResult::alreadyFound: playGameHaptic(GameHaptic::tap); break;
    case SwapTapResult::accepted: {
        lastAward = bumpStreak();
        // The streak is read after bumpStreak() has run, so the choice of haptic takes this answer
        // into account.
        playGameHaptic(streak.peek() < 2 ? GameHaptic::correct : GameHaptic::combo);
        lastRoot = word;
        lastMeaning = pool ? pool->meaningFor(word).value_or(QString()) : QString();
        awardPoints(lastAward.peek());
        markTurnResult(true, lastAward.peek(), word);
        foundRoots.add(word);
        offerMeaningQuestion(word);
        break;
    }
    }
    tappedLetter = letter;
    tapResult = result;
    // The pad stays open: a new tap restarts the window, and only its after-step runs.
    holdVerdict(kFeedbackMs, [this] { tappedLetter = QString(); tapResult = std::nullopt; },
                [this, result] { afterTap(result); });
}

// Runs once a verdict has been shown, and also after a meaning question, then as accepted. The
// order of checks matters: with 8 answers and a goal of 5, the 5th root of a timed round opens the
// bonus stage and the 8th ends the round. When the goal is the whole family, the first check ends
// the round without a bonus stage.
void SwapGameController::afterTap(SwapTapResult result) {
    if (result != SwapTapResult::alreadyFound) passTurn();
    const int found = int(foundRoots.peek().size());
    // Without a deal both counts can be 0, and the test for at least 1 keeps that from passing as
    // a finished family.
    if (targetCount() >= 1 && found >= targetCount()) {
        endRound(true);
        return;
    }
    // Once in the bonus stage later roots stop here, so the haptic and the message below come once
    // per deal.
    if (found < goalCount() || stage.peek() == RoundStage::bonus) return;
    if (isUntimedRound()) {
        endRound(true);
        return;
    }
    stage = RoundStage::bonus;
    playGameHaptic(GameHaptic::correct);
    GetSnackbars::shortSnackbar(QStringLiteral("أتممت المطلوب! الوقت المتبقي وقت إضافي"));
}

// Only prepares the hint and words it; the pad changes in hintBought(). Any earlier prepared hint
// is dropped first, and no result means no root is left to find.
std::optional<QString> SwapGameController::hintSentence() {
    pendingHint_.reset();
    if (!round.peek()) return std::nullopt;
    const SwapHint hint = SwapEngine::hint(ruledOutLetters.peek(), RootSet(foundRoots.peek()), random, *round.peek());
    if (hint.remaining < 1) return std::nullopt;
    pendingHint_ = hint;
    QString sentence = QStringLiteral("يتبقّى ") + arabicCount(hint.remaining, nouns::root());
    if (hint.narrowed())
        sentence += QStringLiteral(" — استبعدنا ") + gameNumber(hint.eliminated.size()) + QStringLiteral(" من الحروف التي لا تصلح");
    return sentence;
}

void SwapGameController::hintBought() {
    if (!pendingHint_) return;
    // The new letters join those already ruled out by earlier hints. Clearing pendingHint_
    // afterwards makes a second call do nothing.
    ruledOutLetters = ruledOutLetters.peek() | pendingHint_->eliminated;
    pendingHint_.reset();
}

QString SwapGameController::nothingLeftMessage() const { return QStringLiteral("لم يتبقَّ شيء — أحسنت!"); }

// Counts the roots directly instead of reading the stage, which changes only in afterTap() and
// stays at required in an untimed round.
bool SwapGameController::goalReached() const { return int(foundRoots.peek().size()) >= goalCount(); }

GameRoundController::RecordFigures SwapGameController::recordFigures() const {
    const int found = int(foundRoots.peek().size());
    // The third figure is the number of judged answers: 6 roots found of 8 with 2 wrong taps give
    // 6, 8 and 8. Repeated taps on a found root are left out.
    return {found, targetCount(), found + wrongTaps.peek()};
}

void SwapGameController::appendReportKeys(RoundProperties& p, bool) const {
    const int found = int(foundRoots.peek().size());
    const SwapFamily* f = family();
    p << qMakePair(QStringLiteral("roots_found"), QVariant(found));
    p << qMakePair(QStringLiteral("roots_possible"), QVariant(targetCount()));
    p << qMakePair(QStringLiteral("roots_goal"), QVariant(goalCount()));
    p << qMakePair(QStringLiteral("reached_goal"), QVariant(found >= goalCount()));
    p << qMakePair(QStringLiteral("bonus_found"), QVariant(bonusFound()));
    p << qMakePair(QStringLiteral("hints_used"), QVariant(hintsUsed.peek()));
    p << qMakePair(QStringLiteral("best_streak"), QVariant(bestStreak.peek()));
    p << qMakePair(QStringLiteral("wrong_taps"), QVariant(wrongTaps.peek()));
    // Position 0 is a real place, the first letter, so a missing family is reported as -1.
    p << qMakePair(QStringLiteral("varying_position"), QVariant(f ? f->varyingPosition : -1));
    p << qMakePair(QStringLiteral("family_size"), QVariant(f ? int(f->answers.size()) : 0));
    p << qMakePair(QStringLiteral("family_type"), QVariant(f ? f->type : QString()));
    p << qMakePair(QStringLiteral("letters_offered"), QVariant(int(letters().size())));
    p << qMakePair(QStringLiteral("difficulty"), QVariant(gameDifficultyName(difficulty.peek())));
    appendMeaningKeys(p);
    p << qMakePair(QStringLiteral("players"), QVariant(players.peek()));
}

QStringList SwapGameController::dealAnswers() const { return family() ? family()->answers : QStringList{}; }

}  // namespace app
