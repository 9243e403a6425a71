#pragma once
// What the painted rows of the leaderboards share: rects laid out from the start side, the soft
// glow around a card, disc or crown, an icon in one colour, a row's card and the points over
// their unit at a row's end.

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;
class QPen;
class QWidget;

namespace app {

// A rect laid out from the start side of w (the right in right-to-left).
QRectF leaderboardFromStart(const QWidget* w, QRectF r);

// `spread` rings of the colour at `alpha` around the rounded box, each a pixel wider and lower.
void drawLeaderboardGlow(QPainter& p, const QRectF& r, double radius, QColor color, int spread, double alpha);
// `spread` rings of the colour at `alpha` around the circle.
void drawLeaderboardDiscGlow(QPainter& p, const QRectF& circle, QColor color, int spread, double alpha);

// The named icon filled with one colour, drawn into r (rendered at twice its size).
void drawLeaderboardIcon(QPainter& p, const QString& name, const QRectF& r, QColor color);

// A row's rounded card: its border, an opaque base under the fill when given, and its fill.
void drawLeaderboardCard(QPainter& p, const QRectF& r, double radius, const QPen& border, std::optional<QColor> base,
                         const QColor& fill);

// The points over their unit at the end of row, `padding` from its end and `inset` from its top
// and bottom; returns the column's width.
struct LeaderboardPoints {
    QString points;
    double size;
    QColor color;
    QString unit;
    double unitSize;
};
double drawLeaderboardPoints(QPainter& p, const QWidget* row, const LeaderboardPoints& points, double padding, double inset);

}  // namespace app
