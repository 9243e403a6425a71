#include "app/presentation/games/circle/circle_game.controller.h"

#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/games/setup/game_setup.options.h"
#include "app/presentation/games/shared/game_helpers.h"

#include <algorithm>

namespace app {

CircleGameController::CircleGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                                           QObject* parent)
    : GameRoundController(QStringLiteral("word_wheel"), std::move(pool), std::move(scores), MeaningHandBack::closedHook, parent) {}

void CircleGameController::configure(const GameSetupResult& setup) {
    GameRoundController::configure(setup);
    difficulty = setup.difficulty;
}

int CircleGameController::targetCount() const { return round.peek() ? round.peek()->effectiveTargetCount(config()) : 0; }

int CircleGameController::goalCount() const { return requiredRootsFor(config().requiredRoots, targetCount()); }

int CircleGameController::bonusFound() const {
    const int found = int(foundRoots.peek().size());
    return std::clamp(found - goalCount(), 0, found);
}

bool CircleGameController::canEndRoundEarly() const { return isPlaying() && secondsLeft.peek() > 0 && hasMetRequirement(); }

QString CircleGameController::reversed(const QString& root) const {
    QString out = root;
    std::reverse(out.begin(), out.end());
    return out;
}

QStringList CircleGameController::missedSolutions() const {
    QStringList out;
    if (!round.peek()) return out;
    const QStringList& found = foundRoots.peek();
    const bool once = config().reversedPairsOnce;
    for (const QString& root : round.peek()->solutions) {
        if (found.contains(root)) continue;
        if (once && found.contains(reversed(root))) continue;
        out << root;
    }
    return out;
}

int CircleGameController::starsEarned() const {
    const int goal = goalCount();
    const int found = int(foundRoots.peek().size());
    if (goal == 0) return 0;
    if (found >= goal) return 3;
    if (found * 2 >= goal) return 2;
    return found >= 1 ? 1 : 0;
}

bool CircleGameController::buildEngine() {
    roots_ = pool->trilateralRoots();
    rootSet_ = RootSet(roots_);
    sampler_ = std::make_unique<WeightedRootSampler>(roots_);
    engine_ = std::make_unique<CircleEngine>(rootSet_, *sampler_, random);
    return true;
}

void CircleGameController::resetDeal() {
    path = QList<int>{};
    lastResult = std::nullopt;
    stage = RoundStage::required;
}

void CircleGameController::dealRound() {
    dealOrFail(round, [this] { return engine_->generate(config()); });
}

void CircleGameController::onNodeEntered(int position) {
    if (!isPlaying() || lastResult.peek() || isAskingMeaning()) return;
    if (!round.peek() || position < 0 || position >= round.peek()->letters.size()) return;
    QList<int> traced = path.peek();
    if (traced.contains(position) || traced.size() >= kWordLength) return;
    playGameHaptic(GameHaptic::tap);
    traced << position;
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
    case CircleSubmitResult::accepted: {
        lastAward = bumpStreak();
        const int s = streak.peek();
        playGameHaptic(s >= 2 && s <= 5 ? GameHaptic::combo : GameHaptic::correct);
        lastRoot = word;
        lastMeaning = pool->meaningFor(word).value_or(QString());
        foundRoots.add(word);
        awardPoints(lastAward.peek());
        markTurnResult(true, lastAward.peek(), word);
        offerMeaningQuestion(word);
        break;
    }
    case CircleSubmitResult::alreadyFound: playGameHaptic(GameHaptic::tap); break;
    case CircleSubmitResult::reversedBlocked:
        playGameHaptic(GameHaptic::tap);
        GetSnackbars::shortSnackbar(QStringLiteral("الجذر المقلوب محسوب مسبقًا"));
        break;
    case CircleSubmitResult::notARoot:
        playGameHaptic(GameHaptic::wrong);
        chargeWrongAnswer();
        markTurnResult(false, -3, word);
        break;
    }
    lastResult = verdict;
    holdVerdict(kVerdictMs, [this] { lastResult = std::nullopt; path = QList<int>{}; },
                [this, verdict] { afterSubmit(verdict); });
}

void CircleGameController::afterSubmit(CircleSubmitResult verdict) {
    if (verdict != CircleSubmitResult::alreadyFound) passTurn();
    if (isEnding || !isPlaying()) return;
    const int found = int(foundRoots.peek().size());
    if (found >= goalCount() && stage.peek() == RoundStage::required) {
        if (isUntimedRound()) {
            endRound(true);
            return;
        }
        stage = RoundStage::bonus;
        playGameHaptic(GameHaptic::correct);
        GetSnackbars::shortSnackbar(QStringLiteral("أتممت المطلوب! الوقت المتبقي وقت إضافي"));
        return;
    }
    if (stage.peek() == RoundStage::bonus && found >= targetCount()) endRound(true);
}

std::optional<QString> CircleGameController::hintSentence() {
    // The roots still to trace; a found root's reversal stays among them even when pairs count once,
    // unless the level refuses it (a hint never points at a root the wheel would not take).
    QStringList remaining;
    const QStringList& found = foundRoots.peek();
    const bool once = config().reversedPairsOnce;
    for (const QString& r : dealAnswers()) {
        if (found.contains(r)) continue;
        if (once && found.contains(reversed(r))) continue;
        remaining << r;
    }
    return leadingLetterHint(remaining);
}

QString CircleGameController::nothingLeftMessage() const { return QStringLiteral("لم يتبقَّ شيء — أحسنت!"); }

void CircleGameController::appendReportKeys(RoundProperties& p, bool) const {
    appendGoalRoundKeys(p, {QStringLiteral("roots_found"), targetCount(), goalCount(), bonusFound(), true, difficulty.peek()});
}

QList<int> CircleGameController::solutionPathFor(const QString& root) const {
    return round.peek() ? CircleEngine::pathFor(round.peek()->letters, root) : QList<int>{};
}

QStringList CircleGameController::dealAnswers() const { return round.peek() ? round.peek()->solutions.ordered() : QStringList{}; }

}  // namespace app
