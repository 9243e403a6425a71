#pragma once
// What the groups learning hub and the topic index picker share: the six colours their rows take
// in turn, the small progress ring with its percentage (always laid out left to right) and the
// count of roots learned.

#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

class QPainter;

namespace app {

// #0E9A8F, #8B54D6, #F25D5A, #4363D8, #3CB44B, #B9862E, in this order.
const QList<QColor>& learningTopicPalette();
// Text laid out right to left whatever it starts with ("3 من 4 جذر" starts with a digit).
void drawRtlText(QPainter& p, const QRectF& box, Qt::Alignment alignment, const QString& text);

// palette[position mod 6], negative positions wrapping.
QColor learningTopicColor(int position);

struct MiniRingLook {
    double stroke = 4;
    double trackOpacity = 0.18;
    double textSize = 9.5;   // the percentage
    double checkSize = 0;    // > 0: a check mark of this size replaces the percentage
};
// An arc of the fraction (0..1) over a full track, round ends, the rounded percentage in the middle.
void paintMiniRing(QPainter& p, const QRectF& box, double fraction, const QColor& color, const MiniRingLook& look,
                   bool complete = false);

}  // namespace app
