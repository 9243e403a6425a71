#pragma once
// How the advanced search fills its width: one pane below 840, else a query pane of 34 % of the
// width (360 to 420) beside the results; and the results pane's surah list width.

#include <optional>

namespace app {

struct AdvancedSearchLayout {
    std::optional<double> queryPaneWidth;  // none: one pane

    static AdvancedSearchLayout of(double maxWidth);
    static double surahListWidth(double resultsPaneWidth);
    // The results pane lists surahs beside their verses from this width.
    static constexpr double kSurahListFrom = 640;
    bool isTwoPane() const { return queryPaneWidth.has_value(); }
};

}  // namespace app
