#pragma once
// A root's standing by the learner's progress, and root lists filtered by it. Two rules stay
// apart on purpose: "learned" (level 2 or more, or familiar) decides what "new only" leaves out,
// while the status ladder puts level 2 under "needs review".

#include "app/data/models/learning_progress.model.h"
#include "app/presentation/learning_journey/learning_journey_type.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <optional>

namespace app {

using ProgressList = std::optional<QList<ProgressLevel>>;

// The first record whose trimmed root equals the trimmed root.
std::optional<ProgressLevel> progressForRoot(const QString& root, const ProgressList& progress);
bool rootIsLearned(const QString& root, const ProgressList& progress);
LearningJourneyRootStatus rootStatusForLearningJourney(const QString& root, const ProgressList& progress);
bool rootMatchesAnyStatus(const QString& root, const ProgressList& progress,
                          const QSet<LearningJourneyRootStatus>& statuses);
QStringList filterRootsNewOnly(const QStringList& roots, const ProgressList& progress);
// An empty set keeps nothing.
QStringList filterRootsByStatuses(const QStringList& roots, const ProgressList& progress,
                                  const QSet<LearningJourneyRootStatus>& statuses);
// A progress list that is present and not empty, and at least one learned root.
bool groupHasLearnedRoots(const QStringList& roots, const ProgressList& progress);

}  // namespace app
