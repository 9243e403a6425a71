#pragma once
// The root builder round: a tray of 7 to 9 letters; three pressed tiles spell a word, and every
// three-letter root the tray can spell scores once. A round has a goal; a timed round goes on
// after it as bonus time (which alone offers the early end), an untimed one ends at the goal. A
// rejected word shakes the slots for 300 ms.

#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/game_round.controller.h"

#include <memory>
#include <optional>

namespace app {

using BuilderPhase = RoundPhase;

class BuilderGameController : public GameRoundController {
    Q_OBJECT
public:
    static constexpr qint64 kRejectMs = 300;
    static constexpr int kWordLength = 3;

    BuilderGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores, QObject* parent = nullptr);

    platform::Rx<GameDifficulty> difficulty{GameDifficulty::easy};
    platform::Rx<std::optional<BuilderRound>> round;
    platform::Rx<QList<int>> selection;
    platform::Rx<RoundStage> stage{RoundStage::required};
    platform::Rx<std::optional<int>> shakeTick;
    int rejectCount = 0;

    void configure(const GameSetupResult& setup) override;
    BuilderConfig config() const { return BuilderConfig::of(difficulty.peek()); }
    bool isUntimedRound() const { return config().durationSeconds < 1; }
    int targetCount() const { return round.peek() ? round.peek()->solutions.size() : 0; }
    int goalCount() const;
    int bonusFound() const;
    bool hasMetRequirement() const { return stage.peek() == RoundStage::bonus; }
    QString currentWord() const;
    bool canEndRoundEarly() const override;
    bool hasDeal() const override { return round.peek().has_value(); }
    int starsEarned() const override;

    void toggleSlot(int index);
    void clearSelection() { selection = QList<int>{}; }

protected:
    bool buildEngine() override;
    bool hasEngine() const override { return engine_ != nullptr; }
    void resetDeal() override;
    void dealRound() override;
    int roundLengthSeconds() const override { return config().durationSeconds; }
    bool goalReached() const override { return foundRoots.peek().size() >= goalCount(); }
    void appendReportKeys(RoundProperties& properties, bool reachedGoal) const override;
    bool newBestNeedsOpen() const override { return false; }
    std::optional<QString> hintSentence() override;
    QString nothingLeftMessage() const override;
    void afterMeaningQuestion() override { afterBuild(); }
    QList<int> solutionPathFor(const QString& root) const override;
    QStringList dealAnswers() const override;
    QString meaningOf(const QString& root) const override;

private:
    void submit();
    void afterBuild();
    void checkGoalReached();

    QStringList roots_;
    RootSet rootSet_;
    std::unique_ptr<WeightedRootSampler> sampler_;
    std::unique_ptr<BuilderEngine> engine_;
};

}  // namespace app
