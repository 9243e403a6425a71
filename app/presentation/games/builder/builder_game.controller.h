#pragma once
// The root builder round: a tray of 7 to 9 letters; three pressed tiles spell a word, and every
// three-letter root the tray can spell scores once. A round has a goal; a timed round goes on
// after it as bonus time (which alone offers the early end), an untimed one ends at the goal. A
// rejected word shakes the slots for 300 ms.

#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/shared/root_deal_game.h"

#include <optional>

namespace app {

using BuilderPhase = RoundPhase;

class BuilderGameController : public RootDealGame<BuilderEngine, BuilderRound, BuilderConfig> {
    Q_OBJECT
public:
    static constexpr qint64 kRejectMs = 300;

    BuilderGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores, QObject* parent = nullptr);

    platform::Rx<QList<int>> selection;
    platform::Rx<std::optional<int>> shakeTick;
    int rejectCount = 0;

    QString currentWord() const;

    void toggleSlot(int index);
    void clearSelection() { selection = QList<int>{}; }

protected:
    void resetDeal() override;
    void appendReportKeys(RoundProperties& properties, bool reachedGoal) const override;
    bool newBestNeedsOpen() const override { return false; }
    // A round that never started reports no duration.
    qint64 fallbackDurationMs() const override { return 0; }
    std::optional<QString> hintSentence() override;
    void afterMeaningQuestion() override { afterBuild(); }
    QList<int> solutionPathFor(const QString& root) const override;
    QString meaningOf(const QString& root) const override;

private:
    void submit();
    void afterBuild();
};

}  // namespace app
