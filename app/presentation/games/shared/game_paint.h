#pragma once
// What the games' painted views share: the Cairo face at a pixel size (rounded, at least 1) and
// weight, and the theme's colour helpers (withAlpha, lerpColor, composite).

#include "app/infrastructure/theme/color_math.h"

#include <QFont>

namespace app {

QFont cairoFont(double pixelSize, QFont::Weight weight = QFont::Normal);

}  // namespace app
