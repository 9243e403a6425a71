/*
 * Downloads files over HTTP, a limited number at a time, and records the tasks on disk so that
 * unfinished ones go on after a restart. An id waits in waiting_ until pump moves it to running_;
 * startAttempt sends the request, and the reply's signals lead through onMetaData and onReadyRead
 * to onFinished while the body grows in a partial file. onFinished moves a whole file into place,
 * or leaves the outcome to endTask or finishAttemptFailed. setStatus saves the records before it
 * tells the group's callback. Nothing transfers before start, and groups have to be tracked by
 * then, or their records are dropped.
 */
#include "platform/downloads/download_queue.h"

#include "platform/net/reply_pace.h"
#include "platform/storage/whole_file.h"
#include "platform/time/clock.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

namespace platform::downloads {

namespace {

constexpr qint64 kProgressIntervalMs = 250;
// What a reply may hold unread: the rest waits in the transport, not in memory.
constexpr qint64 kReadBufferBytes = 1ll << 20;
// 30 days are 2,592,000,000 ms, more than a 32-bit int holds, so the product starts as long long.
constexpr qint64 kKeepFinishedRecordsMs = 30ll * 24 * 3600 * 1000;
constexpr const char* kRecordsFile = "tasks.json";

// Indexed by the enum value in both directions, so the order must match TaskStatus. The records
// file stores these names too: after a rename, old records no longer parse and are dropped on
// load.
const char* const kStatusNames[] = {"enqueued", "running", "complete", "notFound", "failed", "canceled", "waitingToRetry", "paused"};

// Accepts a single path component. Both separators are refused on every platform, so "a/b" and
// "a\b" fail alike and the name cannot lead into another folder.
bool isPlainName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") && !name.contains(QLatin1Char('/')) &&
           !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

bool isRelativeFolder(const QString& dir) {
    if (dir.isEmpty()) return true;
    if (QDir::isAbsolutePath(dir) || dir.startsWith(QLatin1Char('\\')) || dir.contains(QChar(0))) return false;
    // Splitting at both separators refuses "a/../b" and "a\..\b" alike, while "a..b" passes, since
    // only a whole ".." part climbs out of the folder.
    for (const QString& part : dir.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts))
        if (part == QLatin1String("..")) return false;
    return true;
}

qint64 nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

// "bytes 100-199/1000" gives 1000; none when the total is unknown or the text malformed.
std::optional<qint64> totalFromContentRange(const QByteArray& value) {
    const int slash = value.lastIndexOf('/');
    if (slash < 0) return std::nullopt;
    bool ok = false;
    const qint64 total = value.mid(slash + 1).trimmed().toLongLong(&ok);
    if (!ok || total < 0) return std::nullopt;
    return total;
}

}  // namespace

QString taskStatusName(TaskStatus status) { return QString::fromLatin1(kStatusNames[int(status)]); }

std::optional<TaskStatus> taskStatusFromName(const QString& name) {
    for (int i = 0; i < int(std::size(kStatusNames)); ++i)
        if (name == QLatin1String(kStatusNames[i])) return TaskStatus(i);
    return std::nullopt;
}

// A task in one of these states is not picked up again by start, and its record ages out on load.
// waitingToRetry and paused are not final: both can still lead to a transfer.
bool isFinalStatus(TaskStatus status) {
    return status == TaskStatus::complete || status == TaskStatus::notFound || status == TaskStatus::failed ||
           status == TaskStatus::canceled;
}

QJsonObject DownloadTask::toJson() const {
    return {{"taskId", taskId},   {"url", url.toString(QUrl::FullyEncoded)},
            {"filename", filename}, {"directory", directory},
            {"group", group},       {"metaData", metaData},
            {"allowPause", allowPause}, {"retries", retries}};
}

