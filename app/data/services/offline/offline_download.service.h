#pragma once
// Finishes what the background download queue delivers (imports a JSON package or moves a
// surah recitation into place, records the installed asset, settles the task row) and removes
// installed packages. Every change is announced through changed().

#include "app/data/models/offline/offline_asset_kind.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

#include <QCoro/QCoroTask>

namespace app {

class OfflineDatabase;

// What the download coordinator hands over for a finished (or failed) transfer.
struct FinishedDownload {
    QString metadata;  // the JSON written when the task was queued
    QString url;
    QString filePath;  // the downloaded file in offline/incoming
};

class OfflineDownloadService : public QObject {
    Q_OBJECT
public:
    // Analytics events ("download_completed", "download_failed") go through this sink.
    using Track = std::function<void(const QString& event, const QVariantMap& params)>;

    OfflineDownloadService(OfflineDatabase& database, Track track = {}, QObject* parent = nullptr);

    QCoro::Task<> onDownloadSucceeded(FinishedDownload task);
    QCoro::Task<> onDownloadFailed(FinishedDownload task, QString error);
    // Throws a failing statement, and OfflinePathError (deleting nothing) when the stored
    // local path does not lie inside the offline folder.
    QCoro::Task<> uninstall(QString assetKey, OfflineAssetKind kind);
    void onClose();
    bool isClosed() const { return closed_; }

signals:
    void changed();

private:
    struct Meta {
        qint64 rowId = 0;
        QString assetKey;
        OfflineAssetKind kind = OfflineAssetKind::roots;
    };
    static std::optional<Meta> parseMeta(const QString& metadata);
    static std::optional<QJsonObject> parseExtra(const QString& metadata);

    QCoro::Task<> finalizeJsonPackage(Meta meta, qint64 size, FinishedDownload task);
    QCoro::Task<> finalizeAudio(Meta meta, qint64 size, FinishedDownload task);
    QCoro::Task<> fail(qint64 rowId, QString text);
    void track(const QString& event, const Meta& meta, const std::optional<QString>& failureType);
    void publish();

    OfflineDatabase& db_;
    Track track_;
    bool closed_ = false;
};

// The audio file extension from metadata or a URL path: one to five ASCII letters or digits,
// lower-cased, after trimming and one leading full stop; none otherwise.
std::optional<QString> offlineExtensionFrom(const std::optional<QString>& text);

}  // namespace app
