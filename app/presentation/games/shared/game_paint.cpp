#include "app/presentation/games/shared/game_paint.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace app {

QFont cairoFont(double pixelSize, QFont::Weight weight) {
    QFont f(QStringLiteral("Cairo"));
    f.setPixelSize(std::max(1, int(std::round(pixelSize))));
    f.setWeight(weight);
    return f;
}

void drawGameFocusRing(QPainter& p, const QRectF& box, double radius) {
    constexpr double kWidth = 2;
    constexpr double kOpacity = 0.9;
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(withAlpha(Qt::white, kOpacity), kWidth));
    const double in = kWidth / 2;
    p.drawRoundedRect(box.adjusted(in, in, -in, -in), radius, radius);
    p.restore();
}

}  // namespace app
