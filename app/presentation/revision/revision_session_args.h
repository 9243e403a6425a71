#pragma once
// The "/learning-journey" argument map of a revision round, built from the batch the scheduler
// served, and the short lines that tell how many roots are due.

#include "app/data/models/revision.model.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace app {

// "title", "type", "chunks" (one root each, in batch order), "rootsScope" "all",
// "revisionSession" true, "revisionRoots" (every root as JSON) and "revisionBatch".
QVariantMap buildRevisionJourneyArguments(const RevisionBatch& batch);

// "لا شيء مستحقٌّ الآن", followed by " · أقرب موعد " and the days phrase when days is above 0.
QString revisionNothingDueLine(std::optional<qint64> nextDueInDays);
// The line of a plan's due roots, none when the count is absent or not above 0.
std::optional<QString> revisionPlanDueLine(std::optional<qint64> dueCount);

}  // namespace app
