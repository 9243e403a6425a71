#pragma once
// The user's root groups as safe calls, with the progress group that exists only on this client
// (how much of the Quran's vocabulary the user has learned) put in after the first system group.
// Root lists of one group go out one after another: each carries the whole list, so a later
// change must never be overtaken by an earlier one still on its way.
// It also holds the signed-in user's groups for every screen: fetches are numbered (only the
// newest answer applies, and the loading flag stays up until it arrives), and a sign-out forgets
// them, answers still on their way included.

#include "app/data/models/group.model.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/rx.h"

#include <QDateTime>
#include <QFuture>
#include <QHash>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QObject;

namespace app {

class AuthService;
class GroupRepository;
class LearningRepository;
struct ProgressStatsModel;

class GroupService {
public:
    static constexpr qint64 kGroupsStaleUs = 60'000'000;

    GroupService(std::shared_ptr<GroupRepository> groups, std::shared_ptr<LearningRepository> learning);
    virtual ~GroupService();

    // The groups last fetched for the session (see followSession).
    platform::RxList<GroupModel> groups;
    platform::Rx<bool> isLoadingGroups{false};
    // The newest group fetch's failure, until one succeeds: the list is then not known.
    platform::Rx<std::optional<Failure>> groupsFailure;

    // Fetches at once when signed in, again at each sign-in, and forgets at each sign-out. Without
    // a session every user counts as signed out and nothing is fetched.
    void followSession(std::shared_ptr<AuthService> auth);
    // When the last successful group fetch ended; cleared by a failed one and by signing out.
    std::optional<QDateTime> lastGroupsFetchAt() const { return lastGroupsFetchAt_; }
    // The groups of the signed-in user (while signed out: the groups without a user).
    QList<GroupModel> userGroups() const;
    int userTargetGroupsCount() const;
    // Fetches into `groups`; a failure is said in a snackbar and empties them.
    QCoro::Task<> loadGroups();
    // Loads unless a load runs or the last one succeeded less than a minute ago.
    QCoro::Task<> refreshGroupsIfStale();
    // What was fetched for the user who left goes with them; answers on their way are dropped.
    void forgetUser();
    // The held group takes these roots at once, ahead of the server's answer.
    void replaceRootsLocally(qint64 id, const QStringList& roots);

    virtual QCoro::Task<Result<QList<GroupModel>>> fetchGroups();
    virtual QCoro::Task<Result<void>> createGroup(GroupSheetEntities body);
    virtual QCoro::Task<Result<void>> updateGroup(GroupSheetEntities body, qint64 id);
    virtual QCoro::Task<Result<void>> deleteGroup(qint64 id);
    // Waits for the group's earlier root changes to be answered before it sends its own.
    virtual QCoro::Task<Result<void>> toggleRootGroup(qint64 id, QStringList roots);
    // Root changes of this group sent or waiting.
    int pendingRootChanges(qint64 id) const { return rootQueues_.value(id).pending; }

    static constexpr qint64 kMaxEstimate = 999999999;
    // The progress group for these statistics, or none when the estimate has no integer value
    // (a percentage of 0) or cannot be clamped (a total above the bound).
    static std::optional<GroupModel> dynamicProgressGroup(const ProgressStatsModel& stats);
    // The groups with the progress group after the first system group, or first when none is.
    static QList<GroupModel> withDynamicGroup(QList<GroupModel> groups, const GroupModel& dynamic);

private:
    QCoro::Task<QList<GroupModel>> fetchWithDynamicGroup();

    struct RootQueue {
        QFuture<void> tail;  // finishes when the newest change of the group is answered
        int pending = 0;
    };

    bool signedIn() const;

    std::shared_ptr<GroupRepository> groups_;
    std::shared_ptr<LearningRepository> learning_;
    QHash<qint64, RootQueue> rootQueues_;
    std::shared_ptr<AuthService> auth_;
    std::unique_ptr<QObject> sessionWatch_;  // the context of the session observer
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::optional<QDateTime> lastGroupsFetchAt_;
    quint64 groupsRequest_ = 0;
};

}  // namespace app
