#pragma once
// Where the learning path and the plan builder put their rail and side pane for a window width,
// and whether their edit controls show.

#include <QString>

#include <cstddef>

namespace app {

struct LearningPathLayout {
    bool twoPane = false;
    double gutter = 0;     // empty margin on each side of the centred content
    double railWidth = 0;
    double paneWidth = 0;  // 0 in one-pane layouts

    static constexpr double kTwoPaneFrom = 900;
    static constexpr double kMaxContent = 1320;
    static constexpr double kPaneFactor = 0.45;
    static constexpr double kPaneMin = 380;
    static constexpr double kPaneMax = 600;

    static LearningPathLayout resolve(double width);
    // On with a precise pointer (always on the desktop), else from 600 wide.
    static bool showsEditControls(bool pointer, double width);

    bool operator==(const LearningPathLayout&) const = default;
    QString toString() const;
};

size_t qHash(const LearningPathLayout& layout, size_t seed = 0) noexcept;

}  // namespace app
