/*
 * Keeps the books of teams that share one round: balances, turns taken and parked streaks are
 * lists indexed by team, and turn picks the current one. The point operations run the base version
 * for the round and then move the balance of the current team, or of every team for a round bonus.
 * passTurn() ends a turn: it parks the streak, counts the turn, loads the next team's streak and
 * may release a round that is waiting to end. configurePlayers() has to come before
 * resetPlayers(), which sizes the lists by the player count.
 */
#include "app/presentation/games/shared/multi_team_round.h"

#include "app/presentation/games/shared/game_economy.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "app/presentation/games/shared/game_turn_tint.h"

#include <algorithm>

namespace app {

const std::array<GamePlayerIdentity, 4>& GamePlayerIdentity::all() {
    // Built at the first call and kept until the program ends, so the references that
    // activePlayer() returns stay valid.
    static const std::array<GamePlayerIdentity, 4> identities = {{
        {QStringLiteral("الفريق الأول"), QColor::fromRgba(0xFF4FA8F7), QColor::fromRgba(0xFF1B6FC4)},
        {QStringLiteral("الفريق الثاني"), QColor::fromRgba(0xFFFF9642), QColor::fromRgba(0xFFC05F12)},
        {QStringLiteral("الفريق الثالث"), QColor::fromRgba(0xFFC77DFF), QColor::fromRgba(0xFF7B3FBF)},
        {QStringLiteral("الفريق الرابع"), QColor::fromRgba(0xFFA3E635), QColor::fromRgba(0xFF5F8214)},
    }};
    return identities;
}

// players is public and can be set without configurePlayers(), so the range is enforced here as
// well: 0 gives 1 and 6 gives 4.
int MultiTeamRound::teamCount() const { return std::clamp(players.peek(), 1, 4); }

void MultiTeamRound::configurePlayers(int count) {
    players = std::clamp(count, 1, 4);
    publishTurnTint();
}

void MultiTeamRound::resetPlayers() {
    const int c = teamCount();
    turn = 0;
    balances = QList<int>(c, kStartingBalance);
    turnsTaken = QList<int>(c, 0);
    parkedStreaks = QList<int>(c, 0);
    lastVerdict = std::nullopt;
    evenOutPending = false;
    verdictSerial = 0;
    // The tint follows turn, so it is published after turn is back at 0.
    publishTurnTint();
}

// Copies the running streak into the slot of the team whose turn it is. It must run before turn
// moves on, or the streak would land with the next team.
void MultiTeamRound::parkStreak() {
    if (!isDuel() || parkedStreaks.peek().isEmpty()) return;
    QList<int> parked = parkedStreaks.peek();
    parked[turn.peek() % parked.size()] = streak.peek();
    parkedStreaks = parked;
}

void MultiTeamRound::passTurn() {
    if (!isDuel() || balances.peek().isEmpty()) return;
    const int n = int(balances.peek().size());
    parkStreak();
    QList<int> taken = turnsTaken.peek();
    // A turn is counted only when the list has one entry for each balance, which keeps the index
    // below in range.
    if (taken.size() == n) {
        taken[turn.peek() % n] += 1;
        turnsTaken = taken;
    }
    // With three teams the turn runs 0, 1, 2 and back to 0.
    turn = (turn.peek() + 1) % n;
    const QList<int>& parked = parkedStreaks.peek();
    streak = parked.isEmpty() ? 0 : parked.at(turn.peek() % parked.size());
    publishTurnTint();
    playGameHaptic(GameHaptic::turnHandover);
    // Checked last, when turn and streak already belong to the next team. If the clock ran out at
    // 3 and 2 turns, the second team's pass makes it 3 and 3 and the callback runs; the flag is
    // cleared first, so one request gives one call.
    if (evenOutPending.peek() && turnsAreEven()) {
        evenOutPending = false;
        if (onEvenedOut) onEvenedOut();
    }
}

void MultiTeamRound::markTurnResult(bool solved, int points, const QString& root) {
    if (!isDuel()) return;
    // Takes the team from turn, so it has to be called before passTurn(). The serial makes two
    // otherwise equal results in a row compare as different.
    lastVerdict = TurnVerdict{turn.peek(), solved, root, points, verdictSerial};
    verdictSerial += 1;
}

const GamePlayerIdentity& MultiTeamRound::activePlayer() const { return GamePlayerIdentity::all()[turn.peek() % 4]; }

std::optional<QString> MultiTeamRound::turnName() const {
    if (players.peek() < 2) return std::nullopt;
    return activePlayer().name;
}

std::optional<QColor> MultiTeamRound::turnColor() const {
    if (players.peek() < 2) return std::nullopt;
    return activePlayer().color;
}

// With one player the colour is none, and publishing it clears a tint left from an earlier round.
std::optional<QColor> MultiTeamRound::publishTurnTint() {
    const std::optional<QColor> color = turnColor();
    gameTurnTint() = color;
    return color;
}

// An index out of range gives 0, which also covers the time before resetPlayers() has filled the
// list.
int MultiTeamRound::balanceOf(int index) const {
    const QList<int>& list = balances.peek();
    return index >= 0 && index < list.size() ? list.at(index) : 0;
}

int MultiTeamRound::hudScore() const { return players.peek() < 2 ? score().peek() : balanceOf(turn.peek()); }

int MultiTeamRound::winningBalance() const {
    const QList<int>& list = balances.peek();
    if (players.peek() <= 1 || list.isEmpty()) return 0;
    return *std::max_element(list.cbegin(), list.cend());
}

std::optional<int> MultiTeamRound::leadingPlayer() const {
    const QList<int>& list = balances.peek();
    if (players.peek() <= 1 || list.isEmpty()) return std::nullopt;
    const int top = *std::max_element(list.cbegin(), list.cend());
    // A shared top has no leader: 20, 20 and 5 give none, while 20, 15 and 5 give index 0.
    if (list.count(top) != 1) return std::nullopt;
    return int(list.indexOf(top));
}

// There are three outcomes: all level, some sharing the top, or one winner. Balances of 20, 35 and
// 10 name the second team with 35 against 20 and 10; 30, 30 and 10 name the first two as tied.
std::optional<QString> MultiTeamRound::duelResultLine() const {
    if (players.peek() < 2) return std::nullopt;
    const QList<int>& list = balances.peek();
    if (list.isEmpty()) return std::nullopt;
    const int top = winningBalance();
    if (list.count(top) == list.size())
        return QStringLiteral("تعادل — ") + gameNumber(top) + QStringLiteral(" لكل فريق");
    const auto& identities = GamePlayerIdentity::all();
    const std::optional<int> leader = leadingPlayer();
    if (!leader) {
        // Some teams, not all, share the top: name them, never a leader that does not exist.
        QStringList tied;
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i) == top) tied << identities[i % 4].name;
        return QStringLiteral("تعادل في الصدارة بين ") + tied.join(QStringLiteral(" و")) + QStringLiteral(" بـ") + gameNumber(top);
    }
    QList<int> others;
    for (int i = 0; i < list.size(); ++i)
        if (i != *leader) others << list.at(i);
    std::sort(others.begin(), others.end(), std::greater<int>());
    QStringList texts;
    for (int v : others) texts << gameNumber(v);
    return QStringLiteral("فاز ") + identities[*leader % 4].name + QStringLiteral(" بـ") + gameNumber(top) + QStringLiteral(" مقابل ") +
           texts.join(QStringLiteral(" و"));
}