// The id and the address must be present as strings; other missing fields take defaults, with 3
// for retries. The name and folder then pass the same checks as in enqueue, so a record read from
// disk cannot name a place that enqueue would refuse.
std::optional<DownloadTask> DownloadTask::fromJson(const QJsonObject& json) {
    DownloadTask t;
    if (!json.value(QStringLiteral("taskId")).isString() || !json.value(QStringLiteral("url")).isString()) return std::nullopt;
    t.taskId = json.value(QStringLiteral("taskId")).toString();
    t.url = QUrl(json.value(QStringLiteral("url")).toString(), QUrl::StrictMode);
    t.filename = json.value(QStringLiteral("filename")).toString();
    t.directory = json.value(QStringLiteral("directory")).toString();
    t.group = json.value(QStringLiteral("group")).toString();
    t.metaData = json.value(QStringLiteral("metaData")).toString();
    t.allowPause = json.value(QStringLiteral("allowPause")).toBool();
    t.retries = json.value(QStringLiteral("retries")).toInt(3);
    if (t.taskId.isEmpty() || !t.url.isValid() || !isPlainName(t.filename) || !isRelativeFolder(t.directory)) return std::nullopt;
    return t;
}

QJsonObject TaskRecord::toJson() const {
    // Sizes and times go out as double, JSON's number type here, which holds whole numbers exactly
    // up to 2^53.
    QJsonObject o{{"task", task.toJson()},
                  {"status", taskStatusName(status)},
                  {"progress", progress},
                  {"expectedFileSize", double(expectedFileSize)},
                  {"updatedAt", double(updatedAtMs)}};
    if (exception) o.insert(QStringLiteral("exception"), *exception);
    if (!etag.isEmpty()) o.insert(QStringLiteral("etag"), etag);
    if (!lastModified.isEmpty()) o.insert(QStringLiteral("lastModified"), lastModified);
    return o;
}

std::optional<TaskRecord> TaskRecord::fromJson(const QJsonObject& json) {
    auto task = DownloadTask::fromJson(json.value(QStringLiteral("task")).toObject());
    auto status = taskStatusFromName(json.value(QStringLiteral("status")).toString());
    if (!task || !status) return std::nullopt;
    TaskRecord r;
    r.task = *task;
    r.status = *status;
    r.progress = json.value(QStringLiteral("progress")).toDouble();
    r.expectedFileSize = qint64(json.value(QStringLiteral("expectedFileSize")).toDouble(-1));
    // A missing time reads as 0, so a finished record without one counts as older than the 30 days
    // and is dropped on load.
    r.updatedAtMs = qint64(json.value(QStringLiteral("updatedAt")).toDouble());
    if (json.value(QStringLiteral("exception")).isString()) r.exception = json.value(QStringLiteral("exception")).toString();
    r.etag = json.value(QStringLiteral("etag")).toString();
    r.lastModified = json.value(QStringLiteral("lastModified")).toString();
    return r;
}

// One task being transferred in this run.
struct DownloadQueue::Running {
    QString taskId;
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QFile> file;
    qint64 offset = 0;    // bytes already in the partial file when the request went out
    qint64 received = 0;  // bytes in the partial file now
    qint64 total = -1;    // the whole file's size when known
    // A 206 answer counts as a continuation only when this is set.
    bool sentRange = false;
    bool bodyAccepted = false;  // a 2xx head came: the body goes to the file
    bool stopped = false;       // cancelled, paused or abandoned: its reply's end is not an outcome
    // Limits the second try with fresh headers to one per attempt, so a server that keeps
    // answering 401 cannot cause a loop.
    bool triedRefresh = false;
    bool tooSlow = false;       // its body came slower than the queue's floor
    // Failed attempts that led to a retry. The repeat after a 401 is not counted.
    int attempts = 0;
    // Far enough in the past that the first progress is due at once. Half the minimum keeps now -
    // lastProgressMs from overflowing.
    qint64 lastProgressMs = std::numeric_limits<qint64>::min() / 2;
};

DownloadQueue::DownloadQueue(QString baseDirectory, QString recordsDirectory, QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), base_(std::move(baseDirectory)), recordsDir_(std::move(recordsDirectory)), network_(network) {
    // Without a given network manager the queue makes and owns one; a given one is only pointed
    // to.
    if (!network_) {
        ownedNetwork_ = std::make_unique<platform::AppBoundNetwork>();
        network_ = ownedNetwork_->get();
    }
}

