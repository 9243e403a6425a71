/*
 * Builds the groups list view, owned by parent when given.
 */
#include "app/presentation/groups/groups.tab.h"

#include "app/presentation/groups/user_groups.screen.h"

namespace app {

QWidget* makeUserGroupsView(QWidget* parent) { return new UserGroupsView(parent); }

}  // namespace app
