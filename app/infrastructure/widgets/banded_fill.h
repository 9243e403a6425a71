#pragma once
// A rounded box drawn as QPainter::drawRoundedRect draws it, pixel for pixel, in bands of rows the
// painter blends on this thread. Handed a hundred spans or more at once, Qt's raster painter splits
// a fill across its thread pool and waits for those threads: on a busy machine the wait costs the
// frame more than the fill, and a tall panel or an outlined tile is that many spans.

#include <QPen>

class QPainter;
class QRect;

namespace app {

// Fills `area` with the painter's brush, and with a `border` outlines it inside `area` (the box
// inset by half the border's width), as drawRoundedRect(box, radius, radius) does; only the rows
// of `area` in `exposed` (the paint event's rect) are drawn. The painter's pen is left as it was.
// At a transform that is not whole device pixels the bands would not meet exactly, and the box is
// drawn at once.
void drawBandedRoundedRect(QPainter& p, const QRect& area, double radius, const QRect& exposed,
                           const QPen& border = Qt::NoPen);

}  // namespace app
