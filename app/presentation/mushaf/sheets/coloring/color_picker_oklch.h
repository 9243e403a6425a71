#pragma once
// The colour picker's arithmetic: OKLab and its polar form OKLCH over 8-bit sRGB, the largest
// chroma the screen can show at a lightness and hue, and the 80-colour palette built from it.
// Pure functions; the palette is computed once per run.

#include <QColor>
#include <QList>

namespace app::oklch {

struct Lch {
    double l = 0, c = 0, h = 0;
};

struct LinearRgb {
    double r = 0, g = 0, b = 0;
};

// The sRGB transfer function and its inverse.
double encode(double linear);
double decode(double encoded);

// OKLCH (hue in degrees) to linear sRGB, unclamped.
LinearRgb toLinear(double l, double c, double hueDegrees);
// Opaque 8-bit colour: each channel clamped, encoded, scaled and rounded half away from zero.
QColor toColor(double l, double c, double hueDegrees);
// From the colour's 8-bit channels; the hue in 0 .. 360.
Lch fromColor(const QColor& color);
// Whether every linear channel lies within the gamut, with a tolerance of 1e-6.
bool inGamut(const LinearRgb& rgb);
// The largest in-gamut chroma at this lightness and hue: 28 halvings of 0 .. 0.4.
double maxChroma(double l, double hueDegrees);

// Equal red, green and blue bytes, whatever the alpha.
bool sameRgb(const QColor& a, const QColor& b);
// WCAG relative luminance, 0 (black) .. 1 (white).
double relativeLuminance(const QColor& color);
// Ink on a colour: the dark ink above a luminance of 0.45, else white.
QColor inkOn(const QColor& color);
// "#" and six upper-case hex digits of the RGB.
QString hexRgb(const QColor& color);

// Seven rows of ten hues (lightest first), nine greys from white down, then black.
const QList<QColor>& defaultPalette();

}  // namespace app::oklch
