#pragma once
// The word wheel round: 6, 7 or 9 letters on a circle; three traced letters spell a word, and every
// three-letter root the wheel spells in the traced order scores once. A round has a goal; a timed
// round goes on after it as bonus time (with the early end), an untimed one ends at the goal. On
// the hard level a root and its reversal count once. Every traced word holds its verdict 250 ms.

#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_round.controller.h"

#include <memory>
#include <optional>

namespace app {

using CirclePhase = RoundPhase;

class CircleGameController : public GameRoundController {
    Q_OBJECT
public:
    static constexpr qint64 kVerdictMs = 250;
    static constexpr int kWordLength = 3;

    CircleGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores, QObject* parent = nullptr);

    platform::Rx<GameDifficulty> difficulty{GameDifficulty::easy};
    platform::Rx<std::optional<CircleRound>> round;
    platform::Rx<QList<int>> path;
    platform::Rx<std::optional<CircleSubmitResult>> lastResult;
    platform::Rx<RoundStage> stage{RoundStage::required};

    void configure(const GameSetupResult& setup) override;
    CircleConfig config() const { return CircleConfig::of(difficulty.peek()); }
    bool isUntimedRound() const { return config().durationSeconds < 1; }
    int targetCount() const;
    int goalCount() const;
    int bonusFound() const;
    bool hasMetRequirement() const { return stage.peek() == RoundStage::bonus; }
    bool canEndRoundEarly() const override;
    bool hasDeal() const override { return round.peek().has_value(); }
    QStringList missedSolutions() const override;
    int starsEarned() const override;

    void onNodeEntered(int position);
    void clearPath();

protected:
    bool buildEngine() override;
    bool hasEngine() const override { return engine_ != nullptr; }
    void resetDeal() override;
    void dealRound() override;
    int roundLengthSeconds() const override { return config().durationSeconds; }
    bool goalReached() const override { return foundRoots.peek().size() >= goalCount(); }
    void appendReportKeys(RoundProperties& properties, bool reachedGoal) const override;
    bool checksGeneration() const override { return false; }
    qint64 fallbackDurationMs() const override { return qint64(config().durationSeconds) * 1000; }
    std::optional<QString> hintSentence() override;
    QString nothingLeftMessage() const override;
    void afterMeaningQuestion() override { afterSubmit(CircleSubmitResult::accepted); }
    QList<int> solutionPathFor(const QString& root) const override;
    QStringList dealAnswers() const override;

private:
    void submit();
    void afterSubmit(CircleSubmitResult verdict);
    QString reversed(const QString& root) const;

    QStringList roots_;
    RootSet rootSet_;
    std::unique_ptr<WeightedRootSampler> sampler_;
    std::unique_ptr<CircleEngine> engine_;
};

}  // namespace app
