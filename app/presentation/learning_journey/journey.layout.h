#pragma once
// How a journey uses the window: the number of card columns for pairs, groups and difference
// groups, and whether a single-root session shows the meaning pane beside its deck, with the
// widths of the deck and of the pane.

#include "app/presentation/learning_journey/learning_journey.open.h"

namespace app {

struct JourneyPaneGeometry {
    double deckWidth = 0;
    double margin = 0;
    double paneWidth = 0;
    bool operator==(const JourneyPaneGeometry&) const = default;
};

struct JourneyLayout {
    static constexpr double kPaneFrom = 900;
    static constexpr double kTwoColumnsFrom = 840;
    static constexpr double kThreeColumnsFrom = 1280;

    bool meaningPane = false;
    int columns = 1;
    bool operator==(const JourneyLayout&) const = default;

    static JourneyLayout resolve(LearningJourneyType type, double width);
    static JourneyPaneGeometry paneGeometry(double width);
    // The width of a row of cards: 600, 1120 or 1320.
    static int columnWidth(int columns);
};

}  // namespace app
