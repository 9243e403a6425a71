/*
 * Turns a width into pane sizes by taking a share of it and clamping the result.
 */
#include "app/presentation/advanced_search/advanced_search.layout.h"

#include "app/infrastructure/layout/window_class.h"

#include <algorithm>

namespace app {

namespace {
constexpr double kQueryShare = 0.34;
constexpr double kQueryMin = 360;
constexpr double kQueryMax = 420;
constexpr double kSurahListShare = 0.26;
constexpr double kSurahListMin = 200;
constexpr double kSurahListMax = 280;
}  // namespace

AdvancedSearchLayout AdvancedSearchLayout::of(double maxWidth) {
    if (!WindowClasses::isWide(WindowClasses::fromConstraints(maxWidth))) return {};
    // 1000 gives 340, raised to 360; 1300 gives 442, cut to 420.
    return {std::clamp(maxWidth * kQueryShare, kQueryMin, kQueryMax)};
}

double AdvancedSearchLayout::surahListWidth(double resultsPaneWidth) {
    // 700 gives 182, raised to 200.
    return std::clamp(resultsPaneWidth * kSurahListShare, kSurahListMin, kSurahListMax);
}

}  // namespace app
