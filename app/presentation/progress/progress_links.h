#pragma once
// Where the progress cards lead that other parts of the app build: the levels roadmap, a group's
// information and the full heatmap, each opened by its route name. A route the app has not
// registered yet opens nothing (and says so in the debug log) rather than a stand-in.

#include "app/data/models/group.model.h"

namespace app {

inline constexpr const char kLevelsRoadmapRoute[] = "/levels-roadmap";
inline constexpr const char kGroupInfoRoute[] = "/group-info";
inline constexpr const char kLearningPathRoute[] = "/learning-path";

// True when the route was pushed.
bool openNamedRoute(const char* route, QVariant argument = {});
void openLevelsRoadmap();
void openGroupInfo(const GroupModel& group);
// The full roots heatmap, through the app's own "heatmap" link.
void openHeatmapLink();

}  // namespace app
