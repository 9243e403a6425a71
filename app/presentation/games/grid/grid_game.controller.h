#pragma once
// The root grid round: a square of letters in which three neighbouring cells (across, down or
// diagonally) traced in order spell a root. A round has a goal; a timed round goes on after it in
// bonus time (with the early end), an untimed one ends at the goal. Every traced word holds its
// verdict 250 ms before the board takes input again.

#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_round.controller.h"

#include <memory>
#include <optional>

namespace app {

using GridPhase = RoundPhase;

class GridGameController : public GameRoundController {
    Q_OBJECT
public:
    static constexpr qint64 kVerdictMs = 250;
    static constexpr int kWordLength = 3;

    GridGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores, QObject* parent = nullptr);

    platform::Rx<GameDifficulty> difficulty{GameDifficulty::easy};
    platform::Rx<std::optional<GridRound>> round;
    platform::Rx<QList<int>> path;
    platform::Rx<std::optional<GridSubmitResult>> submitResult;
    platform::Rx<RoundStage> stage{RoundStage::required};
    // Why the last deal failed (the engine's message); empty after a good deal.

    void configure(const GameSetupResult& setup) override;
    GridConfig config() const { return GridConfig::of(difficulty.peek()); }
    int size() const { return round.peek() ? round.peek()->size : config().size; }
    bool isUntimedRound() const { return config().durationSeconds < 1; }
    int targetCount() const { return round.peek() ? round.peek()->solutions.size() : 0; }
    int goalCount() const { return requiredRootsFor(config().requiredRoots, targetCount()); }
    int bonusFound() const;
    bool hasMetRequirement() const { return stage.peek() == RoundStage::bonus; }
    bool canEndRoundEarly() const override;
    bool hasDeal() const override { return round.peek().has_value(); }
    int starsEarned() const override;

    // From the board: a cell under the pointer, and a trace that ended unfinished.
    void onCellEntered(int cell);
    void clearPath();

protected:
    // The roots the engine deals from: the pool's three-letter keys, most frequent first.
    virtual QStringList engineRoots() const;
    bool buildEngine() override;
    bool hasEngine() const override { return engine_ != nullptr; }
    void resetDeal() override;
    void dealRound() override;
    int roundLengthSeconds() const override { return config().durationSeconds; }
    bool goalReached() const override { return foundRoots.peek().size() >= goalCount(); }
    void appendReportKeys(RoundProperties& properties, bool reachedGoal) const override;
    bool newBestNeedsOpen() const override { return true; }
    qint64 fallbackDurationMs() const override { return qint64(config().durationSeconds) * 1000; }
    std::optional<QString> hintSentence() override;
    QString nothingLeftMessage() const override;
    void afterMeaningQuestion() override { afterSubmit(GridSubmitResult::accepted); }
    QList<int> solutionPathFor(const QString& root) const override;
    QStringList dealAnswers() const override;

private:
    void submit();
    void afterSubmit(GridSubmitResult verdict);

    QStringList roots_;
    RootSet rootSet_;
    std::unique_ptr<WeightedRootSampler> sampler_;
    std::unique_ptr<GridEngine> engine_;
};

}  // namespace app
