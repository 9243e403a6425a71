/*
 * Turns a group into the options of the editing sheet, and a group id into a navigation. The link
 * falls back to the groups list when the id is not found, which covers a load that left the list
 * empty.
 */
#include "app/presentation/groups/groups.open.h"

#include "app/presentation/groups/group_info.screen.h"
#include "app/presentation/groups/user_groups.screen.h"
#include "app/data/services/group.service.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"
#include "platform/async/detach.h"

namespace app {

GroupSheetOptions GroupSheetOptions::editing(const GroupModel& group, QString colorText) {
    GroupSheetEntities data;
    data.id = group.id;
    data.name = group.name;
    data.description = group.description;
    data.type = group.type;
    data.typeId = group.typeId;
    data.icon = group.icon;
    data.color = std::move(colorText);
    data.isGoal = group.isGoal;
    return {.hideTypeSection = true, .initialData = data};
}

QCoro::Task<> openGroupLink(qint64 groupId) {
    std::shared_ptr<GroupService> held = platform::tryFindShared<GroupService>();
    // The held pointer keeps the service alive across the wait. A list that already has groups is
    // searched as it stands, without a new fetch.
    if (held && held->groups.peek().isEmpty()) {
        auto fetching = held->loadGroups();
        co_await std::move(fetching);
    }
    platform::Nav* nav = platform::Nav::tryInstance();
    if (!nav) co_return;
    if (held) {
        for (const GroupModel& g : held->groups.peek()) {
            if (g.id == groupId) {
                // The route gets its own copy of the group, so later list changes cannot reach it.
                platform::detach(nav->push(QString::fromLatin1(kGroupInfoScreenRoute), QVariant::fromValue(g)));
                co_return;
            }
        }
    }
    platform::detach(nav->push(QString::fromLatin1(kUserGroupsRoute)));
}

}  // namespace app
