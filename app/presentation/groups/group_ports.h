#pragma once
// Where other features reach the groups: the group sheet for a new group of hand-picked roots
// (the root page's add-to-group, the mushaf's colouring), the add-to-group picker, the root
// index's lens of the user's groups and the root page's list sheets, registered once for the run.

namespace platform {
class Registry;
}

namespace app {

void registerGroupPorts(platform::Registry& registry);
// The root page's list sheets alone (registerGroupPorts registers them too).
void registerRootListSheets(platform::Registry& registry);

}  // namespace app
