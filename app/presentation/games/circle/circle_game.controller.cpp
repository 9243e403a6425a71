/*
 * Takes a word wheel trace from its first node to its verdict. onNodeEntered() grows path and
 * submits it at the last letter; submit() has the engine judge the word against the round's
 * solutions and the roots already found; afterSubmit() passes the turn and checks for the goal.
 * lastResult doubles as a lock: while it is set, neither new nodes nor clearPath() touch the path.
 */
#include "app/presentation/games/circle/circle_game.controller.h"

#include <algorithm>

namespace app {

namespace {

QString reversedRoot(const QString& root) {
    QString out = root;
    std::reverse(out.begin(), out.end());
    return out;
}

}  // namespace

CircleGameController::CircleGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                                           QObject* parent)
    : RootDealGame(QStringLiteral("word_wheel"), std::move(pool), std::move(scores), parent) {}

int CircleGameController::targetCount() const { return round.peek() ? round.peek()->effectiveTargetCount(config()) : 0; }

template <class Roots>
QStringList CircleGameController::stillToTrace(const Roots& roots) const {
    QStringList out;
    const QStringList& found = foundRoots.peek();
    const bool once = config().reversedPairsOnce;
    for (const QString& root : roots) {
        if (found.contains(root)) continue;
        // With the root ABC found, CBA is dropped as well, since the round would refuse it.
        if (once && found.contains(reversedRoot(root))) continue;
        out << root;
    }
    return out;
}

QStringList CircleGameController::missedSolutions() const {
    return round.peek() ? stillToTrace(round.peek()->solutions) : QStringList{};
}

void CircleGameController::resetDeal() {
    path = QList<int>{};
    lastResult = std::nullopt;
    stage = RoundStage::required;
}

void CircleGameController::onNodeEntered(int position) {
    if (!isPlaying() || lastResult.peek() || isAskingMeaning()) return;
    if (!round.peek() || position < 0 || position >= round.peek()->letters.size()) return;
    QList<int> traced = path.peek();
    // Positions are compared, not letters, so a letter standing twice on the wheel can be used
    // twice in a word.
    if (traced.contains(position) || traced.size() >= kWordLength) return;
    playGameHaptic(GameHaptic::tap);
    traced << position;
    // Stored before submit(), which reads the word from path.
    path = traced;
    if (traced.size() == kWordLength) submit();
}

void CircleGameController::clearPath() {
    if (lastResult.peek()) return;
    path = QList<int>{};
}

void CircleGameController::submit() {
    if (!round.peek()) return;
    const QString word = CircleEngine::wordForPath(round.peek()->letters, path.peek());
    const CircleSubmitResult verdict =
        CircleEngine::evaluate(config().reversedPairsOnce, RootSet(foundRoots.peek()), round.peek()->solutions, word);
    switch (verdict) {
    case CircleSubmitResult::accepted: acceptTracedRoot(word); break;
    case CircleSubmitResult::alreadyFound: playGameHaptic(GameHaptic::tap); break;
    case CircleSubmitResult::reversedBlocked:
        playGameHaptic(GameHaptic::tap);
        GetSnackbars::shortSnackbar(QStringLiteral("الجذر المقلوب محسوب مسبقًا"));
        break;
    case CircleSubmitResult::notARoot: rejectTracedWord(word); break;
    }
    lastResult = verdict;
    // The first callback frees the wheel for the next trace, the second moves the round on.
    holdVerdict(kVerdictMs, [this] { lastResult = std::nullopt; path = QList<int>{}; },
                [this, verdict] { afterSubmit(verdict); });
}

// A repeated root costs no turn; a wrong word or a blocked reversal does. The end of a meaning
// question also leads here, as accepted.
void CircleGameController::afterSubmit(CircleSubmitResult verdict) {
    if (verdict != CircleSubmitResult::alreadyFound) passTurn();
    // Once the round is ending, neither the goal check nor a second endRound() may run.
    if (isEnding || !isPlaying()) return;
    if (enterBonusAtGoal(true)) return;
    // In bonus time the round ends early, as a success, when the found roots reach targetCount().
    if (stage.peek() == RoundStage::bonus && int(foundRoots.peek().size()) >= targetCount()) endRound(true);
}

// The roots still to trace, in the deal's order; a hint never points at a root the wheel would
// not take.
std::optional<QString> CircleGameController::hintSentence() { return leadingLetterHint(stillToTrace(dealAnswers())); }

void CircleGameController::appendReportKeys(RoundProperties& p, bool) const {
    appendGoalRoundKeys(p, {QStringLiteral("roots_found"), targetCount(), goalCount(), bonusFound(), true, difficulty.peek()});
}

QList<int> CircleGameController::solutionPathFor(const QString& root) const {
    return round.peek() ? CircleEngine::pathFor(round.peek()->letters, root) : QList<int>{};
}

}  // namespace app
