/*
 * Queues asset downloads and keeps a database row for each in step with the queue. The row is
 * inserted first, because its id names the task and its file and travels in the metadata, from
 * which the queue's callbacks read it back. Finished and failed downloads go on to
 * OfflineDownloadService; verse-by-verse recitations go to PerAyahAudioDownloader instead. init
 * registers the callbacks, starts the queue, and then settles rows and files left by an earlier
 * run. Coroutines hold a QPointer to this object, since it may be destroyed while they wait.
 */
#include "app/data/services/offline/background_download_coordinator.h"

#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/data/offline/download_task_dao.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/offline/offline_database.h"
#include "app/data/services/offline/offline_download.service.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/services/offline/per_ayah_audio_downloader.h"
#include "app/data/repositories/settings.repository.h"
#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/utils/ordered_json.h"
#include "platform/async/detach.h"
#include "platform/registry/registry.h"
#include "platform/sql/sqlite.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>

namespace app {
using platform::downloads::DownloadTask;
using platform::downloads::TaskProgressUpdate;
using platform::downloads::TaskStatus;
using platform::downloads::TaskStatusUpdate;
using platform::sql::Database;

namespace {

// Row 42 becomes task off_42. enqueue stores this id in the row, which is how cancelling and
// recovery find the queue's task again.
QString taskIdFor(qint64 rowId) { return QStringLiteral("off_") + QString::number(rowId); }
// Row 42 downloads to incoming_42.bin. deleteOrphanedIncomingFiles recognises files by this exact
// form, so the two must change together.
QString incomingFileName(qint64 rowId) { return QStringLiteral("incoming_") + QString::number(rowId) + QStringLiteral(".bin"); }

// The row id of the task's metadata: a JSON object whose "rowId" is an integer.
std::optional<qint64> parseRowId(const QString& metadata) {
    if (metadata.isEmpty()) return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(metadata.toUtf8());
    if (!doc.isObject()) return std::nullopt;
    const QJsonValue v = doc.object().value(QStringLiteral("rowId"));
    if (!json::isInteger(v)) return std::nullopt;
    return qint64(v.toDouble());
}

std::optional<qint64> parseExpectedBytes(const QString& metadata) {
    const QJsonDocument doc = QJsonDocument::fromJson(metadata.toUtf8());
    if (!doc.isObject()) return std::nullopt;
    const QJsonValue v = doc.object().value(QStringLiteral("expectedBytes"));
    // The bound is checked before the cast, because converting an out-of-range double to an
    // integer is undefined. A fraction is cut off: 1024.7 gives 1024.
    if (!v.isDouble() || !json::withinIntegerBound(v.toDouble())) return std::nullopt;
    return qint64(std::trunc(v.toDouble()));
}

std::optional<QString> parseKind(const QString& metadata) {
    const QJsonDocument doc = QJsonDocument::fromJson(metadata.toUtf8());
    if (!doc.isObject() || !doc.object().value(QStringLiteral("kind")).isString()) return std::nullopt;
    return doc.object().value(QStringLiteral("kind")).toString();
}

// The metadata text with its keys in their fixed order (QJsonObject would sort them).
QString metadataText(qint64 rowId, const QString& assetKey, OfflineAssetKind kind, std::optional<qint64> expectedBytes,
                     const DownloadExtra& extra) {
    // The id is stored as a double, which holds whole numbers exactly up to 2^53.
    OrderedJsonMembers members{{QStringLiteral("rowId"), QJsonValue(double(rowId))},
                               {QStringLiteral("assetKey"), assetKey},
                               {QStringLiteral("kind"), offlineAssetKindName(kind)}};
    // An unknown or zero size is left out, so onProgress then depends on the size the queue
    // reports.
    if (expectedBytes && *expectedBytes > 0) members.append({QStringLiteral("expectedBytes"), QJsonValue(double(*expectedBytes))});
    QString text = writeOrderedJsonObject(members);
    if (!extra.isEmpty()) {
        OrderedJsonMembers inner;
        for (const auto& [k, v] : extra) inner.append({k, v});
        // Reopens the finished object by dropping its closing brace, then adds the extra member
        // and closes it again: {"rowId":7} would become {"rowId":7,"extra":{"indexId":"3"}}. The
        // leading comma is valid because the object always has members by this point.
        text.chop(1);
        text += QStringLiteral(",\"extra\":") + writeOrderedJsonObject(inner) + QLatin1Char('}');
    }
    return text;
}

std::optional<QString> extraValue(const DownloadExtra& extra, const char* key) {
    // The first match wins if a key was appended twice.
    for (const auto& [k, v] : extra)
        if (k == QLatin1String(key)) return v;
    return std::nullopt;
}

// A whole-surah file's details name a folder and a file: they must be of the known forms.
bool audioExtraIsValid(const DownloadExtra& extra) {
    const auto reciter = extraValue(extra, "reciterId");
    const auto surah = extraValue(extra, "surahId");
    const auto ext = extraValue(extra, "ext");
    if (!reciter || !isKnownReciterDir(*reciter)) return false;
    bool ok = false;
    const int n = surah ? surah->toInt(&ok) : 0;
    // Comparing the number's own text with the input refuses other spellings: "007" and "+7" both
    // parse to 7 but differ from "7".
    if (!ok || !OfflinePaths::isValidSurah(n) || *surah != QString::number(n)) return false;
    static const QRegularExpression extForm(QStringLiteral("^[a-z0-9]{1,5}$"));
    // A missing extension passes. A given one needs one to five lowercase letters or digits: mp3
    // passes, MP3 and tar.gz do not.
    return !ext || extForm.match(*ext).hasMatch();
}

void deleteQuietly(const QString& path) {
    // Only what lies inside the offline folder is ever deleted.
    const auto inside = OfflinePaths::resolveInsideOffline(path, true);
    const QFileInfo info(path);
    // A link may point out of the offline folder and so fail the first test; it still qualifies
    // when the folder holding the link itself lies inside.
    if (inside || (info.isSymLink() && OfflinePaths::resolveInsideOffline(info.absolutePath(), true)))
        OfflinePaths::removeQuietly(path);
}

QString hostWithPort(const QUrl& url) {
    // QUrl reports -1 when the address names no port, and the host then stands alone. Nothing is
    // filled in for the scheme, so example:443 and example are different results.
    return url.port() >= 0 ? url.host().toLower() + QLatin1Char(':') + QString::number(url.port()) : url.host().toLower();
}

}  // namespace

BackgroundDownloadCoordinator::BackgroundDownloadCoordinator(platform::downloads::DownloadQueue& queue, BuildSettingsObject settings,
                                                             HttpHelper* http, QObject* parent)
    : QObject(parent), queue_(queue), settings_(std::move(settings)), http_(http) {}

BackgroundDownloadCoordinator::~BackgroundDownloadCoordinator() = default;

void BackgroundDownloadCoordinator::notify() {
    // Coroutines may still finish after onClose; the flag keeps them from emitting.
    if (!closed_) emit taskUpdates();
}

void BackgroundDownloadCoordinator::onClose() {
    closed_ = true;
    if (auto* service = platform::tryFind<OfflineDownloadService>()) service->disconnect(this);
    if (auto* perAyah = platform::tryFind<PerAyahAudioDownloader>()) perAyah->disconnect(this);
}

QString BackgroundDownloadCoordinator::apiUrl(const QString& path) const {
    return settings_.scheme + QStringLiteral("://") + settings_.apiHost + path;
}

QString BackgroundDownloadCoordinator::incomingPathFor(qint64 rowId) const {
    // Must name the same file as the directory and filename that enqueue gives the task, because
    // recovery and cancelling look for the download here.
    return QDir(appSupportDirectory()).filePath(OfflinePaths::relativeIncomingDir() + QLatin1Char('/') + incomingFileName(rowId));
}

bool BackgroundDownloadCoordinator::mayCarryToken(const QUrl& url) const {
    // The session token goes to the API host only, and only over https (or to this machine).
    return hostWithPort(url) == settings_.apiHost.toLower() && settings_.mayReceiveToken(QString(), url.scheme().toLower());
}

QCoro::Task<> BackgroundDownloadCoordinator::init() {
    QPointer<BackgroundDownloadCoordinator> self(this);
    // Handlers and the header provider are registered before the queue starts, so whatever it
    // reports or asks for while starting has a receiver. The lambdas stay with the queue and test
    // self because this object may go first.
    for (const char* group : {kVisibleGroup, kSilentGroup})
        queue_.registerCallbacks(QString::fromLatin1(group), [this, self](const TaskStatusUpdate& u) { if (self) onStatus(u); },
                                 [this, self](const TaskProgressUpdate& u) { if (self) onProgress(u); });
    queue_.setHeaderProvider([this, self](DownloadTask task, bool afterUnauthorized) -> QCoro::Task<std::optional<QMap<QString, QString>>> {
        if (!self) co_return std::nullopt;
        auto asking = headersFor(std::move(task), afterUnauthorized);
        co_return co_await std::move(asking);
    });
    // Guards against a second init: connecting again would send one taskUpdates signal per
    // connection for a single change.
    if (!subscribed_) {
        subscribed_ = true;
        if (auto* service = platform::tryFind<OfflineDownloadService>())
            connect(service, &OfflineDownloadService::changed, this, [this] { notify(); });
        if (auto* perAyah = platform::tryFind<PerAyahAudioDownloader>())
            connect(perAyah, &PerAyahAudioDownloader::changes, this, [this] { notify(); });
    }
    auto tracking = queue_.trackTasksInGroup(QString::fromLatin1(kVisibleGroup));
    co_await std::move(tracking);
    auto trackingSilent = queue_.trackTasksInGroup(QString::fromLatin1(kSilentGroup));
    co_await std::move(trackingSilent);
    auto starting = queue_.start();
    co_await std::move(starting);
    if (!self) co_return;
    // Comes after the queue is tracking and started, since recovery compares the rows with the
    // records the queue holds.
    auto recovering = recoverInterruptedTasks();
    co_await std::move(recovering);
}

// Assembles the headers for one request of a task. After an unauthorised answer it gives no
// headers at all unless this address may carry the token and the refresh succeeded; otherwise it
// returns the caller's extras plus the standard ones.
QCoro::Task<std::optional<QMap<QString, QString>>> BackgroundDownloadCoordinator::headersFor(DownloadTask task, bool afterUnauthorized) {
    // Only enqueue fills this map, so a task carried over from an earlier run gets just the
    // headers added below.
    QMap<QString, QString> headers = extraHeaders_.value(task.taskId);
    // Credentials among the caller's headers are dropped, which leaves the token check below as
    // the single way for an Authorization header to be added. erase returns the next position, so
    // the loop must not advance again after it.
    for (auto it = headers.begin(); it != headers.end();)
        it = http_log::isCredentialHeader(it.key()) ? headers.erase(it) : std::next(it);
    const auto kind = parseKind(task.metaData);
    // A task whose kind cannot be read counts as content, because an empty optional differs from
    // every name. Its address still decides whether the token goes along.
    const bool content = kind != offlineAssetKindName(OfflineAssetKind::quranAudio);
    const bool tokenAllowed = content && http_ && mayCarryToken(task.url);
    if (afterUnauthorized) {
        if (!tokenAllowed) co_return std::nullopt;
        QPointer<BackgroundDownloadCoordinator> self(this);
        auto refreshing = http_->tryRefreshToken();
        const bool refreshed = co_await std::move(refreshing);
        if (!self || !refreshed) co_return std::nullopt;
    }
    if (content) {
        headers.insert(QStringLiteral("Accept"), QStringLiteral("application/json"));
        headers.insert(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    }
    if (tokenAllowed) {
        // Read after any refresh above, so the repeated request carries the new token.
        const auto token = http_->token();
        if (token && !token->isEmpty()) headers.insert(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
    }
    co_return headers;
}

// Inserts the row, then offers the task to the queue. False means the audio details were refused,
// the queue rejected the task, or this object was gone before the task was offered; a missing
// database throws instead.
QCoro::Task<bool> BackgroundDownloadCoordinator::enqueue(QString assetKey, DownloadExtra extra, OfflineAssetKind kind, QString url,
                                                         EnqueueOptions options) {
    if (kind == OfflineAssetKind::quranAudio && !audioExtraIsValid(extra)) {
        qDebug().noquote() << QStringLiteral("BackgroundDownloadCoordinator: refused %1: reciter, surah or extension not valid").arg(assetKey);
        co_return false;
    }
    QPointer<BackgroundDownloadCoordinator> self(this);
    auto* db = platform::tryFind<OfflineDatabase>();
    if (!db) throw OfflineStateError(QString::fromLatin1(kOfflineNotInitialised));
    auto insert = [assetKey, kind, url, hint = options.expectedBytes](Database& d) {
        return DownloadTaskDao(d).insertQueued(assetKey, offlineAssetKindName(kind), url, hint);
    };
    auto inserting = db->database().run(std::move(insert));
    const qint64 rowId = co_await std::move(inserting);
    if (!self) co_return false;

    DownloadTask task;
    task.taskId = taskIdFor(rowId);
    task.url = QUrl(url);
    task.filename = incomingFileName(rowId);
    task.directory = OfflinePaths::relativeIncomingDir();
    task.group = QString::fromLatin1(options.silent ? kSilentGroup : kVisibleGroup);
    task.metaData = metadataText(rowId, assetKey, kind, options.expectedBytes, extra);
    task.allowPause = true;
    // Stored before the task is handed over, because the queue may ask headersFor for them while
    // enqueue is still waiting.
    if (!options.headers.isEmpty()) extraHeaders_.insert(task.taskId, options.headers);
    auto queuing = queue_.enqueue(task);
    const bool accepted = co_await std::move(queuing);
    if (!self) co_return accepted;
    const QString kindName = offlineAssetKindName(kind);
    if (accepted) {
        Track::downloadStarted(kindName, assetKey);
        // Puts the task id into the row. Without it recovery finds no record for the row and marks
        // it interrupted.
        auto w = writeRow(rowId, DownloadTaskState::queued, task.taskId);
        co_await std::move(w);
    } else {
        Track::downloadFailed(kindName, assetKey, QStringLiteral("enqueue_rejected"));
        // The row is kept and marked failed, so the rejected attempt does not go on looking
        // queued.
        auto failing = writeTaskState(*db, rowId, DownloadTaskState::failed, {.errorMessage = QStringLiteral("enqueue_rejected")});
        co_await std::move(failing);
    }
    if (self) notify();
    co_return accepted;
}

// The version is extra information only: a missing repository or any failure gives nullopt, and
// the callers then queue their downloads without it.
QCoro::Task<std::optional<QString>> BackgroundDownloadCoordinator::latestOfflineDataVersion() {
    auto* settings = platform::tryFind<SettingsRepository>();
    if (!settings) co_return std::nullopt;
    try {
        auto fetching = settings->fetchOfflineRootDataVersion();
        auto version = co_await std::move(fetching);
        co_return version;
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<bool> BackgroundDownloadCoordinator::enqueueTopicIndexDownload(qint64 indexId, std::optional<QString> indexName,
                                                                           std::optional<QString> contentVersion, bool silent) {
    QPointer<BackgroundDownloadCoordinator> self(this);
    // Asks for the version only if the caller gave none. An empty text counts as given, so nothing
    // is fetched, but it is left out of the details below.
    if (!contentVersion) {
        auto latest = latestOfflineDataVersion();
        contentVersion = co_await std::move(latest);
        if (!self) co_return false;
    }
    DownloadExtra extra{{QStringLiteral("indexId"), QString::number(indexId)}};
    if (indexName && !indexName->isEmpty()) extra.append({QStringLiteral("indexName"), *indexName});
    if (contentVersion && !contentVersion->isEmpty()) extra.append({QStringLiteral("contentVersion"), *contentVersion});
    const QString key = OfflineTopicIndexReader::assetKeyForIndex(indexId);
    const QString url = apiUrl(offlineTopicIndexDownloadPath(QString::number(indexId)));
    auto queuing = enqueue(key, extra, OfflineAssetKind::indexes, url, {.silent = silent});
    const bool accepted = co_await std::move(queuing);
    co_return accepted;
}

// Takes the version as it comes: unlike enqueueTopicIndexDownload it looks none up when it is
// absent, and passes an empty one on.
QCoro::Task<bool> BackgroundDownloadCoordinator::enqueueRootsOfflineRedownload(std::optional<QString> contentVersion, bool silent) {
    DownloadExtra extra;
    if (contentVersion) extra.append({QStringLiteral("contentVersion"), *contentVersion});
    auto queuing = enqueue(QString::fromLatin1(kBundledRootsKey), extra, OfflineAssetKind::roots,
                           apiUrl(QStringLiteral("/v2/root/offline")), {.silent = silent});
    const bool accepted = co_await std::move(queuing);
    co_return accepted;
}

// Handles the version like the roots pack does. enqueueOfflineDataUpdate starts it only once the
// roots download was accepted.
QCoro::Task<bool> BackgroundDownloadCoordinator::enqueueAsmaHorofOfflineRedownload(std::optional<QString> contentVersion, bool silent) {
    DownloadExtra extra;
    if (contentVersion) extra.append({QStringLiteral("contentVersion"), *contentVersion});
    auto queuing = enqueue(QString::fromLatin1(kBundledAsmaHorofKey), extra, OfflineAssetKind::asmaHorof,
                           apiUrl(QStringLiteral("/v2/asma-horof")), {.silent = silent});
    const bool accepted = co_await std::move(queuing);
    co_return accepted;
}

// Fetches the version once and gives it to both packs, so their details agree. The result speaks
// for the roots pack alone; a failure to queue the second one is only logged.
QCoro::Task<bool> BackgroundDownloadCoordinator::enqueueOfflineDataUpdate() {
    QPointer<BackgroundDownloadCoordinator> self(this);
    auto latest = latestOfflineDataVersion();
    const std::optional<QString> version = co_await std::move(latest);
    if (!self) co_return false;
    auto roots = enqueueRootsOfflineRedownload(version, false);
    const bool accepted = co_await std::move(roots);
    if (accepted && self) {
        // Not awaited: the names-and-letters pack follows on its own.
        platform::detach([](QPointer<BackgroundDownloadCoordinator> c, std::optional<QString> v) -> QCoro::Task<> {
            // Pointer and version arrive as parameters, not captures: a coroutine keeps its
            // parameters in its own frame, while captures would be gone with the temporary lambda
            // after the first wait.
            if (!c) co_return;
            try {
                auto q = c->enqueueAsmaHorofOfflineRedownload(v, false);
                co_await std::move(q);
            } catch (...) {
                qDebug().noquote() << "BackgroundDownloadCoordinator: names-and-letters pack not queued:"
                                   << errorText(std::current_exception());
            }
        }(self, version));
    }
    co_return accepted;
}

QCoro::Task<bool> BackgroundDownloadCoordinator::enqueuePerAyahAudio(QString assetKey, int ayahCount, int surah, ReciterRef reciter) {
    // Only this source is fetched verse by verse here; for other reciters false comes back and
    // nothing is started.
    if (reciter.source != ReciterSource::everyayah) co_return false;
    auto* perAyah = platform::tryFind<PerAyahAudioDownloader>();
    if (!perAyah) co_return false;
    const QString folder = reciter.id;
    // Captures copies, so the downloader can go on calling it after this coroutine has ended.
    auto urlFor = [folder, surah](int ayah) { return everyayahAyahUrl(folder, surah, ayah); };
    QPointer<BackgroundDownloadCoordinator> self(this);
    auto starting = perAyah->start(assetKey, ayahCount, surah, OfflineAudioReader::reciterDirName(reciter), urlFor);
    const bool started = co_await std::move(starting);
    if (self) notify();
    co_return started;
}

QCoro::Task<> BackgroundDownloadCoordinator::writeRow(qint64 rowId, DownloadTaskState state, std::optional<QString> taskId) {
    auto* db = platform::tryFind<OfflineDatabase>();
    // Updates from the queue may come while the database is absent or closed. They are dropped
    // then, where enqueue would throw for a missing database.
    if (!db || !db->isOpen()) co_return;
    QPointer<BackgroundDownloadCoordinator> self(this);
    auto writing = writeTaskStateQuietly(*db, rowId, state, {.nativeTaskId = taskId},
                                         QStringLiteral("BackgroundDownloadCoordinator: row %1 not written: %2"));
    co_await std::move(writing);
    if (self) notify();
}

// Records received and total bytes for a row that is still downloading. Failures are logged and
// not passed on, as onProgress does not wait for the result.
QCoro::Task<> BackgroundDownloadCoordinator::writeProgress(qint64 rowId, qint64 total, qint64 received) {
    auto* db = platform::tryFind<OfflineDatabase>();
    if (!db || !db->isOpen()) co_return;
    QPointer<BackgroundDownloadCoordinator> self(this);
    bool written = false;
    try {
        // A row that has ended already keeps its state: a late progress never revives it.
        auto set = [rowId, total, received](Database& d) {
            // The state is read in the same database job as the write, so this coroutine never
            // waits between checking the row and changing it.
            const auto row = d.queryOne(QStringLiteral("SELECT state FROM download_tasks WHERE id = ?"), {rowId});
            if (!row) return false;
            const auto state = downloadTaskStateFromWire(row->value(QStringLiteral("state")).toString());
            // pendingIngest is refused by name because it passes the active test: its file has
            // already arrived, and a late progress would set the row back to running.
            if (!state || !isActiveDownloadTaskState(*state) || *state == DownloadTaskState::pendingIngest) return false;
            DownloadTaskDao(d).updateState(rowId, DownloadTaskState::running, {.bytesReceived = received, .bytesTotal = total});
            return true;
        };
        auto run = db->database().run(std::move(set));
        written = co_await std::move(run);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("BackgroundDownloadCoordinator: progress of %1 not written: %2").arg(rowId).arg(errorText(std::current_exception()));
    }
    // Listeners hear of progress only when the row really changed.
    if (self && written) notify();
}

// Turns a queue status into a row write or a hand-over. Tasks without a readable row id are
// ignored. Queued, running and cancelled are written here, while finished and failed downloads are
// left to OfflineDownloadService.
void BackgroundDownloadCoordinator::onStatus(const TaskStatusUpdate& update) {
    const auto rowId = parseRowId(update.task.metaData);
    if (!rowId) return;
    auto* service = platform::tryFind<OfflineDownloadService>();
    const FinishedDownload finished{update.task.metaData, update.task.url.toString(QUrl::FullyEncoded), queue_.filePath(update.task)};
    switch (update.status) {
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without
    // being awaited.
    case TaskStatus::enqueued: writeRow(*rowId, DownloadTaskState::queued, update.task.taskId); break;
    case TaskStatus::running: writeRow(*rowId, DownloadTaskState::running, update.task.taskId); break;
    case TaskStatus::complete:
        extraHeaders_.remove(update.task.taskId);
        // Noted before the service is called, so a recovery running at the same time sees that
        // this file is taken and does not ingest it twice.
        ingesting_.insert(update.task.taskId);
        if (service) service->onDownloadSucceeded(finished);
        break;
    case TaskStatus::notFound:
    case TaskStatus::failed:
        extraHeaders_.remove(update.task.taskId);
        // An empty exception text counts as none, and the status name is passed on in its place.
        if (service)
            service->onDownloadFailed(finished, update.exception && !update.exception->isEmpty()
                                                    ? *update.exception
                                                    : platform::downloads::taskStatusName(update.status));
        break;
    case TaskStatus::canceled:
        extraHeaders_.remove(update.task.taskId);
        writeRow(*rowId, DownloadTaskState::cancelled, std::nullopt);
        break;
    // The task may still go on, so its row and its extra headers stay as they are.
    case TaskStatus::waitingToRetry:
    case TaskStatus::paused: break;
    }
}

void BackgroundDownloadCoordinator::onProgress(const TaskProgressUpdate& update) {
    const auto rowId = parseRowId(update.task.metaData);
    if (!rowId) return;
    // The size reported by the queue wins. Below 1 it counts as unknown and the expectedBytes hint
    // from the metadata is used; with neither, nothing is written, since a fraction alone gives no
    // byte count.
    qint64 total = 0;
    if (update.expectedFileSize >= 1) total = update.expectedFileSize;
    else if (auto expected = parseExpectedBytes(update.task.metaData); expected && *expected > 0) total = *expected;
    else return;
    const double fraction = std::clamp(update.progress, 0.0, 1.0);
    // Clamping keeps the result between 0 and total: a progress of -1 gives 0 bytes. Halves round
    // up, so 0.5 of 2001 bytes is recorded as 1001.
    const qint64 received = std::llround(fraction * double(total));
    writeProgress(*rowId, total, received);
}

QCoro::Task<> BackgroundDownloadCoordinator::cancelByAssetKey(QString assetKey) {
    QPointer<BackgroundDownloadCoordinator> self(this);
    // A running verse-by-verse download is stopped by its own downloader, and the queue and its
    // incoming file are not involved.
    if (auto* perAyah = platform::tryFind<PerAyahAudioDownloader>(); perAyah && perAyah->isRunning(assetKey)) {
        auto cancelling = perAyah->cancel(assetKey);
        co_await std::move(cancelling);
        if (self) notify();
        co_return;
    }
    auto* db = platform::tryFind<OfflineDatabase>();
    if (!db) co_return;
    auto read = [assetKey](Database& d) { return DownloadTaskDao(d).getByAssetKey(assetKey); };
    auto reading = db->database().run(std::move(read));
    const std::optional<QVariantMap> row = co_await std::move(reading);
    if (!self || !row) co_return;
    const qint64 rowId = row->value(QStringLiteral("id")).toLongLong();
    const QString taskId = row->value(QStringLiteral("native_task_id")).toString();
    // The stored id may belong to a task the queue no longer knows. Then there is nothing to stop,
    // and only the row and the file are dealt with.
    if (!taskId.isEmpty() && queue_.taskForId(taskId)) {
        auto cancelling = queue_.cancelTaskWithId(taskId);
        co_await std::move(cancelling);
        if (!self) co_return;
    }
    auto setting = writeTaskState(*db, rowId, DownloadTaskState::cancelled);
    co_await std::move(setting);
    if (!self) co_return;
    // Deleted last, after the queue was told to stop the task that writes this file.
    deleteQuietly(incomingPathFor(rowId));
    notify();
}

// Applies only to audio whose key parses to a surah and a reciter of the verse-by-verse source;
// anything else is left alone.
void BackgroundDownloadCoordinator::discardPartialPerAyah(const QString& assetKey, OfflineAssetKind kind) {
    if (kind != OfflineAssetKind::quranAudio) return;
    const auto parsed = OfflineAudioReader::parseAssetKey(assetKey);
    if (!parsed || parsed->second.source != ReciterSource::everyayah) return;
    if (auto* perAyah = platform::tryFind<PerAyahAudioDownloader>())
        perAyah->discardPartial(parsed->first, OfflineAudioReader::reciterDirName(parsed->second));
}

QCoro::Task<> BackgroundDownloadCoordinator::uninstallAsset(QString assetKey, OfflineAssetKind kind) {
    QPointer<BackgroundDownloadCoordinator> self(this);
    // Cancelling comes first, so that a download still under way is not left running while its
    // asset is removed.
    auto cancelling = cancelByAssetKey(assetKey);
    co_await std::move(cancelling);
    if (!self) co_return;
    if (auto* service = platform::tryFind<OfflineDownloadService>()) {
        try {
            auto removing = service->uninstall(assetKey, kind);
            co_await std::move(removing);
        } catch (...) {
            qDebug().noquote() << QStringLiteral("BackgroundDownloadCoordinator: uninstall of %1 failed: %2")
                                      .arg(assetKey, errorText(std::current_exception()));
        }
        if (!self) co_return;
    }
    // Reached after a failed uninstall too, so partial verse files are discarded either way.
    discardPartialPerAyah(assetKey, kind);
    notify();
}

// Settles each active row against the queue's record of its task. Without a record it fails as
// interrupted, a finished file is ingested, another final status becomes a failure, and an
// unfinished task is left to go on. Files that no row accounts for are swept afterwards.
QCoro::Task<> BackgroundDownloadCoordinator::recoverInterruptedTasks() {
    QPointer<BackgroundDownloadCoordinator> self(this);
    auto* db = platform::tryFind<OfflineDatabase>();
    QList<QVariantMap> rows;
    bool queried = false;
    try {
        if (!db) throw OfflineStateError(QString::fromLatin1(kOfflineNotInitialised));
        auto read = [](Database& d) { return DownloadTaskDao(d).activeOrRunning(); };
        auto reading = db->database().run(std::move(read));
        rows = co_await std::move(reading);
        queried = true;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("recovery query failed: ") + errorText(std::current_exception());
    }
    if (!self) co_return;
    // Without the rows nobody knows which incoming files are still in use, so that sweep is
    // skipped. The audio sweep does its own lookup and can run.
    if (!queried) {
        auto sweep = deleteOrphanedAudioPayloads();
        co_await std::move(sweep);
        if (self) notify();
        co_return;
    }
    auto* perAyah = platform::tryFind<PerAyahAudioDownloader>();
    // Rows with these keys are being worked on by the verse-by-verse downloader at this moment and
    // must not be marked interrupted.
    const QSet<QString> working = perAyah ? perAyah->runningAssetKeys() : QSet<QString>{};
    auto* service = platform::tryFind<OfflineDownloadService>();
    QSet<qint64> keep;
    for (const QVariantMap& row : rows) {
        const qint64 rowId = row.value(QStringLiteral("id")).toLongLong();
        // Entered before any branch can skip the row, so the sweep of incoming files spares the
        // file of every row read here.
        keep.insert(rowId);
        if (working.contains(row.value(QStringLiteral("asset_key")).toString())) continue;
        const QString taskId = row.value(QStringLiteral("native_task_id")).toString();
        // A row without a task id never got as far as an accepted task, or was not updated in
        // time; it is treated like one the queue has forgotten.
        const auto record = taskId.isEmpty() ? std::nullopt : queue_.taskRecordForId(taskId);
        const QString file = incomingPathFor(rowId);
        const bool present = QFileInfo(file).isFile();
        auto markFailed = [&](const QString& text) {
            return writeTaskStateQuietly(*db, rowId, DownloadTaskState::failed, {.errorMessage = text},
                                         QStringLiteral("recovery could not mark %1: %2"));
        };
        if (!record) {
            deleteQuietly(file);
            auto f = markFailed(QStringLiteral("interrupted"));
            co_await std::move(f);
        } else if (record->status == TaskStatus::complete) {
            if (ingesting_.contains(taskId)) continue;  // the finaliser has it already
            if (present && service) {
                // Only a file the queue finished is ingested; a partial one never is.
                ingesting_.insert(taskId);
                const FinishedDownload finished{record->task.metaData, record->task.url.toString(QUrl::FullyEncoded), file};
                auto ingest = service->onDownloadSucceeded(finished);
                co_await std::move(ingest);
            } else {
                // The queue finished the task, but its file is gone or there is no service to take
                // it.
                auto f = markFailed(QStringLiteral("interrupted"));
                co_await std::move(f);
            }
        } else if (platform::downloads::isFinalStatus(record->status)) {
            // Ended in the last run before its row heard of it.
            deleteQuietly(file);
            // A cancelled task is recorded as interrupted; other endings keep the queue's
            // exception text or, without one, the status name.
            auto f = markFailed(record->status == TaskStatus::canceled ? QStringLiteral("interrupted")
                                                                      : record->exception.value_or(platform::downloads::taskStatusName(record->status)));
            co_await std::move(f);
        }
        // Still unfinished in the queue: it goes on and reports itself.
        if (!self) co_return;
    }
    // Must follow the loop, which fills keep; with a partial set it would delete files that other
    // rows still need.
    deleteOrphanedIncomingFiles(keep);
    auto sweep = deleteOrphanedAudioPayloads();
    co_await std::move(sweep);
    if (self) notify();
}

void BackgroundDownloadCoordinator::deleteOrphanedIncomingFiles(const QSet<qint64>& keep) {
    try {
        // Row 0 serves only to obtain the folder; no such file needs to exist.
        const QString folder = QFileInfo(incomingPathFor(0)).absolutePath();
        QDir dir(folder);
        if (!dir.exists()) return;
        static const QRegularExpression form(QStringLiteral("^incoming_(\\d+)\\.bin$"));
        for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const auto match = form.match(entry.fileName());
            if (!match.hasMatch()) continue;
            bool ok = false;
            const qint64 id = match.captured(1).toLongLong(&ok);
            // With 7 in keep, incoming_7.bin stays and incoming_9.bin goes. Digits too large for
            // 64 bits cannot belong to a row, so such a file goes as well.
            if (ok && keep.contains(id)) continue;
            deleteQuietly(entry.absoluteFilePath());
        }
    } catch (...) {
        qDebug().noquote() << QStringLiteral("orphan sweep failed: ") + errorText(std::current_exception());
    }
}

// Collects the audio keys of installed assets and of download rows in any state, so even a failed
// download still protects its files.
QCoro::Task<QSet<QString>> BackgroundDownloadCoordinator::referencedAudioAssetKeys() {
    auto* db = platform::tryFind<OfflineDatabase>();
    // Throws rather than returning an empty set, which the sweep would take to mean that no audio
    // is referenced.
    if (!db) throw OfflineStateError(QString::fromLatin1(kOfflineNotInitialised));
    auto read = [](Database& d) {
        QSet<QString> keys;
        for (const auto& row : d.query(QStringLiteral("SELECT asset_key FROM installed_assets WHERE kind = 'quranAudio' "
                                                      "UNION SELECT asset_key FROM download_tasks WHERE kind = 'quranAudio'")))
            keys.insert(row.value(QStringLiteral("asset_key")).toString());
        return keys;
    };
    auto reading = db->database().run(std::move(read));
    co_return co_await std::move(reading);
}

QCoro::Task<> BackgroundDownloadCoordinator::deleteOrphanedAudioPayloads() {
    QPointer<BackgroundDownloadCoordinator> self(this);
    try {
        const QString audio = QDir(OfflinePaths::offlineRootDirectorySync()).filePath(QStringLiteral("audio"));
        if (!QFileInfo(audio).isDir()) co_return;
        // Read before the first deletion: if the lookup fails, the sweep ends with nothing
        // removed.
        auto reading = referencedAudioAssetKeys();
        const QSet<QString> referenced = co_await std::move(reading);
        if (!self) co_return;
        auto* perAyah = platform::tryFind<PerAyahAudioDownloader>();
        for (const QFileInfo& reciterDir : QDir(audio).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
            // Linked folders are not entered, so the sweep does not wander to wherever they point.
            if (reciterDir.isSymLink()) continue;
            const auto ref = OfflineAudioReader::refFromDirName(reciterDir.fileName());
            // A folder whose name does not stand for a reciter is left untouched, with all it
            // holds.
            if (!ref) continue;
            for (const QFileInfo& entry :
                 QDir(reciterDir.absoluteFilePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
                bool ok = false;
                // Dropping the last extension lets a file and a folder be read alike: 2.mp3 and a
                // folder named 2 both give surah 2. Entries with other names are skipped.
                const int n = entry.completeBaseName().toInt(&ok);
                if (!ok) continue;
                const QString key = QStringLiteral("quran_audio:") + ref->encode() + QLatin1Char(':') + QString::number(n);
                // The running check spares a verse-by-verse download whose key is in neither
                // table.
                if (referenced.contains(key) || (perAyah && perAyah->isRunning(key))) continue;
                deleteQuietly(entry.absoluteFilePath());
            }
        }
    } catch (...) {
        qDebug().noquote() << QStringLiteral("audio sweep failed: ") + errorText(std::current_exception());
    }
}

}  // namespace app
