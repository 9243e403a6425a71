/*
 * Keeps graded events in a stored queue and empties it by posting. The queue is read from storage
 * on first use, rewritten in full when enqueue adds to it or a post removes from it, and walked by
 * runFlush, which gathers one user's events into batches. post settles one batch by removing it,
 * splitting it or leaving it queued, and its outcome decides whether the loop goes on. runFlush
 * and post hold a QPointer to the service and test it after waiting, since it may be destroyed
 * meanwhile.
 */
#include "app/data/services/revision_outbox.service.h"

#include "app/data/repositories/revision.repository.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/owned_flight.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "platform/async/bounded.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace app {

namespace {

const QString kTag = QStringLiteral("RevisionOutboxService");

QSet<QString> idsOf(const QList<RevisionEvent>& events) {
    QSet<QString> ids;
    for (const RevisionEvent& e : events) ids.insert(e.id);
    return ids;
}

// The events a 400/409/422 answer names as refused (not applied, not a duplicate, with a
// reason); empty when the answer does not say.
QSet<QString> refusedIds(const ServerException& error, const QSet<QString>& batch) {
    QSet<QString> out;
    if (!error.body()) return out;
    // A body that is not JSON, or has no results array, becomes an empty array here; nothing is
    // named then, and post falls back to splitting the batch.
    const QJsonValue answer = QJsonDocument::fromJson(error.body()->toUtf8()).object().value(QStringLiteral("results"));
    for (const QJsonValue& v : answer.toArray()) {
        if (!v.isObject()) continue;
        try {
            const RevisionEventOutcome outcome = RevisionEventOutcome::fromJson(v.toObject());
            // An id from outside this batch is ignored, so an odd answer cannot remove other
            // queued events. A reason made only of blanks counts as no reason.
            if (outcome.id && batch.contains(*outcome.id) && !outcome.applied && !outcome.duplicate &&
                !outcome.reason.value_or(QString()).trimmed().isEmpty())
                out.insert(*outcome.id);
        } catch (...) {
            // An outcome that cannot be read names nothing.
        }
    }
    return out;
}

}  // namespace

bool authServiceIsLoggedIn() {
    const auto* auth = platform::tryFind<AuthService>();
    return auth && auth->isLoggedIn.peek();
}

std::optional<qint64> authServiceUserId() {
    const auto* auth = platform::tryFind<AuthService>();
    if (!auth || !auth->user.peek()) return std::nullopt;
    return auth->user.peek()->id;
}

bool probedSignIn(const std::function<bool()>& signedIn) {
    try {
        return signedIn && signedIn();
    } catch (...) {
        return false;
    }
}

