/*
 * Turns difference groups into browse rows, copying their trimmed domains, roots and items, and
 * holds the one shared record of page factories.
 */
#include "app/presentation/groups/root_groups_browse.h"

namespace app {

QList<RootGroupBrowseEntry> browseEntriesFromDifferenceGroups(const QList<DifferenceLearningGroup>& groups, DifferenceType type) {
    QList<RootGroupBrowseEntry> out;
    for (const DifferenceLearningGroup& g : groups) {
        RootGroupBrowseEntry e;
        const QString domain = g.semanticDomain.trimmed();
        if (!domain.isEmpty()) {
            e.title = domain;
            e.group = LearningGroupRef::difference(domain, type);
        }
        QHash<QString, QList<DifferenceItem>> items;
        for (const DifferenceRootEntry& r : g.roots) {
            const QString root = r.root.trimmed();
            if (root.isEmpty()) continue;
            e.roots << root;
            // Keyed by the trimmed root, so lookups match e.roots; a root given twice stays twice
            // in the list but keeps only the later items.
            items.insert(root, r.items);
        }
        e.itemsByRoot = std::move(items);
        out << std::move(e);
    }
    return out;
}

RootGroupsPages& rootGroupsPages() {
    static RootGroupsPages pages;
    return pages;
}

}  // namespace app
