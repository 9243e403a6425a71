#pragma once
// Opening the learner's statistics from elsewhere (the roots home).

namespace app {

// Pushes the statistics screen.
void openStatisticsScreen();

}  // namespace app