std::optional<qint64> probedUserId(const std::function<bool()>& signedIn,
                                   const std::function<std::optional<qint64>()>& userId) {
    if (!probedSignIn(signedIn)) return std::nullopt;
    try {
        return userId ? userId() : std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
}

const platform::Rx<bool>* authServiceLoginSignal() {
    const auto* auth = platform::tryFind<AuthService>();
    return auth ? &auth->isLoggedIn : nullptr;
}

RevisionOutboxService::RevisionOutboxService(std::shared_ptr<RevisionRepository> repository,
                                             std::shared_ptr<StorageProvider> storage, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), storage_(std::move(storage)) {}

RevisionOutboxService::~RevisionOutboxService() = default;

void RevisionOutboxService::onInit() {
    const platform::Rx<bool>* signal = authServiceLoginSignal();
    if (!signal) return;
    signInWatcher_ = platform::ever(*signal, this, [this, signal] {
        if (!signal->peek()) return;
        // A 404 or 405 sets this mark, and runFlush then posts nothing while it stands. It has to
        // be cleared before flush is called, or the new session's first flush would return at
        // once.
        endpointMissing_ = false;
        flush();
    });
}

void RevisionOutboxService::onClose() { QObject::disconnect(signInWatcher_); }

bool RevisionOutboxService::isLoggedIn() const { return probedSignIn(loginProbe); }

std::optional<qint64> RevisionOutboxService::currentUserId() const { return probedUserId(loginProbe, userIdProbe); }

const QList<RevisionEvent>& RevisionOutboxService::queue() {
    ensureQueueLoaded();
    return queue_;
}

void RevisionOutboxService::ensureQueueLoaded() {
    if (loaded_) return;
    loaded_ = true;  // a failed load is not retried
    queue_.clear();
    const std::optional<QString> stored = storage_ ? storage_->getString(QString::fromLatin1(kStorageKey)) : std::nullopt;
    if (stored && !stored->isEmpty()) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8(), &error);
        // Two shapes are read: the object that save writes, and a bare array of events. Text that
        // does not parse gives an empty array and so an empty queue.
        const QJsonValue events = doc.isObject() ? doc.object().value(QStringLiteral("events")) : QJsonValue(doc.array());
        int skipped = 0;
        for (const QJsonValue& v : events.toArray()) {
            if (!v.isObject()) continue;
            try {
                RevisionEvent e = RevisionEvent::fromJson(v.toObject());
                // An event that can be read but not sent is left out without counting as skipped.
                if (e.isSendable()) queue_.append(std::move(e));
            } catch (...) {
                ++skipped;  // one damaged event costs only itself
            }
        }
        if (skipped) AppLog::error(kTag, QStringLiteral("stored events skipped"), QString::number(skipped));
    }
    // The limit is 5,184,000 seconds, or 60 days: an event queued 61 days ago goes, one queued 59
    // days ago stays. Only the list in memory shrinks here; the stored text follows at the next
    // save.
    const QDateTime oldest = platform::Clock::current().now().toUTC().addSecs(-kExpirySeconds);
    queue_.removeIf([&](const RevisionEvent& e) { return e.queuedAt < oldest; });
    pendingCount = int(queue_.size());
}

// Two events A and B are written as {"v":1,"events":[A,B]}, the object ensureQueueLoaded looks
// for. The count is set first, so it matches the queue in memory even when the write fails.
void RevisionOutboxService::save() {
    pendingCount = int(queue_.size());
    QString text = QStringLiteral("{\"v\":1,\"events\":[");
    for (qsizetype i = 0; i < queue_.size(); ++i) {
        if (i) text += QLatin1Char(',');
        text += writeOrderedJsonObject(queue_[i].toJson());
    }
    text += QStringLiteral("]}");
    try {
        if (storage_) storage_->setString(QString::fromLatin1(kStorageKey), text);
    } catch (const std::exception& e) {
        AppLog::error(kTag, QStringLiteral("outbox not written"), QString::fromUtf8(e.what()));
    }
}

void RevisionOutboxService::removeIds(const QSet<QString>& ids) {
    // Events are matched by id, not by position, because enqueue may have added or dropped some
    // while a post was waiting. When nothing matches, storage is not written.
    if (queue_.removeIf([&](const RevisionEvent& e) { return ids.contains(e.id); }) > 0) save();
}

QCoro::Task<> RevisionOutboxService::enqueue(RevisionEvent event, bool flushNow) {
    try {
        ensureQueueLoaded();
        // The owner is fixed at this moment; a different user signing in later does not take the
        // event over.
        if (!event.userId) event.userId = currentUserId();
        // The new event goes in before the trim, so with 500 already waiting it is the oldest that
        // gives way, not the new one.
        queue_.append(std::move(event));
        while (queue_.size() > kCapacity) queue_.removeFirst();
        save();
    } catch (...) {
        co_return;
    }
    if (flushNow) {
        auto flushing = flush();
        co_await std::move(flushing);
    }
}

QCoro::Task<> RevisionOutboxService::flush() {
    auto task = runOwnedFlight(flight_, this, &RevisionOutboxService::runFlush);
    co_await std::move(task);
}

