#include "app/composition/shell_deep_link_navigator.h"

#include "app/infrastructure/navigation/route_names.h"
#include "app/presentation/games/games_registry.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/games/leaderboard/leaderboard.screen.h"
#include "app/presentation/groups/groups.open.h"
#include "app/presentation/heatmap/full_heatmap.screen.h"
#include "app/presentation/learning_path/learning_path.open.h"
#include "app/presentation/main/controllers/main.controller.h"
#include "app/presentation/membership/membership.screen.h"
#include "app/presentation/practice/practice.open.h"
#include "app/presentation/practice/practice_hub.controller.h"
#include "app/presentation/prayer/screens/adhkar.screen.h"
#include "app/presentation/progress/statistics.screen.h"
#include "app/presentation/games/controllers/games.controller.h"
#include "app/presentation/map/map.open.h"
#include "app/presentation/root_index/root_index.open.h"
#include "app/presentation/roots/roots.open.h"
#include "app/presentation/groups/root_groups_browse.screen.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/async/detach.h"

#include <QTimer>

namespace app {

namespace {

// A tab's link shows the shell: a guarded screen above it asks first, and while it asks the link
// does nothing more.
bool showTab(MainController& main, ShellTab tab) {
    if (!main.unwindToShell()) return false;
    main.changeTab(tab);
    return true;
}

bool toolsRule(MainController& main, std::optional<ToolsSection> section) {
    if (!showTab(main, ShellTab::tools)) return false;
    if (section) main.tools().openSection(*section);
    return true;
}

}  // namespace

QCoro::Task<> ShellDeepLinkNavigator::open(DeepLinkTargetPtr target) {
    if (!target) co_return;
    auto main = platform::Registry::instance().isRegistered<MainController>()
                    ? platform::Registry::instance().findShared<MainController>()
                    : nullptr;
    const DeepLinkTarget* t = target.get();
    if (dynamic_cast<const PlanLearningLink*>(t)) {
        auto learning = openPlanLearning();
        co_await std::move(learning);
        co_return;
    }
    // The boards open over whatever is shown.
    if (auto* board = dynamic_cast<const LeaderboardLink*>(t)) {
        if (board->gameId) openGameLeaderboardScreen(QStringLiteral("deep_link"), board->gameId);
        else openLeaderboardScreen(QStringLiteral("deep_link"));
        co_return;
    }
    // The membership screen opens over whatever is shown.
    if (dynamic_cast<const MembershipLink*>(t)) {
        openMembershipScreen();
        co_return;
    }
    // The statistics open over whatever is shown.
    if (dynamic_cast<const StatisticsLink*>(t)) {
        openStatisticsScreen();
        co_return;
    }
    // The heatmap opens over whatever is shown, without counts.
    if (dynamic_cast<const HeatmapLink*>(t)) {
        openFullHeatmap();
        co_return;
    }
    // A group opens its information, or the user's groups when it is not among them.
    if (auto* group = dynamic_cast<const GroupLink*>(t)) {
        auto opening = openGroupLink(group->groupId);
        co_await std::move(opening);
        co_return;
    }
    // The adhkar open over whatever is shown, at the theme, category and item the link names.
    if (auto* adhkar = dynamic_cast<const AdhkarLink*>(t)) {
        auto opening = openAdhkarLink(adhkar->theme, adhkar->category, adhkar->item);
        co_await std::move(opening);
        co_return;
    }
    // A difference family opens its browse page over whatever is shown.
    if (auto* difference = dynamic_cast<const DifferenceLink*>(t)) {
        auto opening = openDifferenceFamilyLink(difference->type);
        co_await std::move(opening);
        co_return;
    }
    // The map opens over whatever is shown.
    if (auto* map = dynamic_cast<const MapLink*>(t)) {
        auto opening = openMapLink(map->id, map->type);
        co_await std::move(opening);
        co_return;
    }
    // A root: searched inside the shell while it is on top, else its own page over what is shown.
    if (auto* root = dynamic_cast<const RootDetailsLink*>(t)) {
        auto* nav = platform::Nav::tryInstance();
        if (main && nav && nav->current().name == QLatin1String(Routes::kMain)) {
            if (root->rootId) {
                auto searching = main->searchRootById(*root->rootId);
                co_await std::move(searching);
            } else {
                auto searching = main->searchRoot(root->rootText, root->category);
                co_await std::move(searching);
            }
            co_return;
        }
        if (root->rootId) {
            auto opening = openRootDetailsById(*root->rootId);
            co_await std::move(opening);
        } else {
            auto opening = openRootDetails(root->rootText, root->category);
            co_await std::move(opening);
        }
        co_return;
    }
    if (main) {
        if (dynamic_cast<const RootsHomeLink*>(t)) {
            showTab(*main, ShellTab::roots);
            co_return;
        }
        if (auto* quran = dynamic_cast<const QuranLink*>(t)) {
            MushafLaunch launch;
            launch.verseKey = quran->ayah.value_or(QString());
            launch.page = quran->page;
            launch.openColoringSheet = quran->colouringTab.has_value();
            launch.coloringTab = quran->colouringTab;
            main->pushMushaf(QStringLiteral("deep_link"), launch);
            co_return;
        }
        if (auto* index = dynamic_cast<const RootIndexLink*>(t)) {
            auto opening = openRootIndexPage(index->name, index->type, index->topic);
            const bool opened = co_await std::move(opening);
            if (!opened) GetSnackbars::shortSnackbar(QStringLiteral("لا يوجد فهرس بهذا الاسم"));
            co_return;
        }
        if (dynamic_cast<const HarvestLink*>(t)) {
            main->openDailyHarvest();
            co_return;
        }
        if (auto* tools = dynamic_cast<const ToolsSectionLink*>(t)) {
            toolsRule(*main, tools->section);
            co_return;
        }
        if (dynamic_cast<const PrayerLink*>(t)) {
            toolsRule(*main, ToolsSection::muslimTools);
            co_return;
        }
        if (auto* games = dynamic_cast<const GamesLink*>(t)) {
            if (!toolsRule(*main, ToolsSection::challenges)) co_return;
            // A game of this build opens over the section.
            if (games->gameId) {
                const GameInfo* game = findGame(*games->gameId);
                auto controller = platform::Registry::instance().isRegistered<GamesController>()
                                      ? platform::Registry::instance().findShared<GamesController>()
                                      : nullptr;
                // Started and left: the link is handled once the game is on screen.
                if (game && controller) {
                    controller->openGame(*game, QStringLiteral("deep_link"));
                } else {
                    openGameScreen(*games->gameId);
                }
            }
            co_return;
        }
    }
    if (auto* practice = dynamic_cast<const PracticeLink*>(t); practice && practice->section) {
        auto* nav = platform::Nav::tryInstance();
        if (!nav || !nav->hasRoute(QString::fromLatin1(kPracticeHubRoute))) co_return;
        // The hub first, not waited for; the mode after the frame, so that it lies on top and
        // going back returns to the hub.
        platform::detach(nav->push(QString::fromLatin1(kPracticeHubRoute)));
        const PracticeSection section = *practice->section;
        QTimer::singleShot(0, nav, [section] {
            switch (section) {
            case PracticeSection::quiz: openQuizConfig(); break;
            case PracticeSection::flashcards: openFlashcardsConfig(); break;
            case PracticeSection::review: openReviewScreen(); break;
            }
        });
        co_return;
    }
    auto opening = DeepLinkNavigator::open(std::move(target));
    co_await std::move(opening);
}

}  // namespace app
