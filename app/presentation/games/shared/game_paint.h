#pragma once
// What the games' painted views share: the Cairo face at a pixel size (rounded, at least 1) and
// weight, the ring that shows the keyboard's place on a control, the soft ring glow of a lifted
// or tinted piece, a widget's text colour, an icon in one colour, and the theme's colour helpers
// (withAlpha, lerpColor, composite).

#include "app/infrastructure/theme/color_math.h"

#include <QFont>
#include <QPixmap>

class QPainter;
class QRectF;
class QWidget;

namespace app {

QFont cairoFont(double pixelSize, QFont::Weight weight = QFont::Normal);
// A white ring just inside the rounded box, so that it shows on every palette.
void drawGameFocusRing(QPainter& p, const QRectF& box, double radius);
// A soft shadow around the rounded box: five rings fading outwards to half the blur's reach.
void drawRingGlow(QPainter& p, const QRectF& box, double radius, const QColor& colour, double blur);
// A soft glow filled around the rounded box: three layers out to the reach, the outer fainter.
void drawLayeredGlow(QPainter& p, const QRectF& box, double radius, const QColor& colour, double reach);
// The widget's text colour (its palette's window text), for labels and the pages they inherit from.
void setTextColour(QWidget* widget, const QColor& colour);
// The app's named outline icon in one colour, square at size.
QPixmap gameIcon(const QString& name, const QColor& colour, int size);

}  // namespace app
