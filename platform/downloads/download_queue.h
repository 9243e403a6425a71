#pragma once
// The background file-download queue: tasks in groups, status and progress callbacks per group,
// retries, resumption with range requests, and records on disk so that a task is found by its id
// after a restart and an unfinished one goes on at the next start.
//
// A file is received under a temporary name in the queue's own folder and moved to its target
// only once it is whole, so a target file is always complete. The final progress of a task is
// sent before its terminal status, and nothing follows that status.
//
// Records hold no request headers: the headers are asked for as each request starts, so a
// credential never reaches the disk.

#include "platform/net/app_bound_network.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QMap>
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

namespace platform::downloads {

enum class TaskStatus { enqueued, running, complete, notFound, failed, canceled, waitingToRetry, paused };

QString taskStatusName(TaskStatus status);
std::optional<TaskStatus> taskStatusFromName(const QString& name);
// complete, notFound, failed and canceled end a task.
bool isFinalStatus(TaskStatus status);

struct DownloadTask {
    QString taskId;
    QUrl url;
    QString filename;   // a plain name: no separators, not "." or ".."
    QString directory;  // relative to the queue's base folder, without ".." segments
    QString group = QStringLiteral("default");
    QString metaData;   // the caller's text, handed back with every update
    bool allowPause = false;
    int retries = 3;    // further attempts after a failed one

    QJsonObject toJson() const;
    static std::optional<DownloadTask> fromJson(const QJsonObject& json);
};

struct TaskStatusUpdate {
    DownloadTask task;
    TaskStatus status = TaskStatus::enqueued;
    std::optional<QString> exception;  // for failures: what went wrong
    int httpStatus = 0;
};

struct TaskProgressUpdate {
    DownloadTask task;
    double progress = 0;           // 0..1
    qint64 expectedFileSize = -1;  // negative when unknown
};

// What the queue knows of a task: kept on disk for the tracked groups.
struct TaskRecord {
    DownloadTask task;
    TaskStatus status = TaskStatus::enqueued;
    double progress = 0;
    qint64 expectedFileSize = -1;
    std::optional<QString> exception;
    qint64 updatedAtMs = 0;
    // What a resumed request checks the partial file against.
    QString etag;
    QString lastModified;

    QJsonObject toJson() const;
    static std::optional<TaskRecord> fromJson(const QJsonObject& json);
};

class DownloadQueue : public QObject {
    Q_OBJECT
public:
    using StatusCallback = std::function<void(const TaskStatusUpdate&)>;
    using ProgressCallback = std::function<void(const TaskProgressUpdate&)>;
    // The headers of one request of a task. After a 401 it is asked again with
    // afterUnauthorized set; none then means "do not try again".
    using HeaderProvider =
        std::function<QCoro::Task<std::optional<QMap<QString, QString>>>(DownloadTask task, bool afterUnauthorized)>;

    // baseDirectory: what task folders are relative to. recordsDirectory: the queue's own folder
    // (records and partial files). network: the shared client; one is made when none is given,
    // ending with the application at the latest (a registered queue lives to the process's end).
    DownloadQueue(QString baseDirectory, QString recordsDirectory, QNetworkAccessManager* network = nullptr,
                  QObject* parent = nullptr);
    ~DownloadQueue() override;

    void registerCallbacks(const QString& group, StatusCallback status, ProgressCallback progress);
    void setHeaderProvider(HeaderProvider provider) { headerProvider_ = std::move(provider); }
    // Keeps records of the group's tasks on disk from now on.
    QCoro::Task<> trackTasksInGroup(QString group);
    // Reads the records, resumes the unfinished tasks of tracked groups, clears partial files
    // that no task owns, and reports ready.
    QCoro::Task<> start();
    bool isReady() const { return ready_; }

    // Accepted, or refused (a bad file name or folder, an id that is already active, a URL that
    // is not http or https).
    virtual QCoro::Task<bool> enqueue(DownloadTask task);
    // Known: active in this run, or recorded.
    std::optional<DownloadTask> taskForId(const QString& taskId) const;
    std::optional<TaskRecord> taskRecordForId(const QString& taskId) const;
    // True when the task was active and is now cancelled.
    QCoro::Task<bool> cancelTaskWithId(QString taskId);
    // Paused tasks keep their partial file; resume goes on from it.
    bool pause(const QString& taskId);
    bool resume(const QString& taskId);

    // Where a task's finished file lies.
    QString filePath(const DownloadTask& task) const;

    void setMaxConcurrent(int n) { maxConcurrent_ = qMax(1, n); }
    void setRetryDelayMs(qint64 ms) { retryDelayMs_ = ms; }
    // No data for this long, the head's included, or less than 1 KiB of body in such a window,
    // fails the attempt (real time: it is the network's own clock); the queue's retries then apply.
    void setTransferTimeoutMs(int ms) { transferTimeoutMs_ = ms; }
    int transferTimeoutMs() const { return transferTimeoutMs_; }

    // Stops every transfer as a killed process would: no statuses, records left as they are.
    void abandon();

    int activeCount() const { return int(running_.size()); }

private:
    struct Running;
    void pump();
    QCoro::Task<> startAttempt(QString taskId, bool afterUnauthorized);
    void onMetaData(const QString& taskId);
    void onReadyRead(const QString& taskId);
    void onFinished(const QString& taskId);
    void finishAttemptFailed(const QString& taskId, const QString& error, int httpStatus, bool retryable);
    // Its reply's end is no outcome any more: the reply is aborted and let go, the file closed.
    void stopRun(Running& run);
    void endTask(const QString& taskId, TaskStatus status, std::optional<QString> exception, int httpStatus);
    void setStatus(TaskRecord& record, TaskStatus status, std::optional<QString> exception = std::nullopt, int httpStatus = 0);
    void sendProgress(TaskRecord& record, double progress, qint64 expected, bool force);
    QString partialPath(const QString& taskId) const;
    void saveRecords();
    // Whether the loaded set differs from the file (records dropped, or no file yet).
    bool loadRecords();
    bool isTracked(const QString& group) const { return tracked_.contains(group); }

    QString base_;
    QString recordsDir_;
    QPointer<QNetworkAccessManager> network_;
    std::unique_ptr<platform::AppBoundNetwork> ownedNetwork_;
    HeaderProvider headerProvider_;
    QHash<QString, std::pair<StatusCallback, ProgressCallback>> callbacks_;
    QSet<QString> tracked_;
    QHash<QString, TaskRecord> records_;   // every task known in this run or recorded
    std::deque<QString> waiting_;          // ids of enqueued tasks not yet running
    QHash<QString, std::shared_ptr<Running>> running_;
    QSet<QString> paused_;
    bool ready_ = false;
    bool loaded_ = false;
    int maxConcurrent_ = 3;
    qint64 retryDelayMs_ = 2000;
    int transferTimeoutMs_ = 30000;
};

}  // namespace platform::downloads
