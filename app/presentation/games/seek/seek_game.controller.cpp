/*
 * Runs a round in which the player traces neighbouring cells that spell a target root. buildEngine
 * prepares the pool and the engine, dealRound picks the targets and dealCurrentTarget lays out one
 * board at a time. onCellEntered grows the path until it is as long as the target; submit then
 * judges it, and afterSubmit deals the next board or ends the round. While lastResult holds a
 * verdict, tracing is blocked. Dealt boards stay in boardsByTarget until resetDeal, so that
 * solutions can be shown later.
 */
#include "app/presentation/games/seek/seek_game.controller.h"

#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_economy.h"
#include "app/presentation/games/shared/game_helpers.h"

#include <algorithm>

namespace app {

SeekGameController::SeekGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                                       QObject* parent)
    : ConfiguredRound(QStringLiteral("root_seek"), std::move(pool), std::move(scores), MeaningHandBack::closedHook, parent) {}

QString SeekGameController::targetRoot() const {
    const QStringList& list = targets.peek();
    const int i = targetIndex.peek();
    // An empty string means there is no current target, and the callers here test for that instead
    // of checking the index.
    return i >= 0 && i < list.size() ? list.at(i) : QString();
}

QStringList SeekGameController::missedTargets() const {
    const QString target = targetRoot();
    // Only the current target can be missed. Targets further down the list, whose boards were
    // never dealt, are not reported.
    if (target.isEmpty() || foundRoots.peek().contains(target)) return {};
    return {target};
}

int SeekGameController::starsEarned() const { return starsForShare(int(foundRoots.peek().size()), goalCount()); }

std::optional<SeekBoard> SeekGameController::selectedSolutionBoard() const {
    const QString& root = selectedSolution.peek();
    if (root.isEmpty() || !boardsByTarget.contains(root)) return std::nullopt;
    return boardsByTarget.value(root);
}

std::optional<SeekBoard> SeekGameController::visibleBoard() const {
    // Without a selected root, or when no board was stored for it, the review falls through to the
    // live board.
    if (showingSolutions.peek())
        if (std::optional<SeekBoard> selected = selectedSolutionBoard()) return selected;
    return board.peek();
}

bool SeekGameController::buildEngine() {
    // Roots with a meaning, most frequent first, so that the target card can say what to look for.
    const QStringList ranked = pool->trilateralRoots();
    const QStringList withMeaningList = pool->rootsWithMeaning();
    const QSet<QString> withMeaning(withMeaningList.begin(), withMeaningList.end());
    QStringList seekable;
    // Walking the ranked list and using the set only for lookup keeps the order by frequency.
    for (const QString& r : ranked)
        if (withMeaning.contains(r)) seekable << r;
    // The narrower pool is used only when it is large enough: 24 roots with a meaning are used as
    // they are, but 23 bring back the whole ranked list, and a target may then have no meaning to
    // show.
    seekPool_ = seekable.size() < kMeaningPoolFloor ? ranked : seekable;
    if (seekPool_.isEmpty()) return false;
    // The engine is constructed from the sampler, so the sampler has to exist first.
    sampler_ = std::make_unique<WeightedRootSampler>(seekPool_);
    engine_ = std::make_unique<SeekEngine>(*sampler_, random);
    return true;
}

void SeekGameController::resetDeal() {
    path = QList<int>{};
    revealedPath = QList<int>{};
    boardsByTarget.clear();
    lastResult = std::nullopt;
    wrongAttempts = 0;
    shownHintCell = std::nullopt;
    targetMeaning = QString();
}

void SeekGameController::dealRound() {
    targets = engine_->dealTargets(config());
    targetIndex = 0;
    // Cleared before dealing because dealCurrentTarget returns early when there is no target;
    // hasDeal() then reports false instead of finding an old board.
    board = std::nullopt;
    dealCurrentTarget();
}

void SeekGameController::dealCurrentTarget() {
    const QString target = targetRoot();
    if (!engine_ || target.isEmpty()) return;
    SeekBoard dealt = engine_->buildBoard(target, config());
    boardsByTarget.insert(target, dealt);
    board = dealt;
    targetMeaning = pool->meaningFor(target).value_or(QString());
    path = QList<int>{};
    // Forgetting the lit cell makes the first hint on the new board a paid one again.
    shownHintCell = std::nullopt;
    hintMessage = QString();
    // Raised last, so that whatever reacts to the serial finds the board, the meaning and the
    // empty path already in place.
    dealSerial = dealSerial.peek() + 1;
}

void SeekGameController::onCellEntered(int cell) {
    // Input is refused while the round is ending or not in play, while a verdict is showing and
    // while a meaning question is open.
    if (isEnding || !isPlaying() || lastResult.peek() || isAskingMeaning()) return;
    const QString target = targetRoot();
    if (target.isEmpty() || !board.peek()) return;
    if (cell < 0 || cell >= board.peek()->cells.size()) return;
    QList<int> traced = path.peek();
    if (traced.contains(cell) || traced.size() >= target.size()) return;
    // The first cell may lie anywhere; later ones must touch the last cell traced. A cell that
    // does not is ignored and the path stays as it was.
    if (!traced.isEmpty() && !SeekEngine::areAdjacent(traced.last(), cell, size())) return;
    playGameHaptic(GameHaptic::tap);
    traced << cell;
    path = traced;
    // There is no separate confirm step: with a three-letter target the third cell submits the
    // path.
    if (traced.size() == target.size()) submit();
}

