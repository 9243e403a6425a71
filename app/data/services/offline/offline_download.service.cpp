/*
 * Turns a finished download into installed offline content, or records in its download_tasks row
 * why that failed. The task's metadata JSON drives it: onDownloadSucceeded takes the row id, asset
 * key and kind from there, checks where the file lies, then hands it to the audio path, which
 * moves the file into place, or to the JSON path, which imports its text into the database. Each
 * path writes the installed_assets row and the completed state in one transaction. Exceptions that
 * escape them come back to onDownloadSucceeded, which fails the row. Uninstalling removes the rows
 * first and a stored file after them.
 */
#include "app/data/services/offline/offline_download.service.h"

#include "platform/audio/audio_container.h"
#include "app/data/offline/download_task_dao.h"
#include "app/data/offline/offline_content_importer.h"
#include "app/data/offline/offline_database.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "app/infrastructure/helpers/offline_json.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/offline/offline_readers.h"
#include "platform/sql/sqlite.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

namespace app {
using platform::sql::Database;

namespace {

// Leaves the ingest transaction by exception when the importer stored nothing, so the
// installed_assets row and the completed state further down are not reached. The ingest job
// catches it itself and turns it into an outcome.
class EmptyPayload : public std::runtime_error {
public:
    EmptyPayload() : std::runtime_error("empty_payload") {}
};

// A link that points nowhere is left as it is.
void offlineDownloadDeleteQuietly(const QString& path) {
    if (QFileInfo::exists(path)) OfflinePaths::removeQuietly(path);
}

// Gives none both when the metadata had no extra object and when optString finds no value, so
// callers need no separate check.
std::optional<QString> extraText(const std::optional<QJsonObject>& extra, const char* key) {
    if (!extra) return std::nullopt;
    return offline_json::optString(*extra, QString::fromLatin1(key));
}

// Absent keys are sorted out before intFrom sees them, which lets callers use "none" to choose
// another import route.
std::optional<qint64> extraInt(const std::optional<QJsonObject>& extra, const char* key) {
    if (!extra || !offline_json::present(*extra, QString::fromLatin1(key))) return std::nullopt;
    return offline_json::intFrom(extra->value(QString::fromLatin1(key)));
}

// Writes the same size as received and total, so the row reads as fully downloaded, and clears the
// error of an earlier attempt. Callers run it inside their own transaction, so that the state
// changes together with installed_assets.
void markCompleted(Database& db, qint64 rowId, qint64 size) {
    db.execute(QStringLiteral(
                   "UPDATE download_tasks SET state = 'completed', bytes_received = ?, bytes_total = ?, "
                   "error_message = NULL, updated_at = ? WHERE id = ?"),
               {size, size, QDateTime::currentMSecsSinceEpoch(), rowId});
}

// The downloaded file must be a file inside offline/incoming; anything else is not touched.
std::optional<QString> incomingFile(const QString& path) {
    auto resolved = OfflinePaths::resolveInsideOffline(path, true);
    if (!resolved) return std::nullopt;
    // The folder goes through the same resolver as the file, so that the prefix test below
    // compares two paths of the same form.
    const QString incoming = QDir::cleanPath(QFileInfo(QDir(appSupportDirectory()).filePath(OfflinePaths::relativeIncomingDir())).absoluteFilePath());
    auto incomingResolved = OfflinePaths::resolveInsideOffline(incoming, true);
    // The added slash makes this a test for a folder and not for a name prefix: with the folder at
    // offline/incoming, offline/incoming/7 passes, while offline/incoming2/7 and the folder itself
    // do not.
    if (!incomingResolved || !resolved->startsWith(*incomingResolved + QLatin1Char('/'))) return std::nullopt;
    return resolved;
}

}  // namespace

// Accepts one to five ASCII letters or digits after trimming and dropping a single leading dot,
// and returns them in lower case. " .MP3" gives "mp3"; "tar.gz", "..mp3" and an empty text give
// none. The result becomes part of a file name, so separators and dots must not get through.
std::optional<QString> offlineExtensionFrom(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    QString t = text->trimmed();
    if (t.startsWith(QLatin1Char('.'))) t.remove(0, 1);
    static const QRegularExpression form(QStringLiteral("^[a-zA-Z0-9]{1,5}$"));
    if (!form.match(t).hasMatch()) return std::nullopt;
    return t.toLower();
}

// The database is kept by reference and must outlive the service. The track callback may be empty.
OfflineDownloadService::OfflineDownloadService(OfflineDatabase& database, Track track, QObject* parent)
    : QObject(parent), db_(database), track_(std::move(track)) {}

// Only silences the changed signal. A finaliser already running still completes its file and
// database work.
void OfflineDownloadService::onClose() { closed_ = true; }

void OfflineDownloadService::publish() {
    if (closed_) return;
    // Listeners hear of it on a later turn, as with a broadcast stream.
    QTimer::singleShot(0, this, [this] {
        // Tested again because the service may close between queueing and firing. With this object
        // as the timer's context, the call is dropped if the service is destroyed first.
        if (!closed_) emit changed();
    });
}

// The failure type is a fixed code when finalising fails, but the download's own error text when
// it comes from onDownloadFailed.
void OfflineDownloadService::track(const QString& event, const Meta& meta, const std::optional<QString>& failureType) {
    QVariantMap params{{QStringLiteral("content_type"), offlineAssetKindName(meta.kind)},
                       {QStringLiteral("content_id"), meta.assetKey}};
    if (failureType) params.insert(QStringLiteral("failure_type"), *failureType);
    if (track_) track_(event, params);
}

// All three fields are required and the kind must be a known one. Otherwise the result is none and
// the callers drop the task without a signal, as there is no reliable row to mark. An exception
// from the JSON readers ends the same way.
std::optional<OfflineDownloadService::Meta> OfflineDownloadService::parseMeta(const QString& metadata) {
    if (metadata.isEmpty()) return std::nullopt;
    auto decoded = offline_json::tryDecode(metadata);
    if (!decoded || !decoded->isObject()) return std::nullopt;
    const QJsonObject o = decoded->toObject();
    try {
        const auto rowId = offline_json::optInt(o, QStringLiteral("rowId"));
        const auto key = offline_json::optString(o, QStringLiteral("assetKey"));
        const auto kindName = offline_json::optString(o, QStringLiteral("kind"));
        if (!rowId || !key || !kindName) return std::nullopt;
        const auto kind = offlineAssetKindFromName(*kindName);
        if (!kind) return std::nullopt;
        return Meta{*rowId, *key, *kind};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Kept apart from parseMeta because a missing extra object does not make the task invalid: the
// JSON import falls back to its bundle routes. Audio does need it, for the reciter and the surah.
std::optional<QJsonObject> OfflineDownloadService::parseExtra(const QString& metadata) {
    if (metadata.isEmpty()) return std::nullopt;
    auto decoded = offline_json::tryDecode(metadata);
    if (!decoded || !decoded->isObject()) return std::nullopt;
    const QJsonValue extra = decoded->toObject().value(QStringLiteral("extra"));
    if (!extra.isObject()) return std::nullopt;
    return extra.toObject();
}

// Publishes only after the write has been awaited, so listeners that re-read the row on the signal
// come after it.
QCoro::Task<> OfflineDownloadService::fail(qint64 rowId, QString text) {
    auto writing = writeTaskStateQuietly(db_, rowId, DownloadTaskState::failed, {.errorMessage = text},
                                         QStringLiteral("could not mark %1 failed: %2"));
    co_await std::move(writing);
    publish();
}

QCoro::Task<> OfflineDownloadService::onDownloadSucceeded(FinishedDownload task) {
    const auto meta = parseMeta(task.metadata);
    if (!meta) co_return;
    // A coroutine may not co_await inside a catch handler, so the exception is stored here and
    // dealt with after the block, where fail() can be awaited.
    std::exception_ptr error;
    try {
        const auto file = incomingFile(task.filePath);
        if (!file) {
            // Not our file: fail the task and leave whatever lies there alone.
            track(QStringLiteral("download_failed"), *meta, QStringLiteral("ingest_failed"));
            auto f = fail(meta->rowId, QStringLiteral("ingest_failed: download path outside the incoming folder"));
            co_await std::move(f);
            co_return;
        }
        if (!QFileInfo(*file).isFile()) {
            track(QStringLiteral("download_failed"), *meta, QStringLiteral("file_missing"));
            auto f = fail(meta->rowId, QStringLiteral("file_missing_after_download"));
            co_await std::move(f);
            co_return;
        }
        // From here on the finalisers work with the resolved path that passed the check, not the
        // one the task arrived with.
        task.filePath = *file;
        const qint64 size = QFileInfo(*file).size();
        if (meta->kind == OfflineAssetKind::quranAudio) {
            auto t = finalizeAudio(*meta, size, task);
            co_await std::move(t);
        } else {
            auto t = finalizeJsonPackage(*meta, size, task);
            co_await std::move(t);
        }
    } catch (...) {
        error = std::current_exception();
    }
    if (!error) co_return;
    const QString text = errorText(error);
    qDebug().noquote() << QStringLiteral("ingest failed for %1: %2\n").arg(meta->rowId).arg(text);
    track(QStringLiteral("download_failed"), *meta, QStringLiteral("ingest_failed"));
    // The exception type decides what happens to the download: after an OfflinePathError the file
    // stays where it is, after anything else it is deleted.
    bool pathError = false;
    try {
        std::rethrow_exception(error);
    } catch (const OfflinePathError&) {
        pathError = true;
    } catch (...) {
    }
    if (!pathError) {
        // The path is checked again, since the exception may have come before it was replaced by
        // the resolved one. If finalizeAudio had already moved the file, nothing exists here and
        // the delete does nothing.
        if (auto file = incomingFile(task.filePath)) offlineDownloadDeleteQuietly(*file);
    }
    auto f = fail(meta->rowId, QStringLiteral("ingest_failed: ") + text);
    co_await std::move(f);
}

// Marks the row pendingIngest, reads the whole file into memory, imports it in one worker job and
// then deletes the file. Expected failures are handled here with their own codes; other exceptions
// go up to onDownloadSucceeded and become ingest_failed.
QCoro::Task<> OfflineDownloadService::finalizeJsonPackage(Meta meta, qint64 size, FinishedDownload task) {
    auto& worker = db_.database();
    {
        auto run = writeTaskState(db_, meta.rowId, DownloadTaskState::pendingIngest);
        co_await std::move(run);
    }
    QString text;
    {
        QFile file(task.filePath);
        QString readError;
        if (!file.open(QIODevice::ReadOnly)) {
            readError = file.errorString();
        } else {
            const QByteArray bytes = file.readAll();
            // The whole file is decoded in one call. Stateless makes a character cut off at the
            // end count as an error instead of being held back for a next chunk, so a file
            // truncated there is refused.
            auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            text = decoder(bytes);
            if (decoder.hasError()) readError = QStringLiteral("bytes are not UTF-8");
        }
        if (!readError.isEmpty()) {
            offlineDownloadDeleteQuietly(task.filePath);
            track(QStringLiteral("download_failed"), meta, QStringLiteral("unreadable_download"));
            auto f = fail(meta.rowId, QStringLiteral("unreadable_download: ") + readError);
            co_await std::move(f);
            co_return;
        }
    }
    const auto extra = parseExtra(task.metadata);
    enum class Outcome { done, empty, invalidJson };
    struct Result {
        Outcome outcome = Outcome::done;
        QString message;
    };
    // Captures by value, so the job does not depend on the coroutine's locals. An empty or
    // malformed package comes back as a Result, which the coroutine can then act on with co_await.
    auto job = [meta, size, text, extra](Database& db) -> Result {
        Result result;
        try {
            // Import, installed_assets row and completed state share this transaction, and both
            // exceptions caught below have to pass through it first. Catching them inside would
            // let it end normally with a partial import.
            db.transaction([&] {
                OfflineContentImporter importer(db);
                int count = 0;
                switch (meta.kind) {
                case OfflineAssetKind::roots: count = importer.ingestRootsBundle(text, meta.assetKey); break;
                case OfflineAssetKind::asmaHorof: count = importer.ingestAsmaHorofBundle(text, meta.assetKey); break;
                case OfflineAssetKind::definitions:
                    // A sourceId in the extra details means a single definition source; without it
                    // the text is taken as a bundle. Books make the same choice by bookId.
                    if (auto sourceId = extraInt(extra, "sourceId"))
                        count = importer.ingestDefinitionSourceDownload(text, meta.assetKey, *sourceId, extraText(extra, "sourceInfo"),
                                                                        extraText(extra, "sourceName"), extraText(extra, "sourceSlug"));
                    else
                        count = importer.ingestDefinitionsBundle(text, meta.assetKey);
                    break;
                case OfflineAssetKind::books:
                    if (auto bookId = extraInt(extra, "bookId")) {
                        OfflineContentImporter::BookInfo info{extraText(extra, "bookArabicName"), extraText(extra, "bookName"),
                                                              extraText(extra, "bookType"),       extraText(extra, "bookPageType"),
                                                              extraText(extra, "bookInfo"),       extraText(extra, "categoryName"),
                                                              extraInt(extra, "expectedSizeBytes"), extraText(extra, "contentVersion")};
                        count = importer.ingestTafsirBookDownload(text, meta.assetKey, *bookId, info);
                    } else {
                        count = importer.ingestTafsirBundle(text, meta.assetKey);
                    }
                    break;
                case OfflineAssetKind::indexes: {
                    auto indexId = extraInt(extra, "indexId");
                    // The asset key is the second place to look for the id. If it gives none
                    // either, count stays 0 and the task ends as empty_payload.
                    if (!indexId) indexId = OfflineTopicIndexReader::indexIdFromAssetKey(meta.assetKey);
                    if (indexId) count = importer.ingestTopicIndexDownload(*indexId, extraText(extra, "indexName"), text, meta.assetKey);
                    break;
                }
                // onDownloadSucceeded sends audio to finalizeAudio, so this case only completes
                // the switch; count would stay 0 and be refused below.
                case OfflineAssetKind::quranAudio: break;
                }
                if (count < 1) throw EmptyPayload();
                // Replacing lets a repeated download of the same key update its row. The size is
                // that of the downloaded file, not the space used in the database, and the version
                // is NULL when the extra details carry none.
                db.execute(QStringLiteral(
                               "INSERT OR REPLACE INTO installed_assets (asset_key, kind, storage, local_path, size_bytes, "
                               "version, updated_at) VALUES (?, ?, 'db', NULL, ?, ?, ?)"),
                           {meta.assetKey, offlineAssetKindName(meta.kind), size,
                            extraText(extra, "contentVersion") ? QVariant(*extraText(extra, "contentVersion")) : QVariant(),
                            QDateTime::currentMSecsSinceEpoch()});
                markCompleted(db, meta.rowId, size);
            });
        } catch (const EmptyPayload&) {
            result.outcome = Outcome::empty;
        } catch (const OfflineFormatError& e) {
            result.outcome = Outcome::invalidJson;
            result.message = e.message();
        }
        return result;
    };
    auto run = worker.run(std::move(job));
    const Result result = co_await std::move(run);
    // The file goes whatever the outcome: its content is either in the database by now or
    // unusable.
    offlineDownloadDeleteQuietly(task.filePath);
    if (result.outcome == Outcome::empty) {
        track(QStringLiteral("download_failed"), meta, QStringLiteral("empty_payload"));
        auto f = fail(meta.rowId, QStringLiteral("empty_payload"));
        co_await std::move(f);
        co_return;
    }
    if (result.outcome == Outcome::invalidJson) {
        track(QStringLiteral("download_failed"), meta, QStringLiteral("invalid_json"));
        auto f = fail(meta.rowId, QStringLiteral("invalid_json: ") + result.message);
        co_await std::move(f);
        co_return;
    }
    track(QStringLiteral("download_completed"), meta, std::nullopt);
    publish();
}

// Checks the details and the content first, then clears the old file, moves the new one and
// records it last, so the new row is written only once its file is in place. Every failure leaves
// by exception and is reported by onDownloadSucceeded.
QCoro::Task<> OfflineDownloadService::finalizeAudio(Meta meta, qint64 size, FinishedDownload task) {
    const auto extra = parseExtra(task.metadata);
    const auto reciter = extraText(extra, "reciterId");
    const auto surahText = extraText(extra, "surahId");
    bool surahOk = false;
    // A missing text leaves surahOk false, as does one that is not a whole number, such as "12a",
    // so the 0 is not mistaken for a surah.
    const int surah = surahText ? surahText->trimmed().toInt(&surahOk) : 0;
    if (!reciter || !OfflinePaths::isValidReciterDir(*reciter))
        throw OfflinePathError(QStringLiteral("missing or malformed reciter"));
    if (!surahOk || !OfflinePaths::isValidSurah(surah)) throw OfflinePathError(QStringLiteral("missing or malformed surah"));
    // A list or an EDL under an audio name would send the player elsewhere once it is played.
    if (!platform::audio::fileLooksLikeAudio(task.filePath)) throw OfflineError(QStringLiteral("download is not audio"));
    // The extension comes from the extra details, then from the URL's path without its query, then
    // defaults to mp3. A path ending in /002.MP3 gives "mp3"; one ending in /stream has no suffix
    // and gets the default.
    auto ext = offlineExtensionFrom(extraText(extra, "ext"));
    if (!ext) ext = offlineExtensionFrom(QFileInfo(QUrl(task.url).path()).suffix());
    if (!ext) ext = QStringLiteral("mp3");

    // Built from the number and not from the text, so "002" and "2" both name the file "2" and a
    // later download finds the earlier one.
    const QString surahName = QString::number(surah);
    const QString relative = OfflinePaths::relativeAudioFile(*reciter, surahName, *ext);
    const auto target = OfflinePaths::resolveInsideOffline(relative);
    const auto folder = OfflinePaths::resolveInsideOffline(OfflinePaths::relativeAudioDir(*reciter, QString()));
    if (!target || !folder) throw OfflinePathError(QStringLiteral("audio path outside the offline folder"));
    if (!QDir().mkpath(*folder)) throw OfflineError(QStringLiteral("cannot create %1").arg(*folder));

    // Any earlier file of the surah goes, whatever its extension; verse folders stay.
    QDir dir(*folder);
    // The base name is everything before the last dot, so for surah 2 this removes 2.mp3 and 2.m4a
    // but keeps 12.mp3. It has to come before the move, because neither QFile::rename nor
    // QFile::copy overwrites an existing target.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::System))
        if (entry.completeBaseName() == surahName) QFile::remove(entry.absoluteFilePath());
    if (!QFile::rename(task.filePath, *target)) {
        if (!QFile::copy(task.filePath, *target)) throw OfflineError(QStringLiteral("cannot move the download into %1").arg(*target));
        QFile::remove(task.filePath);
    }
    auto job = [meta, size, relative](Database& db) {
        db.transaction([&] {
            // The path is stored relative to be resolved again on use, as uninstall does with it.
            db.execute(QStringLiteral(
                           "INSERT OR REPLACE INTO installed_assets (asset_key, kind, storage, local_path, size_bytes, "
                           "version, updated_at) VALUES (?, 'quranAudio', 'file', ?, ?, NULL, ?)"),
                       {meta.assetKey, relative, size, QDateTime::currentMSecsSinceEpoch()});
            markCompleted(db, meta.rowId, size);
        });
    };
    auto run = db_.database().run(std::move(job));
    co_await std::move(run);
    track(QStringLiteral("download_completed"), meta, std::nullopt);
    publish();
}

// The error text goes unchanged both to the tracking event and into the row. No file is touched
// here.
QCoro::Task<> OfflineDownloadService::onDownloadFailed(FinishedDownload task, QString error) {
    const auto meta = parseMeta(task.metadata);
    if (!meta) co_return;
    qDebug().noquote() << QStringLiteral("download failed (%1): %2").arg(meta->assetKey, error);
    track(QStringLiteral("download_failed"), *meta, error);
    auto f = fail(meta->rowId, error);
    co_await std::move(f);
}

// Works in two worker jobs: the first finds the stored path, the second deletes the rows, and the
// file follows at the end. An asset with no installed_assets row still loses its download task,
// and no file is deleted.
QCoro::Task<> OfflineDownloadService::uninstall(QString assetKey, OfflineAssetKind kind) {
    auto& worker = db_.database();
    struct Payload {
        QString storage;
        QString localPath;
    };
    auto locate = [assetKey](Database& db) -> std::optional<Payload> {
        auto row = db.queryOne(QStringLiteral("SELECT storage, local_path FROM installed_assets WHERE asset_key = ? LIMIT 1"), {assetKey});
        if (!row) return std::nullopt;
        return Payload{row->value(QStringLiteral("storage")).toString(), row->value(QStringLiteral("local_path")).toString()};
    };
    auto locateRun = worker.run(std::move(locate));
    const auto stored = co_await std::move(locateRun);
    std::optional<QString> payload;
    // Content stored as 'db' has a NULL local_path and leaves nothing on disk to remove.
    if (stored && (stored->storage == QLatin1String("file") || stored->storage == QLatin1String("dir")) &&
        !stored->localPath.isEmpty()) {
        payload = OfflinePaths::resolveInsideOffline(stored->localPath);
        // A stored path that leaves the offline folder is refused before anything is deleted.
        if (!payload) throw OfflinePathError(QStringLiteral("stored path of %1 lies outside the offline folder").arg(assetKey));
    }
    auto remove = [assetKey, kind](Database& db) {
        db.transaction([&] {
            // Content rows are found by the package that brought them, so those of other packages
            // stay. A book package has rows in two tables, and both are cleared in the same
            // transaction as the asset's own rows.
            switch (kind) {
            case OfflineAssetKind::indexes:
                db.execute(QStringLiteral("DELETE FROM offline_topic_index_payloads WHERE package_asset_key = ?"), {assetKey});
                break;
            case OfflineAssetKind::books:
                db.execute(QStringLiteral("DELETE FROM offline_tafsir_entries WHERE package_asset_key = ?"), {assetKey});
                db.execute(QStringLiteral("DELETE FROM offline_tafsir_books WHERE package_asset_key = ?"), {assetKey});
                break;
            case OfflineAssetKind::definitions:
                db.execute(QStringLiteral("DELETE FROM offline_root_definitions WHERE package_asset_key = ?"), {assetKey});
                break;
            default: break;
            }
            db.execute(QStringLiteral("DELETE FROM installed_assets WHERE asset_key = ?"), {assetKey});
            db.execute(QStringLiteral("DELETE FROM download_tasks WHERE asset_key = ?"), {assetKey});
        });
    };
    auto removeRun = worker.run(std::move(remove));
    co_await std::move(removeRun);
    // Deleted only after the rows are gone, so an interruption in between leaves a file without a
    // row and not a row that points to a missing file.
    if (payload) offlineDownloadDeleteQuietly(*payload);
    publish();
}

}  // namespace app