DownloadQueue::~DownloadQueue() { abandon(); }

void DownloadQueue::registerCallbacks(const QString& group, StatusCallback status, ProgressCallback progress) {
    // A second registration for the same group replaces the first.
    callbacks_.insert(group, {std::move(status), std::move(progress)});
}

QCoro::Task<> DownloadQueue::trackTasksInGroup(QString group) {
    tracked_.insert(group);
    co_return;
}

QString DownloadQueue::partialPath(const QString& taskId) const {
    // Hashing turns an id with any characters into 40 hex digits, a valid file name. The same id
    // always gives the same path, which is how a later run finds the partial file again.
    const QByteArray hash = QCryptographicHash::hash(taskId.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(recordsDir_).filePath(QStringLiteral("partial/") + QString::fromLatin1(hash) + QStringLiteral(".part"));
}

QString DownloadQueue::filePath(const DownloadTask& task) const {
    return QDir::cleanPath(QDir(base_).filePath(task.directory + QLatin1Char('/') + task.filename));
}

// Fills records_ from disk and returns whether the file should be written again: true when an
// entry was left out or when the file could not be opened. It marks the records as loaded even
// then, so a later start does not read them twice.
bool DownloadQueue::loadRecords() {
    loaded_ = true;
    QFile file(QDir(recordsDir_).filePath(QLatin1String(kRecordsFile)));
    if (!file.open(QIODevice::ReadOnly)) return true;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    const qint64 now = nowMs();
    bool dropped = false;
    for (const QJsonValue& v : doc.object().value(QStringLiteral("tasks")).toArray()) {
        auto record = TaskRecord::fromJson(v.toObject());
        // An entry that does not parse and one of an untracked group are treated alike: left out
        // here and gone from the file at the next save.
        if (!record || !isTracked(record->task.group)) {
            dropped = true;
            continue;
        }
        if (isFinalStatus(record->status) && now - record->updatedAtMs > kKeepFinishedRecordsMs) {
            dropped = true;
            continue;
        }
        records_.insert(record->task.taskId, *record);
    }
    return dropped;
}

// Writes the whole list on each call, not just the record that changed. A failed write is only
// logged, and the queue goes on with what it has in memory.
void DownloadQueue::saveRecords() {
    QJsonArray tasks;
    for (const TaskRecord& r : std::as_const(records_))
        if (isTracked(r.task.group)) tasks.append(r.toJson());
    QDir().mkpath(recordsDir_);
    QString error;
    if (!platform::storage::writeFileWhole(QDir(recordsDir_).filePath(QLatin1String(kRecordsFile)),
                                           QJsonDocument(QJsonObject{{"version", 1}, {"tasks", tasks}}).toJson(QJsonDocument::Compact),
                                           &error))
        qDebug().noquote() << "DownloadQueue: cannot write records:" << error;
}

QCoro::Task<> DownloadQueue::start() {
    if (ready_) co_return;
    // The records are written again only when this start changes them: a start with nothing to
    // resume writes (and syncs) nothing.
    bool changed = !loaded_ && loadRecords();
    // Names of the partial files that still belong to a paused or unfinished task. The sweep below
    // deletes the rest, so a task missing from this set would lose its progress.
    QSet<QString> keepPartials;
    for (auto it = records_.begin(); it != records_.end(); ++it) {
        TaskRecord& r = *it;
        if (r.status == TaskStatus::paused) {
            // Paused tasks stay out of waiting_, so only resume brings them back.
            paused_.insert(r.task.taskId);
            keepPartials.insert(QFileInfo(partialPath(r.task.taskId)).fileName());
        } else if (!isFinalStatus(r.status)) {
            // Unfinished when the last run ended: it goes on from its partial file.
            changed = changed || r.status != TaskStatus::enqueued;
            r.status = TaskStatus::enqueued;
            waiting_.push_back(r.task.taskId);
            keepPartials.insert(QFileInfo(partialPath(r.task.taskId)).fileName());
        }
    }
    QDir partials(QDir(recordsDir_).filePath(QStringLiteral("partial")));
    if (partials.exists())
        for (const QFileInfo& f : partials.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            if (!keepPartials.contains(f.fileName())) QFile::remove(f.absoluteFilePath());
    if (changed) saveRecords();
    // Set only after the sweep and the save, since pump does nothing until then and no transfer
    // can be writing a partial file while they are swept.
    ready_ = true;
    // Queued rather than called directly, so the caller gets control back before the first
    // transfer starts and its callbacks run.
    QTimer::singleShot(0, this, [this] { pump(); });
    co_return;
}

// Adds a new task and returns whether it was taken. An id that is running or waiting is refused;
// one that is paused or finished is replaced by a fresh record and starts from the beginning.
QCoro::Task<bool> DownloadQueue::enqueue(DownloadTask task) {
    const QString scheme = task.url.scheme().toLower();
    if (task.taskId.isEmpty() || !task.url.isValid() || task.url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")) ||
        !isPlainName(task.filename) || !isRelativeFolder(task.directory))
        co_return false;
    if (running_.contains(task.taskId) || std::find(waiting_.begin(), waiting_.end(), task.taskId) != waiting_.end())
        co_return false;
    paused_.remove(task.taskId);
    // Without this, bytes left by an earlier task of the same id would be taken for the start of
    // the new file.
    QFile::remove(partialPath(task.taskId));
    TaskRecord record;
    record.task = task;
    records_.insert(task.taskId, record);
    setStatus(records_[task.taskId], TaskStatus::enqueued);
    waiting_.push_back(task.taskId);
    QTimer::singleShot(0, this, [this] { pump(); });
    co_return true;
}

std::optional<DownloadTask> DownloadQueue::taskForId(const QString& taskId) const {
    auto it = records_.constFind(taskId);
    if (it == records_.cend()) return std::nullopt;
    return it->task;
}

std::optional<TaskRecord> DownloadQueue::taskRecordForId(const QString& taskId) const {
    auto it = records_.constFind(taskId);
    if (it == records_.cend()) return std::nullopt;
    return *it;
}

// The one place where a status is saved and announced together. The write comes first, so a
// callback that fires finds the new state already handed to the disk. Passing no exception clears
// the one left by an earlier failure.
void DownloadQueue::setStatus(TaskRecord& record, TaskStatus status, std::optional<QString> exception, int httpStatus) {
    record.status = status;
    record.exception = std::move(exception);
    record.updatedAtMs = nowMs();
    const TaskStatusUpdate update{record.task, status, record.exception, httpStatus};
    saveRecords();
    auto it = callbacks_.constFind(record.task.group);
    if (it != callbacks_.cend() && it->first) it->first(update);
}

// Updates the record in memory and tells the group, but writes no file; the figures reach the disk
// with the next status change.
void DownloadQueue::sendProgress(TaskRecord& record, double progress, qint64 expected, bool force) {
    record.progress = progress;
    record.expectedFileSize = expected;
    auto it = callbacks_.constFind(record.task.group);
    if (it != callbacks_.cend() && it->second) it->second(TaskProgressUpdate{record.task, progress, expected});
    Q_UNUSED(force);
}

// Fills the free slots from the front of the queue, so tasks start in the order they were added. A
// task waiting for its retry stays in running_ and keeps its slot.
void DownloadQueue::pump() {
    if (!ready_) return;
    while (int(running_.size()) < maxConcurrent_ && !waiting_.empty()) {
        const QString id = waiting_.front();
        waiting_.pop_front();
        // An id whose record is gone is skipped without using a slot.
        if (!records_.contains(id)) continue;
        auto run = std::make_shared<Running>();
        run->taskId = id;
        running_.insert(id, run);
        startAttempt(id, false);
    }
}

// Sends one request for a task that already has a Running entry. pump calls it for the first
// attempt, onFinished after a 401 and the retry timer after a failure. The id is taken by value
// because the coroutine may outlive the caller's string.
QCoro::Task<> DownloadQueue::startAttempt(QString taskId, bool afterUnauthorized) {
    auto run = running_.value(taskId);
    if (!run || run->stopped) co_return;
    // Watches for the queue being destroyed while the header provider is awaited. It must be the
    // first thing tested afterwards, before any member is touched.
    QPointer<DownloadQueue> self(this);
    std::optional<QMap<QString, QString>> headers = QMap<QString, QString>{};
    if (headerProvider_) {
        auto asking = headerProvider_(records_.value(taskId).task, afterUnauthorized);
        headers = co_await std::move(asking);
    }
    // Gone with the application: the task stays recorded and goes on at the next start.
    if (!self || run->stopped || running_.value(taskId) != run || !network_) co_return;
    // No headers at all means the provider has nothing to send, which ends the task as a 401
    // without a request. An empty map is different: the request goes out plain.
    if (!headers) {
        endTask(taskId, TaskStatus::failed, QStringLiteral("HTTP 401"), 401);
        co_return;
    }
    TaskRecord& record = records_[taskId];
    QNetworkRequest request(record.task.url);
    // A redirect to another origin is not followed, so the provider's headers stay with the origin
    // of the task.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs_);
    for (auto it = headers->cbegin(); it != headers->cend(); ++it) request.setRawHeader(it.key().toUtf8(), it.value().toUtf8());
    const QFileInfo partial(partialPath(taskId));
    // The size on disk decides where to go on, so this works after a retry, a pause or a restart
    // alike. With 5000 bytes kept, the request asks for "bytes=5000-".
    run->offset = partial.exists() ? partial.size() : 0;
    run->sentRange = run->offset > 0;
    run->bodyAccepted = false;
    run->tooSlow = false;
    if (run->sentRange) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(run->offset) + '-');
        // The server answers the rest only while the file is still the one begun.
        if (!record.etag.isEmpty()) request.setRawHeader("If-Range", record.etag.toUtf8());
        else if (!record.lastModified.isEmpty()) request.setRawHeader("If-Range", record.lastModified.toUtf8());
    }
    QNetworkReply* reply = network_->get(request);
    reply->setReadBufferSize(kReadBufferBytes);
    run->reply = reply;
    // Qt's transfer limit restarts at every byte: a body dripping a byte at a time is a stall too.
    ReplyPace::watch(reply, transferTimeoutMs_, [run] { run->tooSlow = true; });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, taskId, run] {
        // The handlers hold their own run and compare it with the current one, so a late signal
        // from an old attempt cannot touch a task that was cancelled and added again under the
        // same id.
        if (running_.value(taskId) == run && !run->stopped) onMetaData(taskId);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, taskId, run] {
        if (running_.value(taskId) == run && !run->stopped) onReadyRead(taskId);
    });
    connect(reply, &QNetworkReply::finished, this, [this, taskId, run, reply] {
        reply->deleteLater();
        if (running_.value(taskId) == run && !run->stopped && run->reply == reply) onFinished(taskId);
    });
    // After a 401 the status is still running, so the repeated request sends no second notice.
    if (record.status != TaskStatus::running) setStatus(record, TaskStatus::running);
}

