/*
 * Turns the width given to the index into one, two or three columns and shares that width among
 * them. The groups column, and on the desk the table too, takes a share of the width held between
 * a minimum and a maximum. The last column gets what remains after the dividers.
 */
#include "app/presentation/root_index/index_arrangement.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace app {

namespace {
// Desk: groups, table, the rest for the desk (less two 1-pixel dividers).
constexpr double kDeskGroupsShare = 0.26, kDeskGroupsMin = 280, kDeskGroupsMax = 360;
constexpr double kDeskTableShare = 0.3, kDeskTableMin = 360, kDeskTableMax = 480;
constexpr double kDeskDividers = 2;
// Split: groups, the rest for the table (less one divider).
constexpr double kSplitGroupsShare = 0.36, kSplitGroupsMin = 280, kSplitGroupsMax = 340;
constexpr double kSplitDivider = 1;
}  // namespace

// The finite test comes first because NaN fails both comparisons and would otherwise end up as
// split.
IndexArrangement indexArrangementFor(double width) {
    if (!std::isfinite(width) || width < IndexLayout::kSplitFrom) return IndexArrangement::single;
    if (width >= IndexLayout::kDeskFrom) return IndexArrangement::desk;
    return IndexArrangement::split;
}

// At 1000 the desk shares of 260 and 300 rise to their minimums 280 and 360, leaving 358. At 900
// the split gives 324 and 575. Outside the desk arrangement, deskWidth stays 0.
IndexLayout IndexLayout::resolve(double width) {
    IndexLayout l;
    l.arrangement = indexArrangementFor(width);
    l.paneWidth = width;
    switch (l.arrangement) {
    case IndexArrangement::desk:
        l.groupsWidth = std::clamp(kDeskGroupsShare * width, kDeskGroupsMin, kDeskGroupsMax);
        l.tableWidth = std::clamp(kDeskTableShare * width, kDeskTableMin, kDeskTableMax);
        l.deskWidth = width - l.groupsWidth - l.tableWidth - kDeskDividers;
        break;
    case IndexArrangement::split:
        l.groupsWidth = std::clamp(kSplitGroupsShare * width, kSplitGroupsMin, kSplitGroupsMax);
        l.tableWidth = width - l.groupsWidth - kSplitDivider;
        break;
    case IndexArrangement::single:
        l.groupsWidth = width;
        l.tableWidth = width;
        break;
    }
    return l;
}

QString IndexLayout::toString() const {
    return QStringLiteral("IndexLayout(%1, pane: %2, S: %3, T: %4, D: %5)")
        .arg(indexArrangementName(arrangement))
        .arg(paneWidth)
        .arg(groupsWidth)
        .arg(tableWidth)
        .arg(deskWidth);
}

// Adding 0.0 turns -0.0 into 0.0: the two compare equal, so they must hash alike.
size_t qHash(const IndexLayout& l, size_t seed) noexcept {
    return qHashMulti(seed, int(l.arrangement), l.paneWidth + 0.0, l.groupsWidth + 0.0, l.tableWidth + 0.0, l.deskWidth + 0.0);
}

}  // namespace app
