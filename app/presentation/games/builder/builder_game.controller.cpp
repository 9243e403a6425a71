/*
 * Turns tile presses into three-letter words and judges them against the roots the tray can spell.
 * A press goes through toggleSlot, and a full pick leads on to submit. There a non-root costs
 * points and passes the turn, a repeated root only shakes, and a new root scores and reaches
 * afterBuild, directly or once its meaning question is over. The base class holds the round, the
 * found roots and the turns.
 */
#include "app/presentation/games/builder/builder_game.controller.h"

#include "app/presentation/games/shared/letter_picks.h"

namespace app {

BuilderGameController::BuilderGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                                             QObject* parent)
    : RootDealGame(QStringLiteral("root_builder"), std::move(pool), std::move(scores), parent) {}

// Letters join in the order pressed: picks 4, 0, 2 spell tray letters 4, 0 and 2. An index outside
// the tray is skipped, so the word may come out shorter than the selection.
QString BuilderGameController::currentWord() const {
    if (!round.peek()) return {};
    QString word;
    for (int i : selection.peek())
        if (i >= 0 && i < round.peek()->tray.size()) word += round.peek()->tray.at(i);
    return word;
}

void BuilderGameController::resetDeal() {
    selection = QList<int>{};
    stage = RoundStage::required;
    shakeTick = std::nullopt;
}

void BuilderGameController::toggleSlot(int index) {
    if (isEnding || isAskingMeaning() || !isPlaying()) return;
    if (!round.peek() || index < 0 || index >= round.peek()->tray.size()) return;
    toggleOrderedPick(selection, index, kWordLength, [this] { submit(); });
}

void BuilderGameController::submit() {
    if (!round.peek()) return;
    const QString word = currentWord();
    const bool isRoot = round.peek()->solutions.contains(word);
    const bool repeated = foundRoots.peek().contains(word);
    if (!isRoot || repeated) {
        playGameHaptic(GameHaptic::wrong);
        if (!isRoot) {
            chargeWrongAnswer();
            markTurnResult(false, -3, word);
        }
        // Each rejection takes the next number, 0, then 1, so the stage can tell a new shake from
        // the last.
        shakeTick = rejectCount++;
        holdVerdict(kRejectMs, [this] { shakeTick = std::nullopt; selection = QList<int>{}; },
                    [this, isRoot] { if (!isRoot) passTurn(); });
        return;
    }
    lastAward = bumpStreak();
    const int s = streak.peek();
    playGameHaptic(s >= 2 && s <= 5 ? GameHaptic::combo : GameHaptic::correct);
    awardPoints(lastAward.peek());
    lastRoot = word;
    lastMeaning = meaningsByRoot.value(word);
    // Added before afterBuild runs, because the end check there counts this root too.
    foundRoots.add(word);
    selection = QList<int>{};
    markTurnResult(true, lastAward.peek(), word);
    if (!offerMeaningQuestion(word)) afterBuild();
}

void BuilderGameController::afterBuild() {
    passTurn();
    // passTurn may itself end the round, hence the fresh look at isEnding. Past the bonus check,
    // the count must meet both figures: 5 found with a goal of 5 and a target of 8 plays on.
    if (isEnding || !isPlaying() || enterBonusAtGoal(false)) return;
    const int found = int(foundRoots.peek().size());
    if (found >= goalCount() && found >= targetCount()) endRound(true);
}

std::optional<QString> BuilderGameController::hintSentence() {
    QStringList unbuilt;
    // Only roots still unbuilt can be hinted.
    for (const QString& r : dealAnswers())
        if (!foundRoots.peek().contains(r)) unbuilt << r;
    return leadingLetterHint(unbuilt);
}

void BuilderGameController::appendReportKeys(RoundProperties& p, bool) const {
    appendGoalRoundKeys(p, {QStringLiteral("roots_built"), targetCount(), goalCount(), bonusFound(), false, difficulty.peek()});
}

QList<int> BuilderGameController::solutionPathFor(const QString& root) const {
    return round.peek() ? BuilderEngine::pathFor(round.peek()->tray, root) : QList<int>{};
}

QString BuilderGameController::meaningOf(const QString& root) const { return meaningsByRoot.value(root); }

}  // namespace app
