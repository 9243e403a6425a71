/*
 * Looks up the shell's controller in the registry on each call and forwards to it, so callers need
 * no reference of their own and no pointer is kept between calls. The two observable getters
 * return addresses inside the controller, valid only while it lives.
 */
#include "app/presentation/main/shell.open.h"

#include "app/presentation/main/controllers/main.controller.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

namespace app {

namespace {

MainController* shell() { return platform::tryFind<MainController>(); }

}  // namespace

const platform::Rx<bool>* shellNavBarVisible() {
    MainController* main = shell();
    return main ? &main->navBarVisible : nullptr;
}

void setShellNavBarVisible(bool visible) {
    if (MainController* main = shell()) main->navBarVisible = visible;
}

const platform::Rx<ShellTab>* shellCurrentTab() {
    MainController* main = shell();
    return main ? &main->currentTab : nullptr;
}

void changeShellTab(ShellTab tab) {
    if (MainController* main = shell()) main->changeTab(tab);
}

void shellPushMushaf(QString source, MushafLaunch launch) {
    if (MainController* main = shell()) main->pushMushaf(std::move(source), std::move(launch));
}

bool shellBackPress() {
    MainController* main = shell();
    if (!main) return false;
    main->handleBackPress();
    // True means that a shell was there to take the press, whatever handleBackPress did with it.
    return true;
}

QCoro::Task<> shellSearchRoot(QString root, WordCategory category) {
    // The shared pointer lives in the coroutine's frame and keeps the controller alive until the
    // search ends, even if the registry lets go of it meanwhile.
    std::shared_ptr<MainController> main = platform::tryFindShared<MainController>();
    if (!main) co_return;
    auto searching = main->searchRoot(std::move(root), category);
    co_await std::move(searching);
}

void shellOpenToolsSection(ToolsSection section) {
    if (MainController* main = shell()) main->openToolsSection(section);
}

}  // namespace app
