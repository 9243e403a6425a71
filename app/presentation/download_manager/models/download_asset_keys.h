#pragma once
// Which kind of offline package an asset key names, read from its prefix.

#include "app/data/models/offline/offline_asset_kind.h"

#include <QString>

#include <optional>

namespace app {

// "tafsir_book_" books, "definition_source_" definitions, "topic_index_" indexes, "quran_audio:"
// quranAudio; any other key (the bundled packs included) has no kind here.
std::optional<OfflineAssetKind> offlineAssetKindForAssetKey(const QString& assetKey);

}  // namespace app
