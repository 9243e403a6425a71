#pragma once
// Cheap image filters for glass and shadows: a gaussian-like blur (three box passes) and a 4 × 5
// colour matrix.

#include <QImage>

#include <array>

namespace platform {

using ColorMatrix = std::array<double, 20>;  // rows r, g, b, a; columns r, g, b, a, offset (0..255)

// Blurs in place; sigma in pixels of this image. The image is converted to premultiplied ARGB.
void blurImage(QImage& image, double sigma);
// How far a blur of sigma reaches: a pixel's result depends on the pixels this many away at most.
int blurReach(double sigma);
// Applies the matrix to every pixel (unpremultiplied arithmetic).
void applyColorMatrix(QImage& image, const ColorMatrix& m);
// The standard saturation matrix with luminance weights 0.213, 0.715, 0.072.
ColorMatrix saturationMatrix(double s);
// A soft shadow of a rounded rectangle: the shape filled with color, blurred by sigma,
// drawn into an image with `pad` pixels of room on every side.
QImage shadowImage(QSizeF shape, double radius, const QColor& color, double sigma, int pad);

}  // namespace platform
