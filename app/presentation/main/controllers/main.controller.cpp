/*
 * Steers the main shell by switching between the roots and tools tabs and handing the work to the
 * tab interfaces. A request for a search, a tools section or the daily harvest first brings its
 * tab forward, then calls that tab. A reader launch becomes route arguments, which go to a reader
 * already in the stack or to a newly pushed one. Analytics, deep links and the reader are looked
 * up when needed and skipped when absent.
 */
#include "app/presentation/main/controllers/main.controller.h"

#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/deep_links/deep_link.service.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/services/orientation.service.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/fluid_drawer_host.widget.h"
#include "platform/async/detach.h"
#include "platform/navigation/nav.h"
#include "platform/navigation/nav_unwind.h"
#include "platform/registry/registry.h"

namespace app {

namespace {

void logScreen(const char* name) {
    if (auto* analytics = platform::tryFind<AnalyticsService>()) analytics->logScreen(QString::fromLatin1(name));
}

bool topIsMushaf(const platform::Nav& nav) { return nav.current().name == QLatin1String(Routes::kMushaf); }

}  // namespace

QString shellTabName(ShellTab tab) {
    return tab == ShellTab::roots ? QStringLiteral("ShellTab.roots") : QStringLiteral("ShellTab.tools");
}

MainController::MainController(std::shared_ptr<ShellRootsTab> roots, std::shared_ptr<ShellToolsTab> tools,
                               QObject* parent)
    : platform::Controller(parent), roots_(std::move(roots)), tools_(std::move(tools)) {}

// A page destroyed elsewhere reads as null through its QPointer, and one with a parent is left to
// that parent, so neither is deleted twice.
MainController::~MainController() {
    // Pages the screen never took are ours to delete.
    for (QWidget* page : {rootsPage_.data(), toolsPage_.data()})
        if (page && !page->parent()) delete page;
}

QWidget* MainController::tabPage(ShellTab tab) {
    // A reference to the member itself, so the page made below is stored for the next call.
    QPointer<QWidget>& page = tab == ShellTab::roots ? rootsPage_ : toolsPage_;
    if (!page) page = tab == ShellTab::roots ? roots_->makePage() : tools_->makePage();
    return page;
}

void MainController::changeTab(ShellTab tab, bool fromNavBar) {
    // Worked out before currentTab is assigned, since afterwards each switch to roots would look
    // like a reselection. Tapping roots from tools just switches; tapping it again clears the
    // search.
    const bool reselectRoots = fromNavBar && tab == ShellTab::roots && currentTab.peek() == ShellTab::roots;
    currentTab = tab;
    if (reselectRoots) roots_->clearSearch();
    // Not awaited, so the tab switch does not wait for the refresh.
    if (tab == ShellTab::tools) tools_->refreshGroupsIfStale();
    logScreen(tab == ShellTab::tools ? "tools" : "roots");
}

QCoro::Task<> MainController::searchRoot(QString root, WordCategory category) {
    auto alive = keepAlive();
    // Leaves fromNavBar false, so changeTab does not clear the search when roots is already shown.
    changeTab(ShellTab::roots);
    auto searching = roots_->search(std::move(root), category);
    co_await std::move(searching);
}

QCoro::Task<> MainController::searchRootById(qint64 rootId) {
    auto alive = keepAlive();
    changeTab(ShellTab::roots);
    auto searching = roots_->searchRootById(rootId);
    co_await std::move(searching);
}

void MainController::openToolsSection(ToolsSection section) {
    changeTab(ShellTab::tools);
    tools_->openSection(section);
}

bool MainController::unwindToShell() {
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return false;
    // The bottom route's id is captured by value before popping starts, so the target stays fixed
    // while the stack changes.
    return platform::maybePopUntil(*nav, [first = nav->stack().value(0).id](const platform::Route& r) { return r.id == first; });
}

// Stops before touching the tab when a guarded screen is asking. If a sheet is already open, the
// tab still changes but no second sheet is stacked.
void MainController::openDailyHarvest() {
    if (!unwindToShell()) return;
    changeTab(ShellTab::roots);
    if (isAppSheetOpen()) return;
    roots_->showDailyHarvestSheet();
}

// A verse beats a page, and it alone flashes: "2:255" with page 10 targets the verse. Page 0
// without a verse leaves the target at its default.
MushafScreenArgs MainController::mushafArgs(const MushafLaunch& launch) {
    MushafScreenArgs args;
    if (!launch.verseKey.isEmpty()) args.target = VerseTarget{launch.verseKey};
    else if (launch.page && *launch.page >= 1) args.target = PageTarget{*launch.page};
    args.flash = !launch.verseKey.isEmpty();
    args.openColoringSheet = launch.openColoringSheet;
    args.coloringTab = launch.coloringTab;
    args.keepsPlace = launch.keepsPlace;
    return args;
}

// The coroutine lambda takes its values as parameters, which are copied into its frame; captures
// would die with the temporary lambda once this returns.
void MainController::pushMushaf(QString source, MushafLaunch launch) {
    // Started and left: its caller never sees the reader's outcome.
    platform::detach([](MainController* self, QString src, MushafLaunch l) -> QCoro::Task<> {
        try {
            auto opening = self->pushMushafAndAwaitClose(l.keepsPlace, std::move(src), l);
            co_await std::move(opening);
        } catch (const std::exception&) {
        }
    }(this, std::move(source), std::move(launch)));
}

QCoro::Task<> MainController::pushMushafAndAwaitClose(bool keepsPlace, QString source, MushafLaunch launch) {
    auto alive = keepAlive();
    if (auto* analytics = platform::tryFind<AnalyticsService>()) {
        analytics->logScreen(QStringLiteral("quran"));
        analytics->capture(QStringLiteral("mushaf_pushed"), QVariantMap{{QStringLiteral("source"), source}});
    }
    // The parameter overrides the launch's own flag, and must do so before mushafArgs copies it.
    launch.keepsPlace = keepsPlace;
    const MushafScreenArgs args = mushafArgs(launch);
    auto* nav = platform::Nav::tryInstance();
    if (!nav) co_return;
    if (auto* reader = platform::tryFind<MushafArgsHandler>()) {
        // A reader lies somewhere in the stack: go back to it rather than stack a second one, as
        // the user's back steps would (a guarded screen above it asks first, and the call ends there).
        if (!topIsMushaf(*nav) &&
            !platform::maybePopUntil(*nav, [](const platform::Route& r) { return r.name == QLatin1String(Routes::kMushaf); }))
            co_return;
        // Checked again because the pop may just have uncovered the reader. If it is still not on
        // top, a new one is pushed below.
        if (topIsMushaf(*nav)) {
            reader->handleArgs(args);
            co_return;
        }
    }
    auto pushing = nav->push(QString::fromLatin1(Routes::kMushaf), QVariant::fromValue(args));
    co_await std::move(pushing);
}

// Takes one step per press: close the drawer, else return to roots, else go back within roots,
// else clear the search.
void MainController::handleBackPress() {
    // An open drawer is the first thing back closes.
    if (auto* drawer = FluidDrawerHost::currentOpen()) {
        drawer->close();
        return;
    }
    if (currentTab.peek() != ShellTab::roots) {
        changeTab(ShellTab::roots);
        return;
    }
    if (!roots_->goBackInRoots()) roots_->clearSearch();
}

bool MainController::isOnFallbackScreen() const {
    return !FluidDrawerHost::currentOpen() && currentTab.peek() == ShellTab::roots && !roots_->isIndexOpen() && !roots_->hasRootResult() &&
           !roots_->canGoBackInRoots();
}

// The caller passes the width now shown; the override stores its opposite, so it holds a value
// from the first toggle on.
bool MainController::toggleRail(bool extended) {
    railExtendedOverride = std::optional<bool>(!extended);
    return !extended;
}

void MainController::onInit() {
    OrientationService::restoreAppDefault();
}

void MainController::onReady() {
    if (auto* links = platform::tryFind<DeepLinkService>()) links->markShellReady();
}

}  // namespace app
