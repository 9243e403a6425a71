/*
 * Fills the shared glass drawer with the tools destinations, their tint and a footer. The list
 * depends on the competition service, so a change of its competition or its failure rebuilds the
 * drawer, which asks again whether that row belongs in it.
 */
#include "app/presentation/tools/widgets/tools_drawer.widget.h"

#include "app/data/services/competition.service.h"
#include "app/presentation/main/shell.open.h"
#include "app/presentation/shared/glass/mushaf_glass_controls.h"
#include "platform/registry/registry.h"

namespace app {

namespace {

// Themes without a valid tertiary colour fall back to the secondary one.
QColor drawerAccent(const ColorScheme& s) { return s.tertiary.isValid() ? s.tertiary : s.secondary; }

}  // namespace

ToolsDrawer::ToolsDrawer(std::function<void()> close, QWidget* parent)
    : GlassNavDrawer(QStringLiteral("assets/images/map_logo"), [](const ColorScheme& s) { return drawerAccent(s); }, parent),
      close_(std::move(close)) {
    setObjectName(QStringLiteral("tools.drawer"));
    // Virtual calls reach this class's overrides only once the base is constructed, so the first
    // build belongs here and not in the base constructor.
    rebuild(true);
    // The competition's row comes and goes with the loaded competition (or its failed load).
    if (auto* competitions = platform::tryFind<CompetitionService>()) {
        platform::ever(competitions->competition, this, [this] { rebuild(true); });
        platform::ever(competitions->competitionFailure, this, [this] { rebuild(true); });
    }
}

QStringList ToolsDrawer::rowIds() const {
    QStringList ids;
    for (MushafNavRow* row : rows()) ids << row->objectName();
    return ids;
}

QList<GlassNavDrawer::Place> ToolsDrawer::places() {
    // Without the service there is no competition row.
    auto* competitions = platform::tryFind<CompetitionService>();
    // A failed load keeps the row: its tap loads again.
    const bool competition = competitions && (competitions->competition.peek() || competitions->competitionFailure.peek());
    // The callback reads the close function when it runs, and an empty one is skipped.
    return placesOf(toolsShellDestinations(competition, [this] {
        if (close_) close_();
    }));
}

std::optional<QColor> ToolsDrawer::rowTint(const ThemeData& theme) const { return drawerAccent(theme.colorScheme); }

QWidget* ToolsDrawer::footer(QWidget* parent) {
    return new DrawerFooter([](const ThemeData& t) { return shellTabColor(t, ShellTab::tools); }, QStringLiteral("tools-drawer"), parent);
}

}  // namespace app
