/*
 * Steps the download pages share: queuing a run of rows, cancelling or removing one row, and
 * wording the snacks that report the result. queueDownloadBatch drives a caller-supplied step row
 * by row, and its outcome holds the two counts that snackDownloadBatchStarted words. Both
 * coroutines read the raw owner pointer again after each await, so the controller must outlive the
 * task even when its page has closed.
 */
#include "app/presentation/download_manager/controllers/download_row_actions.h"

#include "app/data/services/offline/background_download_coordinator.h"
#include "app/infrastructure/utils/snackbars.h"
#include "platform/registry/registry.h"

namespace app {

void snackDownloadsNotReady() { GetSnackbars::shortSnackbar(QStringLiteral("التنزيلات غير جاهزة")); }

void snackDownloadCouldNotStart(std::optional<QString> why) {
    GetSnackbars::shortSnackbar(why.value_or(QStringLiteral("تعذر بدء التنزيل")));
}

void snackDownloadBatchStarted(int started, int total, const QString& counted, std::optional<QString> whyNone) {
    // Zero is tested first, so 0 of 0 reads as a refusal and not as a full start; 5 of 5 uses
    // `counted`, 3 of 5 the partial wording.
    if (started == 0) snackDownloadCouldNotStart(std::move(whyNone));
    else if (started == total) GetSnackbars::shortSnackbar(QStringLiteral("بدأ تنزيل ") + counted);
    else GetSnackbars::shortSnackbar(QStringLiteral("بدأ تنزيل %1 من %2").arg(started).arg(total));
}

QCoro::Task<std::optional<DownloadBatchOutcome>> queueDownloadBatch(const platform::Controller* owner, DownloadBatchProgress progress,
                                                                    QList<DownloadListItem> rows,
                                                                    std::function<QCoro::Task<DownloadBatchStep>(DownloadListItem)> queue) {
    // Chosen once, before the first await: a row whose status changes during the batch is still
    // queued. Five rows with one installed and one busy give a total of 3.
    QList<DownloadListItem> pending;
    for (const auto& r : rows)
        if (!r.installed && !r.isBusy()) pending << r;
    if (pending.isEmpty()) co_return std::nullopt;
    progress.running = true;
    progress.done = 0;
    progress.total = int(pending.size());
    int started = 0;
    try {
        for (const auto& row : pending) {
            if (owner->isClosed()) break;
            auto queuing = queue(row);
            const DownloadBatchStep step = co_await std::move(queuing);
            // A refused row still advances `done` but not `started`: three rows with the second
            // refused end at done 3, started 2.
            if (owner->isClosed() || step == DownloadBatchStep::stop) break;
            if (step == DownloadBatchStep::started) ++started;
            progress.done = progress.done.peek() + 1;
        }
    } catch (...) {
        // Cleared before rethrowing, or the page would go on showing a running batch.
        progress.running = false;
        throw;
    }
    progress.running = false;
    if (owner->isClosed()) co_return std::nullopt;
    co_return DownloadBatchOutcome{started, int(pending.size())};
}

QCoro::Task<bool> cancelOrUninstallDownloadRow(const platform::Controller* owner, DownloadListItem row,
                                               std::optional<OfflineAssetKind> kind, QString removedText) {
    auto* coordinator = platform::tryFind<BackgroundDownloadCoordinator>();
    if (!coordinator) co_return false;
    // Busy is read from the caller's copy of the row, and is tested before `kind`, so a download
    // can be cancelled even where no kind is given.
    if (row.isBusy()) {
        auto cancelling = coordinator->cancelByAssetKey(row.assetKey);
        co_await std::move(cancelling);
        if (owner->isClosed()) co_return false;
        GetSnackbars::shortSnackbar(QStringLiteral("تم إلغاء التنزيل"));
        co_return true;
    }
    if (!kind) co_return false;
    auto removing = coordinator->uninstallAsset(row.assetKey, *kind);
    co_await std::move(removing);
    if (owner->isClosed()) co_return false;
    GetSnackbars::shortSnackbar(removedText);
    co_return true;
}

}  // namespace app
