/*
 * Decides which settings destinations can be shown and follows a running offline data update to
 * its end. An update passes from the controller to the follower's start, which enqueues it and
 * begins polling; each poll reduces the pack rows to one result, and finish closes the run. The
 * follower's isUpdating is the gate for all of this: it blocks a second start, tells late polls to
 * stop and lets the closing message show once. The controller holds no update state of its own and
 * only mirrors the follower's two values.
 */
#include "app/presentation/settings/controllers/settings.controller.h"

#include "app/data/models/offline/offline_asset_kind.h"
#include "app/data/services/offline/offline_data_update.h"
#include "app/data/services/offline_library.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

using platform::detach;

}  // namespace

QString SettingsDestinations::title(SettingsDestination d) {
    switch (d) {
        case SettingsDestination::profile: return QStringLiteral("ملفي الشخصي");
        case SettingsDestination::groups: return QStringLiteral("مجموعاتي");
        case SettingsDestination::notifications: return QStringLiteral("الإشعارات");
        case SettingsDestination::downloads: return QStringLiteral("البيانات دون اتصال");
        case SettingsDestination::themeMode: return QStringLiteral("نمط الألوان");
        case SettingsDestination::launcherIcon: return QStringLiteral("أيقونة التطبيق");
        case SettingsDestination::widgetTint: return QStringLiteral("لون الودجيت");
    }
    return {};
}

bool SettingsDestinations::isListed(SettingsDestination d, bool signedIn) {
    switch (d) {
        case SettingsDestination::profile:
        case SettingsDestination::groups:
        case SettingsDestination::notifications: return signedIn;
        case SettingsDestination::downloads:
        case SettingsDestination::themeMode: return true;
        case SettingsDestination::launcherIcon:
        case SettingsDestination::widgetTint: return false;
    }
    return false;
}

SettingsDestination SettingsDestinations::resolve(std::optional<SettingsDestination> chosen, bool signedIn) {
    // Tested again on each call, so groups chosen while signed in resolves to themeMode after
    // signing out, without the stored choice being cleared.
    if (chosen && isListed(*chosen, signedIn)) return *chosen;
    return signedIn ? SettingsDestination::profile : SettingsDestination::themeMode;
}

// Folds all rows into one result. Active and failed are collected separately and can both be true.
// Rows at 100 of 400 and 50 of 100 bytes give 150 / 500 = 0.3.
OfflineUpdatePoll readOfflineUpdateRows(const QList<QVariantMap>& rows) {
    OfflineUpdatePoll poll;
    bool allSized = !rows.isEmpty();
    qint64 total = 0, received = 0;
    for (const QVariantMap& row : rows) {
        const auto state = downloadTaskStateFromWire(row.contains(QStringLiteral("state"))
                                                         ? std::optional<QString>(row.value(QStringLiteral("state")).toString())
                                                         : std::nullopt);
        if (state == DownloadTaskState::queued || state == DownloadTaskState::running || state == DownloadTaskState::pendingIngest)
            poll.active = true;
        if (state == DownloadTaskState::failed || state == DownloadTaskState::cancelled) poll.failed = true;
        const QVariant t = row.value(QStringLiteral("bytes_total"));
        const qint64 rowTotal = t.isValid() && !t.isNull() ? t.toLongLong() : 0;
        // One row of unknown size hides the progress of all of them, but its state was already
        // counted above.
        if (rowTotal < 1) {
            allSized = false;
            continue;
        }
        const QVariant r = row.value(QStringLiteral("bytes_received"));
        total += rowTotal;
        // Limited per row, so 120 received of 100 counts as 100 and cannot cover up what another
        // row still lacks.
        received += std::clamp<qint64>(r.isValid() && !r.isNull() ? r.toLongLong() : 0, 0, rowTotal);
    }
    if (allSized && total > 0) poll.progress = std::clamp(double(received) / double(total), 0.0, 1.0);
    return poll;
}

// ---------------------------------------------------------------------------------------------

OfflineDataUpdateFollower::OfflineDataUpdateFollower(std::shared_ptr<OfflineDataUpdateTasks> tasks, QObject* parent)
    : QObject(parent), tasks_(tasks ? std::move(tasks) : std::make_shared<OfflineDataUpdateTasks>()) {}

OfflineDataUpdateFollower::~OfflineDataUpdateFollower() = default;

// Passing null tasks makes the constructor create its own. The registry holds the shared pointer,
// so callers get a reference and must not delete it.
OfflineDataUpdateFollower& OfflineDataUpdateFollower::shared() {
    auto& r = platform::Registry::instance();
    if (auto* f = r.tryFind<OfflineDataUpdateFollower>()) return *f;
    return *r.put<OfflineDataUpdateFollower>(std::make_shared<OfflineDataUpdateFollower>(nullptr));
}

QCoro::Task<> OfflineDataUpdateFollower::start() {
    if (isUpdating.peek()) co_return;
    auto* coordinator = platform::tryFind<OfflineDataUpdateCoordinator>();
    if (!coordinator) {
        GetSnackbars::shortSnackbar(QStringLiteral("التحديث غير متاح حالياً"));
        co_return;
    }
    // Set before the first co_await, so a second call made while the enqueue step is pending
    // returns at the top.
    isUpdating = true;
    progress = std::nullopt;
    QPointer<OfflineDataUpdateFollower> self(this);
    bool enqueued = false;
    try {
        auto enqueue = coordinator->enqueueOfflineDataUpdate();
        enqueued = co_await std::move(enqueue);
    } catch (...) {
        // An enqueue step that fails outright has started nothing either.
        enqueued = false;
    }
    // The follower may have been destroyed during the wait, so no member may be touched before
    // this test.
    if (!self) co_return;
    if (!enqueued) {
        isUpdating = false;
        progress = std::nullopt;
        GetSnackbars::shortSnackbar(QStringLiteral("تعذر بدء التحديث"));
        co_return;
    }
    // Detached: polling starts without waiting for the index refresh.
    if (auto* sync = platform::tryFind<OfflineIndexRefresher>()) detach(sync->refreshIndexes());
    startPolling();
}

