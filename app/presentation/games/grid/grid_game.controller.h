#pragma once
// The root grid round: a square of letters in which three neighbouring cells (across, down or
// diagonally) traced in order spell a root. A round has a goal; a timed round goes on after it in
// bonus time (with the early end), an untimed one ends at the goal. Every traced word holds its
// verdict 250 ms before the board takes input again.

#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/shared/root_deal_game.h"

#include <optional>

namespace app {

using GridPhase = RoundPhase;

class GridGameController : public RootDealGame<GridEngine, GridRound, GridConfig> {
    Q_OBJECT
public:
    static constexpr qint64 kVerdictMs = 250;

    GridGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores, QObject* parent = nullptr);

    platform::Rx<QList<int>> path;
    platform::Rx<std::optional<GridSubmitResult>> submitResult;

    int size() const { return round.peek() ? round.peek()->size : config().size; }

    // From the board: a cell under the pointer, and a trace that ended unfinished.
    void onCellEntered(int cell);
    void clearPath();

protected:
    void resetDeal() override;
    void appendReportKeys(RoundProperties& properties, bool reachedGoal) const override;
    bool newBestNeedsOpen() const override { return true; }
    std::optional<QString> hintSentence() override;
    void afterMeaningQuestion() override { afterSubmit(GridSubmitResult::accepted); }
    QList<int> solutionPathFor(const QString& root) const override;

private:
    void submit();
    void afterSubmit(GridSubmitResult verdict);
};

}  // namespace app
