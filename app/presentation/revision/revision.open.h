#pragma once
#include "app/data/models/revision.model.h"

// The "/learning-journey" argument map of a revision round, built from the batch the scheduler
// served, and the short lines that tell how many roots are due.

#include <QString>
#include <QList>
#include <QVariantMap>

#include <utility>

#include <optional>

namespace app {

// An argument map with its keys in the order they are listed (a QVariantMap sorts them).
using OrderedArguments = QList<std::pair<QString, QVariant>>;

// "title", "type", "chunks" (one root each, in batch order), "rootsScope" "all",
// "revisionSession" true, "revisionRoots" (every root as JSON) and "revisionBatch", in this
// order; the batch's own map in the order of revisionBatchInfoInOrder.
OrderedArguments revisionJourneyArgumentsInOrder(const RevisionBatch& batch);
// "planId", "planName", "take", "rootsCount", "dueCount", "overdueCount", "knownDueCount",
// "backlog", "nextDueInDays".
OrderedArguments revisionBatchInfoInOrder(const RevisionBatch& batch);
// The same, as the route's argument.
QVariantMap buildRevisionJourneyArguments(const RevisionBatch& batch);

// "لا شيء مستحقٌّ الآن", followed by " · أقرب موعد " and the days phrase when days is above 0.
QString revisionNothingDueLine(std::optional<qint64> nextDueInDays);
// The line of a plan's due roots, none when the count is absent or not above 0.
std::optional<QString> revisionPlanDueLine(std::optional<qint64> dueCount);
// The revision shortcut's subtitle from the due badge: the count due, "لا شيء مستحقٌّ الآن" when
// nothing is due in either lane, "راجع ما تعلّمته" for a guest or while the badge is unknown.
QString revisionShortcutSubtitle(std::optional<qint64> dueCount, std::optional<qint64> knownDueCount, bool signedIn);

}  // namespace app
// The way into a revision round: the daily roots goal decides how many roots it takes, queued
// revision events are sent first so that the schedule is current, the due roots are fetched and
// opened as a learning journey in revision mode; when nothing is due an early round is offered.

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
