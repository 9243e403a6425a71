/*
 * Finds out-of-date offline packs and hands their downloads to the background coordinator, acting
 * on whether each request was accepted. The timer, connection and foreground triggers lead to
 * maybeSyncNow, which passes through the same gate, runPass, as a manual refreshIndexes, so the
 * two share running_ and never overlap. A sync pass fetches the server version, checks the two
 * bundled packs, then the topic indexes, and stores the run time only when both steps succeeded.
 * Passes and steps hold a QPointer to the service, because it can be destroyed while they are
 * suspended.
 */
#include "app/data/services/offline_data_sync.service.h"

#include "app/data/services/offline/background_download_coordinator.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/models/offline/offline_asset_kind.h"
#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_downloads_reader.h"
#include "app/data/repositories/settings.repository.h"
#include "app/data/services/topic_index_catalog.service.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QDebug>
#include <QGuiApplication>
#include <QPointer>

namespace app {

namespace {

qint64 nowMs() { return platform::Clock::current().now().toMSecsSinceEpoch(); }

}  // namespace

OfflineDataSyncService::OfflineDataSyncService(std::shared_ptr<OfflineDownloadsReader> downloads, QObject* parent)
    : QObject(parent), downloads_(downloads ? std::move(downloads) : std::make_shared<OfflineDownloadsReader>()) {}

OfflineDataSyncService::~OfflineDataSyncService() { onClose(); }

void OfflineDataSyncService::onInit() {
    startTimer_ = platform::Clock::current().singleShot(kStartDelayMs, this, [this] { maybeSyncNow(); });
    if (platform::tryFind<ConnectivityService>()) restored_ = listenInternetRestored([this] { maybeSyncNow(); }, this);
    // Under a plain QCoreApplication the cast gives null and there is no foreground trigger; the
    // start timer and the connection trigger work without it.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        lifecycle_ = connect(gui, &QGuiApplication::applicationStateChanged, this,
                             [this](Qt::ApplicationState state) { didChangeAppLifecycleState(state); });
    observing_ = true;
}

void OfflineDataSyncService::onClose() {
    // The destructor calls this again after an explicit close, so the second call must do nothing.
    // The flag is never reset: runPass refuses every later pass.
    if (closed_) return;
    closed_ = true;
    if (startTimer_) platform::Clock::current().cancel(startTimer_);
    startTimer_ = 0;
    QObject::disconnect(restored_);
    if (observing_) QObject::disconnect(lifecycle_);
    observing_ = false;
}

void OfflineDataSyncService::didChangeAppLifecycleState(Qt::ApplicationState state) {
    // Frequent switching between apps stays cheap, since syncPass consults syncedRecently before
    // it asks for the version.
    if (state == Qt::ApplicationActive) maybeSyncNow();
}

// The first differing part decides, and a shorter version is padded with zeros: "1.10" against
// "1.9" gives 1 because 10 > 9, "1.2" against "1.2.0" gives 0, and "1.x" reads as 1.0. An empty
// string counts as version 0.
int OfflineDataSyncService::compareVersionStrings(const QString& left, const QString& right) {
    auto parts = [](const QString& text) {
        QList<qint64> out;
        for (const QString& part : text.split(QLatin1Char('.'))) {
            bool ok = false;
            const qint64 n = part.trimmed().toLongLong(&ok);
            out << (ok ? n : 0);
        }
        return out;
    };
    const QList<qint64> l = parts(left), r = parts(right);
    for (qsizetype i = 0; i < std::max(l.size(), r.size()); ++i) {
        const qint64 a = i < l.size() ? l[i] : 0;
        const qint64 b = i < r.size() ? r[i] : 0;
        if (a != b) return a < b ? -1 : 1;
    }
    return 0;
}

// The steps use platform::find on these services, so a trigger that fires before they are all
// registered must end here. StorageProvider is not required: without it no run time is kept and
// syncedRecently answers false.
bool OfflineDataSyncService::ready() const {
    return platform::tryFind<OfflineDatabase>() && platform::tryFind<ConnectivityService>() &&
           platform::tryFind<BackgroundDownloadCoordinator>() && platform::tryFind<TopicIndexCatalogService>() &&
           platform::tryFind<SettingsRepository>();
}

