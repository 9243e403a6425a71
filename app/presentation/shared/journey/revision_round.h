#pragma once
// The "/learning-journey" argument map of a revision round, built from the batch the scheduler
// served, and the short lines that tell how many roots are due: the revision flow builds the
// round with them, the journey takes its next round with them, the path shows the due lines.

#include "app/data/models/revision.model.h"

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
