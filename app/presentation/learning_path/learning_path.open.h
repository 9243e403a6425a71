#pragma once
// Today's task ("مهمة اليوم"): the learner's active plan turned into a swipe-deck journey of
// single roots, as many as the daily goal asks less what was already learned today. Entered from
// deep links, the daily harvest, the search screen's shortcut and the groups hub; the plan
// screens, the goal pill and the plan session's completion continue from here. The flow keeps no
// state of its own: the goal and the one-time familiar-vocabulary offer live in the key-value store.

#include "app/data/models/learning_path.model.h"

#include <QStringList>
#include <QVariantMap>

#include <QCoro/QCoroTask>

namespace app {

// A guest lands on the path; a learner with a plan starts today's task; one without a plan is
// offered the familiar-vocabulary step once, then the path.
QCoro::Task<> openPlanLearning();
// Asks for the goal when askGoal or none is stored; completes after the journey closed and the
// progress was refreshed, or at once when nothing started.
QCoro::Task<> startPlanSession(bool askGoal = false);
// Today's session of a plan of this purpose: the review session for review plans, else the plan's.
QCoro::Task<> startPurposeSession(LearningPathPurpose purpose, bool askGoal = false);
// The plan session's completion asks for the next batch of a whole goal.
QCoro::Task<> replacePlanSessionWithNextBatch();
// After the goal changed: refills a running plan session with a batch of the new goal.
QCoro::Task<> syncActiveSessionWithGoal();
QCoro::Task<> openPlanBuilder(LearningPathPurpose purpose);
// Gives the plan session's ending its next round (nextPlanSessionRound); once for the run, at
// start-up.
void registerLearningPathPorts();

// The request size of a plan session: the goal less today's learned roots while that count is
// between 0 and the goal (both excluded), else the whole goal.
int planSessionTake(int goal, int learnedToday);
// The five "/learning-journey" arguments of a plan session over these roots.
QVariantMap planJourneyArguments(const QStringList& roots);

}  // namespace app
