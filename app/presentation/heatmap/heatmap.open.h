#pragma once
// Opening the roots map from elsewhere (the roots home's tile, the shell's menus), and the map's
// level rings that the roots home's tile shows.

#include <array>
#include <optional>

class QWidget;

namespace app {

// Pushes a new heatmap; only the roots home's tile passes its counts.
void openFullHeatmap(std::optional<std::array<int, 3>> initialCounts = {});

// Shares of reading-or-above, understanding-or-above and mastery as the heatmap's rings, size
// wide; with animate they grow from 0, again whenever they change.
QWidget* makeLearningLevelRings(std::array<double, 3> values, int size, bool animate, QWidget* parent = nullptr);

}  // namespace app
