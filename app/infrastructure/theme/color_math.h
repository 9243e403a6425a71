#pragma once
// Small colour helpers shared by the theme and the painted controls.

#include <QColor>
#include <QRgb>

#include <algorithm>
#include <cmath>

#include "platform/views/css_color.h"

namespace app {

// A colour from an ARGB integer (0xAARRGGBB).
inline QColor argb(quint32 value) { return QColor::fromRgba(QRgb(value)); }

// The same colour with its alpha replaced (0..1).
inline QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

// The same colour with its alpha multiplied by factor (the result kept in 0..1).
inline QColor fadedBy(QColor c, double factor) {
    c.setAlphaF(float(std::clamp(c.alphaF() * factor, 0.0, 1.0)));
    return c;
}

// Component-wise interpolation, alpha included.
inline QColor lerpColor(const QColor& a, const QColor& b, double t) {
    auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

// fg laid over an opaque bg by its alpha.
inline QColor composite(const QColor& fg, const QColor& bg) {
    const double a = fg.alphaF();
    return QColor::fromRgbF(float(fg.redF() * a + bg.redF() * (1 - a)), float(fg.greenF() * a + bg.greenF() * (1 - a)),
                            float(fg.blueF() * a + bg.blueF() * (1 - a)));
}

// Relative luminance of an opaque colour, by the sRGB transfer curve.
inline double relativeLuminance(const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The contrast ratio (1 to 21) of a text or icon colour, its alpha laid over the opaque surface.
inline double contrastRatio(const QColor& ink, const QColor& surface) {
    const double a = relativeLuminance(composite(ink, surface)), b = relativeLuminance(surface);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The readable contrasts: 4.5 for text, 3 for large text (24 px, or 18.66 px bold) and icons.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kLargeTextContrast = 3.0;

// The ink in its own hue, made darker (on a light surface) or lighter (on a dark one) until it
// reaches the ratio against the surface; an ink that already does is returned as it is.
inline QColor readableInk(const QColor& ink, const QColor& surface, double ratio = kTextContrast) {
    QColor opaque = composite(ink, surface);
    if (contrastRatio(opaque, surface) >= ratio) return ink;
    const bool darken = relativeLuminance(surface) > 0.18;
    float h = 0, s = 0, l = 0, a = 0;
    opaque.getHslF(&h, &s, &l, &a);
    for (int step = 0; step < 100 && contrastRatio(opaque, surface) < ratio; ++step) {
        l = std::clamp(l + (darken ? -0.01f : 0.01f), 0.0f, 1.0f);
        opaque = QColor::fromHslF(h, s, l);
    }
    return opaque;
}

using platform::cssColor;

}  // namespace app