// Decides from the answer's head whether the body is kept, and opens the partial file for it. It
// can be called more than once per reply; bodyAccepted makes later calls return early.
void DownloadQueue::onMetaData(const QString& taskId) {
    auto run = running_.value(taskId);
    QNetworkReply* reply = run->reply;
    if (!reply || run->bodyAccepted) return;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Redirects and errors open no file, so the partial bytes of an earlier attempt survive them.
    if (status < 200 || status > 299) return;
    TaskRecord& record = records_[taskId];
    // A server may answer a range request with 200 and the whole file. Then the file is truncated
    // and counting starts at 0, because appending would put the whole body after the old bytes.
    const bool resumed = status == 206 && run->sentRange;
    run->file = std::make_unique<QFile>(partialPath(taskId));
    QDir().mkpath(QFileInfo(*run->file).absolutePath());
    if (!run->file->open(resumed ? (QIODevice::WriteOnly | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate))) {
        const QString error = QStringLiteral("cannot write %1: %2").arg(run->file->fileName(), run->file->errorString());
        run->file.reset();
        // Set before abort, which can emit finished at once; the handler then sees a stopped run
        // and does not report a second outcome.
        run->stopped = true;
        reply->abort();
        endTask(taskId, TaskStatus::failed, error, status);
        return;
    }
    run->bodyAccepted = true;
    run->received = resumed ? run->offset : 0;
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // With a compressed body the announced length counts the packed bytes while the file receives
    // the unpacked ones, so the total stays unknown.
    const bool compressed = !reply->rawHeader("Content-Encoding").trimmed().isEmpty() &&
                            reply->rawHeader("Content-Encoding").trimmed().toLower() != "identity";
    run->total = -1;
    if (resumed) {
        // For a continued file the length covers only the rest: 5000 bytes kept and 3000 announced
        // make a total of 8000. The total in Content-Range is preferred because it needs no sum.
        if (auto total = totalFromContentRange(reply->rawHeader("Content-Range"))) run->total = *total;
        else if (length.isValid() && !compressed) run->total = run->offset + length.toLongLong();
    } else if (length.isValid() && !compressed) {
        run->total = length.toLongLong();
    }
    record.etag = QString::fromUtf8(reply->rawHeader("ETag"));
    record.lastModified = QString::fromUtf8(reply->rawHeader("Last-Modified"));
    if (run->total > 0) {
        run->lastProgressMs = Clock::current().elapsedMs();
        sendProgress(record, double(run->received) / double(run->total), run->total, true);
    }
}

