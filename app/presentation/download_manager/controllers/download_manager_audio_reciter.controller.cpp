/*
 * Builds the surah rows for one reciter and turns taps, removals and a download-all batch into
 * work for the background coordinator. onInit settles the reciter, subscribes to task updates and
 * starts the first load(). load() merges the surah list with that reciter's installed files and
 * tasks into the row list; update signals reach it through a delayed refresh, and the actions call
 * it again once their work went through. A tap and the batch share enqueueSurah, which takes verse
 * counts from the surah list that load() fills. Two flags keep one load running and one refresh
 * waiting at a time.
 */
#include "app/presentation/download_manager/controllers/download_manager_audio_reciter.controller.h"

#include "app/presentation/download_manager/controllers/download_row_actions.h"
#include "app/infrastructure/utils/counted_phrases.h"
#include "app/data/services/offline/background_download_coordinator.h"
#include "app/data/services/installed_assets.service.h"
#include "app/data/services/mushaf_audio.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/errors/offline_errors.h"
#include "app/infrastructure/utils/snackbars.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QDebug>
#include <QRegularExpression>
#include <QUrl>

namespace app {

namespace {

// Stands in when no usable reciter was given. It carries no reciter id, and load() tests the id
// first, so with this reciter the screen stops loading without reading anything.
DownloadAudioReciter placeholderReciter() { return {ReciterRef{ReciterSource::qf, QString()}, QStringLiteral("قارئ"), std::nullopt}; }

}  // namespace

DownloadManagerAudioReciterController::DownloadManagerAudioReciterController(std::optional<DownloadAudioReciter> reciter)
    : reciter(placeholderReciter()), initial_(std::move(reciter)) {}

// Disconnects here as well as in onClose, so the subscription ends even if the object is destroyed
// without being closed; disconnecting a second time just returns false.
DownloadManagerAudioReciterController::~DownloadManagerAudioReciterController() { QObject::disconnect(updates_); }

// Accepts a DownloadAudioReciter only on an exact type match, then tries the map. A map needs both
// a decodable reference and a non-empty name; with either one lacking the placeholder is returned.
DownloadAudioReciter DownloadManagerAudioReciterController::reciterFromArguments(const QVariant& arguments) {
    if (arguments.metaType() == QMetaType::fromType<DownloadAudioReciter>()) return arguments.value<DownloadAudioReciter>();
    if (arguments.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = arguments.toMap();
        const auto ref = ReciterRef::decode(map.value(QStringLiteral("reciter")).toString());
        const QString name = map.value(QStringLiteral("name")).toString();
        if (ref && !name.isEmpty()) return {*ref, name, std::nullopt};
    }
    return placeholderReciter();
}

void DownloadManagerAudioReciterController::onInit() {
    // A reciter passed to the constructor wins over the navigation arguments; with neither, the
    // placeholder set by the constructor stays.
    if (initial_) reciter = *initial_;
    else if (auto* nav = platform::Nav::tryInstance()) reciter = reciterFromArguments(nav->arguments());
    // Subscribed before the first load starts, so a task that changes while that load is reading
    // still schedules a refresh.
    if (auto* coordinator = platform::tryFind<BackgroundDownloadCoordinator>())
        updates_ = connect(coordinator, &BackgroundDownloadCoordinator::taskUpdates, this, [this] { scheduleRefresh(); });
    // The controller is passed as a parameter instead of being captured: parameters are copied
    // into the coroutine frame, while captures live in the lambda object, which is gone once this
    // statement ends.
    platform::detach([](DownloadManagerAudioReciterController* self) -> QCoro::Task<> {
        try {
            auto l = self->load();
            co_await std::move(l);
        } catch (...) {
            qDebug().noquote() << "DownloadManagerAudioReciterController: load failed:" << errorText(std::current_exception());
        }
    }(this));
}

void DownloadManagerAudioReciterController::onClose() { QObject::disconnect(updates_); }

// Merges bursts of task updates into one load. The first update starts the timer and later ones do
// not push it back: updates at 0, 100 and 350 ms give one load at 400 ms, and one at 450 ms gives
// the next at 850 ms.
void DownloadManagerAudioReciterController::scheduleRefresh() {
    if (refreshPending_) return;
    refreshPending_ = true;
    platform::Clock::current().singleShot(kRefreshDelayMs, this, [this] {
        // Cleared before the load, so an update that arrives while the load is reading can
        // schedule another one. Were it cleared afterwards, that change would stay off the screen
        // until some later update.
        refreshPending_ = false;
        if (isClosed()) return;
        platform::detach([](DownloadManagerAudioReciterController* self) -> QCoro::Task<> {
            try {
                auto l = self->load();
                co_await std::move(l);
            } catch (...) {
            }
        }(this));
    });
}

QString DownloadManagerAudioReciterController::ayahCountLabelAr(int n) { return arabicCount(n, nouns::verse()); }

// Takes the extension from the URL's path, so a query string does not count: "001.M4A?x=1" gives
// "m4a". An invalid URL, a path without a dot or one ending in a dot gives "mp3".
QString DownloadManagerAudioReciterController::extensionOf(const QString& url) {
    const QUrl parsed(url);
    const QString path = parsed.isValid() ? parsed.path() : QString();
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || dot == path.size() - 1) return QStringLiteral("mp3");
    const QString ext = path.mid(dot + 1).toLower();
    // Also rejects a dot that belongs to a folder: for "/v1.0/file" the text after the last dot is
    // "0/file", whose slash fails the pattern, so the result is "mp3".
    static const QRegularExpression form(QStringLiteral("^[a-z0-9]{1,5}$"));
    return form.match(ext).hasMatch() ? ext : QStringLiteral("mp3");
}

