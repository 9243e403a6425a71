// The section's actions: a tap downloads, a removal cancels or uninstalls, download all queues
// every missing package one after another, and a reciter opens its surahs.
#include "app/presentation/download_manager/controllers/download_manager_section.controller.h"

#include "app/presentation/download_manager/controllers/download_row_actions.h"
#include "app/data/services/offline/background_download_coordinator.h"
#include "app/data/services/installed_assets.service.h"
#include "app/presentation/download_manager/models/download_asset_keys.h"
#include "app/infrastructure/utils/snackbars.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

namespace app {

namespace {

void downloadManagerSectionActionsSnack(const QString& text) { GetSnackbars::shortSnackbar(text); }

// Leaves out missing and empty values, so a key appears in the extra list only when it has text.
// Keys are read as Latin-1 and must stay within it.
void addIfSet(DownloadExtra& extra, const char* key, const std::optional<QString>& value) {
    if (value && !value->isEmpty()) extra.append({QString::fromLatin1(key), *value});
}

}  // namespace

QMap<QString, QString> DownloadManagerSectionController::requestHeaders() const {
    // The credential is added by the coordinator for each request; none is read or kept here.
    return {{QStringLiteral("Accept"), QStringLiteral("application/json")}};
}

// An installed row is not turned away here: tapping it queues the package again, which is how an
// offered update gets downloaded.
void DownloadManagerSectionController::onRowTap(const DownloadListItem& row) {
    if (row.isBusy()) return;
    // The open section and the key's prefix must agree. A row that fits none of the three pairs,
    // such as any row under the recitations section, only gets the short message.
    const bool ours = (section == DownloadSection::books && row.assetKey.startsWith(QLatin1String("tafsir_book_"))) ||
                      (section == DownloadSection::definitions && row.assetKey.startsWith(QLatin1String("definition_source_"))) ||
                      (section == DownloadSection::indexes && row.assetKey.startsWith(QLatin1String("topic_index_")));
    if (!ours) {
        downloadManagerSectionActionsSnack(QStringLiteral("قريباً"));
        return;
    }
    // The task is not awaited; it runs on by itself. startPackage takes the row by value, so its
    // coroutine owns a copy that outlasts the caller's reference.
    startPackage(row);
}

// Queues one package and reports the result. A missing coordinator and a refusal each have their
// message, while an exception or a screen closed meanwhile ends the action without one.
QCoro::Task<> DownloadManagerSectionController::startPackage(DownloadListItem row) {
    if (!platform::tryFind<BackgroundDownloadCoordinator>()) {
        snackDownloadsNotReady();
        co_return;
    }
    auto alive = keepAlive();
    bool queued = false;
    try {
        auto queuing = queuePackage(row);
        queued = co_await std::move(queuing);
    } catch (...) {
        co_return;  // an error while queuing ends the action quietly
    }
    if (isClosed()) co_return;
    if (!queued) {
        snackDownloadCouldNotStart();
        co_return;
    }
    downloadManagerSectionActionsSnack(section == DownloadSection::books         ? QStringLiteral("بدأ تنزيل الكتاب")
          : section == DownloadSection::definitions ? QStringLiteral("بدأ تنزيل المصدر")
                                                    : QStringLiteral("بدأ تنزيل الفهرس"));
    // Rebuilds right away so that the row shows its new task without waiting for the next update
    // signal.
    auto building = rebuildCurrentSection();
    co_await std::move(building);
}

// Chooses the queue method by key prefix and not by the open section, so a tap and a batch can
// share it. An unknown prefix returns false, which callers treat as a refusal.
QCoro::Task<bool> DownloadManagerSectionController::queuePackage(DownloadListItem row) {
    if (row.assetKey.startsWith(QLatin1String("tafsir_book_"))) {
        auto q = queueTafsirBook(row.assetKey);
        co_return co_await std::move(q);
    }
    if (row.assetKey.startsWith(QLatin1String("definition_source_"))) {
        auto q = queueDefinitionSource(row.assetKey);
        co_return co_await std::move(q);
    }
    if (row.assetKey.startsWith(QLatin1String("topic_index_"))) {
        auto q = queueTopicIndex(row.assetKey);
        co_return co_await std::move(q);
    }
    co_return false;
}

// Describes the source from the loaded catalogue, or else from the record on the device. The
// descriptive values are optional: a source found in neither place is still queued by its id
// alone.
QCoro::Task<bool> DownloadManagerSectionController::queueDefinitionSource(QString key) {
    const auto id = InstalledAssetsService::definitionSourceIdOf(key);
    auto* coordinator = platform::tryFind<BackgroundDownloadCoordinator>();
    if (!id || !coordinator) co_return false;
    std::optional<QString> name, slug, version;
    std::optional<qint64> size;
    const auto it = std::find_if(definitionSources_.cbegin(), definitionSources_.cend(), [&](const auto& s) { return s.id == *id; });
    if (it != definitionSources_.cend()) {
        name = it->name;
        slug = it->slug;
        size = it->size;
        version = it->version;
    } else if (InstalledAssetsService::isAvailable()) {
        // This record supplies no size, so a download queued from here has no expected size.
        auto reading = InstalledAssetsService::definitionSourceRecord(*id, key);
        const InstalledAssetsService::SourceRecord record = co_await std::move(reading);
        name = record.name;
        slug = record.slug;
        version = record.version;
    }
    DownloadExtra extra{{QStringLiteral("sourceId"), QString::number(*id)}};
    addIfSet(extra, "sourceName", name);
    addIfSet(extra, "sourceSlug", slug);
    // A size of zero or less says nothing useful about the download, so it is kept out of the
    // extra values.
    if (size && *size > 0) extra.append({QStringLiteral("expectedSizeBytes"), QString::number(*size)});
    addIfSet(extra, "contentVersion", version);
    auto queuing = coordinator->enqueue(key, extra, OfflineAssetKind::definitions,
                                        coordinator->apiUrl(offlineDefinitionSourceDownloadPath(QString::number(*id))),
                                        {.expectedBytes = size, .headers = requestHeaders()});
    co_return co_await std::move(queuing);
}

// Works like queueDefinitionSource, but the catalogue is nested, and the fallback row can supply
// the expected size as well.
QCoro::Task<bool> DownloadManagerSectionController::queueTafsirBook(QString key) {
    const auto id = InstalledAssetsService::tafsirBookIdOf(key);
    auto* coordinator = platform::tryFind<BackgroundDownloadCoordinator>();
    if (!id || !coordinator) co_return false;
    std::optional<QString> arabicName, name, type, category, version;
    std::optional<qint64> size;
    // The inner break leaves only the loop over books; this flag ends the outer one. A book listed
    // under two categories therefore takes its category name from the first.
    bool found = false;
    for (const auto& c : tafsirCategories_) {
        for (const auto& b : c.books)
            if (b.id == *id) {
                arabicName = b.arabicName;
                name = b.name;
                type = b.type;
                size = b.expectedSizeBytes;
                version = b.version;
                category = c.name;
                found = true;
                break;
            }
        if (found) break;
    }
    if (!found) {
        if (InstalledAssetsService::isAvailable()) {
            auto reading = InstalledAssetsService::tafsirBookRow(*id, key);
            const std::optional<QVariantMap> row = co_await std::move(reading);
            // Yields nothing for a missing row or a null column, so a null is not mistaken for
            // real text when the extra values are put together.
            auto text = [&](const char* c) -> std::optional<QString> {
                if (!row || row->value(QLatin1String(c)).isNull()) return std::nullopt;
                return row->value(QLatin1String(c)).toString();
            };
            arabicName = text("arabic_name");
            name = text("name");
            type = text("type");
            category = text("category_name");
            version = text("content_version");
            if (row && !row->value("expected_size_bytes").isNull()) size = row->value("expected_size_bytes").toLongLong();
        }
    }
    DownloadExtra extra{{QStringLiteral("bookId"), QString::number(*id)}};
    addIfSet(extra, "bookArabicName", arabicName);
    addIfSet(extra, "bookName", name);
    addIfSet(extra, "bookType", type);
    addIfSet(extra, "categoryName", category);
    if (size && *size > 0) extra.append({QStringLiteral("expectedSizeBytes"), QString::number(*size)});
    addIfSet(extra, "contentVersion", version);
    auto queuing = coordinator->enqueue(key, extra, OfflineAssetKind::books,
                                        coordinator->apiUrl(offlineTafsirBookDownloadPath(QString::number(*id))),
                                        {.expectedBytes = size, .headers = requestHeaders()});
    co_return co_await std::move(queuing);
}

// Passes only the id and, if the loaded list has it, the name; unlike the other two methods it
// builds no extra values, address or headers here. An index that is not in the list is queued
// without a name.
QCoro::Task<bool> DownloadManagerSectionController::queueTopicIndex(QString key) {
    const auto id = InstalledAssetsService::topicIndexIdOf(key);
    auto* coordinator = platform::tryFind<BackgroundDownloadCoordinator>();
    if (!id || !coordinator) co_return false;
    std::optional<QString> name;
    for (const auto& i : topicIndexes_)
        if (i.id == *id) {
            name = i.name;
            break;
        }
    auto queuing = coordinator->enqueueTopicIndexDownload(*id, name);
    co_return co_await std::move(queuing);
}

QCoro::Task<> DownloadManagerSectionController::removeItem(DownloadListItem row) {
    auto alive = keepAlive();
    // The kind comes from the key and not from the open section. If the removal returns false, the
    // rows are left as they are.
    const auto kind = offlineAssetKindForAssetKey(row.assetKey);
    auto removing = cancelOrUninstallDownloadRow(this, row, kind, QStringLiteral("تم حذف المحتوى من الجهاز"));
    if (!co_await std::move(removing)) co_return;
    auto building = rebuildCurrentSection();
    co_await std::move(building);
}

// Works from the rows as last built. With the downloaded-only filter on, packages hidden by it are
// not in the list and so are not queued.
QCoro::Task<> DownloadManagerSectionController::downloadAllDefinitions() {
    auto batch = enqueueBatch(&definitionCountLabelAr, items.peek());
    co_await std::move(batch);
}

QCoro::Task<> DownloadManagerSectionController::downloadAllIndexes() {
    auto batch = enqueueBatch(&indexCountLabelAr, items.peek());
    co_await std::move(batch);
}

// Gathers the rows of the matching tab across its category groups; an unknown type key gives an
// empty batch.
QCoro::Task<> DownloadManagerSectionController::downloadAllInBookTab(QString typeKey) {
    QList<DownloadListItem> rows;
    for (const auto& tab : bookTabs.peek())
        if (tab.typeKey == typeKey)
            for (const auto& g : tab.groups) rows += g.items;
    auto batch = enqueueBatch(&bookCountLabelAr, rows);
    co_await std::move(batch);
}

// Shared by the three download-all actions, which differ in their rows and count label. A second
// request during a running batch is dropped silently. Unlike the reciter's batch, the step here
// does not ask to stop after repeated refusals.
QCoro::Task<> DownloadManagerSectionController::enqueueBatch(std::function<QString(qint64)> countLabel, QList<DownloadListItem> rows) {
    if (batchRunning.peek()) co_return;
    if (!platform::tryFind<BackgroundDownloadCoordinator>()) {
        snackDownloadsNotReady();
        co_return;
    }
    auto alive = keepAlive();
    std::optional<DownloadBatchOutcome> outcome;
    try {
        auto queuing = queueDownloadBatch(this, {batchRunning, batchDone, batchTotal}, std::move(rows),
                                          [this](DownloadListItem row) -> QCoro::Task<DownloadBatchStep> {
                                              auto queuing = queuePackage(row);
                                              const bool queued = co_await std::move(queuing);
                                              co_return queued ? DownloadBatchStep::started : DownloadBatchStep::refused;
                                          });
        outcome = co_await std::move(queuing);
    } catch (...) {
        // An exception that gets this far ends the action with neither a summary nor a rebuild.
        co_return;
    }
    if (!outcome) co_return;
    snackDownloadBatchStarted(outcome->started, outcome->total, countLabel(outcome->total));
    auto building = rebuildCurrentSection();
    co_await std::move(building);
}

void DownloadManagerSectionController::openReciterSurahs(const DownloadAudioReciter& reciter) {
    if (auto* nav = platform::Nav::tryInstance()) {
        // The reciter travels as its own type, which is the first form that reciterFromArguments
        // accepts. Without a navigator the tap does nothing.
        platform::detach(nav->push(QStringLiteral("/download-manager/audio-reciter"), QVariant::fromValue(reciter)));
    }
}

}  // namespace app
