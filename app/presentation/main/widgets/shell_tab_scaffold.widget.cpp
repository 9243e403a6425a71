/*
 * Builds the frame around one tab's page: a drawer host that holds the page and the drawer, and a
 * floating app bar laid over the page. The constructor assembles the drawer once, from the
 * destinations of the given tab. The bar waits for the first resize, since its form depends on
 * whether the window is wide enough for the rail. Later resizes rebuild it only when that answer
 * changes, and the drawer is switched on or off in the same step.
 */
#include "app/presentation/main/widgets/shell_tab_scaffold.widget.h"

#include "app/infrastructure/layout/window_class.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/floating_app_bar.widget.h"
#include "app/infrastructure/widgets/fluid_drawer_host.widget.h"
#include "app/infrastructure/widgets/glass_drawer_shell.widget.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/main/controllers/main.controller.h"
#include "app/presentation/main/shell.open.h"
#include "platform/registry/registry.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace app {

namespace {
// The drawer's column
constexpr int kDrawerTop = 16;
}  // namespace

ShellTabScaffold::ShellTabScaffold(ShellTab tab, QWidget* page, QWidget* parent)
    : QWidget(parent), tab_(tab), page_(page) {
    setObjectName(QStringLiteral("shell.tabScaffold.") + (tab == ShellTab::roots ? "roots" : "tools"));
    const DrawerFooter::ColorOf accent = [tab](const ThemeData& theme) { return shellTabColor(theme, tab); };
    // The tiles are made before host_ exists, so the closure reads the member when it is tapped
    // rather than capturing a pointer now.
    const auto close = [this] {
        if (host_) host_->close();
    };
    auto* column = new QWidget;
    auto* list = cardColumn(column, {0, kDrawerTop, 0, 0}, 0);
    const QList<ShellDestination> places =
        tab == ShellTab::roots ? rootsShellDestinations(close) : toolsShellDestinations(false, close);
    for (const ShellDestination& d : places) list->addWidget(DrawerFooter::tile(d, accent));
    // The stretch takes up the spare height and pushes the footer to the bottom of the column.
    list->addStretch();
    list->addWidget(new DrawerFooter(accent, QString::fromLatin1(tab == ShellTab::roots ? "roots-drawer" : "tools-drawer")));
    auto* scroll = plainScrollArea();
    scroll->setWidget(column);
    column->setAutoFillBackground(false);
    auto* frame = new GlassDrawerShell([tab](const ColorScheme& s) { return tab == ShellTab::roots ? s.primary : s.tertiary; },
                                       scroll);
    // The controller is looked up on each change, not kept, so the drawer also works when none is
    // registered. The shell's navigation bar hides while the drawer is open.
    host_ = new FluidDrawerHost(frame, page_, [](bool open) {
        if (auto* main = platform::tryFind<MainController>()) main->navBarVisible = !open;
    }, this);
    host_->setLayoutDirection(Qt::RightToLeft);
}

// The old bar goes through deleteLater(), so it outlives this call, while bar_ already points to
// its successor.
void ShellTabScaffold::rebuildBar(bool hasRail) {
    if (bar_) bar_->deleteLater();
    FloatingAppBarOptions options;
    options.hasRail = hasRail;
    options.showFade = false;
    // The destinations are asked for with an empty close action, as these entries are opened from
    // the bar and not from the drawer.
    options.menuEntries = {FloatingAppBarPopupMenuButton{QStringLiteral("settings"), shellSettingsDestination({}).label,
                                                         shellSettingsDestination({}).onTap},
                           FloatingAppBarPopupMenuButton{QStringLiteral("square-info"), shellAboutDestination().label,
                                                         shellAboutDestination().onTap}};
    bar_ = new FloatingAppBar(options, page_);
    bar_->show();
    host_->setDrawerEnabled(!hasRail);
}

void ShellTabScaffold::resizeEvent(QResizeEvent*) {
    host_->setGeometry(rect());
    // The class is that of the window, not of this widget's own width.
    const bool rail = WindowClasses::isWide(WindowClasses::ofWindow(this));
    // railState_ starts at -1, which equals neither 0 nor 1, so the first resize builds the bar
    // whatever the width.
    if (int(rail) != railState_) {
        railState_ = int(rail);
        rebuildBar(rail);
    }
    // Placed on every resize, also when the bar was kept, because the page's size has changed
    // under it.
    if (bar_) bar_->place();
}

// The scaffold is returned without a parent, so the caller has to give it one or delete it.
QWidget* makeShellTabScaffold(ShellTab tab, QWidget* page) { return new ShellTabScaffold(tab, page); }

}  // namespace app
