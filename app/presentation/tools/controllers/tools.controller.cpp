/*
 * Opens tools sections and the competition's topics page. A section request first stores the
 * section in an observed value, then pushes a page unless a mounted board under the main route
 * will pick the value up. A competition request needs a loaded competition and a registered page
 * builder; after a failed load it goes through a reload coroutine, which calls the same method
 * again once a competition has come. The board count and the builder live outside the controller,
 * so they do not depend on its lifetime.
 */
#include "app/presentation/tools/controllers/tools.controller.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/competition.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/tools/screens/tools_section.screen.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"


namespace app {

namespace {

int boardsOnScreen = 0;

// The builder is created on first use and is empty until setCompetitionPageBuilder assigns through
// this reference.
ToolsController::CompetitionPageBuilder& competitionPage() {
    static ToolsController::CompetitionPageBuilder builder;
    return builder;
}

}  // namespace

ToolsController::ToolsController(std::shared_ptr<CompetitionService> competitions, std::shared_ptr<AuthService> auth)
    : competitions_(std::move(competitions)), auth_(std::move(auth)) {}

ToolsController::~ToolsController() = default;

ToolsController* ToolsController::to() { return platform::tryFind<ToolsController>(); }

bool ToolsController::signedIn() const { return auth_ && auth_->isLoggedIn.peek(); }

// The section is stored before the navigator is looked up, so it changes even when there is no
// navigator to push on.
void ToolsController::openSection(ToolsSection section) {
    currentSection = section;
    if (section == ToolsSection::challenges && signedIn())
        if (auto* analytics = platform::tryFind<AnalyticsService>()) analytics->logScreen(QStringLiteral("games_hub"));
    auto* nav = platform::Nav::tryInstance();
    if (!nav) return;
    // A board under "/main" follows currentSection by itself.
    if (mountedBoards() > 0 && nav->current().name == QLatin1String(Routes::kMain)) return;
    nav->pushPage(toolsSectionPage(section));
}

// The caller must have checked competitions_ for null. The local handles keep the controller and
// the service alive across the wait, so isClosed can still be asked afterwards.
QCoro::Task<> ToolsController::reloadAndOpenCompetition() {
    auto alive = keepAlive();
    std::shared_ptr<CompetitionService> competitions = competitions_;
    auto loading = competitions->loadCompetition();
    co_await std::move(loading);
    if (isClosed()) co_return;
    // This cannot loop: the call back happens only with a competition held, and the sheet method
    // reloads only without one.
    if (competitions->competition.peek()) openCompetitionTopicsSheet();
    else if (competitions->competitionFailure.peek())
        GetSnackbars::shortSnackbar(competitions->competitionFailure.peek()->userMessage());
}

void ToolsController::openCompetitionTopicsSheet() {
    if (!competitions_) return;
    const std::optional<CompetitionModel>& loaded = competitions_->competition.peek();
    // A competition still held wins over a failure, so only an empty result with a failure
    // triggers the reload.
    if (!loaded && competitions_->competitionFailure.peek()) {
        reloadAndOpenCompetition();
        return;
    }
    auto* nav = platform::Nav::tryInstance();
    if (!loaded || !nav || !competitionPage()) return;
    platform::Page page;
    page.name = QStringLiteral("/competition");
    // Builder and competition are copied into the closure, because the page may be built after the
    // service has replaced its value.
    page.screen = [builder = competitionPage(), c = *loaded] { return builder(c); };
    nav->pushPage(page);
}

int ToolsController::mountedBoards() { return boardsOnScreen; }
void ToolsController::boardMounted() { ++boardsOnScreen; }
void ToolsController::boardUnmounted() {
    // An unmatched unmount stops at zero; at -1 the next mounted board would count as 0 and
    // openSection would push a page over it.
    if (boardsOnScreen > 0) --boardsOnScreen;
}

void ToolsController::setCompetitionPageBuilder(CompetitionPageBuilder builder) { competitionPage() = std::move(builder); }

}  // namespace app
