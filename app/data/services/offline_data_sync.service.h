#pragma once
// Keeps the roots pack, the names-and-letters pack and the topic indexes current without the
// user's help: compares the service's offline data version with the installed versions and
// queues silent downloads of what is older. At most once a day, only online; triggered 5 s after
// start-up, when the connection returns and when the app comes back to the front.

#include "app/data/services/offline/offline_data_update.h"
#include "platform/registry/lifecycle.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class OfflineDownloadsReader;

class OfflineDataSyncService : public QObject, public platform::Lifecycle, public OfflineIndexRefresher {
    Q_OBJECT
public:
    static constexpr qint64 kStartDelayMs = 5000;
    static constexpr qint64 kMinIntervalMs = 86'400'000;
    static constexpr const char* kLastRunKey = "offline_data_sync_last_run_ms";

    explicit OfflineDataSyncService(std::shared_ptr<OfflineDownloadsReader> downloads, QObject* parent = nullptr);
    ~OfflineDataSyncService() override;

    void onInit() override;
    void onClose() override;

    // Never fails its caller.
    QCoro::Task<> maybeSyncNow();
    // Every topic index again, visibly, whatever its version; the last-run time stays.
    QCoro::Task<> refreshIndexes() override;
    void didChangeAppLifecycleState(Qt::ApplicationState state);

    // Dot-separated parts compared as integers (a part that is not one counts as 0).
    static int compareVersionStrings(const QString& left, const QString& right);

    bool isRunning() const { return running_; }

private:
    enum class StepResult { success, failure, skippedBusy };
    bool ready() const;
    // One pass at a time, while ready and open: the pass is told whether the device is online; a
    // failure ends it and is logged with `ended` before it.
    QCoro::Task<> runPass(const char* ended, QCoro::Task<> (OfflineDataSyncService::*pass)(bool online));
    QCoro::Task<> syncPass(bool online);
    QCoro::Task<> indexPass(bool online);
    QCoro::Task<bool> isOnline();
    bool syncedRecently() const;
    QCoro::Task<std::optional<QString>> fetchVersion();
    QCoro::Task<StepResult> refreshBundledDataStep(std::optional<QString> version);
    QCoro::Task<bool> refreshIndexesStep(std::optional<QString> version, bool force);
    QCoro::Task<std::optional<QVariantMap>> installedRowOf(QString key);
    QCoro::Task<bool> bundleIsStale(QString key, std::optional<QString> version);
    static bool installedIsStale(const QVariantMap& row, const std::optional<QString>& version);

    std::shared_ptr<OfflineDownloadsReader> downloads_;
    quint64 startTimer_ = 0;
    QMetaObject::Connection restored_;
    QMetaObject::Connection lifecycle_;
    bool observing_ = false;
    bool running_ = false;
    bool closed_ = false;
};

}  // namespace app
