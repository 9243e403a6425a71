/*
 * Passes requests from other features on to the tools controller, looked up afresh at each call.
 */
#include "app/presentation/tools/tools.open.h"

#include "app/presentation/prayer/prayer.tab.h"

#include "app/presentation/tools/controllers/tools.controller.h"

namespace app {

void openToolsSection(ToolsSection section) {
    if (ToolsController* tools = ToolsController::to()) tools->openSection(section);
}

void openCompetitionTopics() {
    if (ToolsController* tools = ToolsController::to()) tools->openCompetitionTopicsSheet();
}

void registerToolsPorts() {
    // An opener that is already set stays, so a second call changes nothing.
    if (!prayerToolsOpener()) prayerToolsOpener() = [] { openToolsSection(ToolsSection::muslimTools); };
}

}  // namespace app
