#pragma once
// The letter swap round: a family of three-letter roots that agree in two places and differ in
// the third. The player fills the blank from an alphabet pad; every letter that makes a root of
// the family scores once, every letter that makes none is charged. A tap is judged at once and
// shown for 260 ms, while the pad stays open: a new tap restarts that window and only the latest
// tap's after-step (turn, goal) runs. A hint rules out pad letters that make no root.

#include "app/presentation/games/engine/swap_engine.h"
#include "app/presentation/games/shared/arcade_widgets.h"
#include "app/presentation/games/shared/topics_round.controller.h"

#include <QSet>

#include <array>
#include <memory>
#include <optional>

namespace app {

class SwapGameController : public ConfiguredRound<TopicsRoundOf<SwapEngine, SwapRound, SwapFamily>, SwapConfig> {
    Q_OBJECT
public:
    static constexpr qint64 kFeedbackMs = 260;

    SwapGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<RootTopicsService> topics,
                       std::shared_ptr<GameScoresService> scores, QObject* parent = nullptr);

    platform::Rx<QSet<QString>> wrongLetters;
    platform::Rx<QSet<QString>> ruledOutLetters;
    platform::Rx<int> wrongTaps{0};
    platform::Rx<RoundStage> stage{RoundStage::required};
    platform::Rx<QString> tappedLetter;
    platform::Rx<std::optional<SwapTapResult>> tapResult;

    const SwapFamily* family() const { return round.peek() ? &round.peek()->family : nullptr; }
    QStringList letters() const { return round.peek() ? round.peek()->pad : QStringList{}; }
    int targetCount() const { return round.peek() ? round.peek()->answerCount() : 0; }
    int goalCount() const;
    int bonusFound() const;
    QSet<QString> solvedLetters() const;
    int varyingIndex() const { return family() ? family()->varyingPosition : 0; }
    std::array<QString, 3> pattern() const;
    // The varying letter of the root selected in the solutions review.
    QString selectedLetter() const;
    // "بدّل الحرف الأول" and its kin, after the family type when there is one.
    QString familyLine() const;
    bool hasMetRequirement() const { return stage.peek() == RoundStage::bonus; }
    bool canEndRoundEarly() const override;
    int starsEarned() const override;

    void onLetterTap(const QString& letter);

protected:
    QList<SwapFamily> materialFrom(const RootTopicsService& topics) const override { return SwapEngine::familiesFrom(topics.swapGroups()); }
    void resetDeal() override;
    void dealRound() override;
    void clearLiveFeedback() override;
    bool goalReached() const override;
    RecordFigures recordFigures() const override;
    void appendReportKeys(RoundProperties& properties, bool reachedGoal) const override;
    std::optional<QString> hintSentence() override;
    QString nothingLeftMessage() const override;
    void hintBought() override;
    void afterMeaningQuestion() override { afterTap(SwapTapResult::accepted); }
    QStringList dealAnswers() const override;

private:
    void afterTap(SwapTapResult result);

    std::optional<SwapHint> pendingHint_;
};

}  // namespace app
