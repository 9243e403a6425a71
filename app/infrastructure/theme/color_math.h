#pragma once
// Small colour helpers shared by the theme and the painted controls.

#include <QColor>
#include <QRgb>

#include "platform/views/css_color.h"

namespace app {

// A colour from an ARGB integer (0xAARRGGBB).
inline QColor argb(quint32 value) { return QColor::fromRgba(QRgb(value)); }

// The same colour with its alpha replaced (0..1).
inline QColor withAlpha(QColor c, double alpha) {
    c.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

// Component-wise interpolation, alpha included.
inline QColor lerpColor(const QColor& a, const QColor& b, double t) {
    auto mix = [t](float x, float y) { return x + (y - x) * float(t); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

using platform::cssColor;

}  // namespace app