void SeekGameController::clearPath() {
    // The traced cells stay visible while the verdict is held; the callback given to holdVerdict
    // clears them.
    if (lastResult.peek()) return;
    path = QList<int>{};
}

void SeekGameController::submit() {
    if (!board.peek()) return;
    const QString target = targetRoot();
    const SeekSubmitResult verdict = SeekEngine::evaluate(board.peek()->cells, path.peek(), target, board.peek()->size);
    const bool correct = verdict == SeekSubmitResult::correct;
    if (correct) {
        lastAward = bumpStreak();
        // The streak is read after bumpStreak, so this answer already counts when the stronger
        // buzz is chosen from 2 upwards.
        playGameHaptic(streak.peek() < 2 ? GameHaptic::correct : GameHaptic::combo);
        lastRoot = target;
        lastMeaning = pool->meaningFor(target).value_or(QString());
        foundRoots.add(target);
        awardPoints(lastAward.peek());
        markTurnResult(true, lastAward.peek(), target);
        offerMeaningQuestion(target);
    } else {
        playGameHaptic(GameHaptic::wrong);
        wrongAttempts = wrongAttempts.peek() + 1;
        chargeWrongAnswer();
        markTurnResult(false, -3, target);
    }
    // Setting the verdict also locks onCellEntered and clearPath until it is cleared again.
    lastResult = verdict;
    // The first callback drops the verdict and the path, which opens the board for tracing again;
    // the second moves the round on. afterSubmit can also be reached through afterMeaningQuestion,
    // which passes true.
    holdVerdict(kVerdictMs, [this] { lastResult = std::nullopt; path = QList<int>{}; },
                [this, correct] { afterSubmit(correct); });
}

void SeekGameController::afterSubmit(bool correct) {
    passTurn();
    // The turn has passed by now even after a wrong answer, but the target and its board stay for
    // another try.
    if (!correct || isEnding || !isPlaying()) return;
    // With five targets, index 3 moves on to 4, while index 4 has no successor and ends the round
    // with the goal reached.
    if (targetIndex.peek() + 1 < targets.peek().size()) {
        targetIndex = targetIndex.peek() + 1;
        dealCurrentTarget();
        return;
    }
    endRound(true);
}

void SeekGameController::takeHint() {
    if (isEnding || isAskingMeaning() || !isPlaying() || !board.peek()) return;
    const std::optional<int> cell = board.peek()->hintCell();
    if (!cell) {
        hintMessage = nothingLeftMessage();
        return;
    }
    // Paid once per board: asking again on the same board repeats the message for free.
    if (shownHintCell.peek() != cell) {
        // A refused payment leaves the cell unlit and the message unchanged.
        if (!payForNextHint()) return;
        shownHintCell = cell;
    }
    // Cells are numbered row by row from 0, so on a board of size 5 cell 7 gives 7 / 5 + 1 = row
    // 2. The lower bound of 1 rules out a division by zero.
    hintMessage = QStringLiteral("ابدأ من الحرف المضيء — الصف ") + gameNumber(*cell / std::max(1, size()) + 1);
    playGameHaptic(GameHaptic::hint);
}

void SeekGameController::clearLiveFeedback() {
    path = QList<int>{};
    lastResult = std::nullopt;
}

void SeekGameController::applyEndBonuses(bool reachedGoal) {
    if (reachedGoal) {
        // Remaining time is rewarded only when the goal was reached.
        awardRoundBonus(GameEconomy::clockBonus(secondsLeft.peek(), points.peek()));
        return;
    }
    // Short of the goal: the target that got away is lit in gold on its board.
    if (board.peek() && !missedTargets().isEmpty()) revealedPath = board.peek()->solutionPath;
}

GameRoundController::RecordFigures SeekGameController::recordFigures() const {
    const int found = int(foundRoots.peek().size());
    // The second figure never falls below the first: with a goal of 4 and 5 roots found it is 5.
    // The third counts the judged traces, right and wrong together.
    return {found, std::max(goalCount(), found), found + wrongAttempts.peek()};
}

void SeekGameController::appendReportKeys(RoundProperties& p, bool) const {
    const int found = int(foundRoots.peek().size());
    p << qMakePair(QStringLiteral("difficulty"), QVariant(gameDifficultyName(difficulty.peek())));
    p << qMakePair(QStringLiteral("roots_found"), QVariant(found));
    p << qMakePair(QStringLiteral("roots_goal"), QVariant(goalCount()));
    // Worked out from the roots found, not from the unnamed argument.
    p << qMakePair(QStringLiteral("reached_goal"), QVariant(found >= goalCount()));
    p << qMakePair(QStringLiteral("board_size"), QVariant(config().boardSize));
    p << qMakePair(QStringLiteral("wrong_attempts"), QVariant(wrongAttempts.peek()));
    p << qMakePair(QStringLiteral("hints_used"), QVariant(hintsUsed.peek()));
    p << qMakePair(QStringLiteral("best_streak"), QVariant(bestStreak.peek()));
    appendMeaningKeys(p);
    p << qMakePair(QStringLiteral("players"), QVariant(players.peek()));
}

QList<int> SeekGameController::solutionPathFor(const QString& root) const {
    if (!boardsByTarget.contains(root)) return {};
    // On a const map this operator returns a copy and inserts nothing; the reference keeps that
    // copy alive until the function returns.
    const SeekBoard& b = boardsByTarget[root];
    // The path is searched for again in the board's cells instead of being read from its stored
    // solutionPath.
    return SeekEngine::pathFor(b.cells, b.size, root);
}

}  // namespace app
