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
#include "app/presentation/games/shared/dealt_round.controller.h"
#include "app/presentation/games/shared/game_helpers.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace app {

template <class Engine, class Round, class Config>
class RootDealGame : public ConfiguredRound<DealtRoundOf<Engine, Round>, Config> {
    using Base = ConfiguredRound<DealtRoundOf<Engine, Round>, Config>;

public:
    static constexpr int kWordLength = 3;

    RootDealGame(QString gameId, std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                 QObject* parent)
        : Base(std::move(gameId), std::move(pool), std::move(scores), MeaningHandBack::closedHook, parent) {}

    platform::Rx<RoundStage> stage{RoundStage::required};

    using Base::config;
    // The roots this deal can score (the wheel may count a root and its reversal once).
    virtual int targetCount() const { return this->round.peek() ? this->round.peek()->solutions.size() : 0; }
    int goalCount() const { return requiredRootsFor(config().requiredRoots, targetCount()); }
    int bonusFound() const {
        const int found = int(this->foundRoots.peek().size());
        return std::clamp(found - goalCount(), 0, found);
    }
    bool hasMetRequirement() const { return stage.peek() == RoundStage::bonus; }
    bool canEndRoundEarly() const override { return this->isPlaying() && this->secondsLeft.peek() > 0 && hasMetRequirement(); }
    int starsEarned() const override { return starsForShare(int(this->foundRoots.peek().size()), goalCount()); }

protected:
    // The roots the engine deals from: the pool's three-letter keys, most frequent first.
    virtual QStringList engineRoots() const { return this->pool->trilateralRoots(); }
    bool buildEngine() override {
        roots_ = engineRoots();
        rootSet_ = RootSet(roots_);
        sampler_ = std::make_unique<WeightedRootSampler>(roots_);
        this->engine_ = std::make_unique<Engine>(rootSet_, *sampler_, this->random);
        return true;
    }
    void dealRound() override {
        this->dealOrFail(this->round, [this] { return this->engine_->generate(config()); });
    }
    bool goalReached() const override { return this->foundRoots.peek().size() >= goalCount(); }
    QString nothingLeftMessage() const override { return QStringLiteral("لم يتبقَّ شيء — أحسنت!"); }
    QStringList dealAnswers() const override { return this->round.peek() ? this->round.peek()->solutions.ordered() : QStringList{}; }

    // A traced root the deal accepts: the streak, its points, its meaning and the meaning question.
    void acceptTracedRoot(const QString& word) {
        this->lastAward = this->bumpStreak();
        const int s = this->streak.peek();
        playGameHaptic(s >= 2 && s <= 5 ? GameHaptic::combo : GameHaptic::correct);
        this->lastRoot = word;
        this->lastMeaning = this->pool->meaningFor(word).value_or(QString());
        this->foundRoots.add(word);
        this->awardPoints(this->lastAward.peek());
        this->markTurnResult(true, this->lastAward.peek(), word);
        this->offerMeaningQuestion(word);
    }
    // A traced word that is no root: the wrong-answer charge and its turn mark.
    void rejectTracedWord(const QString& word) {
        playGameHaptic(GameHaptic::wrong);
        this->chargeWrongAnswer();
        this->markTurnResult(false, -3, word);
    }
    // The goal just met: an untimed round ends, a timed one goes on in bonus time. False while
    // the goal is not met or bonus time has begun.
    bool enterBonusAtGoal(bool withHaptic) {
        if (int(this->foundRoots.peek().size()) < goalCount() || stage.peek() != RoundStage::required) return false;
        if (this->isUntimedRound()) {
            this->endRound(true);
            return true;
        }
        stage = RoundStage::bonus;
        if (withHaptic) playGameHaptic(GameHaptic::correct);
        GetSnackbars::shortSnackbar(QStringLiteral("أتممت المطلوب! الوقت المتبقي وقت إضافي"));
        return true;
    }

    using Base::engine_;

private:
    QStringList roots_;
    RootSet rootSet_;
    std::unique_ptr<WeightedRootSampler> sampler_;
};

}  // namespace app
