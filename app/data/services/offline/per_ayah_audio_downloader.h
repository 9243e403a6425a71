#pragma once
// Downloads one surah of a per-ayah reciter as one checked MP3 file per ayah into
// offline/audio/<reciter>/<surah>, and registers the finished folder as an installed package.
// One job runs at a time, with up to six files in flight; a file is received as ".part" and
// renamed only once it passed the checks, so a partial surah never counts as installed.

#include "platform/net/app_bound_network.h"
#include "platform/registry/lifecycle.h"

#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace app {

class OfflineDatabase;

// A reciter folder name that may name a folder: a known source, "_" and an id of that source
// ("qf" an integer, "everyayah" a built-in folder id, "mp3quran" an integer), with no separators
// or "..".
bool isKnownReciterDir(const QString& name);

class PerAyahAudioDownloader : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    using UrlBuilder = std::function<QUrl(int ayah)>;

    static constexpr int kMaxParallelFetches = 6;
    static constexpr qint64 kMinAyahBytes = 4096;
    static constexpr qint64 kHeaderTimeoutMs = 30000;
    static constexpr qint64 kChunkTimeoutMs = 30000;
    static constexpr qint64 kProgressIntervalMs = 300;
    static constexpr qint64 kCancelWaitMs = 10000;

    explicit PerAyahAudioDownloader(OfflineDatabase& database, QNetworkAccessManager* network = nullptr,
                                    QObject* parent = nullptr);
    ~PerAyahAudioDownloader() override;

    // True when a job was queued. False for fewer than one ayah, a key that has a job already,
    // a reciter folder or surah that is not valid, or a row that could not be written.
    QCoro::Task<bool> start(QString assetKey, int ayahCount, int surah, QString reciterDir, UrlBuilder urlFor);
    QCoro::Task<> cancel(QString assetKey);
    // Deletes the surah's folder with everything in it, quietly; a folder that is not valid or
    // lies outside the offline folder is left alone.
    void discardPartial(int surah, const QString& reciterDir);
    bool isRunning(const QString& assetKey) const { return jobs_.contains(assetKey); }
    QSet<QString> runningAssetKeys() const;
    void onClose() override;

    // "001.mp3" for ayah 1, "286.mp3" for ayah 286.
    static QString ayahFileName(int ayah);

signals:
    void changes();

private:
    struct Job;
    struct Shared;
    QCoro::Task<> runJob(std::shared_ptr<Job> job);
    QCoro::Task<> download(std::shared_ptr<Job> job);
    QCoro::Task<> worker(std::shared_ptr<Job> job, std::shared_ptr<Shared> shared);
    QCoro::Task<qint64> fetch(std::shared_ptr<Job> job, QUrl url, QString target);
    QCoro::Task<> reportProgress(std::shared_ptr<Job> job, int filesDone, qint64 bytesDone);
    QCoro::Task<> fail(qint64 rowId, QString text);
    QCoro::Task<> markCancelled(qint64 rowId);
    QCoro::Task<> registerInstall(std::shared_ptr<Job> job, qint64 bytes);
    QCoro::Task<> rollbackInstall(std::shared_ptr<Job> job);
    void pump();
    void notify();
    QNetworkAccessManager* client();

    OfflineDatabase& db_;
    QPointer<QNetworkAccessManager> network_;
    bool networkGiven_;
    // Made at the first request, ending with the application at the latest: a registered
    // downloader lives to the process's end.
    std::unique_ptr<platform::AppBoundNetwork> ownedNetwork_;
    QHash<QString, std::shared_ptr<Job>> jobs_;
    std::deque<std::shared_ptr<Job>> waiting_;
    int running_ = 0;
    bool closed_ = false;
};

}  // namespace app
