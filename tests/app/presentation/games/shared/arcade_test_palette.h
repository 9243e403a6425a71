#pragma once
// The palette the games' shared widgets are tried with: one game's greens.

#include "app/presentation/shared/games/arcade.style.h"

#include <QColor>

namespace games_testing {

inline const app::ArcadePalette kArcadeTestPalette{QColor::fromRgba(0xFF52E0B8), QColor::fromRgba(0xFF1E8F73),
                                                   QColor::fromRgba(0xFF33C79E)};

}  // namespace games_testing
