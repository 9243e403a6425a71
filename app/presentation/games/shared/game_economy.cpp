/*
 * Stateless integer arithmetic in which inputs that are too low give 0 or the first step of a
 * table.
 */
#include "app/presentation/games/shared/game_economy.h"

#include <algorithm>
#include <array>

namespace app {

int GameEconomy::clockBonus(int remainingSeconds, int score) {
    if (remainingSeconds < 1 || score < 1) return 0;
    return std::min(remainingSeconds, score);
}

int GameEconomy::earlyEndBonus(int remainingSeconds, int score) {
    if (remainingSeconds < 1 || score < 1) return 0;
    return std::min(remainingSeconds / 3, score);
}

int GameEconomy::hintCost(int index) {
    static constexpr std::array<int, 4> kCosts = {5, 7, 10, 15};
    return kCosts[std::clamp(index, 0, 3)];
}

// Streak 3 on base 10 gives 10 + 10 = 20; streak 5 on base 5 would give 25 and is held at 15.
int GameEconomy::awardForStreak(int streak, int base) {
    if (base < 1) return 0;
    static constexpr std::array<int, 5> kSteps = {10, 15, 20, 25, 30};
    const int extra = streak <= 1 ? 0 : kSteps[std::min(streak, 5) - 1] - 10;
    return std::min(base + extra, 3 * base);
}

}  // namespace app
