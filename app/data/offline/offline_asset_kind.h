#pragma once
// The two enumerations stored by name in download_tasks and installed_assets.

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

}  // namespace app
