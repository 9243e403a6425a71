/*
 * Keeps the signed-in user's groups in observable fields and loads them through the group service.
 * A request number ties the parts together: fetching and signing out both raise it, and an answer
 * whose number is no longer current is dropped.
 */
#include "app/presentation/roots/widgets/root_actions.ports.h"

#include "app/data/services/group.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "platform/registry/registry.h"

#include <QPointer>

namespace app {

// The watch is tied to watch_, so it ends together with the holder.
UserGroupsHolder::UserGroupsHolder() : watch_(std::make_unique<QObject>()) {
    platform::ever(AuthState::isLoggedIn(), watch_.get(), [this] {
        if (!AuthState::isLoggedIn().peek()) forgetUser();
    });
}

UserGroupsHolder::~UserGroupsHolder() = default;

void UserGroupsHolder::forgetUser() {
    // Makes the answer of a fetch still under way stale, so it cannot refill the list after
    // sign-out.
    ++request_;
    groups = QList<GroupModel>();
    isLoadingGroups = false;
    groupsFailure = std::nullopt;
}

QList<GroupModel> UserGroupsHolder::userGroups() const {
    QList<GroupModel> out;
    for (const GroupModel& g : groups.peek())
        if (!g.isSystem.value_or(false) && g.type != QLatin1String(GroupModel::kDynamicType)) out.append(g);
    return out;
}

QCoro::Task<> UserGroupsHolder::fetchGroups() {
    GroupService* service = platform::Registry::instance().tryFind<GroupService>();
    if (!service) co_return;
    const quint64 mine = ++request_;
    const QPointer<QObject> live(watch_.get());  // goes with the holder
    isLoadingGroups = true;
    auto request = service->fetchGroups();
    Result<QList<GroupModel>> result = co_await std::move(request);
    // Gone, a newer fetch, or a sign-out meanwhile: the answer is not this user's list.
    if (!live || mine != request_) co_return;
    // A stale answer never gets here, so it cannot switch off the loading flag of a newer fetch.
    isLoadingGroups = false;
    if (result) {
        groupsFailure = std::nullopt;
        groups = *result;
    } else {
        groupsFailure = result.error();
        groups = QList<GroupModel>();
        GetSnackbars::shortSnackbar(FailureMessage::userMessage(result.error()));
    }
}

bool UserGroupsHolder::replaceGroupRoots(qint64 id, const QStringList& roots) {
    // Edits a copy and assigns it back, so that observers of groups are told; changing the peeked
    // list would bypass them.
    QList<GroupModel> list = groups.peek();
    for (GroupModel& g : list) {
        if (g.id == id) {
            g = g.copyWith(roots, roots.size());
            groups = list;
            return true;
        }
    }
    return false;
}

UserGroupsHolder* UserGroupsHolder::instance() {
    auto& registry = platform::Registry::instance();
    if (auto* found = registry.tryFind<UserGroupsHolder>()) return found;
    return registry.put<UserGroupsHolder>(std::make_shared<UserGroupsHolder>());
}

}  // namespace app
