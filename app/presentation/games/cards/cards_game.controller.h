#pragma once
// The letter cards round: a hand of letter cards and a face-down pile. Three cards picked in
// order that spell a root are laid, leave the hand and are replaced from the pile's top; a wrong
// lay holds its cards for 300 ms, costs 3 and ends the turn. The aim is to spend the pile before
// the clock runs out; a hand with no root can be exchanged for three cards of the pile. Between
// teams the pile is sized so that every team lays equally often.

#include "app/presentation/games/engine/card_engines.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/dealt_round.controller.h"

#include <memory>
#include <optional>

namespace app {

class CardsGameController : public LevelledRound<EngineRoundOf<CardsEngine>> {
    Q_OBJECT
public:
    static constexpr int kLayCards = 3;
    static constexpr qint64 kWrongLayMs = 300;
    static constexpr int kMaxOwedTurns = 4;

    CardsGameController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores, QObject* parent = nullptr);

    platform::Rx<QList<LetterCard>> hand;
    platform::Rx<QList<LetterCard>> pile;  // its end is the top
    platform::Rx<QList<int>> selection;     // card ids in the order picked
    platform::Rx<std::optional<int>> shakeTick;
    platform::Rx<bool> clearedDeck{false};
    int wrongLays = 0;
    // The roots laid this round, in order (a root laid twice stands twice).
    const QStringList& laidRoots() const { return foundRoots.peek(); }

    void configure(const GameSetupResult& setup) override;
    // The level's configuration, its pile fitted to the team count.
    CardsConfig config() const;
    static CardsConfig configFor(GameDifficulty difficulty, int teams);
    bool isPileSpent() const;
    bool isStuck() const;
    int cardsLeft() const { return int(pile.peek().size()); }
    bool hasDeal() const override { return dealSerial.peek() > 0; }
    int starsEarned() const override;

    void toggleCard(int id);
    void clearSelection() { selection = QList<int>{}; }
    void redeal();

protected:
    bool buildEngine() override;
    void resetDeal() override;
    void dealRound() override;
    int roundLengthSeconds() const override { return config().durationSeconds; }
    void applyEndBonuses(bool reachedGoal) override;
    RecordFigures recordFigures() const override;
    void appendReportKeys(RoundProperties& properties, bool reachedGoal) const override;
    void meaningContinuation() override { afterLay(); }
    QStringList dealAnswers() const override { return {}; }

private:
    void lay();
    void afterLay();
    void refill(QList<LetterCard>& hand, QList<LetterCard>& pile) const;
    void closeOwedTurns();

    QStringList roots_;
    RootSet rootSet_;
    std::unique_ptr<WeightedRootSampler> sampler_;
};

}  // namespace app
