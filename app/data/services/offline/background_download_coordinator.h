#pragma once
// The one service through which every content pack and recitation download starts, is followed
// and is cleaned up: a download_tasks row per asset key, the transfer in the background queue
// (or, for per-ayah reciters, in PerAyahAudioDownloader), the finished file handed to the
// offline finaliser. At start-up it reconciles the rows with the queue and deletes files that no
// row owns. taskUpdates() fires after every change; listeners re-read the rows.

#include "app/data/models/audio/reciter_ref.model.h"
#include "app/data/models/offline/offline_asset_kind.h"
#include "app/data/services/offline/offline_data_update.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "platform/downloads/download_queue.h"
#include "platform/registry/lifecycle.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace app {

class HttpHelper;

// Kind-specific details for the finaliser, in the order they are written.
using DownloadExtra = QList<std::pair<QString, QString>>;

struct DownloadEnqueueOptions {
    std::optional<qint64> expectedBytes;
    // Extra request headers, kept in memory only; credentials are never taken from here.
    QMap<QString, QString> headers;
    bool silent = false;
};

class BackgroundDownloadCoordinator : public QObject, public platform::Lifecycle, public OfflineDataUpdateCoordinator {
    Q_OBJECT
public:
    static constexpr const char* kVisibleGroup = "offline_downloads";
    static constexpr const char* kSilentGroup = "offline_downloads_silent";

    using EnqueueOptions = DownloadEnqueueOptions;

    // http gives the session token (and its refresh) for requests to the API host; it may be
    // null, and then no request carries a credential.
    BackgroundDownloadCoordinator(platform::downloads::DownloadQueue& queue, BuildSettingsObject settings, HttpHelper* http,
                                  QObject* parent = nullptr);
    ~BackgroundDownloadCoordinator() override;

    // Registers the callbacks, starts the queue and recovers the rows of an earlier run.
    QCoro::Task<> init();

    QCoro::Task<bool> enqueue(QString assetKey, DownloadExtra extra, OfflineAssetKind kind, QString url,
                              EnqueueOptions options = {});
    QCoro::Task<bool> enqueueTopicIndexDownload(qint64 indexId, std::optional<QString> indexName,
                                                std::optional<QString> contentVersion = std::nullopt, bool silent = false);
    QCoro::Task<bool> enqueueRootsOfflineRedownload(std::optional<QString> contentVersion, bool silent = false);
    QCoro::Task<bool> enqueueAsmaHorofOfflineRedownload(std::optional<QString> contentVersion, bool silent = false);
    QCoro::Task<bool> enqueueOfflineDataUpdate() override;
    QCoro::Task<bool> enqueuePerAyahAudio(QString assetKey, int ayahCount, int surah, ReciterRef reciter);

    QCoro::Task<> cancelByAssetKey(QString assetKey);
    QCoro::Task<> uninstallAsset(QString assetKey, OfflineAssetKind kind);
    QCoro::Task<> recoverInterruptedTasks();

    void onClose() override;

    // "https://" + API host + path (the build's scheme: http only towards this machine in tests).
    QString apiUrl(const QString& path) const;

    // The queue's callbacks of both groups.
    void onStatus(const platform::downloads::TaskStatusUpdate& update);
    void onProgress(const platform::downloads::TaskProgressUpdate& update);

signals:
    void taskUpdates();

private:
    QCoro::Task<std::optional<QMap<QString, QString>>> headersFor(platform::downloads::DownloadTask task, bool afterUnauthorized);
    QCoro::Task<> writeRow(qint64 rowId, DownloadTaskState state, std::optional<QString> taskId);
    QCoro::Task<> writeProgress(qint64 rowId, qint64 total, qint64 received);
    QCoro::Task<std::optional<QString>> latestOfflineDataVersion();
    QCoro::Task<QSet<QString>> referencedAudioAssetKeys();
    QCoro::Task<> deleteOrphanedAudioPayloads();
    void deleteOrphanedIncomingFiles(const QSet<qint64>& keep);
    void discardPartialPerAyah(const QString& assetKey, OfflineAssetKind kind);
    QString incomingPathFor(qint64 rowId) const;
    bool mayCarryToken(const QUrl& url) const;
    void notify();

    platform::downloads::DownloadQueue& queue_;
    BuildSettingsObject settings_;
    HttpHelper* http_;
    QMap<QString, QMap<QString, QString>> extraHeaders_;  // task id -> caller headers (this run)
    QSet<QString> ingesting_;  // task ids handed to the finaliser in this run
    bool subscribed_ = false;
    bool closed_ = false;
};

}  // namespace app
