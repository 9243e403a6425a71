/*
 * Gives the games' painted views their shared font, focus ring, glows, text colour and icons. The
 * functions keep no state of their own: each works on the painter, widget or values passed in.
 */
#include "app/presentation/games/shared/game_paint.h"

#include "app/infrastructure/widgets/app_icon.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace app {

QFont cairoFont(double pixelSize, QFont::Weight weight) {
    QFont f(QStringLiteral("Cairo"));
    // Qt rejects a pixel size of zero or less, hence the floor: 13.5 becomes 14 and 0.2 becomes 1.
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
    // Half the pen's width, so the whole stroke falls inside the box.
    const double in = kWidth / 2;
    p.drawRoundedRect(box.adjusted(in, in, -in, -in), radius, radius);
    p.restore();
}

void drawRingGlow(QPainter& p, const QRectF& box, double radius, const QColor& colour, double blur) {
    p.save();
    p.setBrush(Qt::NoBrush);
    const int rings = 5;
    for (int i = rings; i >= 1; --i) {
        // With a blur of 10 the rings lie 5, 4, 3, 2 and 1 outside the box, each drawn 2 wide, and
        // their opacity rises inwards from 0.1 to 0.5 of the colour's.
        const double grow = blur * i / (2.0 * rings);
        p.setPen(QPen(withAlpha(colour, colour.alphaF() * (rings + 1 - i) / (rings * 2.0)), blur / rings));
        p.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
    p.restore();
}

void drawLayeredGlow(QPainter& p, const QRectF& box, double radius, const QColor& colour, double reach) {
    // The painter isn't saved here, so callers set their own pen and brush afterwards.
    p.setPen(Qt::NoPen);
    for (int k = 3; k >= 1; --k) {
        const double grow = reach * k / 3;
        p.setBrush(withAlpha(colour, colour.alphaF() / 3 * (1.2 - 0.2 * k)));
        p.drawRoundedRect(box.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
    }
}

void setTextColour(QWidget* widget, const QColor& colour) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::WindowText, colour);
    widget->setPalette(pal);
}

QPixmap gameIcon(const QString& name, const QColor& colour, int size) {
    return platform::SvgIcon::icon(appIconPath(name), colour, {size, size}).pixmap(size, size);
}

}  // namespace app