// A negative amount is a charge. The sum has no floor here, so a balance can go below zero.
void MultiTeamRound::creditCurrentPlayer(int amount) {
    if (!isDuel() || amount == 0 || balances.peek().isEmpty()) return;
    QList<int> list = balances.peek();
    list[turn.peek() % list.size()] += amount;
    balances = list;
}

void MultiTeamRound::creditEveryPlayer(int amount) {
    if (!isDuel() || amount == 0 || balances.peek().isEmpty()) return;
    QList<int> list = balances.peek();
    for (int& b : list) b += amount;
    balances = list;
}

void MultiTeamRound::awardPoints(int points) {
    RoundPointsTracking::awardPoints(points);
    creditCurrentPlayer(points);
}

void MultiTeamRound::chargePoints(int points) {
    RoundPointsTracking::chargePoints(points);
    creditCurrentPlayer(-points);
}

void MultiTeamRound::awardRoundBonus(int points) {
    RoundPointsTracking::awardRoundBonus(points);
    creditEveryPlayer(points);
}

int MultiTeamRound::bumpStreak(int base) {
    const int award = RoundPointsTracking::bumpStreak(base);
    // Parked at once, so parkedStreaks is also right for the current team during its turn and not
    // only after a pass.
    parkStreak();
    return award;
}

void MultiTeamRound::breakStreak() {
    RoundPointsTracking::breakStreak();
    parkStreak();
}

std::optional<int> MultiTeamRound::buyHint(int index) {
    if (!isDuel()) return RoundPointsTracking::buyHint(index);
    const int cost = GameEconomy::hintCost(index);
    // The lower bound of 1 avoids a division by zero while there are no balances. A team holding
    // exactly the cost can still buy.
    if (balanceOf(turn.peek() % std::max<int>(1, int(balances.peek().size()))) < cost) return std::nullopt;
    chargePoints(cost);
    playGameSound(GameSound::hint);
    return cost;
}

// One player or an empty list counts as even. Turns of 2, 2 and 2 are even, 3, 2 and 2 are not.
bool MultiTeamRound::turnsAreEven() const {
    const QList<int>& taken = turnsTaken.peek();
    if (players.peek() <= 1 || taken.isEmpty()) return true;
    return taken.count(taken.first()) == taken.size();
}

// More than a question: a false result also records the request in evenOutPending. The caller then
// keeps the round going until passTurn() runs onEvenedOut.
bool MultiTeamRound::mayEndOnClock() {
    if (turnsAreEven()) return true;
    evenOutPending = true;
    return false;
}

int MultiTeamRound::evenRoundLength(int length) const {
    if (players.peek() <= 1) return length;
    const int c = teamCount();
    // Rounds up to a whole number of turns for each team: length 10 with 3 teams gives 12 / 3 * 3
    // = 12, and 12 stays 12.
    return (length + c - 1) / c * c;
}

}  // namespace app
