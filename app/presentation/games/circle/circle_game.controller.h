#pragma once
// The word wheel round: 6, 7 or 9 letters on a circle; three traced letters spell a word, and every
// three-letter root the wheel spells in the traced order scores once. A round has a goal; a timed
// round goes on after it as bonus time (with the early end), an untimed one ends at the goal. On
// the hard level a root and its reversal count once. Every traced word holds its verdict 250 ms.

#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/shared/root_deal_game.h"

#include <optional>

namespace app {

using CirclePhase = RoundPhase;

class CircleGameController : public RootDealGame<CircleEngine, CircleRound, CircleConfig> {
    Q_OBJECT
public:
    static constexpr qint64 kVerdictMs = 250;

    CircleGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores, QObject* parent = nullptr);

    platform::Rx<QList<int>> path;
    platform::Rx<std::optional<CircleSubmitResult>> lastResult;

    int targetCount() const override;
    QStringList missedSolutions() const override;

    void onNodeEntered(int position);
    void clearPath();

protected:
    void resetDeal() override;
    void appendReportKeys(RoundProperties& properties, bool reachedGoal) const override;
    bool checksGeneration() const override { return false; }
    std::optional<QString> hintSentence() override;
    void afterMeaningQuestion() override { afterSubmit(CircleSubmitResult::accepted); }
    QList<int> solutionPathFor(const QString& root) const override;

private:
    void submit();
    void afterSubmit(CircleSubmitResult verdict);
    // Of these roots, the ones still to trace: on a level where a root and its reversal count
    // once, a root whose reversal was found is not among them.
    template <class Roots>
    QStringList stillToTrace(const Roots& roots) const;
};

}  // namespace app
