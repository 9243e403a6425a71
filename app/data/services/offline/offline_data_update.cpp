/*
 * Fixes the pair of asset keys and their order, roots first, and looks up the task rows for those
 * keys through a reader kept in the coroutine until its read finishes.
 */
#include "app/data/services/offline/offline_data_update.h"

#include "app/data/models/offline/offline_asset_kind.h"
#include "app/data/offline/offline_downloads_reader.h"

namespace app {

const QStringList& OfflineDataUpdateTasks::packKeys() {
    static const QStringList keys{QString::fromLatin1(kBundledRootsKey), QString::fromLatin1(kBundledAsmaHorofKey)};
    return keys;
}

QCoro::Task<QHash<QString, std::optional<QVariantMap>>> OfflineDataUpdateTasks::packRows() {
    OfflineDownloadsReader downloads;
    auto read = downloads.tasksFor(packKeys());
    co_return co_await std::move(read);
}

}  // namespace app
