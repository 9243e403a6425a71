#pragma once
// The three colours of one game's look: the accent of its controls, the shade its gradients run
// to, and the glow around its stage; and the green, red and gold that every game shares.

#include <QColor>

namespace app {

struct ArcadePalette {
    QColor accent;
    QColor shade;
    QColor glow;
    bool operator==(const ArcadePalette&) const = default;
};

inline const QColor kArcadeGreen = QColor::fromRgba(0xFF4ADE80);
inline const QColor kArcadeRed = QColor::fromRgba(0xFFF87171);
inline const QColor kArcadeGold = QColor::fromRgba(0xFFFFD166);

}  // namespace app
