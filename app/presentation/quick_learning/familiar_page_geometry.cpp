/*
 * Turns the space given to the pages into columns, rows and a card shape, taking the columns from
 * the width alone and then fitting rows close to an ideal card height.
 */
#include "app/presentation/quick_learning/familiar_page_geometry.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {
constexpr double kNarrowBelow = 600;
constexpr int kNarrowColumns = 2;
constexpr double kSide = 16;       // each side of a page
constexpr double kGap = 16;        // between cards, both ways
constexpr double kColumnStep = 216;
constexpr int kMinColumns = 3;
constexpr int kMaxColumns = 8;
constexpr double kToolbar = 40;
constexpr double kAboveGrid = 10;
constexpr double kBelowGrid = 12;
constexpr double kCardRatio = 155.0 / 92.0;
constexpr double kMinHeightFactor = 0.85;
constexpr double kMaxHeightFactor = 1.35;
}  // namespace

int FamiliarPageGeometry::columnsFor(double width) {
    if (width < kNarrowBelow) return kNarrowColumns;
    // Width 1000 gives (1000 - 32 + 16) / 216 = 4.55, so 4 columns; one gap is added because the
    // last column has none after it.
    return std::clamp(int(std::floor((width - 2 * kSide + kGap) / kColumnStep)), kMinColumns, kMaxColumns);
}

FamiliarPageGeometry FamiliarPageGeometry::of(double width, double height) {
    const int columns = columnsFor(width);
    const double usable = height - kToolbar - kAboveGrid - kBelowGrid;
    const double cellWidth = (width - 2 * kSide - (columns - 1) * kGap) / columns;
    const double ideal = cellWidth / kCardRatio;
    // At 1000 by 290, usable is 228 and ideal about 136.5: 244 / 152.5 rounds to 2 rows, but 106
    // is below 0.85 of ideal, so the loop drops back to 1.
    int rows = std::max(1, int(std::round((usable + kGap) / (ideal + kGap))));
    while (rows > 1 && (usable - (rows - 1) * kGap) / rows < kMinHeightFactor * ideal) --rows;
    const double cellHeight = std::clamp((usable - (rows - 1) * kGap) / rows, kMinHeightFactor * ideal, kMaxHeightFactor * ideal);
    return FamiliarPageGeometry{columns * rows, columns, cellHeight > 0 ? cellWidth / cellHeight : 1};
}

}  // namespace app