QCoro::Task<> OfflineDataUpdateFollower::resumeIfActive() {
    if (isUpdating.peek() || !OfflineLibraryService::isRegistered()) co_return;
    QPointer<OfflineDataUpdateFollower> self(this);
    QHash<QString, std::optional<QVariantMap>> rows;
    try {
        auto read = tasks_->packRows();
        rows = co_await std::move(read);
    } catch (...) {
        co_return;  // the database is not open yet: no update is known to be running
    }
    // Tested again after the wait, because start() may have begun a run while the rows were being
    // read.
    if (!self || isUpdating.peek()) co_return;
    for (const QString& key : OfflineDataUpdateTasks::packKeys()) {
        const auto row = rows.value(key);
        if (!row) continue;
        if (readOfflineUpdateRows({*row}).active) {
            isUpdating = true;
            progress = std::nullopt;
            startPolling();
            co_return;
        }
    }
}

// Replacing the context deletes the old one and with it the pending tick, so a single chain of
// ticks remains.
void OfflineDataUpdateFollower::startPolling() {
    pollContext_ = std::make_unique<QObject>();
    scheduleTick();
}

// Each tick arms the next one before it polls, so the rhythm does not depend on how long a read
// takes. The chain goes on until finish drops the context, and the first poll comes 700 ms after
// the start.
void OfflineDataUpdateFollower::scheduleTick() {
    if (!pollContext_) return;
    platform::Clock::current().singleShot(kPollMs, pollContext_.get(), [this] {
        scheduleTick();
        // A tick while a poll is still out is dropped, not queued.
        if (pollInFlight_ || !isUpdating.peek()) return;
        pollInFlight_ = true;
        // Takes the follower as a parameter instead of capturing it: captures live in the lambda
        // object, which is gone once this callback returns, while the parameter is kept in the
        // coroutine's frame.
        auto run = [](OfflineDataUpdateFollower* self) -> QCoro::Task<> {
            QPointer<OfflineDataUpdateFollower> guard(self);
            try {
                auto poll = self->pollOnce();
                co_await std::move(poll);
            } catch (...) {
            }
            // Also reached after a poll that threw, so a failed read ends only that poll and the
            // next tick tries again.
            if (guard) guard->pollInFlight_ = false;
        };
        detach(run(this));
    });
}

QCoro::Task<> OfflineDataUpdateFollower::pollOnce() {
    if (!OfflineLibraryService::isRegistered()) {
        finish(false);
        co_return;
    }
    QPointer<OfflineDataUpdateFollower> self(this);
    auto read = tasks_->packRows();
    const QHash<QString, std::optional<QVariantMap>> found = co_await std::move(read);
    // The run may have ended during the read, and a late result must not write progress into an
    // idle follower.
    if (!self || !isUpdating.peek()) co_return;
    QList<QVariantMap> rows;
    for (const QString& key : OfflineDataUpdateTasks::packKeys())
        if (const auto row = found.value(key)) rows.append(*row);
    const OfflineUpdatePoll poll = readOfflineUpdateRows(rows);
    progress = poll.progress;
    // A failed pack is not reported while another is still active; the run closes once none is.
    if (!poll.active) finish(poll.failed);
}

// The guard lets one call per run through, which keeps the closing message from showing twice.
void OfflineDataUpdateFollower::finish(bool failed) {
    if (!isUpdating.peek()) return;
    pollContext_.reset();
    progress = std::nullopt;
    isUpdating = false;
    GetSnackbars::shortSnackbar(failed ? QStringLiteral("تعذر إكمال التحديث") : QStringLiteral("تم تحديث البيانات"));
}

// ---------------------------------------------------------------------------------------------

SettingsController::SettingsController(OfflineDataUpdateFollower* follower, QObject* parent)
    : platform::Controller(parent), follower_(follower ? follower : &OfflineDataUpdateFollower::shared()) {
    const auto mirror = [this] {
        isUpdatingOfflineData = follower_->isUpdating.peek();
        offlineUpdateProgress = follower_->progress.peek();
    };
    // Called once by hand to take over a run that was already going when this controller was made.
    mirror();
    platform::ever(follower_->isUpdating, this, mirror);
    platform::ever(follower_->progress, this, mirror);
}

SettingsController::~SettingsController() = default;

void SettingsController::onInit() { detach(follower_->resumeIfActive()); }

QCoro::Task<> SettingsController::updateOfflineData() {
    auto alive = keepAlive();
    auto starting = follower_->start();
    co_await std::move(starting);
}

QString SettingsController::updatingSubtitle(std::optional<double> progress) {
    const QString base = QStringLiteral("جارٍ التحديث…");
    if (!progress) return base;
    // Halves away from zero, in Western digits.
    const long percent = std::lround(*progress * 100);
    return base + QLatin1Char(' ') + QString::number(percent) + QStringLiteral("٪");
}

}  // namespace app