// Failure is not tested, so a failed row that is not busy counts as pending too. The list is read
// with get() and not peek(), so a tracked view calling this follows the list.
int DownloadManagerAudioReciterController::pendingSurahCount() const {
    int n = 0;
    for (const auto& row : items.get())
        if (!row.installed && !row.isBusy()) ++n;
    return n;
}

QCoro::Task<> DownloadManagerAudioReciterController::load() {
    if (reciter.ref.id.isEmpty()) {
        loading = false;
        co_return;
    }
    // A load asked for while another runs is postponed, not dropped. The caller resumes at once,
    // before the newer state has been read; the delayed refresh brings it later and waits again if
    // the first load is still running.
    if (loadInProgress_) {
        scheduleRefresh();
        co_return;
    }
    loadInProgress_ = true;
    ++loads_;
    auto alive = keepAlive();
    std::exception_ptr error;
    try {
        // The surah list is read once and kept for later loads. A list given through useSurahs
        // fills it beforehand, which skips the page service altogether.
        if (surahs_.isEmpty())
            if (auto* pages = platform::tryFind<MushafPageService>()) {
                auto reading = pages->chapters();
                surahs_ = co_await std::move(reading);
                // The screen may have closed during any of these awaits, so each is followed by
                // this test before the results are used.
                if (isClosed()) co_return;
            }
        if (!surahs_.isEmpty()) {
            QMap<int, InstalledSurahAudio> installed;
            QMap<int, QVariantMap> tasks;
            // Without the asset database both maps stay empty, and the surahs are listed as
            // neither installed nor having a task.
            if (InstalledAssetsService::isAvailable()) {
                auto readingInstalled = InstalledAssetsService::installedAudioFor(reciter.ref);
                installed = co_await std::move(readingInstalled);
                if (isClosed()) co_return;
                auto readingTasks = InstalledAssetsService::audioTasksFor(reciter.ref);
                tasks = co_await std::move(readingTasks);
                if (isClosed()) co_return;
            }
            QList<DownloadListItem> rows;
            rows.reserve(surahs_.size());
            for (const QuranSurah& surah : surahs_) {
                const auto installedRecord = installed.contains(surah.id) ? std::optional(installed.value(surah.id)) : std::nullopt;
                const auto task = tasks.contains(surah.id) ? std::optional(tasks.value(surah.id)) : std::nullopt;
                const auto status = downloadRowStatusFrom(std::nullopt, installedRecord.has_value(), task);
                DownloadListItem row;
                row.assetKey = InstalledAssetsService::audioKey(reciter.ref, surah.id);
                row.title = QStringLiteral("سورة ") + surah.name;
                row.installed = status.installed;
                row.progress = status.progress;
                row.indeterminate = status.indeterminate;
                row.failed = status.failed;
                row.errorLabel = status.errorLabel;
                // An installed record's size comes first. A failed download shows the bytes
                // received so far, provided the task recorded them; other rows carry no size.
                if (installedRecord) row.sizeBytes = installedRecord->sizeBytes;
                else if (status.failed && task && !task->value(QStringLiteral("bytes_received")).isNull())
                    row.sizeBytes = task->value(QStringLiteral("bytes_received")).toLongLong();
                // A failed row gets no subtitle and relies on its error label. Queued is tested
                // before busy, so a row that is both shows the queue text. An installed row of
                // unknown or zero size gets the saved text without a size, and a row that is none
                // of these shows its verse count.
                if (!status.failed) {
                    if (status.queued) row.subtitle = QStringLiteral("في قائمة الانتظار");
                    else if (row.isBusy()) row.subtitle = std::nullopt;
                    else if (status.installed && row.sizeBytes && *row.sizeBytes > 0)
                        row.subtitle = QStringLiteral("محفوظة على الجهاز · ") + formatDownloadBytesAr(row.sizeBytes);
                    else if (status.installed) row.subtitle = QStringLiteral("محفوظة على الجهاز");
                    else row.subtitle = ayahCountLabelAr(surah.versesCount);
                }
                rows << row;
            }
            items.assignAll(rows);
        }
    } catch (...) {
        // Held back so that the two flags below are reset first. Throwing from here would leave
        // loadInProgress_ set, and later loads would do nothing but postpone themselves.
        error = std::current_exception();
    }
    loadInProgress_ = false;
    loading = false;
    if (error) std::rethrow_exception(error);
}

