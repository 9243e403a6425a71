#pragma once
// What the download manager's pages do alike to one row.

#include "app/data/models/offline/offline_asset_kind.h"
#include "app/presentation/download_manager/models/download_list.model.h"
#include "platform/registry/controller.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

void snackDownloadsNotReady();
// That a download could not start: `why`, else the plain refusal.
void snackDownloadCouldNotStart(std::optional<QString> why = std::nullopt);
// After a download-all of `total`: all started (`counted` says how many), some ("n من m"), or
// none (`whyNone`, else the plain refusal).
void snackDownloadBatchStarted(int started, int total, const QString& counted, std::optional<QString> whyNone = std::nullopt);

// Cancels the row's download while it runs, else uninstalls what it holds as `kind`, and says so
// in a snack (`removedText` after an uninstall). False when nothing was done (no coordinator, no
// kind) or the owner closed meanwhile; the caller then leaves its rows as they are.
QCoro::Task<bool> cancelOrUninstallDownloadRow(const platform::Controller* owner, DownloadListItem row,
                                               std::optional<OfflineAssetKind> kind, QString removedText);

}  // namespace app
