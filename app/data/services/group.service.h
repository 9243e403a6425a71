#pragma once
// The user's root groups as safe calls, with the progress group that exists only on this client
// (how much of the Quran's vocabulary the user has learned) put in after the first system group.
// Root lists of one group go out one after another: each carries the whole list, so a later
// change must never be overtaken by an earlier one still on its way.

#include "app/data/models/group.model.h"
#include "app/infrastructure/errors/failures.h"

#include <QFuture>
#include <QHash>

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

class GroupRepository;
class LearningRepository;
struct ProgressStatsModel;

class GroupService {
public:
    GroupService(std::shared_ptr<GroupRepository> groups, std::shared_ptr<LearningRepository> learning)
        : groups_(std::move(groups)), learning_(std::move(learning)) {}
    virtual ~GroupService() = default;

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

    std::shared_ptr<GroupRepository> groups_;
    std::shared_ptr<LearningRepository> learning_;
    QHash<qint64, RootQueue> rootQueues_;
};

}  // namespace app
