/*
 * Answers the shell's calls about the tools tab by looking up the tools controller afresh on each
 * call. Without a controller the actions do nothing, and the current section is empty. Only the
 * competition flag is held between calls: it follows whichever controller was found last and is
 * refreshed by that controller's own changes.
 */
#include "app/presentation/tools/tools_shell_tab.h"

#include "app/presentation/tools/controllers/tools.controller.h"
#include "app/presentation/tools/tools.screen.h"

namespace app {

QWidget* ToolsShellTab::makePage() { return new ToolsScreen; }

std::optional<ToolsSection> ToolsShellTab::currentSection() const {
    ToolsController* tools = ToolsController::to();
    if (!tools) return std::nullopt;
    return tools->currentSection.peek();
}

void ToolsShellTab::openSection(ToolsSection section) {
    if (ToolsController* tools = ToolsController::to()) tools->openSection(section);
}

QCoro::Task<> ToolsShellTab::refreshGroupsIfStale() {
    ToolsController* tools = ToolsController::to();
    if (!tools) co_return;
    auto refreshing = tools->refreshGroupsIfStale();
    co_await std::move(refreshing);
}

void ToolsShellTab::follow(ToolsController* controller) const {
    // With no controller the flag keeps its last value, and a controller already followed gets no
    // second set of listeners.
    if (!controller || followed_->controller == controller) return;
    followed_->controller = controller;
    // A failed load counts: the competition's row stays, and its tap loads again.
    const auto offered = [controller] { return controller->competition.peek() || controller->competitionFailure.peek(); };
    followed_->loaded = offered();
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{&controller->competition, &controller->competitionFailure})
        platform::ever(*rx, controller, [weak = std::weak_ptr<Followed>(followed_), controller, offered] {
            // The listener holds its target weakly, so it may outlive this tab, and it ignores
            // reports from a controller that has since been replaced.
            auto f = weak.lock();
            if (f && f->controller == controller) f->loaded = offered();
        });
}

const platform::Rx<bool>& ToolsShellTab::competitionLoaded() const {
    follow(ToolsController::to());
    return followed_->loaded;
}

void ToolsShellTab::openCompetitionTopicsSheet() {
    if (ToolsController* tools = ToolsController::to()) tools->openCompetitionTopicsSheet();
}

bool ToolsShellTab::hasBoardOnScreen() const { return ToolsController::mountedBoards() > 0; }

}  // namespace app