QCoro::Task<bool> OfflineDataSyncService::isOnline() {
    try {
        auto asking = platform::find<ConnectivityService>()->hasInternetConnection();
        const bool online = co_await std::move(asking);
        co_return online;
    } catch (...) {
        co_return false;
    }
}

bool OfflineDataSyncService::syncedRecently() const {
    auto* storage = platform::tryFind<StorageProvider>();
    if (!storage) return false;
    const auto last = storage->getInt(QString::fromLatin1(kLastRunKey));
    if (!last) return false;
    const qint64 age = nowMs() - *last;
    // A negative age means the clock was set back since the stored run; it counts as not recent,
    // or syncing could stay blocked until the clock caught up. At exactly 86,400,000 ms a new run
    // is allowed.
    return age >= 0 && age < kMinIntervalMs;
}

QCoro::Task<std::optional<QString>> OfflineDataSyncService::fetchVersion() {
    auto fetching = platform::find<SettingsRepository>()->fetchOfflineRootDataVersion();
    auto version = co_await std::move(fetching);
    co_return version;
}

QCoro::Task<> OfflineDataSyncService::runPass(const char* ended, QCoro::Task<> (OfflineDataSyncService::*pass)(bool online)) {
    if (!ready() || running_ || closed_) co_return;
    // Set before the first await, so that a trigger arriving while this pass is suspended returns
    // at the check above.
    running_ = true;
    QPointer<OfflineDataSyncService> self(this);
    try {
        auto online = isOnline();
        const bool isOn = co_await std::move(online);
        if (!self) co_return;
        auto running = (this->*pass)(isOn);
        co_await std::move(running);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("OfflineDataSyncService: ") + QLatin1String(ended) + QStringLiteral(" ended: ") +
                                  errorText(std::current_exception());
    }
    // Reached after success and after a caught exception alike; if the flag stayed set, no later
    // pass could start. A destroyed service has no flag to clear.
    if (self) running_ = false;
}

QCoro::Task<> OfflineDataSyncService::maybeSyncNow() { return runPass("sync", &OfflineDataSyncService::syncPass); }

// An exception from the version or catalog fetch leaves through runPass before the run time is
// written, so the next trigger tries again.
QCoro::Task<> OfflineDataSyncService::syncPass(bool online) {
    if (!online || syncedRecently()) co_return;
    QPointer<OfflineDataSyncService> self(this);
    auto fetching = fetchVersion();
    const std::optional<QString> version = co_await std::move(fetching);
    if (!self) co_return;
    auto base = refreshBundledDataStep(version);
    const StepResult bundled = co_await std::move(base);
    if (!self) co_return;
    auto indexes = refreshIndexesStep(version, false);
    const bool indexed = co_await std::move(indexes);
    if (!self) co_return;
    // A base pack still downloading is not done yet: the next trigger looks again.
    if (bundled == StepResult::success && indexed) {
        // The time stored is that of the end of the pass, and the next day's interval counts from
        // it.
        if (auto* storage = platform::tryFind<StorageProvider>()) storage->setInt(QString::fromLatin1(kLastRunKey), nowMs());
    }
}

QCoro::Task<> OfflineDataSyncService::refreshIndexes() { return runPass("index refresh", &OfflineDataSyncService::indexPass); }

QCoro::Task<> OfflineDataSyncService::indexPass(bool online) {
    if (!online) co_return;
    QPointer<OfflineDataSyncService> self(this);
    std::optional<QString> version;
    // A forced refresh does not compare versions, so a failed version fetch must not end it; the
    // downloads are then queued with no version.
    try {
        auto fetching = fetchVersion();
        version = co_await std::move(fetching);
    } catch (...) {
        version = std::nullopt;
    }
    if (!self) co_return;
    auto indexes = refreshIndexesStep(version, true);
    co_await std::move(indexes);
}

// An unknown server version proves nothing, so the pack is kept. An installed row without a
// version is stale once the server names one. An equal or newer installed version is kept.
bool OfflineDataSyncService::installedIsStale(const QVariantMap& row, const std::optional<QString>& version) {
    if (!version) return false;
    const QString installed = row.value(QStringLiteral("version")).toString().trimmed();
    if (installed.isEmpty()) return true;
    return compareVersionStrings(*version, installed) > 0;
}

