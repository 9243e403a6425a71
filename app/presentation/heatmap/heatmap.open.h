#pragma once
// Opening the roots map from elsewhere (the roots home's tile, the shell's menus).

#include <array>
#include <optional>

namespace app {

// Pushes a new heatmap; only the roots home's tile passes its counts.
void openFullHeatmap(std::optional<std::array<int, 3>> initialCounts = {});

}  // namespace app