QCoro::Task<bool> RevisionOutboxService::runFlush() {
    QPointer<RevisionOutboxService> self(this);
    ensureQueueLoaded();
    if (queue_.isEmpty() || !isLoggedIn() || endpointMissing_) co_return false;
    const std::optional<qint64> user = currentUserId();
    // Events are posted for their own user only: nobody known, nothing posted.
    if (!user) co_return false;
    while (self && !self->queue_.isEmpty()) {
        // The session may have changed while the previous batch was waiting. The run then ends,
        // rather than posting one user's events under another's session.
        if (!self->isLoggedIn() || self->currentUserId() != user) break;
        QList<RevisionEvent> batch;
        // The scan starts at the head again for each batch, since posted events have left the
        // queue. 450 events of this user go out as 200, 200 and 50; events of other users are
        // passed over and stay.
        for (const RevisionEvent& e : self->queue_) {
            if (e.userId != user) continue;
            batch.append(e);
            if (batch.size() == kBatchSize) break;
        }
        if (batch.isEmpty()) break;
        auto posting = self->post(batch);
        const PostOutcome outcome = co_await std::move(posting);
        // The outcome posted means that the whole batch has left the queue, whether accepted or
        // refused for good. The loop depends on this to make progress; any other outcome would
        // have it pick the same events again.
        if (outcome != PostOutcome::posted) break;
    }
    co_return true;
}

QCoro::Task<RevisionOutboxService::PostOutcome> RevisionOutboxService::post(QList<RevisionEvent> batch) {
    QPointer<RevisionOutboxService> self(this);
    auto repository = repository_;
    const QSet<QString> ids = idsOf(batch);
    // C++ does not allow co_await inside a catch handler, so the refusal is copied out and dealt
    // with below.
    std::optional<ServerException> refused;
    try {
        auto send = repository->postEvents(batch);
        auto bounded = platform::boundedValue(std::move(send), kPostTimeoutMs);
        std::optional<RevisionIngestResponse> answer = co_await std::move(bounded);
        if (!self) co_return PostOutcome::stop;
        if (!answer) co_return PostOutcome::stop;  // held too long: kept for a later flush
        self->removeIds(ids);
        co_return PostOutcome::posted;
    } catch (const ServerException& e) {
        if (!self) co_return PostOutcome::stop;
        const int status = e.statusCode();
        if (status == 404 || status == 405) {
            self->endpointMissing_ = true;
            co_return PostOutcome::endpointMissing;
        }
        // These four statuses are taken as a verdict on the batch itself. Any other, such as 500,
        // says nothing about the events, which stay queued for a later flush.
        if (status != 400 && status != 409 && status != 413 && status != 422) co_return PostOutcome::stop;
        refused.emplace(e);
    } catch (...) {
        co_return PostOutcome::stop;
    }
    // The service refused the batch. Drop only what it names, or what stays refused alone;
    // everything else is posted again in smaller batches.
    if (refused->statusCode() != 413) {
        // A 413 is about the size of the request, not about single events, so it skips this step
        // and goes straight to splitting.
        const QSet<QString> named = refusedIds(*refused, ids);
        if (!named.isEmpty()) {
            self->removeIds(named);
            QList<RevisionEvent> rest;
            for (const RevisionEvent& e : batch)
                if (!named.contains(e.id)) rest.append(e);
            if (rest.isEmpty()) co_return PostOutcome::posted;
            // The rest is smaller than the batch, because at least one of its ids was named, so
            // this recursion comes to an end.
            auto again = self->post(rest);
            const PostOutcome rested = co_await std::move(again);
            co_return rested;
        }
    }
    if (batch.size() == 1) {
        AppLog::error(kTag, QStringLiteral("event refused"), refused->toString());
        self->removeIds(ids);
        co_return PostOutcome::posted;
    }
    // A batch of 5 becomes 2 and 3, the earlier events first. One unnamed bad event among 200
    // stands alone after at most eight splits.
    const qsizetype half = batch.size() / 2;
    auto first = self->post(batch.mid(0, half));
    const PostOutcome firstOutcome = co_await std::move(first);
    // If the first half did not get through, the second is not tried and stays queued.
    if (firstOutcome != PostOutcome::posted || !self) co_return firstOutcome;
    auto second = self->post(batch.mid(half));
    const PostOutcome secondOutcome = co_await std::move(second);
    co_return secondOutcome;
}

}  // namespace app
