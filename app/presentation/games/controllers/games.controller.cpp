/*
 * Keeps each game's score summary in an observable map, opens a game as a page and refreshes the
 * hub. Scores are read on init, again when a game's page closes and at the start of each hub
 * refresh, which then asks the statistics controller, if one is registered, to refresh too.
 * openGame and refreshHub hold a keep-alive on the controller while they wait.
 */
#include "app/presentation/games/controllers/games.controller.h"

#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/utils/snackbars.h"
#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/stats/games_stats.controller.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"

namespace app {

GamesController::GamesController(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores)
    : pool_(std::move(pool)), scores_(std::move(scores)) {}

GamesController::~GamesController() = default;

GamesController* GamesController::to() { return platform::tryFind<GamesController>(); }

void GamesController::onInit() {
    refreshScores();
    // The pool is ready by the time a game opens.
    if (pool_ && RootPoolService::isAvailable()) pool_->ensureLoaded();
}

void GamesController::refreshScores() {
    QHash<QString, GameScoreSummary> map;
    if (scores_)
        for (const GameInfo& game : kTavrelGames())
            if (std::optional<GameScoreSummary> s = scores_->summaryFor(game.id)) map.insert(game.id, *s);
    // The map is built anew and swapped in whole, so a game without a summary loses any key it
    // had.
    scores.assignAll(std::move(map));
}

QCoro::Task<> GamesController::openGame(GameInfo game, QString source) {
    if (!RootPoolService::isAvailable()) {
        GetSnackbars::shortSnackbar(kNoDatabaseMessage);
        co_return;
    }
    auto* nav = platform::Nav::tryInstance();
    if (!nav || !game.builder) co_return;
    // Taken before the wait, since refreshScores runs on this object after a page that may stay
    // open for long.
    auto alive = keepAlive();
    if (auto* analytics = platform::tryFind<AnalyticsService>())
        analytics->capture(QStringLiteral("game_opened"), QVariantMap{{QStringLiteral("game_id"), game.id}, {QStringLiteral("source"), source}});
    platform::Page page;
    page.name = QStringLiteral("/games/") + game.id;
    page.screen = game.builder;
    platform::Transition zoom = platform::Transition::zoom(kZoomMs);
    zoom.curve = QEasingCurve::OutCubic;
    page.transition = zoom;
    auto playing = nav->pushPage(page);
    co_await std::move(playing);
    refreshScores();
}

QCoro::Task<GamesController::HubOutcome> GamesController::reloadHub() {
    refreshScores();
    try {
        // Registration is checked first; without a statistics controller the refresh ends normally
        // with the scores alone.
        if (auto stats = platform::Registry::instance().isRegistered<GamesStatsController>()
                             ? platform::Registry::instance().findShared<GamesStatsController>()
                             : nullptr) {
            auto refreshing = stats->refreshAll();
            co_await std::move(refreshing);
        }
    } catch (...) {
        // The failure travels as a value through the shared run, and refreshHub rethrows it for
        // each caller that waited. Scores have been read by then.
        co_return HubOutcome{std::current_exception()};
    }
    co_return HubOutcome{};
}

QCoro::Task<> GamesController::refreshHub() {
    auto alive = keepAlive();
    auto start = [this] { return reloadHub(); };
    auto run = hubRefresh_.run(start);
    HubOutcome outcome = co_await std::move(run);
    if (outcome.error) std::rethrow_exception(outcome.error);
}

}  // namespace app
