#pragma once
// The three colours of one game's look: the accent of its controls, the shade its gradients run
// to, and the glow around its stage.

#include <QColor>

namespace app {

struct ArcadePalette {
    QColor accent;
    QColor shade;
    QColor glow;
    bool operator==(const ArcadePalette&) const = default;
};

}  // namespace app
