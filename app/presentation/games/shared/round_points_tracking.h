#pragma once
// The points of the round in progress, as a part of the game controller: the score (owned by
// the host), the overdraft of charges the score could not cover, and the streaks. Every point
// operation is virtual and the operations call each other through the host's overrides, so a
// team layer that overrides some of them changes them everywhere, in whatever order the parts
// are combined.

#include "platform/registry/rx.h"

#include <optional>

namespace app {

class RoundPointsTracking {
public:
    virtual ~RoundPointsTracking() = default;

    // The host's observable score.
    virtual platform::Rx<int>& score() = 0;
    const platform::Rx<int>& score() const { return const_cast<RoundPointsTracking*>(this)->score(); }

    int overdraft = 0;
    platform::Rx<int> streak{0};
    platform::Rx<int> bestStreak{0};

    virtual void resetRoundPoints();
    virtual void awardPoints(int points);
    // Adds the bonus unless it is 0.
    virtual void awardRoundBonus(int points);
    // Takes what the score covers; the rest goes to the overdraft. Nothing for points <= 0.
    virtual void chargePoints(int points);
    // 3 points, the streak broken, the wrong sound.
    virtual void chargeWrongAnswer();
    // One more correct answer in a row; returns the award, which the host then gives.
    virtual int bumpStreak(int base = 10);
    virtual void breakStreak();
    // The hint is always granted here (a team layer may refuse it); returns its cost.
    virtual std::optional<int> buyHint(int index);
    // Score minus overdraft; negative once charges outran the score.
    virtual int roundNet() const;
};

}  // namespace app