// Moves what has arrived into the partial file and reports progress. It runs for readyRead and
// once more from onFinished for what is left, and it may end the task, so callers must look at
// running_ again afterwards.
void DownloadQueue::onReadyRead(const QString& taskId) {
    auto run = running_.value(taskId);
    QNetworkReply* reply = run->reply;
    if (!reply) return;
    if (!run->bodyAccepted) onMetaData(taskId);
    // onMetaData may just have ended the task because the file could not be opened.
    if (!running_.contains(taskId) || run->stopped) return;
    // Read even when the body is not kept: the read buffer is limited, and an error body left in
    // it would hold up the reply.
    const QByteArray chunk = reply->readAll();
    if (!run->bodyAccepted || !run->file) return;  // an error body: not kept
    // On disk as it comes, so a killed run resumes from it; a full disk fails the task.
    if (run->file->write(chunk) != chunk.size() || !run->file->flush()) {
        const QString error = QStringLiteral("cannot write %1: %2").arg(run->file->fileName(), run->file->errorString());
        run->stopped = true;
        reply->abort();
        endTask(taskId, TaskStatus::failed, error, 200);
        return;
    }
    run->received += chunk.size();
    // Fails at once, without a retry, instead of letting the file grow past the announced size. An
    // unknown total of -1 skips this check.
    if (run->total >= 0 && run->received > run->total) {
        run->stopped = true;
        reply->abort();
        endTask(taskId, TaskStatus::failed, QStringLiteral("the body is longer than its announced %1 bytes").arg(run->total), 200);
        return;
    }
    const qint64 now = Clock::current().elapsedMs();
    // At most one notice per interval while data flows; with an unknown total there is none before
    // the end.
    if (run->total > 0 && now - run->lastProgressMs >= kProgressIntervalMs) {
        run->lastProgressMs = now;
        sendProgress(records_[taskId], qMin(1.0, double(run->received) / double(run->total)), run->total, false);
    }
}

