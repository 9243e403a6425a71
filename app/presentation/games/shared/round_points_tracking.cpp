/*
 * Keeps a running round's score, overdraft and streaks through small operations that build on one
 * another. Wrong answers and hints both take their points through chargePoints, and roundNet
 * subtracts what the score could not cover.
 */
#include "app/presentation/games/shared/round_points_tracking.h"

#include "app/infrastructure/services/game_sound.service.h"
#include "app/presentation/games/shared/game_economy.h"
#include "app/presentation/games/shared/game_helpers.h"

#include <algorithm>

namespace app {

void RoundPointsTracking::resetRoundPoints() {
    score() = 0;
    overdraft = 0;
    streak = 0;
    bestStreak = 0;
}

void RoundPointsTracking::awardPoints(int points) { score() = score().peek() + points; }

void RoundPointsTracking::awardRoundBonus(int points) {
    if (points != 0) score() = score().peek() + points;
}

// With a score of 2, a charge of 5 takes 2, leaves the score at 0 and adds 3 to the overdraft, so
// roundNet gives -3.
void RoundPointsTracking::chargePoints(int points) {
    if (points <= 0) return;
    const int available = std::max(score().peek(), 0);
    const int taken = std::min(points, available);
    score() = available - taken;
    overdraft += points - taken;
}

void RoundPointsTracking::chargeWrongAnswer() {
    chargePoints(3);
    breakStreak();
    playGameSound(GameSound::wrong);
}

// The streak grows before the award is worked out, so the award is for the new length.
int RoundPointsTracking::bumpStreak(int base) {
    streak = streak.peek() + 1;
    if (bestStreak.peek() < streak.peek()) bestStreak = streak.peek();
    return GameEconomy::awardForStreak(streak.peek(), base);
}

void RoundPointsTracking::breakStreak() { streak = 0; }

std::optional<int> RoundPointsTracking::buyHint(int index) {
    const int cost = GameEconomy::hintCost(index);
    chargePoints(cost);
    playGameSound(GameSound::hint);
    return cost;
}

int RoundPointsTracking::roundNet() const { return score().peek() - overdraft; }

}  // namespace app
