#include "app/presentation/roots/screens/search_details/tall_fill.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace app {

namespace {
// Device rows a piece may span: a plain fill row is one span and the painter keeps to this thread
// below 96; a row of a rounded corner is a few spans each.
constexpr int kPlainRows = 64;
constexpr int kCornerRows = 12;
}  // namespace

void fillTallRoundedRect(QPainter& p, const QRect& r, int radius, const QRect& exposed) {
    const QRect todo = r & exposed;
    if (todo.isEmpty()) return;
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QTransform& m = p.transform();
    const bool plain = p.pen().style() != Qt::NoPen || p.brush().style() != Qt::SolidPattern ||
                       dpr != std::floor(dpr) || m.type() > QTransform::TxTranslate || m.dx() != std::floor(m.dx()) ||
                       m.dy() != std::floor(m.dy()) || 2 * radius >= r.height() || 2 * radius >= r.width();
    if (plain) {
        p.drawRoundedRect(QRectF(r), radius, radius);
        return;
    }
    const int plainRows = std::max(1, int(kPlainRows / dpr)), cornerRows = std::max(1, int(kCornerRows / dpr));
    const int cornersEnd = r.top() + radius, cornersAgain = r.bottom() + 1 - radius;
    for (int y = todo.top(); y <= todo.bottom();) {
        const bool corner = y < cornersEnd || y >= cornersAgain;
        const int end = std::min({y + (corner ? cornerRows : plainRows), y < cornersEnd ? cornersEnd : r.bottom() + 1,
                                  y >= cornersAgain ? r.bottom() + 1 : cornersAgain, todo.bottom() + 1});
        const QRect piece(todo.left(), y, todo.width(), end - y);
        if (corner) {
            p.save();
            p.setClipRect(piece, Qt::IntersectClip);
            p.drawRoundedRect(QRectF(r), radius, radius);
            p.restore();
        } else {
            // Between the corners a row is the rectangle's: its pixels whole, as the rounded fill makes them.
            p.fillRect(piece, p.brush());
        }
        y = end;
    }
}

}  // namespace app
