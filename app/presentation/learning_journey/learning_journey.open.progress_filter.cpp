/*
 * Looks up a root in a progress list, grades it and filters root lists by the grade. The lookups
 * meet in progressForRoot; the learned test and the status ladder then judge the found level
 * separately, one through isLearnedProgressLevel and the other through effectiveLadderLevel. With
 * a null or empty list a root counts as unlearned, so the new-only filter keeps all roots.
 */
#include "app/presentation/learning_journey/learning_journey.open.h"

#include <algorithm>

namespace app {

std::optional<ProgressLevel> progressForRoot(const QString& root, const ProgressList& progress) {
    if (!progress || progress->isEmpty()) return std::nullopt;
    const QString key = root.trimmed();
    // Both sides are compared trimmed, and the first match wins if a root is listed twice.
    for (const ProgressLevel& p : *progress)
        if (p.root && p.root->trimmed() == key) return p;
    return std::nullopt;
}

bool rootIsLearned(const QString& root, const ProgressList& progress) {
    const std::optional<ProgressLevel> p = progressForRoot(root, progress);
    return p && isLearnedProgressLevel(p->level);
}

LearningJourneyRootStatus rootStatusForLearningJourney(const QString& root, const ProgressList& progress) {
    const std::optional<ProgressLevel> p = progressForRoot(root, progress);
    if (!p || !p->level) return LearningJourneyRootStatus::unlearned;
    // The bands are half open: 1.5 gives read, 2 gives needsReview and 3 gives learned.
    const double level = effectiveLadderLevel(p->level);
    if (level <= 0) return LearningJourneyRootStatus::unlearned;
    if (level < 2) return LearningJourneyRootStatus::read;
    if (level < 3) return LearningJourneyRootStatus::needsReview;
    return LearningJourneyRootStatus::learned;
}

bool rootMatchesAnyStatus(const QString& root, const ProgressList& progress,
                          const QSet<LearningJourneyRootStatus>& statuses) {
    return !statuses.isEmpty() && statuses.contains(rootStatusForLearningJourney(root, progress));
}

QStringList filterRootsNewOnly(const QStringList& roots, const ProgressList& progress) {
    QStringList out;
    for (const QString& r : roots)
        if (!rootIsLearned(r, progress)) out << r;
    return out;
}

QStringList filterRootsByStatuses(const QStringList& roots, const ProgressList& progress,
                                  const QSet<LearningJourneyRootStatus>& statuses) {
    QStringList out;
    // An empty set selects nothing; it does not mean "no filter".
    if (statuses.isEmpty()) return out;
    for (const QString& r : roots)
        if (rootMatchesAnyStatus(r, progress, statuses)) out << r;
    return out;
}

bool groupHasLearnedRoots(const QStringList& roots, const ProgressList& progress) {
    if (!progress || progress->isEmpty()) return false;
    return std::any_of(roots.begin(), roots.end(), [&](const QString& r) { return rootIsLearned(r, progress); });
}

}  // namespace app
