/*
 * Turns a width into layout choices with stateless functions: a single journey gains or loses its
 * meaning pane, while the other types vary between one and three columns.
 */
#include "app/presentation/learning_journey/journey.layout.h"

#include <algorithm>

namespace app {

namespace {
// The pane
constexpr double kDeckShare = 0.46;
constexpr double kDeckMin = 440;
constexpr double kDeckMax = 600;
constexpr double kPaneMax = 760;
// Rows of cards
constexpr int kOneColumn = 600;
constexpr int kTwoColumns = 1120;
constexpr int kThreeColumns = 1320;
}  // namespace

JourneyLayout JourneyLayout::resolve(LearningJourneyType type, double w) {
    switch (type) {
    case LearningJourneyType::single: return {w >= kPaneFrom, 1};
    case LearningJourneyType::binary: return {false, w >= kTwoColumnsFrom ? 2 : 1};
    case LearningJourneyType::groups:
    case LearningJourneyType::difference: return {false, w >= kThreeColumnsFrom ? 3 : w >= kTwoColumnsFrom ? 2 : 1};
    }
    return {};
}

// The deck takes its share first and the pane gets what is left, with any surplus split into equal
// margins. A width of 1600 gives deck 600 (736 capped), pane 760 and margin 120.
JourneyPaneGeometry JourneyLayout::paneGeometry(double w) {
    JourneyPaneGeometry g;
    g.deckWidth = std::clamp(kDeckShare * w, kDeckMin, kDeckMax);
    const double rest = w - g.deckWidth;
    g.paneWidth = std::clamp(rest, 0.0, kPaneMax);
    g.margin = std::max(0.0, (rest - g.paneWidth) / 2);
    return g;
}

int JourneyLayout::columnWidth(int columns) {
    return columns >= 3 ? kThreeColumns : columns == 2 ? kTwoColumns : kOneColumn;
}

}  // namespace app
