/*
 * Turns difference groups into browse entries, narrows them by a typed query and reduces a
 * learner's progress to one level per group. A row keeps its index in the full list through
 * filtering, so it still points at the same group. Only the search folds Arabic text; progress
 * lookups compare trimmed roots exactly. The one shared state is the pages object at the end.
 */
#include "app/presentation/groups/groups.tab.h"

#include "app/infrastructure/text/arabic_fold.h"

#include <algorithm>
#include <cmath>

namespace app {

QList<RootGroupBrowseEntry> browseEntriesFromDifferenceGroups(const QList<DifferenceLearningGroup>& groups, DifferenceType type) {
    QList<RootGroupBrowseEntry> out;
    out.reserve(groups.size());
    for (const DifferenceLearningGroup& g : groups) {
        RootGroupBrowseEntry e;
        const QString domain = g.semanticDomain.trimmed();
        // A group with a blank domain still gets an entry, but with neither title nor reference.
        if (!domain.isEmpty()) {
            e.title = domain;
            e.groupRef = LearningGroupRef::difference(domain, type);
        }
        QHash<QString, QList<DifferenceItem>> items;
        for (const DifferenceRootEntry& r : g.roots) {
            const QString root = r.root.trimmed();
            if (root.isEmpty()) continue;
            e.roots << root;
            // A repeated root is listed twice in the entry, yet the later one's items replace the
            // earlier's.
            items.insert(root, r.items);
        }
        e.differenceItems = std::move(items);
        out << std::move(e);
    }
    return out;
}

QList<RootGroupBrowseRow> filterBrowseEntries(const QList<RootGroupBrowseEntry>& entries, const QString& query) {
    QList<RootGroupBrowseRow> out;
    const QString q = normalizeArabicForSearch(query.trimmed());
    for (int i = 0; i < entries.size(); ++i) {
        const RootGroupBrowseEntry& e = entries.at(i);
        bool match = q.isEmpty() || normalizeArabicForSearch(e.title.value_or(QString())).contains(q);
        for (int k = 0; !match && k < e.roots.size(); ++k) match = normalizeArabicForSearch(e.roots.at(k)).contains(q);
        if (match) out << RootGroupBrowseRow{e, i};
    }
    return out;
}

std::optional<int> groupMinLevel(const QStringList& roots, const std::optional<QList<ProgressLevel>>& progress) {
    if (!progress || progress->isEmpty()) return std::nullopt;
    std::optional<double> lowest;
    for (const QString& raw : roots) {
        const QString root = raw.trimmed();
        const ProgressLevel* found = nullptr;
        for (const ProgressLevel& p : *progress) {
            if (p.root && p.root->trimmed() == root) {
                // The first record for a root decides, even when it carries no level.
                found = &p;
                break;
            }
        }
        if (!found || !found->level) continue;
        // The familiar level is learned: it stands for the top of the ladder, not below 2.
        const double level = *found->level == kFamiliarLevel ? 4.0 : *found->level;
        // Roots below 2 are skipped rather than lowering the group: levels 1, 3 and 4 give 3.
        if (level < 2) continue;
        lowest = lowest ? std::min(*lowest, level) : level;
    }
    if (!lowest) return std::nullopt;
    // Rounding comes after the minimum, so 2.5 gives 3 and 2.4 gives 2.
    return int(std::lround(*lowest));
}

RootGroupsPages& rootGroupsPages() {
    // Built on the first call; every caller then gets the same object and sees changes made to it.
    static RootGroupsPages pages;
    return pages;
}

}  // namespace app
