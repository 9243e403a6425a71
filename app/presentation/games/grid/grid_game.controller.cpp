/*
 * Runs the tracing part of a root grid round. Cells entered on the board extend the path, and the
 * third one submits the word at once. The verdict then stays up for a short hold, during which
 * input is ignored, before the path is cleared and the turn is settled. Settling may end the round
 * or move it into bonus time, and it's also reached after a meaning question.
 */
#include "app/presentation/games/grid/grid_game.controller.h"

namespace app {

GridGameController::GridGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                                       QObject* parent)
    : RootDealGame(QStringLiteral("root_grid"), std::move(pool), std::move(scores), parent) {}

void GridGameController::resetDeal() {
    path = QList<int>{};
    submitResult = std::nullopt;
    stage = RoundStage::required;
}

void GridGameController::onCellEntered(int cell) {
    // A held verdict blocks new cells, so the path being judged can't change while it's shown.
    if (!isPlaying() || submitResult.peek() || isAskingMeaning() || isEnding) return;
    if (!round.peek() || cell < 0 || cell >= round.peek()->letters.size()) return;
    QList<int> traced = path.peek();
    // A cell counts once per trace; moving back over it neither undoes nor repeats it.
    if (traced.contains(cell) || traced.size() >= kWordLength) return;
    if (!traced.isEmpty() && !GridEngine::areAdjacent(traced.last(), cell, size())) return;
    playGameHaptic(GameHaptic::tap);
    traced << cell;
    path = traced;
    if (traced.size() == kWordLength) submit();
}

void GridGameController::clearPath() {
    // Lifting the pointer after the third cell lands here while the verdict is up; without this
    // check the judged path would vanish early.
    if (submitResult.peek()) return;
    path = QList<int>{};
}

void GridGameController::submit() {
    if (!round.peek()) return;
    const QString word = GridEngine::wordForPath(round.peek()->letters, path.peek());
    // The word is judged against the found roots before acceptTracedRoot runs, so a new root isn't
    // mistaken for a repeat.
    const GridSubmitResult verdict = GridEngine::evaluate(RootSet(foundRoots.peek()), round.peek()->solutions, word);
    switch (verdict) {
    case GridSubmitResult::notARoot: rejectTracedWord(word); break;
    case GridSubmitResult::alreadyFound: playGameHaptic(GameHaptic::tap); break;
    case GridSubmitResult::accepted: acceptTracedRoot(word); break;
    }
    submitResult = verdict;
    holdVerdict(kVerdictMs, [this] { submitResult = std::nullopt; path = QList<int>{}; },
                [this, verdict] { afterSubmit(verdict); });
}

void GridGameController::afterSubmit(GridSubmitResult verdict) {
    // Tracing a root that was already found doesn't use up the turn.
    if (verdict != GridSubmitResult::alreadyFound) passTurn();
    if (isEnding || !isPlaying()) return;
    // A target of 0 must not end the round, as 0 found would already satisfy 0 >= 0. With a target
    // of 8, the eighth root ends it here, before bonus time is considered.
    if (targetCount() >= 1 && int(foundRoots.peek().size()) >= targetCount()) {
        endRound(true);
        return;
    }
    enterBonusAtGoal(true);
}

std::optional<QString> GridGameController::hintSentence() { return leadingLetterHint(missedSolutions()); }

void GridGameController::appendReportKeys(RoundProperties& p, bool) const {
    appendGoalRoundKeys(p, {QStringLiteral("roots_found"), targetCount(), goalCount(), bonusFound(), true, difficulty.peek()});
}

QList<int> GridGameController::solutionPathFor(const QString& root) const {
    return round.peek() ? GridEngine::pathFor(round.peek()->letters, round.peek()->size, root) : QList<int>{};
}

}  // namespace app
