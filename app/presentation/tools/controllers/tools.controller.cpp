#include "app/presentation/tools/controllers/tools.controller.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/group.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/utils/safe_call.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/tools/screens/tools_section.screen.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"


namespace app {

namespace {

int boardsOnScreen = 0;

ToolsController::CompetitionPageBuilder& competitionPage() {
    static ToolsController::CompetitionPageBuilder builder;
    return builder;
}

}  // namespace

ToolsController::ToolsController(std::shared_ptr<GroupService> groupService, std::shared_ptr<AuthService> auth)
    : groupService_(std::move(groupService)), auth_(std::move(auth)) {}

ToolsController::~ToolsController() = default;

ToolsController* ToolsController::to() { return platform::tryFind<ToolsController>(); }

bool ToolsController::signedIn() const { return auth_ && auth_->isLoggedIn.peek(); }

std::optional<qint64> ToolsController::userId() const {
    if (!auth_ || !auth_->user.peek()) return std::nullopt;
    return auth_->user.peek()->id;
}

QList<GroupModel> ToolsController::userGroups() const {
    const std::optional<qint64> id = userId();
    QList<GroupModel> out;
    for (const GroupModel& g : groups.get())
        if (g.userId == id) out << g;
    return out;
}

int ToolsController::userTargetGroupsCount() const {
    int n = 0;
    for (const GroupModel& g : userGroups())
        if (g.isGoal.value_or(false)) ++n;
    return n;
}

void ToolsController::onInit() {
    fetchGroups();
    loadCompetition();
    if (!auth_) return;
    auto wasSignedIn = std::make_shared<bool>(auth_->isLoggedIn.peek());
    signInWatcher_ = platform::ever(auth_->isLoggedIn, this, [this, wasSignedIn] {
        const bool now = auth_->isLoggedIn.peek();
        if (now == *wasSignedIn) return;
        *wasSignedIn = now;
        if (now) {
            fetchGroups();
            loadCompetition();
        } else {
            forgetUser();
        }
    });
}

void ToolsController::onClose() { QObject::disconnect(signInWatcher_); }

// What was fetched for the user who left goes with them; answers still on their way are dropped.
void ToolsController::forgetUser() {
    ++groupsRequest_;
    ++competitionRequest_;
    groups.clear();
    lastGroupsFetchAt_.reset();
    isLoadingGroups = false;
    groupsFailure = std::nullopt;
    competition = std::nullopt;
    competitionFailure = std::nullopt;
}

QCoro::Task<> ToolsController::fetchGroups() {
    if (!signedIn() || !groupService_) co_return;
    auto alive = keepAlive();
    const quint64 request = ++groupsRequest_;
    isLoadingGroups = true;
    auto fetching = groupService_->fetchGroups();
    Result<QList<GroupModel>> result = co_await std::move(fetching);
    if (isClosed() || request != groupsRequest_) co_return;  // closed, or a newer fetch began
    isLoadingGroups = false;
    if (!result) {
        GetSnackbars::shortSnackbar(FailureMessage::userMessage(result.error()));
        groupsFailure = result.error();
        groups.clear();
        lastGroupsFetchAt_.reset();
        co_return;
    }
    groupsFailure = std::nullopt;
    groups.assignAll(std::move(*result));
    lastGroupsFetchAt_ = platform::Clock::current().now().toLocalTime();
}

QCoro::Task<> ToolsController::refreshGroupsIfStale() {
    if (isLoadingGroups.peek()) co_return;
    if (lastGroupsFetchAt_) {
        const qint64 sinceUs = lastGroupsFetchAt_->msecsTo(platform::Clock::current().now()) * 1000;
        if (sinceUs < kGroupsStaleUs) co_return;
    }
    auto fetching = fetchGroups();
    co_await std::move(fetching);
}

QCoro::Task<> ToolsController::loadCompetition() {
    auto service = platform::Registry::instance().isRegistered<RootIndexService>()
                       ? platform::Registry::instance().findShared<RootIndexService>()
                       : nullptr;
    if (!service) co_return;
    auto alive = keepAlive();
    const quint64 request = ++competitionRequest_;
    std::optional<CompetitionModel> loaded;
    auto call = [service] { return service->fetchCompetitions(); };
    auto fetching = safeCall(call);
    Result<CompetitionModel> answer = co_await std::move(fetching);
    if (answer && answer->hasTopics()) loaded = std::move(*answer);
    if (isClosed() || request != competitionRequest_) co_return;
    // Kept: a failed load is not "no competition". A 404 is the service's answer that none runs.
    const bool none = !answer && answer.error().statusCode() == 404;
    if (answer || none) competitionFailure = std::nullopt;
    else competitionFailure = answer.error();
    competition = std::move(loaded);
}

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

QCoro::Task<> ToolsController::reloadAndOpenCompetition() {
    auto alive = keepAlive();
    auto loading = loadCompetition();
    co_await std::move(loading);
    if (isClosed()) co_return;
    if (competition.peek()) openCompetitionTopicsSheet();
    else if (competitionFailure.peek()) GetSnackbars::shortSnackbar(competitionFailure.peek()->userMessage());
}

void ToolsController::openCompetitionTopicsSheet() {
    const std::optional<CompetitionModel>& loaded = competition.peek();
    if (!loaded && competitionFailure.peek()) {
        reloadAndOpenCompetition();
        return;
    }
    auto* nav = platform::Nav::tryInstance();
    if (!loaded || !nav || !competitionPage()) return;
    platform::Page page;
    page.name = QStringLiteral("/competition");
    page.screen = [builder = competitionPage(), c = *loaded] { return builder(c); };
    nav->pushPage(page);
}

int ToolsController::mountedBoards() { return boardsOnScreen; }
void ToolsController::boardMounted() { ++boardsOnScreen; }
void ToolsController::boardUnmounted() {
    if (boardsOnScreen > 0) --boardsOnScreen;
}

void ToolsController::setCompetitionPageBuilder(CompetitionPageBuilder builder) { competitionPage() = std::move(builder); }

}  // namespace app
