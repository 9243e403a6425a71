#pragma once
// What the download manager's pages do alike: to one row, to a download-all, and in their snacks.

#include "app/data/models/offline/offline_asset_kind.h"
#include "app/presentation/download_manager/models/download_list.model.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace app {

void snackDownloadsNotReady();
// That a download could not start: `why`, else the plain refusal.
void snackDownloadCouldNotStart(std::optional<QString> why = std::nullopt);
// After a download-all of `total`: all started (`counted` says how many), some ("n من m"), or
// none (`whyNone`, else the plain refusal).
void snackDownloadBatchStarted(int started, int total, const QString& counted, std::optional<QString> whyNone = std::nullopt);

// A download-all's progress, as its page shows it.
struct DownloadBatchProgress {
    platform::Rx<bool>& running;
    platform::Rx<int>& done;
    platform::Rx<int>& total;
};
enum class DownloadBatchStep { started, refused, stop };
struct DownloadBatchOutcome {
    int started = 0;
    int total = 0;
};

// Queues the rows neither installed nor busy one after another, each counted in `progress` once
// `queue` has answered (one that says stop ends the batch uncounted). None when there was nothing
// to queue or the owner closed meanwhile; an error ends the batch and goes on up.
QCoro::Task<std::optional<DownloadBatchOutcome>> queueDownloadBatch(const platform::Controller* owner, DownloadBatchProgress progress,
                                                                    QList<DownloadListItem> rows,
                                                                    std::function<QCoro::Task<DownloadBatchStep>(DownloadListItem)> queue);

// Cancels the row's download while it runs, else uninstalls what it holds as `kind`, and says so
// in a snack (`removedText` after an uninstall). False when nothing was done (no coordinator, no
// kind) or the owner closed meanwhile; the caller then leaves its rows as they are.
QCoro::Task<bool> cancelOrUninstallDownloadRow(const platform::Controller* owner, DownloadListItem row,
                                               std::optional<OfflineAssetKind> kind, QString removedText);

}  // namespace app
