/*
 * Downloads one recitation of a surah as one MP3 per ayah and records it as an installed asset.
 * start() validates the request, queues a task row and hands the job to pump(), which runs one job
 * at a time through runJob() and download(). Inside a job several worker() coroutines draw ayah
 * numbers from a shared counter and call fetch(). Cancelling sets a flag and aborts open replies,
 * and the coroutines notice it after their next resume and clean up themselves. Because the object
 * can be destroyed during a co_await, the code holds a QPointer to itself and tests it before
 * touching members again.
 */
#include "app/data/services/offline/per_ayah_audio_downloader.h"

#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/data/offline/download_task_dao.h"
#include "app/data/offline/offline_readers.h"
#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "platform/async/bounded.h"
#include "platform/sql/sqlite.h"
#include "platform/time/clock.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroSignal>

#include <cmath>

namespace app {
using platform::sql::Database;

namespace {

// A failed check or status of one file; its text names the file's address after the reason.
class AyahFetchError : public std::runtime_error {
public:
    AyahFetchError(const QString& message, const QUrl& url)
        : std::runtime_error((message + QLatin1Char(' ') + url.toString()).toStdString()) {}
};

// Unwinds a fetch once its job is cancelled. worker() stores it like other errors, but download()
// looks at job->cancelled before firstError, so a cancelled job ends as cancelled and not as
// failed.
class JobCancelled : public std::runtime_error {
public:
    JobCancelled() : std::runtime_error("cancelled") {}
};

// Expects a lower-cased type, which fetch() supplies. An empty or generic type such as
// application/octet-stream passes here and is left to the check of the first bytes.
bool isNotAudioType(const QString& type) {
    return type.startsWith(QLatin1String("text/")) || type.contains(QLatin1String("html")) ||
           type.contains(QLatin1String("json")) || type.contains(QLatin1String("xml"));
}

// Accepts an ID3 tag or an MPEG frame sync, which is eleven set bits. FF FB passes because FB & E0
// is E0; FF D8 fails because D8 & E0 is C0.
bool looksLikeMp3(const QByteArray& head) {
    if (head.size() >= 3 && head.startsWith("ID3")) return true;
    return head.size() >= 2 && quint8(head[0]) == 0xFF && (quint8(head[1]) & 0xE0) == 0xE0;
}

// The length of a file that counts as present, else none.
std::optional<qint64> existingLength(const QString& path) {
    QFileInfo info(path);
    if (!info.exists()) return std::nullopt;
    // A directory under the file's name is an error rather than an absent file, since fetching
    // again could not put a file there.
    if (!info.isFile()) throw OfflineError(QStringLiteral("%1 is not a file").arg(path));
    // A file below the minimum counts as absent, so worker() fetches it again and the final count
    // in download() leaves it out.
    if (info.size() < PerAyahAudioDownloader::kMinAyahBytes) return std::nullopt;
    return info.size();
}

// Wakes a waiting coroutine: from a signal, or from the clock when a bound passes.
struct Wake {
    // The zero-length single shot merges several pokes into one timeout and resumes the coroutine
    // from the event loop, not from inside the reply's signal. A poke that comes just before the
    // co_await is not lost, because the timeout cannot fire until control returns to the loop.
    QTimer timer;
    bool timedOut = false;
    Wake() { timer.setSingleShot(true); }
    void poke() { timer.start(0); }
};

}  // namespace

// The name becomes part of a folder path that may later be deleted, so it must both look valid and
// parse to a reciter. Ids of qf and mp3quran must be numbers, those of everyayah must be in the
// known list, and separators or ".." are refused for every source.
bool isKnownReciterDir(const QString& name) {
    if (!OfflinePaths::isValidReciterDir(name)) return false;
    const auto ref = OfflineAudioReader::refFromDirName(name);
    if (!ref || ref->id.contains(QLatin1Char('/')) || ref->id.contains(QLatin1Char('\\')) || ref->id.contains(QLatin1String("..")))
        return false;
    bool numeric = false;
    switch (ref->source) {
    case ReciterSource::qf:
    case ReciterSource::mp3quran: ref->id.toLongLong(&numeric); return numeric;
    case ReciterSource::everyayah: return everyayahReciterFor(ref->id).has_value();
    }
    return false;
}

// State of one surah download, shared by start(), the queue, the workers and cancel(). It is held
// by shared_ptr so that a suspended coroutine can still read the flags after the downloader is
// gone.
struct PerAyahAudioDownloader::Job {
    QString assetKey;
    QString reciterDir;
    int surah = 0;
    int ayahCount = 0;
    UrlBuilder urlFor;
    QString folder;         // absolute, checked to lie inside the offline folder
    QString relativeFolder;
    qint64 rowId = 0;
    bool cancelled = false;
    bool finished = false;
    QTimer done;
    // Far enough in the past that the first progress report passes the interval test; half of the
    // minimum is used because subtracting the full minimum from the current time would overflow.
    qint64 lastProgressMs = std::numeric_limits<qint64>::min() / 2;
    // Replies now being fetched. fetch() adds its reply here and its guard takes it out again.
    QList<QPointer<QNetworkReply>> inFlight;

