// The signed-in user's groups as one held list: numbered loads, a staleness rule and the session.
#include "app/data/services/group.service.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/session_changes.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/utils/snackbars.h"
#include "platform/time/clock.h"

#include <QObject>

namespace app {

GroupService::GroupService(std::shared_ptr<GroupRepository> groups, std::shared_ptr<LearningRepository> learning)
    : groups_(std::move(groups)), learning_(std::move(learning)) {}

// Loads hold their own copy of this shared flag, so one that resumes after destruction can read it
// without touching the dead object.
GroupService::~GroupService() { *alive_ = false; }

bool GroupService::signedIn() const { return auth_ && auth_->isLoggedIn.peek(); }

void GroupService::followSession(std::shared_ptr<AuthService> auth) {
    sessionWatch_ = std::make_unique<QObject>();
    auth_ = std::move(auth);
    if (!auth_) return;
    onSessionChange(*auth_, sessionWatch_.get(), [this](bool signedIn) {
        if (signedIn) loadGroups();
        else forgetUser();
    });
    loadGroups();
}

QList<GroupModel> GroupService::userGroups() const {
    std::optional<qint64> id;
    // Without a user the id stays empty, and a group that carries a concrete userId does not match
    // it.
    if (auth_ && auth_->user.peek()) id = auth_->user.peek()->id;
    QList<GroupModel> out;
    for (const GroupModel& g : groups.get())
        if (g.userId == id) out << g;
    return out;
}

int GroupService::userTargetGroupsCount() const {
    int n = 0;
    for (const GroupModel& g : userGroups())
        if (g.isGoal.value_or(false)) ++n;
    return n;
}

void GroupService::forgetUser() {
    // Counting on makes a load in flight outdated: it returns before it can put the old user's
    // groups back. It also skips its own reset of isLoadingGroups, so that happens here.
    ++groupsRequest_;
    groups.clear();
    lastGroupsFetchAt_.reset();
    isLoadingGroups = false;
    groupsFailure = std::nullopt;
}

void GroupService::replaceRootsLocally(qint64 id, const QStringList& roots) {
    const QList<GroupModel>& list = groups.peek();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].id == id) {
            // Only the first match is swapped, and its root count comes from the same list so that
            // the two agree.
            groups.replace(i, list[i].copyWith(roots, roots.size()));
            return;
        }
}

QCoro::Task<> GroupService::loadGroups() {
    if (!signedIn() || !groups_) co_return;
    const std::shared_ptr<bool> alive = alive_;
    // Example: load 4 is waiting when load 5 starts; 4 then finds 5 in groupsRequest_ and leaves,
    // so 5 settles the list and the loading flag.
    const quint64 request = ++groupsRequest_;
    isLoadingGroups = true;
    auto fetching = fetchGroups();
    Result<QList<GroupModel>> result = co_await std::move(fetching);
    if (!*alive || request != groupsRequest_) co_return;  // gone, or a newer load began
    isLoadingGroups = false;
    if (!result) {
        GetSnackbars::shortSnackbar(FailureMessage::userMessage(result.error()));
        groupsFailure = result.error();
        groups.clear();
        // With no fetch time, the next refreshGroupsIfStale loads again at once.
        lastGroupsFetchAt_.reset();
        co_return;
    }
    groupsFailure = std::nullopt;
    groups.assignAll(std::move(*result));
    lastGroupsFetchAt_ = platform::Clock::current().now().toLocalTime();
}

QCoro::Task<> GroupService::refreshGroupsIfStale() {
    if (isLoadingGroups.peek()) co_return;
    if (lastGroupsFetchAt_) {
        // Milliseconds become microseconds to match the limit: 2000 ms count as 2000000.
        const qint64 sinceUs = lastGroupsFetchAt_->msecsTo(platform::Clock::current().now()) * 1000;
        if (sinceUs < kGroupsStaleUs) co_return;
    }
    auto loading = loadGroups();
    co_await std::move(loading);
}

}  // namespace app
