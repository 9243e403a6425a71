#pragma once
// The memory pairs round: face-down cards, two per root, turned two at a time. Two cards of one
// root stay up (and show its meaning); two different roots show for the level's delay and turn
// back. Clearing the board wins the round; every attempt is one team turn, and the board holds a
// multiple of the team count of pairs. A hint makes one pair glow for a moment.

#include "app/presentation/games/engine/card_engines.h"
#include "app/presentation/games/shared/dealt_round.controller.h"

#include <QSet>

#include <memory>
#include <optional>

namespace app {

using MemoryPhase = RoundPhase;

class MemoryGameController : public LevelledRound<DealtRoundOf<MemoryEngine, MemoryRound>> {
    Q_OBJECT
public:
    static constexpr int kMatchBase = 20;
    static constexpr qint64 kQuestionDelayMs = 520;
    static constexpr qint64 kHintGlowMs = 900;
    static constexpr qint64 kClearedPulseGapMs = 80;
    static constexpr int kAccuracyPoints = 5;
    static constexpr int kMostOwedTurns = 4;

    MemoryGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores, QObject* parent = nullptr);

    platform::Rx<QList<int>> faceUpCards;
    platform::Rx<QSet<int>> matchedPairs;
    platform::Rx<QSet<int>> hintedCards;
    platform::Rx<int> attempts{0};
    platform::Rx<std::optional<int>> missTrigger;
    platform::Rx<bool> isBusy{false};

    // The level's set-up with the pairs rounded up to a multiple of the team count.
    MemoryConfig config() const;
    int pairCount() const { return round.peek() ? round.peek()->pairCount : config().pairs; }
    bool isBoardClear() const { return pairCount() > 0 && matchedPairs.peek().size() >= pairCount(); }
    bool isFaceUp(int cardId) const;
    std::optional<int> selectedPairId() const;
    QStringList missedSolutions() const override;
    int starsEarned() const override;

    void onCardTap(int cardId);
    void takeHint() override;

protected:
    bool buildEngine() override;
    void resetDeal() override;
    void dealRound() override;
    int roundLengthSeconds() const override { return config().durationSeconds; }
    void cancelGameTimers() override;
    void clearLiveFeedback() override;
    bool goalReached() const override { return isBoardClear(); }
    void applyEndBonuses(bool cleared) override;
    void playEndHaptic(bool cleared) override;
    RecordFigures recordFigures() const override;
    void appendReportKeys(RoundProperties& properties, bool cleared) const override;
    QString nothingLeftMessage() const override { return QStringLiteral("لم يتبقَّ زوج — أحسنت!"); }
    void meaningContinuation() override;
    QStringList dealAnswers() const override;

private:
    void rejectPair();
    void bankPair(const MemoryCard& card);
    void askAboutBankedPair(const QString& root);
    void finishAttempt();
    void closeOwedTurns();

    ClockTimer hintGlowTimer{this};
    ClockTimer questionDelayTimer{this};
    ClockTimer pulseTimer{this};
    int missCount_ = 0;
};

}  // namespace app
