#pragma once
// Spaced revision for the signed-in user: the next batch of roots to revise, the statistics,
// and the due badge (roots due now, and those of them in the known lane), which survives
// restarts in the main container and is cleared on sign-out.

#include "app/data/models/revision.model.h"
#include "app/infrastructure/errors/failures.h"
#include "platform/registry/lifecycle.h"
#include "platform/registry/rx.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class RevisionRepository;
class StorageProvider;

class RevisionService : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    static constexpr const char* kDueCountKey = "revision_last_due_count";
    static constexpr const char* kKnownDueCountKey = "revision_last_known_due_count";

    RevisionService(std::shared_ptr<RevisionRepository> repository, std::shared_ptr<StorageProvider> storage,
                    QObject* parent = nullptr);
    ~RevisionService() override;

    platform::Rx<std::optional<qint64>> lastDueCount;
    platform::Rx<std::optional<qint64>> lastKnownDueCount;

    // Restores the badge, then follows the signed-in flag (refresh on sign-in, clear on sign-out).
    void onInit() override;
    void onClose() override;

    QCoro::Task<Result<RevisionBatch>> fetchNextRoots(bool ahead, qint64 take);
    QCoro::Task<Result<RevisionStats>> fetchStats();
    QCoro::Task<> refreshDueBadge();
    void clearUserState();
    // The device's offset from UTC now, in whole minutes, east positive.
    static qint64 tzOffsetMin();

private:
    void rememberBadge(qint64 due, qint64 knownDue);
    void restoreBadge();

    std::shared_ptr<RevisionRepository> repository_;
    std::shared_ptr<StorageProvider> storage_;
    quint64 userGeneration_ = 0;
    QMetaObject::Connection signInWatcher_;
};

}  // namespace app
