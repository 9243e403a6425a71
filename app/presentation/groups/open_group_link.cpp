/*
 * Opens the page of one group from its id: the groups the tools controller holds are searched
 * first, after a fetch when that list is still empty, and an id that matches none of them leads to
 * the list of the user's groups.
 */
#include "app/presentation/groups/open_group_link.h"

#include "app/presentation/groups/group_info.screen.h"
#include "app/presentation/groups/user_groups.screen.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

namespace app {

QCoro::Task<> openGroupLink(qint64 groupId) {
    auto& r = platform::Registry::instance();
    std::shared_ptr<ToolsController> tools = r.isRegistered<ToolsController>() ? r.findShared<ToolsController>() : nullptr;
    if (tools && tools->groups.peek().isEmpty()) {
        auto fetching = tools->fetchGroups();
        co_await std::move(fetching);
    }
    // Looked up after the wait, so the navigator used is the one present when the fetch has ended.
    platform::Nav* nav = platform::Nav::tryInstance();
    if (!nav) co_return;
    if (tools) {
        for (const GroupModel& g : tools->groups.peek()) {
            if (g.id == groupId) {
                nav->push(QString::fromLatin1(kGroupInfoScreenRoute), QVariant::fromValue(g));
                co_return;
            }
        }
    }
    nav->push(QString::fromLatin1(kUserGroupsRoute));
}

}  // namespace app
