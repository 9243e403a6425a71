#pragma once
// The Quranic sort round: a short pile of three-letter roots, some of the Quran and some not,
// shown one at a time and put into one of two boxes. Each placement is judged at once and held
// for a moment with the answer and the root's meaning; a card of the Quran may then ask its
// meaning. The score is always recomputed from the round's counters, so that wrong answers and
// hints can run below zero without the shown score doing so. Each card is one team's turn.

#include "app/presentation/games/engine/quranic_sort_engine.h"
#include "app/presentation/games/shared/dealt_round.controller.h"

#include <memory>
#include <optional>

namespace app {

using QuranicPhase = RoundPhase;

class QuranicGameController : public DealtRoundOf<QuranicSortEngine, QuranicSortRound> {
    Q_OBJECT
public:
    static constexpr qint64 kRevealMs = 720;
    static constexpr int kRightPoints = 10;
    static constexpr int kWrongPoints = 3;
    static constexpr const char* kNotInQuran = "لم يرد في القرآن";
    static constexpr const char* kInQuran = "ورد في القرآن";

    QuranicGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores,
                          QObject* parent = nullptr);

    static QuranicSortConfig configFor(GameDifficulty d);
    QuranicSortConfig config() const { return configFor(difficultyChoice()); }
    GameDifficulty difficulty() const { return difficultyChoice(); }

    platform::Rx<int> cardIndex{0};
    platform::Rx<QList<bool>> placements;
    platform::Rx<std::optional<bool>> revealedPlacement;
    platform::Rx<std::optional<bool>> revealedVerdict;
    platform::Rx<bool> showingRecap{false};

    QList<QuranicCard> cards() const { return round.peek() ? round.peek()->cards : QList<QuranicCard>{}; }
    int cardCount() const { return int(cards().size()); }
    std::optional<QuranicCard> currentCard() const;
    std::optional<QuranicCard> lastSettledCard() const;
    bool isRevealing() const { return revealedPlacement.peek().has_value(); }
    int settledCount() const;
    int correctCount() const;
    int wrongCount() const { return settledCount() - correctCount(); }
    int quranicDealt() const { return round.peek() ? round.peek()->quranicCount() : 0; }
    int placedInQuran() const { return int(placements.peek().count(true)); }
    int placedOutsideQuran() const { return int(placements.peek().count(false)); }
    // Per card: whether it was put in the right box; none while it is not sorted.
    QList<std::optional<bool>> verdicts() const;
    QStringList solvedQuranicRoots() const;
    QStringList missedQuranicRoots() const;
    int starsEarned() const override;

    // The counters the score is made of (plain).
    int hintCharges() const { return hintCharges_; }
    int streakBonus() const { return streakBonus_; }
    int timeBonus() const { return timeBonus_; }
    int meaningPoints() const { return meaningPoints_; }

    // true: the box of roots that occur in the Quran.
    void place(bool inQuran);
    void takeHint() override;
    void openRecap();
    void closeRecap();
    // The end buttons' and the end sheet's review opens the recap.
    void openSolutions() override { openRecap(); }
    QString explanationFor(const QuranicCard& card) const;
    QStringList missedSolutions() const override { return missedQuranicRoots(); }

    // The meaning question's points go through the counters as well.
    void awardPoints(int points) override;
    void chargePoints(int points) override;

protected:
    QCoro::Task<bool> loadGameData() override;
    bool buildEngine() override;
    void resetDeal() override;
    void dealRound() override;
    int roundLengthSeconds() const override { return config().durationSeconds; }
    void clearLiveFeedback() override;
    bool goalReached() const override;
    void applyEndBonuses(bool completed) override;
    RecordFigures recordFigures() const override;
    void appendReportKeys(RoundProperties& properties, bool completed) const override;
    bool endsOnlyWhileOpen() const override { return true; }
    QString nothingLeftMessage() const override { return QuranicSortEngine::hintFor({}); }
    void meaningContinuation() override { nextCard(); }
    QStringList dealAnswers() const override;

private:
    void recomputeScore();
    int rawScore() const;
    int earnedBeforeClock() const { return std::max(rawScore() - timeBonus_, 0); }
    void advance();
    void nextCard();

    QStringList nonQuranic_;
    int hintCharges_ = 0;
    int streakBonus_ = 0;
    int timeBonus_ = 0;
    int meaningPoints_ = 0;
};

}  // namespace app
