#include "app/infrastructure/widgets/banded_fill.h"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Device rows a band may span, kept under the hundred spans at which the painter hands a fill to
// its threads. Without a border a row between the corners is one span and a corner row a few;
// with one, such a row is three spans of fill and two of border, and a corner row (its border most
// of all, at twice the scale) a dozen or so.
struct BandRows {
    int plain;
    int corner;
};
constexpr BandRows kFillRows{64, 12};
constexpr BandRows kBorderedRows{24, 4};

}  // namespace

void drawBandedRoundedRect(QPainter& p, const QRect& area, double radius, const QRect& exposed, const QPen& border) {
    const QRect todo = area & exposed;
    if (todo.isEmpty()) return;
    const bool bordered = border.style() != Qt::NoPen;
    const double inset = bordered ? border.widthF() / 2 : 0;
    const QRectF box = QRectF(area).adjusted(inset, inset, -inset, -inset);
    const QPen was = p.pen();
    p.setPen(border);
    // Logical rows to device rows, as the painter maps them (a device's pixel ratio included).
    const QTransform m = p.deviceTransform();
    const double dpr = m.m11();
    if (m.type() > QTransform::TxScale || m.m22() != dpr || dpr < 1 || dpr != std::floor(dpr) ||
        m.dx() != std::floor(m.dx()) || m.dy() != std::floor(m.dy())) {
        p.drawRoundedRect(box, radius, radius);
        p.setPen(was);
        return;
    }
    // Between the corners an unbordered row is the rectangle's, its pixels whole: a plain fill.
    const bool fillRows = !bordered && p.brush().style() == Qt::SolidPattern && 2 * radius < area.height() &&
                          2 * radius < area.width();
    const BandRows rows = bordered ? kBorderedRows : kFillRows;
    const int plainRows = std::max(1, int(rows.plain / dpr)), cornerRows = std::max(1, int(rows.corner / dpr));
    // The corners' rows, the border's width included.
    const int corner = int(std::ceil(radius + 2 * inset));
    const int cornersEnd = area.top() + corner, cornersAgain = area.bottom() + 1 - corner;
    for (int y = todo.top(); y <= todo.bottom();) {
        const bool inCorner = y < cornersEnd || y >= cornersAgain;
        int end = std::min(y + (inCorner ? cornerRows : plainRows), todo.bottom() + 1);
        if (y < cornersEnd) end = std::min(end, cornersEnd);
        else if (y < cornersAgain) end = std::min(end, cornersAgain);
        const QRect band(todo.left(), y, todo.width(), end - y);
        if (fillRows && !inCorner) {
            p.fillRect(band, p.brush());
        } else {
            p.save();
            p.setClipRect(band, Qt::IntersectClip);
            p.drawRoundedRect(box, radius, radius);
            p.restore();
        }
        y = end;
    }
    p.setPen(was);
}

}  // namespace app
