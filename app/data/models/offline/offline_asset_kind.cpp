/*
 * Maps the asset kinds and download states to their stored names and back, and builds the download
 * paths of the packs. Both directions use the same tables, with the enum value as the index, so
 * table order and enum order must change together.
 */
#include "app/data/models/offline/offline_asset_kind.h"

#include "app/infrastructure/helpers/http_helper.h"

namespace app {
namespace {
// Position is the enum value: "books" at index 3 is OfflineAssetKind::books. Renaming an entry
// would leave names stored earlier unrecognised.
constexpr std::array<const char*, 6> kKindNames = {"roots", "asmaHorof", "definitions",
                                                   "books", "quranAudio", "indexes"};
constexpr std::array<const char*, 6> kStateNames = {"queued",    "running",   "completed",
                                                    "failed",    "cancelled", "pendingIngest"};
}  // namespace

QString offlineAssetKindName(OfflineAssetKind kind) {
    return QString::fromLatin1(kKindNames[static_cast<size_t>(kind)]);
}

std::optional<OfflineAssetKind> offlineAssetKindFromName(const QString& name) {
    // The index found is the enum value, so the cast is valid only while the table has no more
    // entries than the enum.
    for (size_t i = 0; i < kKindNames.size(); ++i)
        if (name == QLatin1String(kKindNames[i])) return static_cast<OfflineAssetKind>(i);
    return std::nullopt;
}

QString downloadTaskStateName(DownloadTaskState state) {
    return QString::fromLatin1(kStateNames[static_cast<size_t>(state)]);
}

std::optional<DownloadTaskState> downloadTaskStateFromWire(const std::optional<QString>& text) {
    // Absent and empty text end here, the same result as an unknown name.
    if (!text || text->isEmpty()) return std::nullopt;
    for (size_t i = 0; i < kStateNames.size(); ++i)
        if (*text == QLatin1String(kStateNames[i])) return static_cast<DownloadTaskState>(i);
    return std::nullopt;
}

bool isActiveDownloadTaskState(DownloadTaskState state) {
    // pendingIngest counts as active alongside queued and running; completed, failed and cancelled
    // do not.
    return state == DownloadTaskState::queued || state == DownloadTaskState::running ||
           state == DownloadTaskState::pendingIngest;
}

QString offlineTopicIndexDownloadPath(const QString& indexId) {
    // The id is passed as its own list element, not joined into a string, so that path can treat
    // it as one segment.
    return path({QStringLiteral("v2"), QStringLiteral("root-topics"), QStringLiteral("by-index"), indexId});
}
QString offlineDefinitionSourceDownloadPath(const QString& sourceId) {
    return path({QStringLiteral("v3"), QStringLiteral("source"), QStringLiteral("books"), QStringLiteral("download"), sourceId});
}
QString offlineTafsirBookDownloadPath(const QString& bookId) {
    return path({QStringLiteral("v3"), QStringLiteral("tafsir"), QStringLiteral("books"), QStringLiteral("download"), bookId});
}
QString offlineAsmaHorofByNamePath(const QString& name) {
    return path({QStringLiteral("v2"), QStringLiteral("asma-horof"), QStringLiteral("by-name"), name});
}

}  // namespace app
