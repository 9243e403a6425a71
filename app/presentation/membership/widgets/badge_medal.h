#pragma once
// A badge drawn as its medal: a rounded hexagon in the badge's colours with its icon and four
// star slots (grey while the badge has no progress), and a sash across the corner for a badge
// still in development. The medal is always the 250-unit drawing scaled to its box, so it looks
// the same at every size.

#include <QColor>
#include <QPainterPath>
#include <QPixmap>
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

// The face of every medal: the hexagon with its shadow, gradients, rim and sheen; the front
// carries four star slots, the back (the tilting medal's other side) none.
inline constexpr QRgb kLockedMedalColor = 0xFF757E86, kLockedMedalDark = 0xFF2A3036;

struct MedalPainter {
    QColor color, darkColor;
    int stars = 0;
    bool locked = false;
    bool back = false;
    void paint(QPainter& p, const QSizeF& size) const;
    bool operator==(const MedalPainter&) const = default;
};

// The two hexagon clips the medal's layers share: the sash and the glare inside the face, the
// coin's rim layers a little wider.
QPainterPath medalHexClip(QSizeF size);
QPainterPath medalRimClip(QSizeF size);

struct BadgeMedal {
    static constexpr double kDesignSize = 250;
    QColor color, darkColor;
    int stars = 0;
    bool locked = false;
    QString icon;
    bool inDevelopment = false;
    // Paints the medal into the square box (its shorter side).
    void paint(QPainter& p, const QRectF& box) const;
    // The medal of a badge state as the tiles and the home show it (grey while it has no value).
    static BadgeMedal of(const QString& badgeId, int stars, bool locked, bool inDevelopment);
    // The medal drawn once into a pixmap of side `side` (device pixels follow dpr).
    QPixmap pixmap(double side, qreal dpr) const;
    // The rounded hexagon of every medal face.
    static QPainterPath hexPath(QSizeF size, double inset);
};

}  // namespace app
