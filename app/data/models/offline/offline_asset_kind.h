#pragma once
// The two enumerations stored by name in download_tasks and installed_assets, the keys of the
// bundled packages and the download paths of the packs on the API host.

#include <QString>

#include <array>
#include <optional>

namespace app {

enum class OfflineAssetKind { roots, asmaHorof, definitions, books, quranAudio, indexes };

enum class DownloadTaskState { queued, running, completed, failed, cancelled, pendingIngest };

QString offlineAssetKindName(OfflineAssetKind kind);
std::optional<OfflineAssetKind> offlineAssetKindFromName(const QString& name);

QString downloadTaskStateName(DownloadTaskState state);
// Exact, case-sensitive match of a stored name; empty or unknown text gives none.
std::optional<DownloadTaskState> downloadTaskStateFromWire(const std::optional<QString>& text);
bool isActiveDownloadTaskState(DownloadTaskState state);

inline constexpr const char* kBundledRootsKey = "bundled_roots";
inline constexpr const char* kBundledAsmaHorofKey = "bundled_asma_horof";

// Each id or name is one percent-encoded path segment ("/" included); an empty, "." or ".."
// value throws ParsingException rather than reach another endpoint.
QString offlineTopicIndexDownloadPath(const QString& indexId);
QString offlineDefinitionSourceDownloadPath(const QString& sourceId);
QString offlineTafsirBookDownloadPath(const QString& bookId);
QString offlineAsmaHorofByNamePath(const QString& name);

}  // namespace app
