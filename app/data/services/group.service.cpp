/*
 * Passes group calls on to the repository and adds a computed progress group to the fetched list.
 * The list comes first, then the statistics, which may fail without costing the list. Root changes
 * of one group form a chain of futures, each waiting for the one before it, while different groups
 * do not wait for each other. After a wait, a shared flag tells whether the service still exists
 * before its members are touched.
 */
#include "app/data/services/group.service.h"

#include "app/data/models/learning_progress.model.h"
#include "app/data/repositories/group.repository.h"
#include "app/data/repositories/learning.repository.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/safe_call.h"

#include <QPromise>

#include <QCoro/QCoroFuture>

#include <cmath>

namespace app {

// Scales the learned count up to the whole: 300 at 2 percent gives 300 / 0.02 = 15000. An estimate
// below the count is raised to it, so 300 at 150 percent gives 300 and not 200.
std::optional<GroupModel> GroupService::dynamicProgressGroup(const ProgressStatsModel& stats) {
    const qint64 total = stats.occurrencesCount;
    const double raw = double(total) / (stats.percentage / 100.0);
    // Keeping the total within the bound here also gives the clamp below a lower limit no greater
    // than its upper one, which std::clamp requires.
    if (!std::isfinite(raw) || total > kMaxEstimate) return std::nullopt;
    const double rounded = std::round(raw);  // halves away from zero
    const qint64 estimate = rounded >= double(kMaxEstimate) ? kMaxEstimate : std::max<qint64>(qint64(rounded), total);
    GroupModel g;
    g.name = QStringLiteral("مجموع الكلمات");
    g.description = QStringLiteral(
        "تعكس هذه المجموعة مدى تقدمك في تعلّم كلمات القرآن الكريم. عند تعلّمك لجذر ما، فهذا يعني أنك "
        "تعلّمت جميع الكلمات المشتقة من هذا الجذر.");
    g.icon = QStringLiteral("book");
    g.color = AppTheme::instance().target().appColors.primary;
    g.type = QString::fromLatin1(GroupModel::kDynamicType);
    g.typeId = 0;
    g.isSystem = true;
    g.rootList = QStringList();
    g.rootsCount = std::clamp(estimate, total, kMaxEstimate);
    g.userProgressCount = total;
    return g;
}

QList<GroupModel> GroupService::withDynamicGroup(QList<GroupModel> groups, const GroupModel& dynamic) {
    for (qsizetype i = 0; i < groups.size(); ++i) {
        if (groups[i].isSystem.value_or(false)) {
            groups.insert(i + 1, dynamic);
            return groups;
        }
    }
    groups.prepend(dynamic);
    return groups;
}

QCoro::Task<QList<GroupModel>> GroupService::fetchWithDynamicGroup() {
    const auto alive = alive_;
    auto listing = groups_->fetchGroups();
    QList<GroupModel> groups = co_await std::move(listing);
    if (!*alive) throw OwnerClosed();
    if (!learning_) co_return groups;
    std::optional<ProgressStatsModel> stats;
    try {
        auto statsTask = learning_->fetchProgressStats();
        stats = co_await std::move(statsTask);
    } catch (...) {
        // Statistics never fail the list: without them there is no progress group.
    }
    if (!stats) co_return groups;
    // Only static helpers run from here on, so the flag need not be checked again after the second
    // wait.
    const std::optional<GroupModel> dynamic = dynamicProgressGroup(*stats);
    if (!dynamic) co_return groups;
    QList<GroupModel> out = withDynamicGroup(std::move(groups), *dynamic);
    co_return out;
}

QCoro::Task<Result<QList<GroupModel>>> GroupService::fetchGroups() {
    return safeCall([this]() { return fetchWithDynamicGroup(); });
}

QCoro::Task<Result<void>> GroupService::createGroup(GroupSheetEntities body) {
    return safeCall([this, body]() { return groups_->createGroup(body); });
}

QCoro::Task<Result<void>> GroupService::updateGroup(GroupSheetEntities body, qint64 id) {
    return safeCall([this, body, id]() { return groups_->updateGroup(id, body); });
}

QCoro::Task<Result<void>> GroupService::deleteGroup(qint64 id) {
    return safeCall([this, id]() { return groups_->deleteGroup(id); });
}

QCoro::Task<Result<void>> GroupService::toggleRootGroup(qint64 id, QStringList roots) {
    const auto alive = alive_;
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    RootQueue& queue = rootQueues_[id];
    QFuture<void> previous = queue.tail;
    // Put in place before any wait, so that the next call for this group queues behind this one
    // and not beside it.
    queue.tail = done->future();
    ++queue.pending;
    if (previous.isValid() && !previous.isFinished()) {
        co_await previous;
    }
    if (!*alive) {
        // Finished though nothing is sent, which lets a later change waiting on this future go on.
        done->finish();
        co_return fail(UnknownFailure(QString::fromUtf8(OwnerClosed().what())));
    }
    auto call = [this, id, roots]() { return groups_->toggleRootGroup(id, roots); };
    auto safe = safeCall(call);
    Result<void> result = co_await std::move(safe);
    done->finish();
    if (!*alive) co_return result;
    // Looked up afresh because the hash may have changed during the waits, which can leave the
    // earlier reference dangling. The entry goes with its last change: with two queued, pending
    // falls from 2 to 1 and then to 0.
    if (auto it = rootQueues_.find(id); it != rootQueues_.end() && --it->pending <= 0) rootQueues_.erase(it);
    co_return result;
}

}  // namespace app