// Shows the "not ready" message itself when it returns false, so callers just return. Both
// services are required for any reciter, although the per-ayah path of enqueueSurah uses only the
// coordinator.
bool DownloadManagerAudioReciterController::downloadsAvailable() const {
    if (platform::tryFind<BackgroundDownloadCoordinator>() && platform::tryFind<MushafAudioService>()) return true;
    snackDownloadsNotReady();
    return false;
}

// The answer pairs an error text with whether the download was accepted. A refusal may come
// without a text, as for an unreadable key; only a failed chapter lookup supplies one.
QCoro::Task<std::pair<std::optional<QString>, bool>> DownloadManagerAudioReciterController::enqueueSurah(DownloadListItem row) {
    using Answer = std::pair<std::optional<QString>, bool>;
    const auto parsed = InstalledAssetsService::parseAudioKey(row.assetKey);
    auto* coordinator = platform::tryFind<BackgroundDownloadCoordinator>();
    if (!parsed || !coordinator) co_return Answer{std::nullopt, false};
    const auto [surah, ref] = *parsed;
    if (ref.source == ReciterSource::everyayah) {
        // The per-ayah downloader needs the number of verses, which comes from the surahs read by
        // load(). A surah that is not in that list, or has no verses, is refused.
        const auto it = std::find_if(surahs_.cbegin(), surahs_.cend(), [s = surah](const QuranSurah& q) { return q.id == s; });
        if (it == surahs_.cend() || it->versesCount <= 0) co_return Answer{std::nullopt, false};
        auto starting = coordinator->enqueuePerAyahAudio(row.assetKey, it->versesCount, surah, ref);
        const bool started = co_await std::move(starting);
        co_return Answer{std::nullopt, started};
    }
    auto* audio = platform::tryFind<MushafAudioService>();
    if (!audio) co_return Answer{std::nullopt, false};
    // For the other sources the file's address has to be asked for first, and its extension then
    // travels with the task in the extra values.
    auto asking = audio->chapterAudioFor(ref, surah);
    const auto chapter = co_await std::move(asking);
    if (!chapter) {
        qDebug().noquote() << QStringLiteral("timestamps failed: ") + chapter.error().toString();
        co_return Answer{QStringLiteral("تعذر تجهيز التلاوة — تأكد من الاتصال ثم أعد المحاولة"), false};
    }
    const QString url = chapter->audioUrl;
    DownloadExtra extra{{QStringLiteral("reciterId"), InstalledAssetsService::reciterDirName(ref)},
                        {QStringLiteral("surahId"), QString::number(surah)},
                        {QStringLiteral("ext"), extensionOf(url)}};
    auto queuing = coordinator->enqueue(row.assetKey, extra, OfflineAssetKind::quranAudio, url);
    const bool accepted = co_await std::move(queuing);
    co_return Answer{std::nullopt, accepted};
}

