#pragma once
// A tall rounded panel filled as QPainter::drawRoundedRect fills it, pixel for pixel, in pieces
// the painter blends on this thread. Handed a fill of a hundred rows or more at once, Qt's raster
// painter splits it across its thread pool and waits for those threads: on a busy machine the
// wait costs the frame more than the fill.

class QPainter;
class QRect;

namespace app {

// With the painter's brush and no pen; only what lies in `exposed` (the paint event's rect) is
// touched. Anything else than a solid brush, no pen and whole device pixels is drawn plainly.
void fillTallRoundedRect(QPainter& p, const QRect& r, int radius, const QRect& exposed);

}  // namespace app
