/*
 * Fetches revision batches and statistics through the repository and, from each successful answer,
 * keeps two due numbers both in memory and in storage. Start-up shows the stored numbers first;
 * the signed-in flag then drives a refresh or a clear. Fetches and sign-outs can overlap, so both
 * fetch coroutines note userGeneration_ before they wait and touch the numbers only if it is
 * unchanged afterwards.
 */
#include "app/data/services/revision.service.h"

#include "app/data/repositories/revision.repository.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/utils/safe_call.h"
#include "platform/time/clock.h"

#include <QPointer>

namespace app {

RevisionService::RevisionService(std::shared_ptr<RevisionRepository> repository, std::shared_ptr<StorageProvider> storage,
                                 QObject* parent)
    : QObject(parent), repository_(std::move(repository)), storage_(std::move(storage)) {}

RevisionService::~RevisionService() = default;

qint64 RevisionService::tzOffsetMin() {
    // An offset of 19800 seconds, for example, gives 330.
    return platform::Clock::current().now().toLocalTime().offsetFromUtc() / 60;  // truncated toward zero
}

void RevisionService::onInit() {
    restoreBadge();
    const platform::Rx<bool>* signal = authServiceLoginSignal();
    // Without AuthService there is no flag to follow, and the numbers stay as restored.
    if (!signal) return;
    signInWatcher_ = platform::ever(*signal, this, [this, signal] {
        if (signal->peek()) refreshDueBadge();
        else clearUserState();
    });
    // Covers a session that is already signed in at start-up, without waiting for the flag to
    // change.
    if (signal->peek()) refreshDueBadge();
}

void RevisionService::onClose() { QObject::disconnect(signInWatcher_); }

void RevisionService::restoreBadge() {
    lastDueCount = storage_ ? storage_->getInt(QString::fromLatin1(kDueCountKey)) : std::nullopt;
    lastKnownDueCount = storage_ ? storage_->getInt(QString::fromLatin1(kKnownDueCountKey)) : std::nullopt;
}

void RevisionService::rememberBadge(qint64 due, qint64 knownDue) {
    lastDueCount = due;
    lastKnownDueCount = knownDue;
    try {
        if (!storage_) return;
        storage_->setInt(QString::fromLatin1(kDueCountKey), due);
        storage_->setInt(QString::fromLatin1(kKnownDueCountKey), knownDue);
    } catch (...) {
        // The badge on screen is right; only the next start shows older numbers.
    }
}

void RevisionService::clearUserState() {
    // A fetch that noted generation 3 finds 4 when it resumes, so its late answer cannot bring the
    // previous user's numbers back. The caller of that fetch still gets the result.
    ++userGeneration_;
    lastDueCount = std::nullopt;
    lastKnownDueCount = std::nullopt;
    try {
        if (!storage_) return;
        storage_->remove(QString::fromLatin1(kDueCountKey));
        storage_->remove(QString::fromLatin1(kKnownDueCountKey));
    } catch (...) {
    }
}

QCoro::Task<Result<RevisionBatch>> RevisionService::fetchNextRoots(bool ahead, qint64 take) {
    QPointer<RevisionService> self(this);
    // The coroutine's own copy keeps the repository alive even if the service is destroyed during
    // the wait; self tells afterwards whether it was.
    auto repository = repository_;
    const qint64 offset = tzOffsetMin();
    const quint64 generation = userGeneration_;
    auto call = [repository, ahead, take, offset] { return repository->fetchNextRoots(ahead, take, offset); };
    auto task = safeCall(call);
    Result<RevisionBatch> result = co_await std::move(task);
    // An answer for a user who has left does not become the badge.
    if (self && result && generation == self->userGeneration_) self->rememberBadge(result->dueCount, result->knownDueCount);
    co_return result;
}

QCoro::Task<Result<RevisionStats>> RevisionService::fetchStats() {
    QPointer<RevisionService> self(this);
    auto repository = repository_;
    const qint64 offset = tzOffsetMin();
    const quint64 generation = userGeneration_;
    auto call = [repository, offset] { return repository->fetchStats(offset); };
    auto task = safeCall(call);
    Result<RevisionStats> result = co_await std::move(task);
    if (self && result && generation == self->userGeneration_) self->rememberBadge(result->dueNow, result->knownDueNow);
    co_return result;
}

QCoro::Task<> RevisionService::refreshDueBadge() {
    // The result is dropped: a success has already updated the badge inside fetchStats, and a
    // failure leaves the old numbers standing.
    auto task = fetchStats();
    co_await std::move(task);
}

}  // namespace app
