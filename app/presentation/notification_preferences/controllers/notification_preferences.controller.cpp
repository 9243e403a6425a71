/*
 * Keeps the list of notification switches in step with the service for the current session. A
 * switch change goes into a queue, send() moves it into a batch in flight, and the service's
 * answer becomes the new list. Loads run one at a time, and a request during a running load adds
 * another pass. Two counters guard the awaits: sessionGeneration_ changes on sign-in or sign-out
 * and marks older answers as stale, and writeCounter_ tells a fetch that a write overlapped it.
 */
#include "app/presentation/notification_preferences/controllers/notification_preferences.controller.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/notification_preferences.service.h"
#include "app/data/services/stored_session.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"

#include <QCoro/QCoroSignal>

namespace app {

namespace {

using platform::detach;

// An empty result means no change is recorded for the id, which differs from a recorded false.
std::optional<bool> valueIn(const NotificationPreferenceChanges& changes, qint64 id) {
    for (const auto& [key, value] : changes)
        if (key == id) return value;
    return std::nullopt;
}

}  // namespace

NotificationPreferencesError notificationPreferencesErrorOf(const Failure& failure) {
    // Must come first, since the code is dereferenced below. Codes without a case of their own,
    // such as 404 or 500, end as server too.
    if (!failure.isServer() || !failure.statusCode()) return NotificationPreferencesError::server;
    const int code = *failure.statusCode();
    if (code < 0) return NotificationPreferencesError::offline;
    if (code == 400) return NotificationPreferencesError::rejected;
    if (code == 401 || code == 403) return NotificationPreferencesError::unauthorized;
    if (code == 429) return NotificationPreferencesError::rateLimited;
    return NotificationPreferencesError::server;
}

NotificationPreferencesController::NotificationPreferencesController(std::shared_ptr<NotificationPreferencesService> service,
                                                                     AuthService* auth, QObject* parent)
    : platform::Controller(parent), service_(std::move(service)), auth_(auth) {
    // Both hooks are public and can be replaced or emptied, so they are tested before each call.
    // With a null auth the probe answers false.
    tokenProbe = [auth] { return auth && hasStoredSessionToken(*auth); };
    message = [](const QString& text) { GetSnackbars::shortSnackbar(text); };
}

// Repeats the disconnects of onClose() for a controller destroyed without it; disconnecting a dead
// connection does no harm.
NotificationPreferencesController::~NotificationPreferencesController() {
    QObject::disconnect(signedInWatch_);
    QObject::disconnect(internetRestored_);
}

bool NotificationPreferencesController::signedIn() const { return auth_ && auth_->isLoggedIn.peek(); }

void NotificationPreferencesController::onInit() {
    if (signedIn()) detach(load());
    if (auth_) {
        signedInWatch_ = platform::ever(auth_->isLoggedIn, this, [this] {
            // forget() has to precede the load: it clears loading_, without which the new load
            // would merely wait for the one of the old session.
            forget();
            if (signedIn()) detach(load());
        });
    }
    if (platform::tryFind<ConnectivityService>()) {
        internetRestored_ = listenInternetRestored(
            [this] {
                if (isClosed()) return;
                // Only a first load that failed offline is repeated. With a list on screen the
                // phase is ready or empty, even if a later refresh failed.
                if (phase() == NotificationPreferencesPhase::failed && error.peek() == NotificationPreferencesError::offline)
                    detach(load());
            },
            this);
    }
}

void NotificationPreferencesController::onClose() {
    QObject::disconnect(signedInWatch_);
    QObject::disconnect(internetRestored_);
}

NotificationPreferencesPhase NotificationPreferencesController::phase() const {
    const bool in = auth_ && auth_->isLoggedIn.get();
    if (in) {
        const auto& list = items.get();
        // A missing list means loading until an error is recorded. Once there is a list, errors no
        // longer change the phase.
        if (!list) return error.get() ? NotificationPreferencesPhase::failed : NotificationPreferencesPhase::loading;
        return list->isEmpty() ? NotificationPreferencesPhase::empty : NotificationPreferencesPhase::ready;
    }
    // Not logged in but with a stored token: restoring until the auth check has finished, then
    // sessionUnconfirmed, where retry() can ask again.
    if (!tokenProbe || !tokenProbe()) return NotificationPreferencesPhase::signedOut;
    const bool checked = auth_ && auth_->authStateChecked.get();
    return checked ? NotificationPreferencesPhase::sessionUnconfirmed : NotificationPreferencesPhase::restoring;
}

QCoro::Task<> NotificationPreferencesController::load() {
    if (!signedIn()) co_return;
    auto alive = keepAlive();
    if (loading_) {
        // The running load makes another pass for this caller, who waits for loadEnded. Three
        // calls during one pass still cost one extra pass.
        reloadRequested_ = true;
        co_await qCoro(this, &NotificationPreferencesController::loadEnded);
        co_return;
    }
    auto passes = loadPasses();
    co_await std::move(passes);
}

QCoro::Task<> NotificationPreferencesController::loadPasses() {
    const int generation = sessionGeneration_;
    loading_ = true;
    std::exception_ptr failure;
    try {
        for (;;) {
            reloadRequested_ = false;
            auto once = fetchOnce();
            co_await std::move(once);
            if (!reloadRequested_ || generation != sessionGeneration_ || isClosed() || !signedIn()) break;
        }
    } catch (...) {
        // The exception is held back until loading_ is cleared and loadEnded sent; otherwise
        // waiting callers would hang and later loads would never start.
        failure = std::current_exception();
    }
    // After a session change forget() has already done this, and loading_ may now belong to the
    // new session's load.
    if (generation == sessionGeneration_) {
        loading_ = false;
        emit loadEnded();
    }
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> NotificationPreferencesController::fetchOnce() {
    const int generation = sessionGeneration_;
    const int writes = writeCounter_;
    // Clearing the error without a list moves the phase from failed back to loading.
    if (!items.peek()) error = std::nullopt;
    auto fetching = service_->fetch();
    Result<QList<NotificationPreference>> result = co_await std::move(fetching);
    if (isClosed() || generation != sessionGeneration_) co_return;
    if (result) {
        // The fetched list may predate the write. If a fetch starts at counter 4, a write makes it
        // 5 at its start and 6 at its end, so the list is dropped even when the write is already
        // over.
        if (isSending_ || writes != writeCounter_) co_return;
        items = std::optional<QList<NotificationPreference>>(*result);
        error = std::nullopt;
        co_return;
    }
    error = notificationPreferencesErrorOf(result.error());
    // With a list on screen the phase does not show the failure, so a message does.
    if (items.peek() && message) message(QStringLiteral("تعذّر تحديث القائمة"));
}

bool NotificationPreferencesController::isEnabled(const NotificationPreference& preference) const {
    // The newest wish wins: stored off, in flight on and queued off again gives off.
    if (auto queued = valueIn(queuedToggles.get(), preference.journeyId)) return *queued;
    if (auto flying = valueIn(inFlightToggles.get(), preference.journeyId)) return *flying;
    return preference.enabled;
}

// Keeps one entry per journey id: a repeated change overwrites the value in its old place. If a
// write is running, send() returns at once and the running one takes up the queue afterwards.
void NotificationPreferencesController::setEnabled(const NotificationPreference& preference, bool value) {
    queuedToggles.update([&](NotificationPreferenceChanges& q) {
        for (qsizetype i = 0; i < q.size(); ++i) {
            if (q[i].first == preference.journeyId) {
                q[i].second = value;
                return;
            }
        }
        q.append({preference.journeyId, value});
    });
    detach(send());
}

QCoro::Task<> NotificationPreferencesController::send() {
    if (isSending_ || queuedToggles.peek().isEmpty()) co_return;
    auto alive = keepAlive();
    QHash<qint64, bool> stored;
    if (const auto& list = items.peek())
        for (const NotificationPreference& p : *list) stored.insert(p.journeyId, p.enabled);
    NotificationPreferenceChanges batch;
    NotificationPreferenceChanges queue = queuedToggles.peek();
    while (!queue.isEmpty() && batch.size() < kBatchSize) {
        const auto change = queue.takeFirst();
        // A switch turned on and off again before sending equals its stored value and is left out,
        // without using up room in the batch. Ids absent from the list are sent.
        if (!stored.contains(change.first) || stored.value(change.first) != change.second) batch.append(change);
    }
    queuedToggles = queue;
    // The loop ends with an empty batch only when the queue is used up, so nothing is left behind.
    if (batch.isEmpty()) co_return;
    const int generation = sessionGeneration_;
    isSending_ = true;
    ++writeCounter_;
    inFlightToggles = batch;
    auto writing = service_->update(batch);
    Result<QList<NotificationPreference>> result = co_await std::move(writing);
    // After a session change the flags and queues belong to the new session and must not be
    // touched.
    if (isClosed() || generation != sessionGeneration_) co_return;
    isSending_ = false;
    ++writeCounter_;
    if (result) {
        // The new list is set before the flight is cleared, so the switches do not jump back to
        // the old value in between.
        items = std::optional<QList<NotificationPreference>>(*result);
        inFlightToggles = NotificationPreferenceChanges{};
        // Sends what is still queued: 120 real changes go out as 50, 50 and 20.
        auto next = send();
        co_await std::move(next);
        co_return;
    }
    inFlightToggles = NotificationPreferenceChanges{};
    // A failure also drops the changes queued meanwhile, so the switches return to the stored
    // values.
    queuedToggles = NotificationPreferenceChanges{};
    writeFailed(notificationPreferencesErrorOf(result.error()));
}

void NotificationPreferencesController::writeFailed(NotificationPreferencesError failure) {
    QString text;
    switch (failure) {
        case NotificationPreferencesError::offline: text = QStringLiteral("لا يوجد اتصال بالإنترنت، لم يُحفظ التغيير"); break;
        case NotificationPreferencesError::rateLimited: text = QStringLiteral("غيّرت كثيرًا في وقت قصير، حاول بعد دقيقة"); break;
        case NotificationPreferencesError::rejected: text = QStringLiteral("لم يعد هذا الإشعار متاحًا للتخصيص، حدّثنا القائمة"); break;
        case NotificationPreferencesError::unauthorized:
        case NotificationPreferencesError::server: text = QStringLiteral("تعذّر حفظ التغيير، حاول مرة أخرى"); break;
    }
    if (message) message(text);
    // A rejected change means the list here is out of date, so it is fetched again.
    if (failure == NotificationPreferencesError::rejected && !isClosed()) detach(load());
}

// Signed in, this is a plain load. Otherwise it asks the auth service to confirm the stored
// session; the list is not loaded here but by the isLoggedIn watch from onInit().
QCoro::Task<> NotificationPreferencesController::retry() {
    if (signedIn()) {
        auto loading = load();
        co_await std::move(loading);
        co_return;
    }
    if (!auth_ || !tokenProbe || !tokenProbe() || isRetrying.peek()) co_return;
    auto alive = keepAlive();
    isRetrying = true;
    std::exception_ptr failure;
    try {
        auto sync = auth_->trySyncUserFromServerIfNeeded();
        co_await std::move(sync);
    } catch (...) {
        failure = std::current_exception();
    }
    // Reset before rethrowing, since a flag left true would block further retries.
    if (!isClosed()) isRetrying = false;
    if (failure) std::rethrow_exception(failure);
}

// The generation is raised first so that pending answers count as stale. loadEnded comes last, so
// callers waiting in load() resume when the state is already empty.
void NotificationPreferencesController::forget() {
    ++sessionGeneration_;
    isSending_ = false;
    loading_ = false;
    reloadRequested_ = false;
    items = std::nullopt;
    error = std::nullopt;
    queuedToggles = NotificationPreferenceChanges{};
    inFlightToggles = NotificationPreferenceChanges{};
    emit loadEnded();
}

}  // namespace app