// Ignores rows that are already saved or on their way. After an accepted download it loads again,
// so the row changes without waiting for the coordinator's next signal.
QCoro::Task<> DownloadManagerAudioReciterController::onSurahTap(DownloadListItem row) {
    if (row.isBusy() || row.installed) co_return;
    if (!downloadsAvailable()) co_return;
    auto alive = keepAlive();
    auto queuing = enqueueSurah(row);
    const auto [error, accepted] = co_await std::move(queuing);
    if (isClosed()) co_return;
    if (!accepted) {
        snackDownloadCouldNotStart(error);
        co_return;
    }
    GetSnackbars::shortSnackbar(QStringLiteral("بدأ تنزيل ") + row.title);
    auto l = load();
    co_await std::move(l);
}

QCoro::Task<> DownloadManagerAudioReciterController::removeSurah(DownloadListItem row) {
    auto alive = keepAlive();
    // The text depends on what is being removed: partial files after a failure, otherwise the
    // saved recitation.
    const QString removed = row.failed ? QStringLiteral("تم حذف الملفات الجزئية") : QStringLiteral("تم حذف التلاوة من الجهاز");
    auto removing = cancelOrUninstallDownloadRow(this, row, OfflineAssetKind::quranAudio, removed);
    if (!co_await std::move(removing)) co_return;
    auto l = load();
    co_await std::move(l);
}

QCoro::Task<> DownloadManagerAudioReciterController::downloadAllSurahs() {
    if (batchRunning.peek() || !downloadsAvailable()) co_return;
    auto alive = keepAlive();
    // The step below holds this counter and lastError by reference. Both live in this coroutine's
    // frame, which stays suspended until the batch has finished.
    int failuresInARow = 0;
    std::optional<QString> lastError;
    auto queuing = queueDownloadBatch(this, {batchRunning, batchDone, batchTotal}, items.peek(),
                                      [this, &failuresInARow, &lastError](DownloadListItem row) -> QCoro::Task<DownloadBatchStep> {
                                          auto queuing = enqueueSurah(row);
                                          const auto [error, accepted] = co_await std::move(queuing);
                                          if (accepted) {
                                              // Only an unbroken run counts: refused, refused,
                                              // started, refused leaves the counter at 1, and the
                                              // batch goes on. lastError is not cleared here, so
                                              // the closing message can still give the reason for
                                              // an earlier refusal.
                                              failuresInARow = 0;
                                              co_return DownloadBatchStep::started;
                                          }
                                          if (error) lastError = error;
                                          // Three refusals in a row end the batch.
                                          co_return ++failuresInARow >= 3 ? DownloadBatchStep::stop : DownloadBatchStep::refused;
                                      });
    const std::optional<DownloadBatchOutcome> outcome = co_await std::move(queuing);
    if (!outcome) co_return;
    snackDownloadBatchStarted(outcome->started, outcome->total, surahCountLabelAr(outcome->total), lastError);
    auto l = load();
    co_await std::move(l);
}

}  // namespace app
