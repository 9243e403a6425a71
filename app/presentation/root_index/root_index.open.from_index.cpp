/*
 * Opens a root's details together with the list it was picked from, so the details know its
 * neighbours. That list is the open drill group, in the controller's sorted order, and falls back
 * to NoRootList when no open group holds the root.
 */
#include "app/presentation/root_index/root_index.open.h"

#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/presentation/roots/roots.open.h"
#include "platform/registry/registry.h"

namespace app {

RootListContext indexListContextFor(const QString& root) {
    auto& reg = platform::Registry::instance();
    if (!reg.isRegistered<RootIndexController>()) return NoRootList;
    RootIndexController* controller = reg.find<RootIndexController>();
    const auto& key = controller->openDrillGroupKey.peek();
    if (!key) return NoRootList;
    std::optional<DrillGroup> group;
    for (const DrillType& t : controller->drillTypes()) {
        for (const DrillGroup& g : t.groups) {
            // A type-link group stands for a type, so it never serves as a root list.
            if (g.key == *key && !g.isTypeLink()) {
                group = g;
                break;
            }
        }
        if (group) break;
    }
    if (!group) return NoRootList;
    const RootListContext current = shownRootListContext();
    // A list already on show for the same group is handed back as it is, which keeps its order.
    if (current.kind() == RootListContext::Kind::index && current.groupKey() == group->key && current.indexOf(root) >= 0)
        return current;
    const QList<RootModel> rows = controller->sortedRoots(group->roots);
    const QString wanted = root.trimmed();
    const bool holds = std::any_of(rows.begin(), rows.end(),
                                   [&](const RootModel& r) { return r.root.value_or(QString()).trimmed() == wanted; });
    // Checked on trimmed text, so stray spaces do not hide a match.
    if (!holds) return NoRootList;
    return IndexGroupList(group->key, group->title, rows, group->category);
}

QCoro::Task<> openRootFromIndex(QString root, WordCategory category, bool standalone) {
    const RootListContext list = indexListContextFor(root);
    if (standalone) {
        auto opening = openRootDetails(root, category, list);
        co_await std::move(opening);
        co_return;
    }
    auto showing = showRootInRootsTab(root, category, list);
    co_await std::move(showing);
}

}  // namespace app
