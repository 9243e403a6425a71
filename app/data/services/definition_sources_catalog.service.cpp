/*
 * Adds sources met elsewhere to the known catalogue, working on a copy that replaces it once at
 * the end.
 */
#include "app/data/services/definition_sources_catalog.service.h"

#include <algorithm>

namespace app {

void DefinitionSourcesCatalogService::mergeFromSources(const QList<DefinitionSourceLite>& sources) {
    if (sources.isEmpty()) return;
    QList<DefinitionSourceLite> merged = lastKnown();
    bool changed = false;
    for (const DefinitionSourceLite& incoming : sources) {
        // Searches the growing copy, so an id repeated among the incoming sources is appended
        // once.
        auto known = std::find_if(merged.begin(), merged.end(), [&](const auto& s) { return s.id == incoming.id; });
        if (known == merged.end()) {
            merged << incoming;
            changed = true;
            continue;
        }
        const QString category = incoming.category.value_or(QString()).trimmed();
        // A category of blanks counts as missing on either side.
        if (category.isEmpty() || !known->category.value_or(QString()).trimmed().isEmpty()) continue;
        known->category = category;
        changed = true;
    }
    if (changed) replaceCatalog(merged);
}

}  // namespace app
