#pragma once
// What other features open of the tools tab: one of its sections (the board switches when it is on
// screen under "/main", otherwise the section's page is pushed) and the current competition's page.
// Both do nothing before the tools tab is registered.

#include "app/infrastructure/deep_links/deep_link_target.h"

namespace app {

void openToolsSection(ToolsSection section);
// The loaded competition's topics; after a failed load it loads again and opens what comes.
void openCompetitionTopics();

// Gives the prayer card and chip the tools tab hosts their way into the Muslim tools section
// (prayerToolsOpener); once for the run, at start-up.
void registerToolsPorts();

}  // namespace app
