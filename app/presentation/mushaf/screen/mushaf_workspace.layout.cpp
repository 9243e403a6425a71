/*
 * Works out which side panels fit beside the page, from the window size, the panel preference and
 * whether a study pane is open, and lets widgets find the result by walking up their parents. The
 * resolver depends on its arguments alone. The scopes are QObject children of the widget that owns
 * them, which is how the upward search meets them. Toggling the index panel tests the same widths
 * as the resolver, because an index asked for beside a study pane that leaves too little page
 * would stay hidden.
 */
#include "app/presentation/mushaf/screen/mushaf_workspace.layout.h"

#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_view.controller.h"
#include "platform/registry/registry.h"

#include <QHashFunctions>
#include <QWidget>

namespace app {

MushafWorkspaceLayout MushafWorkspaceLayout::resolve(std::optional<bool> indexPanelPreference, bool hasStudyPaneEntry,
                                                     QSizeF size) {
    const double w = size.width();
    const double h = size.height();
    MushafWorkspaceLayout out;
    out.size = size;
    out.isWide = w >= kWideFrom;
    out.canDockStudyPane = w >= kStudyPaneFrom && w > h;
    out.showStudyPane = hasStudyPaneEntry && out.canDockStudyPane;
    bool wantsIndex = false;
    // Below 840 even an explicit wish for the panel is ignored; the size-based default counts only
    // when there is no preference.
    if (out.isWide) wantsIndex = indexPanelPreference.value_or(indexPanelOpenByDefault(size));
    // At 1100 wide with the study pane shown, 1100 - 320 - 400 leaves 380, under 480, so the index
    // stays hidden; at 1200 the 480 left is just enough.
    double left = w - kIndexPanelWidth;
    if (out.showStudyPane) left -= kStudyPaneWidth;
    // The study pane wins: when both do not fit, the index panel gives way.
    out.showIndexPanel = wantsIndex && left >= kMinPageWidth;
    return out;
}

size_t qHash(const MushafWorkspaceLayout& l, size_t seed) noexcept {
    return qHashMulti(seed, l.size.width(), l.size.height(), l.isWide, l.showIndexPanel, l.canDockStudyPane,
                      l.showStudyPane);
}

namespace {

template <typename Scope>
Scope* nearest(const QWidget* w) {
    // Only direct children of w and of each ancestor are searched, so the closest scope wins and
    // one owned by a sibling widget is not picked up.
    for (const QWidget* at = w; at; at = at->parentWidget())
        if (auto* scope = at->findChild<Scope*>(QString(), Qt::FindDirectChildrenOnly)) return scope;
    return nullptr;
}

}  // namespace

MushafWorkspaceScope::MushafWorkspaceScope(QWidget* owner) : QObject(owner) {}
MushafWorkspaceScope* MushafWorkspaceScope::scopeOf(const QWidget* w) { return nearest<MushafWorkspaceScope>(w); }
std::optional<MushafWorkspaceLayout> MushafWorkspaceScope::maybeOf(const QWidget* w) {
    if (auto* scope = scopeOf(w)) return scope->layout.get();
    return std::nullopt;
}

MushafReadingLayoutScope::MushafReadingLayoutScope(QWidget* owner) : QObject(owner) {}
MushafReadingLayoutScope* MushafReadingLayoutScope::scopeOf(const QWidget* w) {
    return nearest<MushafReadingLayoutScope>(w);
}
std::optional<MushafReadingLayout> MushafReadingLayoutScope::maybeOf(const QWidget* w) {
    if (auto* scope = scopeOf(w)) return scope->layout.get();
    return std::nullopt;
}

void toggleMushafIndexPanel(const MushafWorkspaceLayout& layout) {
    auto* view = platform::tryFind<MushafViewController>();
    if (!view) return;
    const bool open = !layout.showIndexPanel;
    if (open && layout.showStudyPane &&
        layout.size.width() - MushafWorkspaceLayout::kIndexPanelWidth - MushafWorkspaceLayout::kStudyPaneWidth <
            MushafWorkspaceLayout::kMinPageWidth) {
        if (auto* selection = platform::tryFind<MushafSelectionController>()) selection->closeStudyPane();
    }
    view->setIndexPanelOpen(open);
}

}  // namespace app
