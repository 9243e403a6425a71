#pragma once
// The drawings of the sign-in screens: the background pattern (a lattice of eight-pointed
// stars of our own), the app's logo from its SVG file, and the word mark.

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace app {

// Fills rect with the pattern's lines in ink at the given opacity; zoom > 1 enlarges it about
// the rect's centre.
void paintAuthPattern(QPainter& p, const QRectF& rect, const QColor& ink, double opacity, double zoom = 1.0);

// Draws an SVG of assets/images ("logo_colored" + dark ending) centred in box at the box's
// height, keeping its proportions; returns the rect it used.
QRectF paintAuthLogo(QPainter& p, const QString& imageName, const QRectF& box);

// The app's name in its Latin type, centred in box, height about the box's.
void paintAuthWordMark(QPainter& p, const QRectF& box, const QColor& ink);

}  // namespace app
