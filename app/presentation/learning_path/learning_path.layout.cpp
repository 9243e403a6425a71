/*
 * Turns a window width into the gutter, rail and pane sizes, with equality, hash and text form
 * resting on the same four fields.
 */
#include "app/presentation/learning_path/learning_path.layout.h"

#include "app/infrastructure/layout/window_class.h"

#include <QHashFunctions>

#include <algorithm>

namespace app {

// Below 900 the rail takes the whole width. At 1400 the content is 1320, the pane 0.45 * 1320 =
// 594, the gutter (1400 - 1320) / 2 = 40 and the rail 726.
LearningPathLayout LearningPathLayout::resolve(double w) {
    if (w < kTwoPaneFrom) return {false, 0, w, 0};
    const double content = std::min(w, kMaxContent);
    const double pane = std::clamp(kPaneFactor * content, kPaneMin, kPaneMax);
    return {true, (w - content) / 2, content - pane, pane};
}

bool LearningPathLayout::showsEditControls(bool pointer, double width) {
    return pointer || WindowClasses::fromWidth(width) != WindowClass::compact;
}

QString LearningPathLayout::toString() const {
    return QStringLiteral("LearningPathLayout(twoPane: %1, gutter: %2, railWidth: %3, paneWidth: %4)")
        .arg(twoPane ? QStringLiteral("true") : QStringLiteral("false"))
        .arg(gutter)
        .arg(railWidth)
        .arg(paneWidth);
}

size_t qHash(const LearningPathLayout& l, size_t seed) noexcept {
    return qHashMulti(seed, l.twoPane, l.gutter, l.railWidth, l.paneWidth);
}

}  // namespace app