// Settles a finished reply. It drains the last bytes, closes the file, and then chooses between
// complete, a fresh try after a 401, a retry and a final failure. The order of the checks matters,
// since each branch relies on the earlier ones having returned.
void DownloadQueue::onFinished(const QString& taskId) {
    auto run = running_.value(taskId);
    QNetworkReply* reply = run->reply;
    run->reply = nullptr;
    if (reply && reply->bytesAvailable() > 0) {
        // Put back for a moment, because onReadyRead reads through run->reply. It is cleared again
        // so that later steps do not abort a reply that has already ended.
        run->reply = reply;
        onReadyRead(taskId);
        if (!running_.contains(taskId) || run->stopped) return;
        run->reply = nullptr;
    }
    // Stays 0 when no HTTP answer came, such as after a refused connection; such a case falls
    // through to the retry at the end.
    const int status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    const QNetworkReply::NetworkError error = reply ? reply->error() : QNetworkReply::UnknownNetworkError;
    const QString errorText = run->tooSlow ? QStringLiteral("less than %1 bytes came in %2 ms")
                                                 .arg(ReplyPace::kMinBytesPerWindow)
                                                 .arg(transferTimeoutMs_)
                              : reply ? reply->errorString()
                                      : QStringLiteral("no reply");
    QString writeError;
    if (run->file) {
        if (!run->file->flush()) writeError = run->file->errorString();
        run->file->close();
        if (writeError.isEmpty() && run->file->error() != QFileDevice::NoError) writeError = run->file->errorString();
    }
    // A 2xx status alone is not enough: a connection that breaks in mid-body also has one, but
    // with a network error set.
    const bool whole = status >= 200 && status <= 299 && error == QNetworkReply::NoError && run->bodyAccepted;
    if (whole && !writeError.isEmpty()) {
        endTask(taskId, TaskStatus::failed, QStringLiteral("cannot write %1: %2").arg(partialPath(taskId), writeError), status);
        return;
    }
    // A file is whole only when it holds the length its answer announced.
    const qint64 kept = QFileInfo(partialPath(taskId)).size();
    // Too short a file is retried with its partial bytes kept, so the next attempt asks only for
    // the rest.
    if (whole && run->total >= 0 && kept != run->total) {
        run->file.reset();
        finishAttemptFailed(taskId, QStringLiteral("received %1 of %2 bytes").arg(kept).arg(run->total), status, true);
        return;
    }
    if (whole) {
        run->file.reset();
        TaskRecord& record = records_[taskId];
        const QString target = filePath(record.task);
        QDir().mkpath(QFileInfo(target).absolutePath());
        // Neither rename nor copy replaces an existing file, so an earlier download at the target
        // has to go first.
        QFile::remove(target);
        const QString from = partialPath(taskId);
        if (!QFile::rename(from, target)) {
            // Second way when the rename fails: copy, then remove the partial file. If the copy
            // fails too, the task fails and endTask deletes the partial file.
            if (!QFile::copy(from, target)) {
                endTask(taskId, TaskStatus::failed, QStringLiteral("cannot move the download to %1").arg(target), status);
                return;
            }
            QFile::remove(from);
        }
        const qint64 size = QFileInfo(target).size();
        // The final progress goes out before the terminal status.
        sendProgress(record, 1.0, size, true);
        endTask(taskId, TaskStatus::complete, std::nullopt, status);
        return;
    }
    run->file.reset();
    // Asks the provider again, telling it that its headers were refused, and repeats the request
    // at once without using up a retry.
    if (status == 401 && !run->triedRefresh) {
        run->triedRefresh = true;
        startAttempt(taskId, true);
        return;
    }
    // Deleting the partial file makes the next attempt send no Range header, so it cannot run into
    // the same answer for the same reason.
    if (status == 416) {
        // The partial file no longer fits the server's file: start over.
        QFile::remove(partialPath(taskId));
        finishAttemptFailed(taskId, QStringLiteral("HTTP 416"), status, true);
        return;
    }
    if (status == 404) {
        endTask(taskId, TaskStatus::notFound, QStringLiteral("HTTP 404"), status);
        return;
    }
    // Unfollowed redirects and client errors would repeat, so 403 fails at once. 408 and 429 are
    // passing conditions and are retried like 5xx.
    if (status >= 300 && status < 500 && status != 408 && status != 429) {
        endTask(taskId, TaskStatus::failed, QStringLiteral("HTTP %1").arg(status), status);
        return;
    }
    const QString text = status >= 500 || status == 408 || status == 429 ? QStringLiteral("HTTP %1").arg(status) : errorText;
    // Broken connections, stalls and server errors end here; the partial file is kept for the next
    // attempt.
    finishAttemptFailed(taskId, text, status, true);
}

