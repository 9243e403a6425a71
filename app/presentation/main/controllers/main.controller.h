#pragma once
// The main shell's controller: the tab shown, the bottom bar's visibility and the rail's forced
// width, the two tab pages, and the one entry point through which screens, sheets and links
// switch tabs, search a root, open a tools section, the reader or the daily harvest, and take
// the shell's back step.

#include "app/presentation/main/shell.open.h"
#include "app/presentation/shared/mushaf_args.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class MainController : public platform::Controller {
    Q_OBJECT
public:
    MainController(std::shared_ptr<ShellRootsTab> roots, std::shared_ptr<ShellToolsTab> tools,
                   QObject* parent = nullptr);
    ~MainController() override;

    platform::Rx<ShellTab> currentTab{ShellTab::roots};
    platform::Rx<bool> navBarVisible{true};
    platform::Rx<std::optional<bool>> railExtendedOverride;

    // Made once, on first use, and the same object for the controller's whole life.
    QWidget* tabPage(ShellTab tab);
    ShellRootsTab& roots() const { return *roots_; }
    ShellToolsTab& tools() const { return *tools_; }

    // The tab changes at once; the screen view is logged before this returns.
    void changeTab(ShellTab tab, bool fromNavBar = false);
    QCoro::Task<> searchRoot(QString root, WordCategory category);
    QCoro::Task<> searchRootById(qint64 rootId);
    void openToolsSection(ToolsSection section);
    void openDailyHarvest();
    // Back to the shell as the user's back steps would: a guarded screen (an exam, a quiz) asks
    // before it goes; false while it asks, and then nothing more should happen.
    bool unwindToShell();
    // Returns at once.
    void pushMushaf(QString source, MushafLaunch launch = {});
    // Completes when the reader this call opened is closed, or at once when an open one was reused.
    QCoro::Task<> pushMushafAndAwaitClose(bool keepsPlace, QString source, MushafLaunch launch = {});
    void handleBackPress();
    // The roots home with nothing to go back to: the system back may leave the shell.
    bool isOnFallbackScreen() const;
    // Forces the rail to the opposite of `extended`; returns the new flag.
    bool toggleRail(bool extended);

    static MushafScreenArgs mushafArgs(const MushafLaunch& launch);

    void onInit() override;
    void onReady() override;

private:
    std::shared_ptr<ShellRootsTab> roots_;
    std::shared_ptr<ShellToolsTab> tools_;
    QPointer<QWidget> rootsPage_, toolsPage_;
};

}  // namespace app
