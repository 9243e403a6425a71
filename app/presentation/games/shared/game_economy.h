#pragma once
// The fixed point rules every game shares: the time bonus, the early-end bonus, the rising cost
// of a round's hints and the award for a streak of correct answers.

namespace app {

struct GameEconomy {
    // 0 when either value is below 1, else the smaller of the two.
    static int clockBonus(int remainingSeconds, int score);
    // 0 when either value is below 1, else min(remaining / 3, score).
    static int earlyEndBonus(int remainingSeconds, int score);
    // 5, 7, 10, then 15 from the fourth hint on.
    static int hintCost(int index);
    // base, plus 5 per answer in a row up to +20, never above 3 x base; 0 for a base below 1.
    static int awardForStreak(int streak, int base);
};

}  // namespace app