// Either schedules another attempt or ends the task. With retries at 3, the first three failures
// wait one, two and three times retryDelayMs_, and the fourth is final.
void DownloadQueue::finishAttemptFailed(const QString& taskId, const QString& error, int httpStatus, bool retryable) {
    auto run = running_.value(taskId);
    TaskRecord& record = records_[taskId];
    if (!retryable || run->attempts >= record.task.retries) {
        endTask(taskId, TaskStatus::failed, error, httpStatus);
        return;
    }
    ++run->attempts;
    // The next attempt may ask for fresh headers once more.
    run->triedRefresh = false;
    setStatus(record, TaskStatus::waitingToRetry, error, httpStatus);
    Clock::current().singleShot(retryDelayMs_ * run->attempts, this, [this, taskId, run] {
        // The task may have been cancelled, paused or started anew during the delay; then this
        // timer belongs to an old run and does nothing.
        if (running_.value(taskId) != run || run->stopped) return;
        // Changed without a save or a notice; startAttempt announces running once the request is
        // out.
        records_[taskId].status = TaskStatus::enqueued;
        startAttempt(taskId, false);
    });
}

// Silences a run for good. Disconnecting comes before abort so that no handler of this queue
// fires, and deleteLater is then needed here because the finished handler that would have done it
// is gone.
void DownloadQueue::stopRun(Running& run) {
    run.stopped = true;
    if (run.reply) {
        run.reply->disconnect(this);
        run.reply->abort();
        run.reply->deleteLater();
    }
    run.file.reset();  // closes the partial file
}