// A failed read gives the same empty answer as a missing row, so callers treat the pack as not
// installed and queue it again.
QCoro::Task<std::optional<QVariantMap>> OfflineDataSyncService::installedRowOf(QString key) {
    try {
        auto reading = downloads_->installedAsset(key);
        auto row = co_await std::move(reading);
        co_return row;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("installed row read failed for ") + key;
        co_return std::nullopt;
    }
}

QCoro::Task<bool> OfflineDataSyncService::bundleIsStale(QString key, std::optional<QString> version) {
    auto reading = installedRowOf(key);
    const auto row = co_await std::move(reading);
    if (!row) co_return true;
    co_return installedIsStale(*row, version);
}

// A busy task for either pack postpones both, and skippedBusy keeps syncPass from storing the run
// time. If the roots request is refused, the second pack is still tried, but the step reports
// failure.
QCoro::Task<OfflineDataSyncService::StepResult> OfflineDataSyncService::refreshBundledDataStep(std::optional<QString> version) {
    // With no version there is nothing to compare, so this counts as success and even a missing
    // pack is not queued here.
    if (!version) co_return StepResult::success;
    const QString roots = QString::fromLatin1(kBundledRootsKey);
    const QString asma = QString::fromLatin1(kBundledAsmaHorofKey);
    auto active = downloads_->hasActiveTask({roots, asma});
    if (co_await std::move(active)) co_return StepResult::skippedBusy;
    QPointer<OfflineDataSyncService> self(this);
    StepResult result = StepResult::success;
    auto rootsStale = bundleIsStale(roots, version);
    if (co_await std::move(rootsStale)) {
        if (!self) co_return StepResult::failure;
        auto queuing = platform::find<BackgroundDownloadCoordinator>()->enqueueRootsOfflineRedownload(version, true);
        const bool accepted = co_await std::move(queuing);
        if (!accepted) result = StepResult::failure;
    }
    if (!self) co_return StepResult::failure;
    auto asmaStale = bundleIsStale(asma, version);
    if (co_await std::move(asmaStale)) {
        if (!self) co_return StepResult::failure;
        auto queuing = platform::find<BackgroundDownloadCoordinator>()->enqueueAsmaHorofOfflineRedownload(version, true);
        const bool accepted = co_await std::move(queuing);
        if (!accepted) result = StepResult::failure;
    }
    co_return result;
}

// Goes through the server's catalog, so an index that the server no longer lists is not touched.
// The result turns false when a request is refused, but the loop still tries the remaining
// indexes.
QCoro::Task<bool> OfflineDataSyncService::refreshIndexesStep(std::optional<QString> version, bool force) {
    QPointer<OfflineDataSyncService> self(this);
    auto fetching = platform::find<TopicIndexCatalogService>()->fetchFromServer();
    const QList<TopicIndexModel> catalog = co_await std::move(fetching);
    if (!self) co_return false;
    bool result = true;
    for (const TopicIndexModel& index : catalog) {
        const QString key = OfflineTopicIndexReader::assetKeyForIndex(index.id);
        auto reading = installedRowOf(key);
        const auto row = co_await std::move(reading);
        if (!self) co_return false;
        // Without force, an installed index is queued only if its version is empty or older than
        // the server's: installed "1.4" is skipped for "1.4" and queued for "1.5". A missing index
        // is queued even when the server version is unknown.
        if (row && !force) {
            if (!version) continue;
            const QString installed = row->value(QStringLiteral("version")).toString().trimmed();
            if (!installed.isEmpty() && compareVersionStrings(*version, installed) <= 0) continue;
        }
        auto active = downloads_->hasActiveTask({key});
        const bool busy = co_await std::move(active);
        if (!self) co_return false;
        // An index already downloading is not queued twice, and unlike a busy bundled pack it
        // leaves the result true.
        if (busy) continue;
        auto queuing = platform::find<BackgroundDownloadCoordinator>()->enqueueTopicIndexDownload(index.id, index.name, version, !force);
        const bool accepted = co_await std::move(queuing);
        if (!self) co_return false;
        if (!accepted) result = false;
    }
    co_return result;
}

}  // namespace app
