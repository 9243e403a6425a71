#pragma once
// What the goal rounds of traced three-letter roots share (the wheel, the grid, the builder): a
// deal of letters whose solutions are roots, a goal out of them, bonus time after the goal in a
// timed round, stars by the share of the goal found, and the engine dealt from the pool's
// three-letter roots. Each game keeps its own board input, verdicts and after-find steps.

#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/games/engine/root_set.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_round.controller.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace app {

template <class Engine, class Round, class Config>
class RootDealGame : public GameRoundController {
public:
    static constexpr int kWordLength = 3;

    RootDealGame(QString gameId, std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                 QObject* parent)
        : GameRoundController(std::move(gameId), std::move(pool), std::move(scores), MeaningHandBack::closedHook, parent) {}

    platform::Rx<GameDifficulty> difficulty{GameDifficulty::easy};
    platform::Rx<std::optional<Round>> round;
    platform::Rx<RoundStage> stage{RoundStage::required};

    void configure(const GameSetupResult& setup) override {
        GameRoundController::configure(setup);
        difficulty = setup.difficulty;
    }
    Config config() const { return Config::of(difficulty.peek()); }
    // The roots this deal can score (the wheel may count a root and its reversal once).
    virtual int targetCount() const { return round.peek() ? round.peek()->solutions.size() : 0; }
    int goalCount() const { return requiredRootsFor(config().requiredRoots, targetCount()); }
    int bonusFound() const {
        const int found = int(foundRoots.peek().size());
        return std::clamp(found - goalCount(), 0, found);
    }
    bool hasMetRequirement() const { return stage.peek() == RoundStage::bonus; }
    bool canEndRoundEarly() const override { return isPlaying() && secondsLeft.peek() > 0 && hasMetRequirement(); }
    bool hasDeal() const override { return round.peek().has_value(); }
    int starsEarned() const override { return starsForShare(int(foundRoots.peek().size()), goalCount()); }

protected:
    // The roots the engine deals from: the pool's three-letter keys, most frequent first.
    virtual QStringList engineRoots() const { return pool->trilateralRoots(); }
    bool buildEngine() override {
        roots_ = engineRoots();
        rootSet_ = RootSet(roots_);
        sampler_ = std::make_unique<WeightedRootSampler>(roots_);
        engine_ = std::make_unique<Engine>(rootSet_, *sampler_, random);
        return true;
    }
    bool hasEngine() const override { return engine_ != nullptr; }
    void dealRound() override {
        dealOrFail(round, [this] { return engine_->generate(config()); });
    }
    int roundLengthSeconds() const override { return config().durationSeconds; }
    bool goalReached() const override { return foundRoots.peek().size() >= goalCount(); }
    QString nothingLeftMessage() const override { return QStringLiteral("لم يتبقَّ شيء — أحسنت!"); }
    QStringList dealAnswers() const override { return round.peek() ? round.peek()->solutions.ordered() : QStringList{}; }

    // A traced root the deal accepts: the streak, its points, its meaning and the meaning question.
    void acceptTracedRoot(const QString& word) {
        lastAward = bumpStreak();
        const int s = streak.peek();
        playGameHaptic(s >= 2 && s <= 5 ? GameHaptic::combo : GameHaptic::correct);
        lastRoot = word;
        lastMeaning = pool->meaningFor(word).value_or(QString());
        foundRoots.add(word);
        awardPoints(lastAward.peek());
        markTurnResult(true, lastAward.peek(), word);
        offerMeaningQuestion(word);
    }
    // A traced word that is no root: the wrong-answer charge and its turn mark.
    void rejectTracedWord(const QString& word) {
        playGameHaptic(GameHaptic::wrong);
        chargeWrongAnswer();
        markTurnResult(false, -3, word);
    }
    // The goal just met: an untimed round ends, a timed one goes on in bonus time. False while
    // the goal is not met or bonus time has begun.
    bool enterBonusAtGoal(bool withHaptic) {
        if (int(foundRoots.peek().size()) < goalCount() || stage.peek() != RoundStage::required) return false;
        if (isUntimedRound()) {
            endRound(true);
            return true;
        }
        stage = RoundStage::bonus;
        if (withHaptic) playGameHaptic(GameHaptic::correct);
        GetSnackbars::shortSnackbar(QStringLiteral("أتممت المطلوب! الوقت المتبقي وقت إضافي"));
        return true;
    }

    std::unique_ptr<Engine> engine_;

private:
    QStringList roots_;
    RootSet rootSet_;
    std::unique_ptr<WeightedRootSampler> sampler_;
};

}  // namespace app
