#include "app/composition/main.binding.h"

#include "app/data/repositories/challenges.repository.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/challenges.service.h"
#include "app/data/services/game_points.service.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/competition.service.h"
#include "app/data/services/game_scores.service.h"
#include "app/data/services/group.service.h"
#include "app/data/services/prayer.service.h"
#include "app/presentation/prayer/controllers/prayer.controller.h"
#include "app/infrastructure/services/game_haptics.service.h"
#include "app/infrastructure/services/game_sound.service.h"
#include "app/data/services/root_index.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/data/services/root_topics.service.h"
#include "app/data/services/slider.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/settings/game_player_profile.h"
#include "app/presentation/games/stats/games_stats.controller.h"
#include "app/presentation/main/controllers/main.controller.h"
#include "app/presentation/main/controllers/slider.controller.h"
#include "app/presentation/map/controllers/map.controller.h"
#include "app/presentation/map/graph_providers/lemma_graph_provider.h"
#include "app/composition/notes.binding.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "app/presentation/roots/screens/roots.screen.h"
#include "app/presentation/games/controllers/games.controller.h"
#include "app/presentation/tools/controllers/tools.controller.h"
#include "app/presentation/tools/tools.tab.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

namespace app {

std::shared_ptr<platform::Binding> mainBinding() {
    return platform::makeBinding([] {
        auto& r = platform::Registry::instance();
        // A feature that brings its tab registers it first; these fill in while none has.
        r.lazyPut<ShellRootsTab>([] { return std::make_shared<RootsShellTab>(); }, {}, true);
        r.lazyPut<ShellToolsTab>([] { return std::make_shared<ToolsShellTab>(); }, {}, true);
        r.lazyPut<MainController>(
            [] {
                auto& reg = platform::Registry::instance();
                return std::make_shared<MainController>(reg.findShared<ShellRootsTab>(), reg.findShared<ShellToolsTab>());
            },
            {}, true);
        // The games' pool of roots: made on first use, and again after it is disposed.
        r.lazyPut<RootPoolService>([] { return std::make_shared<RootPoolService>(); }, {}, true);
        // The games' groups of related roots, over the pool.
        r.lazyPut<RootTopicsService>(
            [] {
                auto& reg = platform::Registry::instance();
                return std::make_shared<RootTopicsService>(reg.findShared<TopicRepository>(), reg.findShared<StorageProvider>(),
                                                           reg.findShared<RootPoolService>());
            },
            {}, true);
        // The games' records, points balance, sounds and haptics, made with the first game.
        r.lazyPut<GameScoresService>(
            [] { return std::make_shared<GameScoresService>(platform::Registry::instance().findShared<StorageProvider>()); }, {},
            true);
        // The balance and the day's ledger outlive the game pages opened over this one.
        registerGamePointsAndLedger(r);
        r.lazyPut<GameSoundService>(
            [] { return std::make_shared<GameSoundService>(platform::Registry::instance().findShared<StorageProvider>()); }, {}, true);
        r.lazyPut<GameHapticsService>(
            [] { return std::make_shared<GameHapticsService>(platform::Registry::instance().findShared<StorageProvider>()); }, {},
            true);
        r.lazyPut<SliderController>(
            [] {
                auto& reg = platform::Registry::instance();
                return std::make_shared<SliderController>(reg.isRegistered<SliderService>() ? reg.findShared<SliderService>()
                                                                                            : nullptr);
            },
            {}, true);
        // The games' server side: rounds, leaderboards, statistics and the player's name.
        if (r.isRegistered<ChallengesRepository>()) {
            r.lazyPut<ChallengesService>(
                [] {
                    auto& reg = platform::Registry::instance();
                    auto service = std::make_shared<ChallengesService>(reg.findShared<ChallengesRepository>(),
                                                                       reg.findShared<StorageProvider>());
                    QStringList ids;
                    for (const GameInfo& game : kTavrelGames()) ids << game.id;
                    service->registerLocalGameIds(ids);
                    return service;
                },
                {}, true);
        }
        // The tools tab's sections and the way into the competition's page.
        r.lazyPut<ToolsController>(
            [] {
                return std::make_shared<ToolsController>(
                    platform::tryFindShared<CompetitionService>(),
                    platform::tryFindShared<AuthService>());
            },
            {}, true);
        r.lazyPut<GamesController>(
            [] {
                auto& reg = platform::Registry::instance();
                return std::make_shared<GamesController>(reg.findShared<RootPoolService>(), reg.findShared<GameScoresService>());
            },
            {}, true);
        // The games hub's record and standing, over the challenges service.
        r.lazyPut<GamesStatsController>([] { return std::make_shared<GamesStatsController>(); }, {}, true);
        // The one name the games know the player by.
        r.lazyPut<GamePlayerProfile>(
            [] { return std::make_shared<GamePlayerProfile>(GamePreferencesService(platform::Registry::instance().findShared<StorageProvider>())); }, {},
            true);
        // The roots dictionary's one controller, made again when asked for after removal.
        RootsController::registerIn(r);
        // The root index, shared by the roots tab and its own page; made again after removal.
        if (r.isRegistered<RootIndexService>()) RootIndexController::registerIn(r);
        // The relation map's controller, made again when asked for after removal.
        if (r.isRegistered<LemmaGraphProvider>())
            r.lazyPut<MapController>([] { return MapController::fromRegistry(); }, {}, true);
        // The user's notes, read by the reader, the root pages and the notes screen.
        registerNotesController(r);
        // The prayer tools' one state (times, countdown, settings), made again after removal.
        if (r.isRegistered<PrayerService>()) PrayerController::registerIn(r);
    });
}

}  // namespace app
