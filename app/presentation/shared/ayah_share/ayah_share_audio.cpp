/*
 * Finds a local file for one verse's recitation, trying the cheapest source first: the files given
 * by the lookup, then a cached file in the share folder, then a download. pathFor walks these
 * steps, and download fills the cache that a later pathFor finds. Both are coroutines that can
 * resume after their owner has gone or been closed, so alive_ is checked before members are used
 * again and client_ before a request is made. Failures found here are thrown as
 * AyahShareAudioException, with text for the user in the message and the technical detail in the
 * cause.
 */
#include "app/presentation/shared/ayah_share/ayah_share_audio.h"

#include "app/data/services/offline_library.service.h"
#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/presentation/shared/ayah_share/ayah_share_folder.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroSignal>

namespace app {

namespace {

// Recitation-API reciter id → the same voice's folder in the per-ayah table.
const QMap<int, QString>& videoReciterTable() {
    // Several ids may share a folder (9 and 168 do), so a folder cannot be turned back into one
    // id.
    static const QMap<int, QString> table = {
        {7, QStringLiteral("Alafasy_128kbps")},
        {2, QStringLiteral("Abdul_Basit_Murattal_192kbps")},
        {6, QStringLiteral("Husary_128kbps")},
        {12, QStringLiteral("Husary_Muallim_128kbps")},
        {9, QStringLiteral("Minshawy_Murattal_128kbps")},
        {168, QStringLiteral("Minshawy_Murattal_128kbps")},
        {3, QStringLiteral("Abdurrahmaan_As-Sudais_192kbps")},
        {10, QStringLiteral("Saood_ash-Shuraym_128kbps")},
        {4, QStringLiteral("Abu_Bakr_Ash-Shaatree_128kbps")},
        {5, QStringLiteral("Hani_Rifai_192kbps")},
        {159, QStringLiteral("Maher_AlMuaiqly_64kbps")},
        {174, QStringLiteral("Yasser_Ad-Dussary_128kbps")},
        {13, QStringLiteral("Ghamadi_40kbps")},
        {158, QStringLiteral("Abdullah_Matroud_128kbps")},
        {161, QStringLiteral("Khalefa_Al-Tunaiji_64kbps")},
    };
    return table;
}

// The reciter table must hold at least one entry, as first() has no answer for an empty list.
ReciterRef defaultReciter() { return everyayahReciters().first().ref(); }

QString statusDetail(int status, qint64 bytes) { return QStringLiteral("HTTP %1, %2 bytes").arg(status).arg(bytes); }

}  // namespace

// The base class is built before the members, so message is read for what() before it is moved
// from.
AyahShareAudioException::AyahShareAudioException(QString message, std::optional<QString> cause)
    : std::runtime_error(message.toStdString()), message_(std::move(message)), cause_(std::move(cause)) {}

QString AyahShareAudioException::toString() const {
    return QStringLiteral("AyahShareAudioException(") + message_ + QStringLiteral(", ") + cause_.value_or(QStringLiteral("null")) +
           QLatin1Char(')');
}

ReciterRef ayahVideoReciterFor(const std::optional<ReciterRef>& reciter) {
    if (!reciter) return defaultReciter();
    // A per-ayah reference is kept only while its id is still in the table; a stale one falls to
    // the default.
    if (reciter->source == ReciterSource::everyayah) return everyayahReciterFor(reciter->id) ? *reciter : defaultReciter();
    if (reciter->source == ReciterSource::qf) {
        bool ok = false;
        const int id = reciter->id.toInt(&ok);
        const auto it = videoReciterTable().constFind(id);
        // Both tables must agree: id "7" leads to Alafasy_128kbps and is used only if the per-ayah
        // table has that folder. An id that is not a number, such as "abc", leaves ok false and
        // ends at the default.
        if (ok && it != videoReciterTable().constEnd() && everyayahReciterFor(*it)) return {ReciterSource::everyayah, *it};
    }
    return defaultReciter();
}

QCoro::Task<QMap<int, QString>> lookupDownloadedAyahFiles(ReciterRef reciter, int surah) {
    if (!OfflineLibraryService::isRegistered()) co_return QMap<int, QString>{};
    // Raises while the database is not open.
    auto lookup = OfflineLibraryService::downloadedAyahFiles(reciter, surah);
    co_return co_await std::move(lookup);
}

AyahShareAudio::AyahShareAudio() : AyahShareAudio(Options{}) {}

AyahShareAudio::AyahShareAudio(Options options) : options_(std::move(options)), client_(std::make_unique<QNetworkAccessManager>()) {
    // Empty callbacks are filled in here, so pathFor and download can call all three without
    // testing them.
    if (!options_.urlFor) options_.urlFor = [](const QString& f, int s, int v) { return everyayahAyahUrl(f, s, v); };
    if (!options_.folder) options_.folder = [] { return ShareFolder::path(); };
    if (!options_.lookup) options_.lookup = [](ReciterRef r, int s) { return lookupDownloadedAyahFiles(r, s); };
}

// Defined here because the header only forward-declares QNetworkAccessManager, and unique_ptr
// needs the full type to delete it.
AyahShareAudio::~AyahShareAudio() = default;

// After this pathFor can still return an installed or cached file; only a new download fails, with
// the cause "closed".
void AyahShareAudio::close() { client_.reset(); }

QString AyahShareAudio::cacheFileName(const ReciterRef& reciter, int surah, int verse) {
    // Surah 2, verse 255 gives a name ending in "-002255.mp3". The arg() calls apply to the last
    // literal alone, so a percent sign in the reciter part is not taken for a placeholder.
    return QStringLiteral("ayah-audio-") + ShareFolder::safeName(reciter.id) +
           QStringLiteral("-%1%2.mp3").arg(surah, 3, 10, QLatin1Char('0')).arg(verse, 3, 10, QLatin1Char('0'));
}

QCoro::Task<QString> AyahShareAudio::pathFor(ReciterRef reciter, int surah, int verse) {
    // Taken before the first suspension: afterwards this may already be destroyed, and only locals
    // can tell.
    const std::weak_ptr<int> alive = alive_;
    try {
        auto looking = options_.lookup(reciter, surah);
        const QMap<int, QString> installed = co_await std::move(looking);
        // Uses locals only, so an installed file is returned even if the helper was destroyed
        // during the lookup.
        if (installed.contains(verse)) co_return installed.value(verse);
    } catch (...) {
        // An unopened or failing offline store counts as no installed file.
    }
    if (alive.expired()) throw AyahShareAudioException(kDownloadFailed, QStringLiteral("closed"));
    QString target;
    try {
        const QString folder = options_.folder();
        target = QDir(folder).filePath(cacheFileName(reciter, surah, verse));
        const QFileInfo cached(target);
        // An empty file, a folder or a symbolic link does not count as cached and leads to a new
        // download.
        if (cached.isFile() && !cached.isSymLink() && cached.size() > 0) co_return target;
    } catch (const std::exception& e) {
        throw AyahShareAudioException(kDownloadFailed, QString::fromUtf8(e.what()));
    }
    auto downloading = download(reciter, surah, verse, target);
    co_return co_await std::move(downloading);
}

QCoro::Task<QString> AyahShareAudio::download(ReciterRef reciter, int surah, int verse, QString target) {
    if (!client_) throw AyahShareAudioException(kDownloadFailed, QStringLiteral("closed"));
    QNetworkRequest request(options_.urlFor(reciter.id, surah, verse));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // QPointer turns null when the reply is deleted, which the code after the wait relies on.
    QPointer<QNetworkReply> reply = client_->get(request);
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    // Aborting makes the reply emit finished, which resumes the wait below. The timer lives in
    // this coroutine's frame, as timedOut does, so the captured reference is valid whenever the
    // timer fires.
    QObject::connect(&timer, &QTimer::timeout, reply.data(), [&timedOut, reply] {
        timedOut = true;
        if (reply) reply->abort();
    });
    timer.start(options_.timeoutMs);
    // Shared with the connection: the reply may outlive this call.
    const auto tooLarge = std::make_shared<bool>(false);
    // At every piece (the progress signal comes only every 100 ms): the body waits unread, whole.
    const auto cap = [tooLarge, reply, limit = options_.maxBytes] {
        if (!reply) return;
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        // A declared length stops a large answer before its body arrives; the count of unread
        // bytes catches one with no length or a wrong one. An answer of exactly the limit passes.
        if (reply->bytesAvailable() <= limit && (!declared.isValid() || declared.toLongLong() <= limit)) return;
        *tooLarge = true;
        reply->abort();
    };
    QObject::connect(reply.data(), &QNetworkReply::metaDataChanged, reply.data(), cap);
    QObject::connect(reply.data(), &QNetworkReply::readyRead, reply.data(), cap);
    // A reply that has already finished does not emit the signal again, so waiting for it would
    // hang.
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.data(), &QNetworkReply::finished);
        co_await std::move(finished);
    }
    timer.stop();
    if (!reply) throw AyahShareAudioException(kDownloadFailed, QStringLiteral("cancelled"));
    // Deletion waits for the event loop, so the reply can still be read below, where nothing
    // suspends.
    reply->deleteLater();
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The timeout and the size cap both end in abort(), so their flags are read before the reply's
    // own error, which would only say that it was cancelled.
    if (timedOut) throw AyahShareAudioException(kDownloadFailed, QStringLiteral("timed out"));
    if (*tooLarge) throw AyahShareAudioException(kDownloadFailed, QStringLiteral("larger than %1 bytes").arg(options_.maxBytes));
    // No status means that no HTTP answer came, for example after a failed connection.
    if (!statusAttr.isValid()) throw AyahShareAudioException(kDownloadFailed, reply->errorString());
    const int status = statusAttr.toInt();
    const QByteArray body = reply->readAll();
    if (status == 404) throw AyahShareAudioException(kNotAvailable);
    if (status != 200 || body.isEmpty()) throw AyahShareAudioException(kDownloadFailed, statusDetail(status, body.size()));

    const QString part = target + QStringLiteral(".part");
    // The ".part" file is made afresh and exclusively, so nothing planted there is written through.
    if (QFileInfo::exists(part) || QFileInfo(part).isSymLink()) QFile::remove(part);
    QFile file(part);
    // NewOnly refuses an existing file, and flush brings out write errors, such as a full disk,
    // before the file is moved into place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(body) != body.size() || !file.flush()) {
        const QString error = file.errorString();
        file.close();
        QFile::remove(part);
        throw AyahShareAudioException(kDownloadFailed, error);
    }
    file.close();
    // QFile::rename does not overwrite, so an old target has to go first.
    if (QFileInfo::exists(target)) QFile::remove(target);
    if (!QFile::rename(part, target)) {
        QFile::remove(part);
        throw AyahShareAudioException(kDownloadFailed, QStringLiteral("could not move the file into place"));
    }
    co_return target;
}

}  // namespace app
