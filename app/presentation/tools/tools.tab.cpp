/*
 * Connects the shell to the tools tab by looking up the controller or service at each call, so a
 * missing one leads to an empty answer or no action. The competition's state is mirrored into one
 * shared value, which stays the same object when the service behind it is replaced.
 */
#include "app/presentation/tools/tools.tab.h"

#include "app/data/services/competition.service.h"
#include "app/data/services/group.service.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "app/presentation/tools/tools.screen.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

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
    // Held in the coroutine, so the service outlives the wait even if it is unregistered
    // meanwhile.
    std::shared_ptr<GroupService> groups = platform::tryFindShared<GroupService>();
    if (!groups) co_return;
    auto refreshing = groups->refreshGroupsIfStale();
    co_await std::move(refreshing);
}

void ToolsShellTab::follow(const std::shared_ptr<CompetitionService>& service) const {
    // Every read of competitionLoaded() comes through here; without this check each would add
    // another pair of subscriptions.
    if (!service || followed_->service.lock() == service) return;
    followed_->service = service;
    CompetitionService* held = service.get();
    // A failed load counts: the competition's row stays, and its tap loads again.
    const auto offered = [held] { return held->competition.peek() || held->competitionFailure.peek(); };
    // Set now, as the subscriptions below report only later changes.
    followed_->loaded = offered();
    for (const platform::RxBase* rx : std::initializer_list<const platform::RxBase*>{&held->competition, &held->competitionFailure})
        platform::ever(*rx, &held->competition, [weak = std::weak_ptr<Followed>(followed_), held, offered] {
            auto f = weak.lock();
            // A late change from a service that has since been replaced is ignored.
            if (f && f->service.lock().get() == held) f->loaded = offered();
        });
}

const platform::Rx<bool>& ToolsShellTab::competitionLoaded() const {
    follow(platform::tryFindShared<CompetitionService>());
    return followed_->loaded;
}

void ToolsShellTab::openCompetitionTopicsSheet() {
    if (ToolsController* tools = ToolsController::to()) tools->openCompetitionTopicsSheet();
}

bool ToolsShellTab::hasBoardOnScreen() const { return ToolsController::mountedBoards() > 0; }

}  // namespace app
