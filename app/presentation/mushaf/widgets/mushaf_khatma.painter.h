#pragma once
// The khatma's progress drawn as the edge of a closed book seen from the side: a rounded block
// striped with page edges, filled from the right by the part already read, with a ribbon
// bookmark hanging at the reading position. A plain painter; the sheet animates the fraction.

#include <QColor>
#include <QRectF>

class QPainter;

namespace app {

struct MushafJourneyPainter {
    static constexpr double kTop = 6;
    static constexpr double kBottom = 14;
    static constexpr double kRadius = 9;
    static constexpr double kEdgeStep = 7;
    static constexpr double kEdgeFirst = 4;
    static constexpr double kEdgeTop = 10;
    static constexpr double kEdgeBottom = 18;
    static constexpr double kRoundLeftFrom = 0.985;
    static constexpr double kReadEdgeAlpha = 0.22;
    static constexpr double kRibbonHalf = 5;
    static constexpr double kRibbonNotch = 6;
    static constexpr double kRibbonClamp = 7;

    double fraction = 0;
    QColor base, edges, readTop, readBottom, ribbon;

    // The ribbon's centre in a box of width w.
    double ribbonX(double w) const;
    // Whether a read part is drawn in a box of width w, and whether its left corners are round.
    bool drawsRead(double w) const { return w * fraction > 1; }
    bool roundsReadLeft() const { return fraction > kRoundLeftFrom; }
    void paint(QPainter& p, const QRectF& box) const;
    bool operator==(const MushafJourneyPainter&) const = default;
};

}  // namespace app
