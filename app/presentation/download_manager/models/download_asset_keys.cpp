/*
 * Sorts asset keys into package kinds by a case-sensitive prefix, separator included:
 * "topic_index_7" is an index, while "topic_index" alone matches nothing and gives nullopt.
 */
#include "app/presentation/download_manager/models/download_asset_keys.h"

namespace app {

std::optional<OfflineAssetKind> offlineAssetKindForAssetKey(const QString& assetKey) {
    if (assetKey.startsWith(QLatin1String("tafsir_book_"))) return OfflineAssetKind::books;
    if (assetKey.startsWith(QLatin1String("definition_source_"))) return OfflineAssetKind::definitions;
    if (assetKey.startsWith(QLatin1String("topic_index_"))) return OfflineAssetKind::indexes;
    if (assetKey.startsWith(QLatin1String("quran_audio:"))) return OfflineAssetKind::quranAudio;
    return std::nullopt;
}

}  // namespace app
