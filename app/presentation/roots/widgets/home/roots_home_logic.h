#pragma once
// The rules of the roots home, kept apart from its widgets: the tree's entries from the progress
// list, the back control's label, the home's readiness, the membership level of a star count,
// today's harvest and the counted phrases the home and the harvest show.

#include "app/data/models/learning_progress.model.h"
#include "app/data/models/membership_level.model.h"
#include "app/data/models/offline/root_search_result.model.h"
#include "app/presentation/roots/widgets/tree/tree.model.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

struct RootsViewSnapshot;

// One entry per progress entry with a root: trimmed text, 0.5 drawn as 2, none as 0.
QList<TreeRoot> homeTreeRoots(const std::optional<QList<ProgressLevel>>& progress);
// Up to 8 distinct suggested next roots, in reading order over the entries.
QStringList homeTreeBuds(const std::optional<QList<ProgressLevel>>& progress, int limit = 8);

// The name of a view for the back label: a root's letters spaced out, a name's trimmed text.
std::optional<QString> rootsViewName(const std::optional<RootSearchResult>& result);
// The label when back stays on the current view (a root page's study surface, or the index's
// overlay or drill selection), else none.
std::optional<QString> rootsBackStaysOn(bool indexOpen, const std::optional<RootSearchResult>& shown, bool hasBackHandler,
                                        bool indexStepsWithin);
// The place the next back step leads to.
QString rootsBackDestination(const QList<std::shared_ptr<const RootsViewSnapshot>>& history,
                             const std::optional<QString>& staysOn);

// Whether the home may show its content: the grace period over, else not while a sign-in is
// being restored, at once for a guest, and for a member once the progress and group badges are in.
bool homeDataReady(bool grace, bool restoring, bool signedIn, bool progressPresent, bool badgesReady);

using HomeMembershipLevel = MembershipLevel;
HomeMembershipLevel membershipLevelForStars(std::optional<int> stars);
// "membership_stars_" + the user's id, or "anon".
QString membershipStarsKey(std::optional<qint64> userId);

// Today's learned entries by local date, oldest first.
QList<ProgressLevel> harvestTodayEntries(const std::optional<QList<ProgressLevel>>& progress, const QDateTime& now);
QString harvestCountPhrase(int count);
QString harvestRemainingPhrase(int remaining);
// The progress card's words under the learned count and beside the streak.
QString progressWordLabel(int count);
QString progressDayLabel(int days);
// The revision tile's subtitle from the due count, the known lane's due count and the sign-in.
QString homeRevisionSubtitle(std::optional<qint64> due, std::optional<qint64> knownDue, bool signedIn);

}  // namespace app
