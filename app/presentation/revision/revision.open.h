#pragma once
// The way into a revision round: the daily roots goal decides how many roots it takes, queued
// revision events are sent first so that the schedule is current, the due roots are fetched and
// opened as a learning journey in revision mode; when nothing is due an early round is offered.
// The round's journey arguments and due lines are in the domain kit, since the journey reads them
// too.

#include "app/presentation/shared/journey/revision_round.h"

#include <QCoro/QCoroTask>

namespace app {

inline constexpr int kDefaultDailyRootsGoal = 10;

// The stored daily roots goal, 10 when none is stored.
int storedDailyRootsGoal();

// Runs one round of at most the goal's roots; completes when the journey closes or the flow
// stops early (a failure, nothing due).
QCoro::Task<> startRevisionSession(bool askGoal = false);

// The revision shortcut: a guest is invited to sign in; a learner without a review plan is taken
// to the review plans; otherwise a round starts. Completes when the round (or the guest sheet)
// ends, or at once when the flow stops early.
QCoro::Task<> openRevision();

}  // namespace app