    Job() { done.setSingleShot(true); }
    // Wakes whoever waits in cancel(). The timeout fires once, so a later caller must look at
    // finished before waiting on the timer.
    void finish() {
        if (finished) return;
        finished = true;
        done.start(0);
    }
    // abort() can emit finished at once, but that only pokes a timer. No fetch resumes inside this
    // loop, so inFlight is not changed while it is being walked.
    void abortInFlight() {
        for (const auto& reply : inFlight)
            if (reply) reply->abort();
    }
};

// Counters common to the workers of one job. They need no lock, as the workers are coroutines that
// give way to each other only at a co_await. The first error stops the others from taking further
// ayahs.
struct PerAyahAudioDownloader::Shared {
    int nextAyah = 1;
    int filesDone = 0;
    qint64 bytesDone = 0;
    std::exception_ptr firstError;
};

PerAyahAudioDownloader::PerAyahAudioDownloader(OfflineDatabase& database, QNetworkAccessManager* network, QObject* parent)
    : QObject(parent), db_(database), network_(network), networkGiven_(network != nullptr) {}

// Coroutines still suspended outlive this object. The flag and the aborted replies make them end
// soon, and their QPointer tells them not to use members.
PerAyahAudioDownloader::~PerAyahAudioDownloader() {
    for (auto& job : jobs_) {
        job->cancelled = true;
        job->abortInFlight();
    }
}

// Pads to three digits, so ayah 7 is "007.mp3" and ayah 286 is "286.mp3". Writing, reuse and the
// final count all rely on this one form.
QString PerAyahAudioDownloader::ayahFileName(int ayah) {
    return QStringLiteral("%1.mp3").arg(ayah, 3, 10, QLatin1Char('0'));
}

// Includes jobs that still wait in the queue or for their task row, since an entry stays in jobs_
// from start() until the job ends.
QSet<QString> PerAyahAudioDownloader::runningAssetKeys() const {
    QSet<QString> keys;
    for (auto it = jobs_.cbegin(); it != jobs_.cend(); ++it) keys.insert(it.key());
    return keys;
}

QNetworkAccessManager* PerAyahAudioDownloader::client() {
    // A given client that went with the application is not replaced.
    if (!networkGiven_ && !ownedNetwork_) {
        ownedNetwork_ = std::make_unique<platform::AppBoundNetwork>();
        network_ = ownedNetwork_->get();
    }
    return network_;
}

void PerAyahAudioDownloader::onClose() {
    // Set before the aborts so that start() refuses new work, pump() begins no further job and
    // notify() stays silent while the running one unwinds.
    closed_ = true;
    for (auto& job : jobs_) {
        job->cancelled = true;
        job->abortInFlight();
    }
    ownedNetwork_.reset();
}

void PerAyahAudioDownloader::notify() {
    if (closed_) return;
    emit changes();
}

// A failed job leaves its finished files on disk for the next attempt; this removes them. The
// name, the surah and the resolved path are all checked first because the whole folder is deleted.
void PerAyahAudioDownloader::discardPartial(int surah, const QString& reciterDir) {
    if (!isKnownReciterDir(reciterDir) || !OfflinePaths::isValidSurah(surah)) return;
    const auto folder = OfflinePaths::resolveInsideOffline(OfflinePaths::relativeAudioDir(reciterDir, QString::number(surah)));
    if (folder) OfflinePaths::removeQuietly(*folder);
}

// Returns true once the job is queued, not when it is downloaded. False covers an invalid request,
// a key already in progress, a closed service, a failed insert and a cancel that arrived during
// the insert.
QCoro::Task<bool> PerAyahAudioDownloader::start(QString assetKey, int ayahCount, int surah, QString reciterDir, UrlBuilder urlFor) {
    if (ayahCount < 1 || jobs_.contains(assetKey) || closed_) co_return false;
    if (!isKnownReciterDir(reciterDir) || !OfflinePaths::isValidSurah(surah) || !urlFor) {
        qDebug().noquote() << QStringLiteral("could not queue %1: reciter folder or surah is not valid").arg(assetKey);
        co_return false;
    }
    auto job = std::make_shared<Job>();
    job->assetKey = assetKey;
    job->reciterDir = reciterDir;
    job->surah = surah;
    job->ayahCount = ayahCount;
    job->urlFor = std::move(urlFor);
    job->relativeFolder = OfflinePaths::relativeAudioDir(reciterDir, QString::number(surah));
    const auto folder = OfflinePaths::resolveInsideOffline(job->relativeFolder);
    if (!folder) {
        qDebug().noquote() << QStringLiteral("could not queue %1: its folder lies outside the offline folder").arg(assetKey);
        co_return false;
    }
    job->folder = *folder;
    // Entered before the first co_await, so a second start() for the same key is refused while the
    // row is still being inserted, and cancel() can already find the job.
    jobs_.insert(assetKey, job);
    QPointer<PerAyahAudioDownloader> self(this);
    try {
        const QString firstUrl = job->urlFor(1).toString(QUrl::FullyEncoded);
        auto insert = [assetKey, firstUrl](Database& db) {
            return DownloadTaskDao(db).insertQueued(assetKey, QStringLiteral("quranAudio"), firstUrl);
        };
        auto run = db_.database().run(std::move(insert));
        job->rowId = co_await std::move(run);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("could not queue %1: %2").arg(assetKey, errorText(std::current_exception()));
        if (self) jobs_.remove(assetKey);
        job->finish();
        co_return false;
    }
    if (!self) co_return false;
    // cancel() may have run during the insert. It could not mark the row, whose id was not yet
    // known, so the row is settled here and finish() releases the waiting cancel().
    if (job->cancelled) {
        jobs_.remove(assetKey);
        auto mark = markCancelled(job->rowId);
        co_await std::move(mark);
        job->finish();
        if (self) notify();
        co_return false;
    }
    waiting_.push_back(job);
    notify();
    pump();
    co_return true;
}

// One job runs at a time; parallel work happens among its ayahs. running_ is raised before
// runJob() because that coroutine starts at once and runs up to its first suspension. Its task is
// not awaited: runJob() calls pump() again at its end.
void PerAyahAudioDownloader::pump() {
    while (running_ == 0 && !waiting_.empty() && !closed_) {
        auto job = waiting_.front();
        waiting_.pop_front();
        ++running_;
        runJob(job);
    }
}

// Drives one job to its end and then frees the slot. Failures that download() expects are written
// to the row there; what still escapes, such as a failing install statement, is caught here and
// recorded as ayah_install_failed.
QCoro::Task<> PerAyahAudioDownloader::runJob(std::shared_ptr<Job> job) {
    QPointer<PerAyahAudioDownloader> self(this);
    std::exception_ptr error;
    try {
        auto d = download(job);
        co_await std::move(d);
    } catch (...) {
        error = std::current_exception();
    }
    if (!self) co_return;
    if (error) {
        const QString text = errorText(error);
        qDebug().noquote() << QStringLiteral("%1 failed: %2").arg(job->assetKey, text);
        auto f = fail(job->rowId, QStringLiteral("ayah_install_failed: ") + text);
        co_await std::move(f);
        if (!self) co_return;
    }
    // The entry goes before finish() and notify(), so a caller of cancel() that wakes up, or a
    // listener to changes(), finds the key free for a new start().
    if (jobs_.value(job->assetKey) == job) jobs_.remove(job->assetKey);
    --running_;
    job->finish();
    notify();
    pump();
}

// Creates the folder, marks the row running, lets the workers fetch and then settles the job as
// completed, failed or cancelled. A failed job keeps its folder so that the next attempt can reuse
// the files; a cancelled one loses it.
QCoro::Task<> PerAyahAudioDownloader::download(std::shared_ptr<Job> job) {
    QPointer<PerAyahAudioDownloader> self(this);
    if (job->cancelled) {
        auto m = markCancelled(job->rowId);
        co_await std::move(m);
        co_return;
    }
    // Gathers a failed mkpath and a failed state write, so both end in the same
    // ayah_dir_unavailable failure below.
    QString dirError;
    if (!QDir().mkpath(job->folder)) dirError = QStringLiteral("cannot create %1").arg(job->relativeFolder);
    if (dirError.isEmpty()) {
        try {
            auto run = writeTaskState(db_, job->rowId, DownloadTaskState::running);
            co_await std::move(run);
        } catch (...) {
            dirError = errorText(std::current_exception());
        }
    }
    if (!self) co_return;
    if (!dirError.isEmpty()) {
        auto f = fail(job->rowId, QStringLiteral("ayah_dir_unavailable: ") + dirError);
        co_await std::move(f);
        co_return;
    }
    notify();

    auto shared = std::make_shared<Shared>();
    const int workers = std::min(kMaxParallelFetches, job->ayahCount);
    std::vector<QCoro::Task<>> running;
    running.reserve(workers);
    // Each worker starts when it is created and runs to its first suspension, so the fetches
    // overlap. The loop below merely waits for them in turn, and it does not throw because
    // worker() keeps its errors in shared.
    for (int i = 0; i < workers; ++i) running.push_back(worker(job, shared));
    for (auto& w : running) co_await std::move(w);
    if (!self) co_return;

    // Tested before firstError, because aborted replies leave an error there that would otherwise
    // turn a cancel into a failure.
    if (!job->cancelled) {
        if (shared->firstError) {
            auto f = fail(job->rowId, QStringLiteral("ayah_download_failed: ") + errorText(shared->firstError));
            co_await std::move(f);
            co_return;
        }
        // The files are counted again on disk instead of trusting the workers' counters, so a file
        // that vanished or is too small prevents the install. With 6 of 7 present the row fails
        // with "incomplete_surah: 6/7".
        qint64 bytes = 0;
        int present = 0;
        for (int ayah = 1; ayah <= job->ayahCount && !job->cancelled; ++ayah) {
            if (auto len = existingLength(QDir(job->folder).filePath(ayahFileName(ayah)))) {
                bytes += *len;
                ++present;
            }
        }
        if (!job->cancelled) {
            if (present == job->ayahCount) {
                auto r = registerInstall(job, bytes);
                co_await std::move(r);
                // A cancel can arrive while the install is being written. The asset is then
                // already registered and must be taken back.
                if (self && job->cancelled) {
                    auto back = rollbackInstall(job);
                    co_await std::move(back);
                }
                co_return;
            }
            auto f = fail(job->rowId, QStringLiteral("incomplete_surah: %1/%2").arg(present).arg(job->ayahCount));
            co_await std::move(f);
            co_return;
        }
    }
    // Reached only when the job was cancelled, either during the fetches or during the count.
    OfflinePaths::removeQuietly(job->folder);
    auto m = markCancelled(job->rowId);
    co_await std::move(m);
}

// Takes the next ayah until none is left, the job is cancelled or some worker has failed. With two
// workers and three ayahs they take 1 and 2, the first to finish takes 3, and each stops on
// drawing a number above 3. An error does not abort the other workers' open fetches; those run to
// their end.
QCoro::Task<> PerAyahAudioDownloader::worker(std::shared_ptr<Job> job, std::shared_ptr<Shared> shared) {
    QPointer<PerAyahAudioDownloader> self(this);
    while (self && !job->cancelled && !shared->firstError) {
        const int ayah = shared->nextAyah++;
        if (ayah > job->ayahCount) break;
        try {
            const QString target = QDir(job->folder).filePath(ayahFileName(ayah));
            // A file kept from an earlier attempt is not fetched again, but its size still counts
            // towards progress.
            std::optional<qint64> length = existingLength(target);
            if (!length) {
                auto f = fetch(job, job->urlFor(ayah), target);
                length = co_await std::move(f);
            }
            shared->bytesDone += *length;
            shared->filesDone += 1;
            auto p = reportProgress(job, shared->filesDone, shared->bytesDone);
            co_await std::move(p);
        } catch (...) {
            if (!shared->firstError) shared->firstError = std::current_exception();
            break;
        }
    }
}

// Downloads one ayah to a ".part" file, checks it and renames it to its final name, returning the
// byte count. It throws on every failure and removes the partial file first if it had begun one.
QCoro::Task<qint64> PerAyahAudioDownloader::fetch(std::shared_ptr<Job> job, QUrl url, QString target) {
    QNetworkRequest request(url);
    // Redirects are not followed: a 3xx answer arrives as it is and fails the test for status 200.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkAccessManager* network = client();
    // Gone with the application: nothing more is fetched on the way out.
    if (!network) throw JobCancelled();
    QNetworkReply* reply = network->get(request);
    // Read in pieces: what is not read yet waits in the transport, not in memory.
    reply->setReadBufferSize(kReplyReadBufferBytes);
    job->inFlight.append(reply);
    auto wake = std::make_shared<Wake>();
    // The timer is the context object, so the connection ends with the Wake and the raw pointer in
    // the lambda cannot outlive it.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &wake->timer, [w = wake.get()] { w->poke(); });
    QObject::connect(reply, &QNetworkReply::readyRead, &wake->timer, [w = wake.get()] { w->poke(); });
    QObject::connect(reply, &QNetworkReply::finished, &wake->timer, [w = wake.get()] { w->poke(); });
    auto& clock = platform::Clock::current();
    // The reply goes when the fetch ends, however it ends.
    struct ReplyGuard {
        QNetworkReply* reply;
        std::shared_ptr<Job> job;
        ~ReplyGuard() {
            job->inFlight.removeAll(QPointer<QNetworkReply>(reply));
            reply->disconnect();
            if (!reply->isFinished()) reply->abort();
            reply->deleteLater();
        }
    } guard{reply, job};

    // Suspends until the reply signals or ms have passed, and returns false on the timeout. Both
    // ways go through the same timer, so callers look at the reply again before they treat false
    // as a failure: data may have arrived in the same moment.
    auto waitBounded = [&clock](std::shared_ptr<Wake> w, qint64 ms) -> QCoro::Task<bool> {
        w->timedOut = false;
        const quint64 id = clock.singleShot(ms, &w->timer, [raw = w.get()] {
            raw->timedOut = true;
            raw->poke();
        });
        co_await qCoro(&w->timer, &QTimer::timeout);
        clock.cancel(id);
        co_return !w->timedOut;
    };

    // The head.
    while (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && !reply->isFinished()) {
        auto waiting = waitBounded(wake, kHeaderTimeoutMs);
        const bool inTime = co_await std::move(waiting);
        if (job->cancelled) throw JobCancelled();
        if (!inTime && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() && !reply->isFinished())
            throw AyahFetchError(QStringLiteral("timeout: no response within %1 s").arg(kHeaderTimeoutMs / 1000), url);
    }
    const QVariant statusValue = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The reply ended without any HTTP status, for example because the connection was refused, so
    // only the network error can be reported.
    if (!statusValue.isValid()) {
        if (job->cancelled) throw JobCancelled();
        throw AyahFetchError(reply->errorString(), url);
    }
    const int status = statusValue.toInt();
    const QString contentType = QString::fromUtf8(reply->rawHeader("Content-Type")).toLower();
    if (status != 200) throw AyahFetchError(QStringLiteral("HTTP %1").arg(status), url);
    if (isNotAudioType(contentType)) throw AyahFetchError(QStringLiteral("not_audio: ") + contentType, url);
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    // Qt unpacks a compressed body itself, so the bytes counted here would not match a
    // Content-Length that gives the packed size. The length checks are skipped in that case.
    const bool compressed = !encoding.isEmpty() && encoding != "identity";

    const QString partPath = target + QStringLiteral(".part");
    QFile part(partPath);
    QByteArray head;
    qint64 count = 0;
    try {
        if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw OfflineError(QStringLiteral("cannot write %1: %2").arg(partPath, part.errorString()));
        while (true) {
            // Available data is drained before isFinished() is tested, because a finished reply
            // can still hold its last bytes.
            if (reply->bytesAvailable() > 0) {
                if (job->cancelled) throw JobCancelled();
                const QByteArray chunk = reply->readAll();
                // The first chunk may be shorter than three bytes, so the head is collected across
                // chunks. A body of the wrong kind is then refused before the rest is downloaded.
                if (head.size() < 3) {
                    head += chunk.left(3 - head.size());
                    if (head.size() == 3 && !looksLikeMp3(head)) throw AyahFetchError(QStringLiteral("not_mp3"), url);
                }
                // Flushing each chunk brings a write error, such as a full disk, to light here
                // instead of after the whole transfer.
                if (part.write(chunk) != chunk.size() || !part.flush())
                    throw OfflineError(QStringLiteral("cannot write %1: %2").arg(partPath, part.errorString()));
                count += chunk.size();
                continue;
            }
            if (reply->isFinished()) break;
            auto waiting = waitBounded(wake, kChunkTimeoutMs);
            const bool inTime = co_await std::move(waiting);
            if (job->cancelled) throw JobCancelled();
            // The limit applies to each silence, not to the whole file, so a slow transfer goes on
            // as long as data keeps coming.
            if (!inTime && reply->bytesAvailable() == 0 && !reply->isFinished())
                throw AyahFetchError(QStringLiteral("timeout: no data within %1 s").arg(kChunkTimeoutMs / 1000), url);
        }
        if (reply->error() != QNetworkReply::NoError) {
            if (job->cancelled) throw JobCancelled();
            // A body cut short of its announced length is reported as such by the checks below.
            const bool cutShort = count > 0 && announced.isValid() && !compressed && announced.toLongLong() > count;
            if (!cutShort) throw AyahFetchError(reply->errorString(), url);
        }
        part.close();
        if (part.error() != QFileDevice::NoError)
            throw OfflineError(QStringLiteral("cannot write %1: %2").arg(partPath, part.errorString()));
    } catch (...) {
        part.close();
        QFile::remove(partPath);
        throw;
    }
    QString problem;
    if (!looksLikeMp3(head)) problem = QStringLiteral("not_mp3");
    else if (count < kMinAyahBytes) problem = QStringLiteral("too_small: %1").arg(count);
    else if (announced.isValid() && !compressed && announced.toLongLong() != count)
        problem = QStringLiteral("truncated: %1/%2").arg(count).arg(announced.toLongLong());
    else if (reply->error() != QNetworkReply::NoError)
        problem = reply->errorString();
    if (!problem.isEmpty()) {
        QFile::remove(partPath);
        throw AyahFetchError(problem, url);
    }
    // QFile::rename() does not overwrite, so a leftover that was too small to count as present has
    // to go first.
    QFile::remove(target);
    if (!QFile::rename(partPath, target)) {
        QFile::remove(partPath);
        throw OfflineError(QStringLiteral("cannot rename %1").arg(partPath));
    }
    co_return count;
}

// Writes progress at most once per interval, except that the last file is always reported. The
// interval is claimed before the write is awaited, so other workers do not report at the same
// time.
QCoro::Task<> PerAyahAudioDownloader::reportProgress(std::shared_ptr<Job> job, int filesDone, qint64 bytesDone) {
    const qint64 now = platform::Clock::current().elapsedMs();
    if (filesDone != job->ayahCount && now - job->lastProgressMs < kProgressIntervalMs) co_return;
    job->lastProgressMs = now;
    // The full size is not known, so it is estimated from the average file so far: 2 files with
    // 300000 bytes out of 7 ayahs give 1050000. filesDone is at least 1, as worker() raises it
    // before calling.
    const qint64 total = std::llround(double(bytesDone) / double(filesDone) * double(job->ayahCount));
    QPointer<PerAyahAudioDownloader> self(this);
    auto writing = writeTaskStateQuietly(db_, job->rowId, DownloadTaskState::running, {.bytesReceived = bytesDone, .bytesTotal = total},
                                         QStringLiteral("progress write failed for %1: %2"));
    co_await std::move(writing);
    if (self) notify();
}

QCoro::Task<> PerAyahAudioDownloader::fail(qint64 rowId, QString text) {
    auto writing = writeTaskStateQuietly(db_, rowId, DownloadTaskState::failed, {.errorMessage = text},
                                         QStringLiteral("could not mark %1 failed: %2"));
    co_await std::move(writing);
}

QCoro::Task<> PerAyahAudioDownloader::markCancelled(qint64 rowId) {
    auto writing = writeTaskStateQuietly(db_, rowId, DownloadTaskState::cancelled, {}, QStringLiteral("could not cancel %1: %2"));
    co_await std::move(writing);
}

// Both statements share one transaction, so the asset is not listed without its task being
// completed, nor the reverse. The lambda takes copies of the values instead of the job. A failing
// statement is passed on to runJob().
QCoro::Task<> PerAyahAudioDownloader::registerInstall(std::shared_ptr<Job> job, qint64 bytes) {
    auto reg = [key = job->assetKey, path = job->relativeFolder, id = job->rowId, bytes](Database& db) {
        db.transaction([&] {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            db.execute(QStringLiteral("INSERT OR REPLACE INTO installed_assets (asset_key, kind, storage, local_path, size_bytes, "
                                      "version, updated_at) VALUES (?, 'quranAudio', 'dir', ?, ?, NULL, ?)"),
                       {key, path, bytes, now});
            db.execute(QStringLiteral("UPDATE download_tasks SET state = 'completed', bytes_received = ?, bytes_total = ?, "
                                      "error_message = NULL, updated_at = ? WHERE id = ?"),
                       {bytes, bytes, now, id});
        });
    };
    auto run = db_.database().run(std::move(reg));
    co_await std::move(run);
}

// Undoes registerInstall() after a late cancel. The asset row goes first: if that delete fails,
// the files stay, so the remaining row does not point to an empty place.
QCoro::Task<> PerAyahAudioDownloader::rollbackInstall(std::shared_ptr<Job> job) {
    QPointer<PerAyahAudioDownloader> self(this);
    try {
        auto del = [key = job->assetKey](Database& db) {
            db.execute(QStringLiteral("DELETE FROM installed_assets WHERE asset_key = ?"), {key});
        };
        auto run = db_.database().run(std::move(del));
        co_await std::move(run);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("could not unregister %1: %2").arg(job->assetKey, errorText(std::current_exception()));
        co_return;
    }
    if (!self) co_return;
    OfflinePaths::removeQuietly(job->folder);
    auto m = markCancelled(job->rowId);
    co_await std::move(m);
}

// A job still in the queue is removed and settled here. For one that is running or waiting for its
// row, this sets the flag, aborts its requests and waits a limited time for the job to clean up
// after itself.
QCoro::Task<> PerAyahAudioDownloader::cancel(QString assetKey) {
    auto job = jobs_.value(assetKey);
    if (!job) co_return;
    job->cancelled = true;
    auto it = std::find(waiting_.begin(), waiting_.end(), job);
    if (it != waiting_.end()) {
        waiting_.erase(it);
        jobs_.remove(assetKey);
        QPointer<PerAyahAudioDownloader> self(this);
        auto m = markCancelled(job->rowId);
        co_await std::move(m);
        job->finish();
        if (self) notify();
        co_return;
    }
    // Its requests end now rather than at their next chunk; the job's own unwind clears up.
    job->abortInFlight();
    if (job->finished) co_return;
    // The job is passed as a parameter, not captured, so the coroutine's own frame keeps it alive
    // even after cancel() has stopped waiting.
    auto waitDone = [](std::shared_ptr<Job> j) -> QCoro::Task<> {
        if (!j->finished) co_await qCoro(&j->done, &QTimer::timeout);
    };
    auto bounded = platform::boundedBy(waitDone(job), kCancelWaitMs);
    const bool stopped = co_await std::move(bounded);
    if (!stopped)
        qDebug().noquote() << assetKey + QStringLiteral(" did not stop within ") + QString::number(kCancelWaitMs / 1000) +
                                  QStringLiteral("s; its own unwind will clear the files");
}

}  // namespace app