// The common way out for finished, failed and cancelled tasks: it frees the slot, stops the run,
// announces the status and lets pump fill the slot. Only a complete task skips the deletion, as
// its partial file has already been moved.
void DownloadQueue::endTask(const QString& taskId, TaskStatus status, std::optional<QString> exception, int httpStatus) {
    auto run = running_.take(taskId);
    if (run) stopRun(*run);
    if (status != TaskStatus::complete) QFile::remove(partialPath(taskId));
    if (records_.contains(taskId)) setStatus(records_[taskId], status, std::move(exception), httpStatus);
    QTimer::singleShot(0, this, [this] { pump(); });
}

QCoro::Task<bool> DownloadQueue::cancelTaskWithId(QString taskId) {
    if (!records_.contains(taskId)) co_return false;
    auto waitingIt = std::find(waiting_.begin(), waiting_.end(), taskId);
    const bool waiting = waitingIt != waiting_.end();
    if (waiting) waiting_.erase(waitingIt);
    const bool active = waiting || running_.contains(taskId) || paused_.contains(taskId);
    paused_.remove(taskId);
    // A task that already ended keeps its final status and gets no second notice.
    if (!active) co_return false;
    endTask(taskId, TaskStatus::canceled, std::nullopt, 0);
    co_return true;
}

bool DownloadQueue::pause(const QString& taskId) {
    auto it = records_.find(taskId);
    if (it == records_.end() || !it->task.allowPause) return false;
    // Taking the run out of running_ frees the slot and makes a pending retry timer harmless.
    // endTask is not used here because it would delete the partial file that resume needs.
    auto run = running_.take(taskId);
    auto waitingIt = std::find(waiting_.begin(), waiting_.end(), taskId);
    if (!run && waitingIt == waiting_.end()) return false;
    if (waitingIt != waiting_.end()) waiting_.erase(waitingIt);
    if (run) stopRun(*run);
    paused_.insert(taskId);
    setStatus(*it, TaskStatus::paused);
    QTimer::singleShot(0, this, [this] { pump(); });
    return true;
}

// Works only for a paused task and puts it at the back of the queue. The transfer goes on from the
// partial file when startAttempt finds it.
bool DownloadQueue::resume(const QString& taskId) {
    if (!paused_.remove(taskId)) return false;
    setStatus(records_[taskId], TaskStatus::enqueued);
    waiting_.push_back(taskId);
    QTimer::singleShot(0, this, [this] { pump(); });
    return true;
}

// Stops all transfers without changing or saving a status. The records still say running or
// enqueued and the partial files remain, so the next start queues these tasks again. Clearing
// ready_ keeps a pump that is already scheduled from starting anything.
void DownloadQueue::abandon() {
    for (auto& run : running_) stopRun(*run);
    running_.clear();
    waiting_.clear();
    ready_ = false;
}

}  // namespace platform::downloads
