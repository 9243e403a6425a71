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
    if (started == 0) snackDownloadCouldNotStart(std::move(whyNone));
    else if (started == total) GetSnackbars::shortSnackbar(QStringLiteral("بدأ تنزيل ") + counted);
    else GetSnackbars::shortSnackbar(QStringLiteral("بدأ تنزيل %1 من %2").arg(started).arg(total));
}

QCoro::Task<bool> cancelOrUninstallDownloadRow(const platform::Controller* owner, DownloadListItem row,
                                               std::optional<OfflineAssetKind> kind, QString removedText) {
    auto* coordinator = platform::tryFind<BackgroundDownloadCoordinator>();
    if (!coordinator) co_return false;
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
