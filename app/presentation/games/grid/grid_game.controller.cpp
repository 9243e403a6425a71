#include "app/presentation/games/grid/grid_game.controller.h"

#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/games/setup/game_setup.options.h"
#include "app/presentation/games/shared/game_helpers.h"

#include <algorithm>

namespace app {

GridGameController::GridGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                                       QObject* parent)
    : GameRoundController(QStringLiteral("root_grid"), std::move(pool), std::move(scores), MeaningHandBack::closedHook, parent) {}

void GridGameController::configure(const GameSetupResult& setup) {
    GameRoundController::configure(setup);
    difficulty = setup.difficulty;
}

int GridGameController::bonusFound() const {
    const int found = int(foundRoots.peek().size());
    return std::clamp(found - goalCount(), 0, found);
}

bool GridGameController::canEndRoundEarly() const { return isPlaying() && secondsLeft.peek() > 0 && hasMetRequirement(); }

int GridGameController::starsEarned() const {
    const int goal = goalCount();
    const int found = int(foundRoots.peek().size());
    if (goal == 0) return 0;
    if (found >= goal) return 3;
    if (found * 2 >= goal) return 2;
    return found >= 1 ? 1 : 0;
}

QStringList GridGameController::engineRoots() const { return pool->trilateralRoots(); }

bool GridGameController::buildEngine() {
    roots_ = engineRoots();
    rootSet_ = RootSet(roots_);
    sampler_ = std::make_unique<WeightedRootSampler>(roots_);
    engine_ = std::make_unique<GridEngine>(rootSet_, *sampler_, random);
    return true;
}

void GridGameController::resetDeal() {
    path = QList<int>{};
    submitResult = std::nullopt;
    stage = RoundStage::required;
}

void GridGameController::dealRound() {
    dealOrFail(round, [this] { return engine_->generate(config()); });
}

void GridGameController::onCellEntered(int cell) {
    if (!isPlaying() || submitResult.peek() || isAskingMeaning() || isEnding) return;
    if (!round.peek() || cell < 0 || cell >= round.peek()->letters.size()) return;
    QList<int> traced = path.peek();
    if (traced.contains(cell) || traced.size() >= kWordLength) return;
    if (!traced.isEmpty() && !GridEngine::areAdjacent(traced.last(), cell, size())) return;
    playGameHaptic(GameHaptic::tap);
    traced << cell;
    path = traced;
    if (traced.size() == kWordLength) submit();
}

void GridGameController::clearPath() {
    if (submitResult.peek()) return;
    path = QList<int>{};
}

void GridGameController::submit() {
    if (!round.peek()) return;
    const QString word = GridEngine::wordForPath(round.peek()->letters, path.peek());
    const GridSubmitResult verdict = GridEngine::evaluate(RootSet(foundRoots.peek()), round.peek()->solutions, word);
    switch (verdict) {
    case GridSubmitResult::notARoot:
        playGameHaptic(GameHaptic::wrong);
        chargeWrongAnswer();
        markTurnResult(false, -3, word);
        break;
    case GridSubmitResult::alreadyFound: playGameHaptic(GameHaptic::tap); break;
    case GridSubmitResult::accepted: {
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
    }
    submitResult = verdict;
    holdVerdict(kVerdictMs, [this] { submitResult = std::nullopt; path = QList<int>{}; },
                [this, verdict] { afterSubmit(verdict); });
}

void GridGameController::afterSubmit(GridSubmitResult verdict) {
    if (verdict != GridSubmitResult::alreadyFound) passTurn();
    if (isEnding || !isPlaying()) return;
    const int found = int(foundRoots.peek().size());
    if (targetCount() >= 1 && found >= targetCount()) {
        endRound(true);
        return;
    }
    if (found >= goalCount() && stage.peek() == RoundStage::required) {
        if (isUntimedRound()) {
            endRound(true);
            return;
        }
        stage = RoundStage::bonus;
        playGameHaptic(GameHaptic::correct);
        GetSnackbars::shortSnackbar(QStringLiteral("أتممت المطلوب! الوقت المتبقي وقت إضافي"));
    }
}

std::optional<QString> GridGameController::hintSentence() { return leadingLetterHint(missedSolutions()); }

QString GridGameController::nothingLeftMessage() const { return QStringLiteral("لم يتبقَّ شيء — أحسنت!"); }

void GridGameController::appendReportKeys(RoundProperties& p, bool) const {
    appendGoalRoundKeys(p, {QStringLiteral("roots_found"), targetCount(), goalCount(), bonusFound(), true, difficulty.peek()});
}

QList<int> GridGameController::solutionPathFor(const QString& root) const {
    return round.peek() ? GridEngine::pathFor(round.peek()->letters, round.peek()->size, root) : QList<int>{};
}

QStringList GridGameController::dealAnswers() const { return round.peek() ? round.peek()->solutions.ordered() : QStringList{}; }

}  // namespace app
