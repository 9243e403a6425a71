#include "app/presentation/games/builder/builder_game.controller.h"

#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/games/setup/game_setup.options.h"
#include "app/presentation/games/shared/game_helpers.h"

namespace app {

BuilderGameController::BuilderGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                                             QObject* parent)
    : GameRoundController(QStringLiteral("root_builder"), std::move(pool), std::move(scores), MeaningHandBack::closedHook, parent) {}

void BuilderGameController::configure(const GameSetupResult& setup) {
    GameRoundController::configure(setup);
    difficulty = setup.difficulty;
}

int BuilderGameController::goalCount() const { return requiredRootsFor(config().requiredRoots, targetCount()); }

int BuilderGameController::bonusFound() const {
    const int found = int(foundRoots.peek().size());
    return std::clamp(found - goalCount(), 0, found);
}

QString BuilderGameController::currentWord() const {
    if (!round.peek()) return {};
    QString word;
    for (int i : selection.peek())
        if (i >= 0 && i < round.peek()->tray.size()) word += round.peek()->tray.at(i);
    return word;
}

bool BuilderGameController::canEndRoundEarly() const { return isPlaying() && secondsLeft.peek() > 0 && hasMetRequirement(); }

int BuilderGameController::starsEarned() const {
    const int goal = goalCount();
    const int found = int(foundRoots.peek().size());
    if (goal == 0) return 0;
    if (found >= goal) return 3;
    if (found * 2 >= goal) return 2;
    return found >= 1 ? 1 : 0;
}

bool BuilderGameController::buildEngine() {
    roots_ = pool->trilateralRoots();
    rootSet_ = RootSet(roots_);
    sampler_ = std::make_unique<WeightedRootSampler>(roots_);
    engine_ = std::make_unique<BuilderEngine>(rootSet_, *sampler_, random);
    return true;
}

void BuilderGameController::resetDeal() {
    selection = QList<int>{};
    stage = RoundStage::required;
    shakeTick = std::nullopt;
}

void BuilderGameController::dealRound() {
    dealOrFail(round, [this] { return engine_->generate(config()); });
}

void BuilderGameController::toggleSlot(int index) {
    if (isEnding || isAskingMeaning() || !isPlaying()) return;
    if (!round.peek() || index < 0 || index >= round.peek()->tray.size()) return;
    QList<int> picked = selection.peek();
    if (picked.contains(index)) {
        playGameHaptic(GameHaptic::tap);
        picked.removeOne(index);
        selection = picked;
        return;
    }
    if (picked.size() >= kWordLength) return;
    picked << index;
    selection = picked;
    if (picked.size() == kWordLength) submit();
    else playGameHaptic(GameHaptic::select);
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
    foundRoots.add(word);
    selection = QList<int>{};
    markTurnResult(true, lastAward.peek(), word);
    if (!offerMeaningQuestion(word)) afterBuild();
}

void BuilderGameController::afterBuild() {
    passTurn();
    checkGoalReached();
}

void BuilderGameController::checkGoalReached() {
    if (isEnding || !isPlaying()) return;
    const int found = int(foundRoots.peek().size());
    if (found < goalCount()) return;
    if (stage.peek() == RoundStage::required) {
        if (isUntimedRound()) {
            endRound(true);
            return;
        }
        stage = RoundStage::bonus;
        GetSnackbars::shortSnackbar(QStringLiteral("أتممت المطلوب! الوقت المتبقي وقت إضافي"));
        return;
    }
    if (found >= targetCount()) endRound(true);
}

std::optional<QString> BuilderGameController::hintSentence() {
    QStringList unbuilt;
    for (const QString& r : dealAnswers())
        if (!foundRoots.peek().contains(r)) unbuilt << r;
    return leadingLetterHint(unbuilt);
}

QString BuilderGameController::nothingLeftMessage() const { return QStringLiteral("لم يتبقَّ شيء — أحسنت!"); }

void BuilderGameController::appendReportKeys(RoundProperties& p, bool) const {
    appendGoalRoundKeys(p, {QStringLiteral("roots_built"), targetCount(), goalCount(), bonusFound(), false, difficulty.peek()});
}

QList<int> BuilderGameController::solutionPathFor(const QString& root) const {
    return round.peek() ? BuilderEngine::pathFor(round.peek()->tray, root) : QList<int>{};
}

QStringList BuilderGameController::dealAnswers() const { return round.peek() ? round.peek()->solutions.ordered() : QStringList{}; }

QString BuilderGameController::meaningOf(const QString& root) const { return meaningsByRoot.value(root); }

}  // namespace app
