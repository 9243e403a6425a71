#include "app/presentation/games/shared/game_paint.h"

#include <algorithm>
#include <cmath>

namespace app {

QFont cairoFont(double pixelSize, QFont::Weight weight) {
    QFont f(QStringLiteral("Cairo"));
    f.setPixelSize(std::max(1, int(std::round(pixelSize))));
    f.setWeight(weight);
    return f;
}

}  // namespace app
