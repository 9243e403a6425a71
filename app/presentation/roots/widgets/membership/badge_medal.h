#pragma once
// A badge drawn as its medal: a rounded hexagon in the badge's colours with its icon and four
// star slots (grey while the badge has no progress), and a sash across the corner for a badge
// still in development. The medal is always the 250-unit drawing scaled to its box, so it looks
// the same at every size.

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace app {

struct BadgeLook {
    QString icon;  // an outline icon of assets/icons
    QRgb color, darkColor;
};
// The look of a badge id; any other id (the ambassador's among them) the gift.
BadgeLook badgeLook(const QString& badgeId);

struct BadgeMedal {
    static constexpr double kDesignSize = 250;
    QColor color, darkColor;
    int stars = 0;
    bool locked = false;
    QString icon;
    bool inDevelopment = false;
    // Paints the medal into the square box (its shorter side).
    void paint(QPainter& p, const QRectF& box) const;
    // The rounded hexagon of every medal face.
    static QPainterPath hexPath(QSizeF size, double inset);
};

}  // namespace app
