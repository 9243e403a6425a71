#pragma once
// Two to four teams sharing one screen and taking turns, as a part of the game controller: each
// team's balance, turns taken and parked streak, the verdict of the last turn, and the rule that
// a round ending on the clock waits until every team has had as many turns. It overrides the
// round's point operations so that a team's balance moves with the round score; with one player
// every team operation does nothing.

#include "app/presentation/games/shared/round_points_tracking.h"

#include <QColor>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace app {

struct GamePlayerIdentity {
    QString name;
    QColor color;
    QColor deepColor;
    static const std::array<GamePlayerIdentity, 4>& all();
};

struct TurnVerdict {
    int player = 0;
    bool solved = false;
    QString root;
    int points = 0;
    int serial = 0;
    bool operator==(const TurnVerdict&) const = default;
};

class MultiTeamRound : public virtual RoundPointsTracking {
public:
    static constexpr int kStartingBalance = 10;

    platform::Rx<int> players{1};
    platform::Rx<int> turn{0};
    platform::Rx<QList<int>> balances;
    platform::Rx<QList<int>> turnsTaken;
    platform::Rx<QList<int>> parkedStreaks;
    platform::Rx<std::optional<TurnVerdict>> lastVerdict;
    int verdictSerial = 0;
    platform::Rx<bool> evenOutPending{false};
    std::function<void()> onEvenedOut;

    void configurePlayers(int count);
    void resetPlayers();
    void passTurn();
    void markTurnResult(bool solved, int points, const QString& root = {});

    bool isDuel() const { return players.peek() > 1; }
    const GamePlayerIdentity& activePlayer() const;
    std::optional<QString> turnName() const;
    std::optional<QColor> turnColor() const;
    std::optional<QColor> publishTurnTint();
    int balanceOf(int index) const;
    int hudScore() const;
    int winningBalance() const;
    std::optional<int> leadingPlayer() const;
    std::optional<QString> duelResultLine() const;

    void awardPoints(int points) override;
    void chargePoints(int points) override;
    void awardRoundBonus(int points) override;
    int bumpStreak(int base = 10) override;
    void breakStreak() override;
    // In team mode a hint the current team cannot afford is refused (none, nothing charged).
    std::optional<int> buyHint(int index) override;
    void creditCurrentPlayer(int amount);
    void creditEveryPlayer(int amount);

    bool turnsAreEven() const;
    bool mayEndOnClock();
    int evenRoundLength(int length) const;

private:
    void parkStreak();
    int teamCount() const;
};

}  // namespace app
