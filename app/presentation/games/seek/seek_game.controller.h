#pragma once
// The root seek round: a short list of target roots, one board per target on which the target's
// letters lie along a chain of neighbouring cells among decoys. Tracing the chain finds the root
// and opens the next board, until the targets run out (the goal) or the clock does. A hint lights
// the chain's first cell, paid once per board; a missed target is lit in gold at the end.

#include "app/presentation/games/engine/seek_engine.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/dealt_round.controller.h"

#include <QMap>

#include <memory>
#include <optional>

namespace app {

using SeekPhase = RoundPhase;

class SeekGameController : public ConfiguredRound<EngineRoundOf<SeekEngine>, SeekConfig> {
    Q_OBJECT
public:
    static constexpr qint64 kVerdictMs = 260;
    // Below this many three-letter roots with a meaning, targets come from every three-letter root.
    static constexpr int kMeaningPoolFloor = 24;

    SeekGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores, QObject* parent = nullptr);

    platform::Rx<QStringList> targets;
    platform::Rx<int> targetIndex{0};
    platform::Rx<std::optional<SeekBoard>> board;
    platform::Rx<QList<int>> path;
    platform::Rx<int> wrongAttempts{0};
    platform::Rx<QString> targetMeaning;
    platform::Rx<std::optional<int>> shownHintCell;
    platform::Rx<std::optional<SeekSubmitResult>> lastResult;
    platform::Rx<QList<int>> revealedPath;
    // Every board dealt this round, by target.
    QMap<QString, SeekBoard> boardsByTarget;

    int size() const { return board.peek() ? board.peek()->size : config().boardSize; }
    QString targetRoot() const;
    int goalCount() const { return requiredRootsFor(config().targetCount, int(targets.peek().size())); }
    QStringList missedTargets() const;
    QStringList missedSolutions() const override { return missedTargets(); }
    int starsEarned() const override;
    // The board the selected review root was (or would have been) found on.
    std::optional<SeekBoard> selectedSolutionBoard() const;
    std::optional<SeekBoard> visibleBoard() const;
    bool hasDeal() const override { return board.peek().has_value(); }
    // The roots targets are dealt from (tests read it).
    const QStringList& seekPool() const { return seekPool_; }

    void onCellEntered(int cell);
    void clearPath();
    void takeHint() override;

protected:
    bool buildEngine() override;
    void resetDeal() override;
    void dealRound() override;
    void clearLiveFeedback() override;
    bool goalReached() const override { return foundRoots.peek().size() >= goalCount(); }
    void applyEndBonuses(bool reachedGoal) override;
    RecordFigures recordFigures() const override;
    void appendReportKeys(RoundProperties& properties, bool reachedGoal) const override;
    QString nothingLeftMessage() const override { return QStringLiteral("لا يوجد تلميح لهذه اللوحة"); }
    void afterMeaningQuestion() override { afterSubmit(true); }
    QList<int> solutionPathFor(const QString& root) const override;
    QStringList dealAnswers() const override { return targets.peek(); }

private:
    void dealCurrentTarget();
    void submit();
    void afterSubmit(bool correct);

    QStringList seekPool_;
    std::unique_ptr<WeightedRootSampler> sampler_;
};

}  // namespace app
