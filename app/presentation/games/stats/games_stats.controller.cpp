/*
 * Loads the signed-in player's statistics and the top of the overall board, and derives the hub's
 * figures from them. resolve() adopts the service from the registry and watches the sign-in state
 * and the last result; a change there drops the time stamp, raises generation_ and, unless it is a
 * sign-out, starts load(). That leads through a single flight to loadBoth(), which repeats its two
 * loads if generation_ moved meanwhile. The statistics stay in the service and are read through
 * it, while the standing is copied into fields here.
 */
#include "app/presentation/games/stats/games_stats.controller.h"

#include "app/data/services/auth.service.h"
#include "app/data/services/challenges.service.h"
#include "app/data/services/game_points.service.h"
#include "app/data/services/game_scores.service.h"
#include "app/presentation/games/games_registry.h"
#include "app/presentation/games/stats/games_stats_details.screen.h"
#include "platform/navigation/nav.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "platform/async/detach.h"

#include <QCoro/QCoroSignal>

#include <algorithm>
#include <chrono>
#include <climits>

namespace app {

namespace {

QStringList registryIds() {
    QStringList ids;
    for (const GameInfo& g : kTavrelGames()) ids << g.id;
    return ids;
}

// An id that is not in the registry gets the position after the last game, so it sorts behind all
// known ones.
int registryIndex(const QString& key) {
    const QList<GameInfo>& games = kTavrelGames();
    for (qsizetype i = 0; i < games.size(); ++i)
        if (games[i].id == key) return int(i);
    return int(games.size());
}

}  // namespace

GamesStatsController::GamesStatsController() = default;
GamesStatsController::~GamesStatsController() = default;

GamesStatsController* GamesStatsController::to() { return platform::Registry::instance().tryFind<GamesStatsController>(); }

void GamesStatsController::onInit() { resolve(); }

void GamesStatsController::onClose() {
    authWatch_.reset();
    resultWatch_.reset();
}

// Runs again before each load, so a service registered after onInit() is still found. A lookup
// that throws counts as finding nothing, and the answer then depends on whether a service was
// adopted earlier.
bool GamesStatsController::resolve() {
    auto& registry = platform::Registry::instance();
    if (registry.isRegistered<ChallengesService>()) {
        try {
            adopt(registry.findShared<ChallengesService>());
            return true;
        } catch (...) {
        }
    }
    return service_ != nullptr;
}

void GamesStatsController::adopt(std::shared_ptr<ChallengesService> service) {
    // The same service again changes nothing, so the repeated resolve() calls do not rebuild the
    // watches.
    if (!service || service == service_) return;
    // The old watches go before service_ is replaced, because the result callback holds a bare
    // pointer to the service it was made for.
    authWatch_.reset();
    resultWatch_.reset();
    service_ = std::move(service);
    service_->registerLocalGameIds(registryIds());
    if (AuthService* auth = platform::Registry::instance().tryFind<AuthService>()) {
        signedIn = auth->isLoggedIn.peek();
        authWatch_ = std::make_unique<QObject>();
        platform::ever(auth->isLoggedIn, authWatch_.get(), [this, auth] {
            const bool flag = auth->isLoggedIn.peek();
            signedIn = flag;
            // A sign-out invalidates too, so a load begun for the previous account is not stamped
            // as complete.
            invalidate();
            if (flag) load();
        });
    } else {
        // With no AuthService to watch, this is a snapshot, which loadStats() takes afresh after
        // each load.
        signedIn = service_->isLoggedIn();
    }
    resultWatch_ = std::make_unique<QObject>();
    ChallengesService* s = service_.get();
    platform::ever(s->lastResult, resultWatch_.get(), [this, s] {
        if (!s->lastResult.peek()) return;  // a sign-out clearing it
        invalidate();
        load();
    });
    // Set last, once service_ is in place: a reader that ran without a service could track none of
    // its values, and this change makes it read again.
    isReady = true;
}

void GamesStatsController::invalidate() {
    lastFullLoad_.reset();
    ++generation_;
}

QCoro::Task<> GamesStatsController::ensureLoaded() {
    // A stamp 119 seconds old ends the call here, one 120 seconds old loads. Only a complete load
    // leaves a stamp, so after a failure the next call tries at once.
    if (lastFullLoad_ && lastFullLoad_->secsTo(platform::Clock::current().now()) < kThrottleSeconds) co_return;
    auto task = load();
    co_await std::move(task);
}

QCoro::Task<> GamesStatsController::refreshAll() {
    // Only the stamp goes; generation_ stays, so a load under way is not made to repeat.
    lastFullLoad_.reset();
    auto task = load();
    co_await std::move(task);
}

QCoro::Task<> GamesStatsController::load() {
    auto alive = keepAlive();
    if (!resolve() || !signedIn.peek()) co_return;
    auto start = [this] { return loadBoth(); };
    auto task = combined_.run(start);
    co_await std::move(task);
}

QCoro::Task<bool> GamesStatsController::loadBoth() {
    auto alive = keepAlive();
    bool settled = false;
    // If a result arrives during the first pass and raises generation_ from 4 to 5, that pass is
    // not settled and a second one starts from 5. Changes during all three passes end the loop
    // unsettled, with no stamp.
    for (int attempt = 0; attempt < kAttempts && !settled; ++attempt) {
        const int generation = generation_;
        // QCoro tasks start when they are called, so both loads are under way before the first is
        // awaited.
        auto stats = loadStats();
        auto standing = loadStanding();
        co_await std::move(stats);
        co_await std::move(standing);
        if (isClosed()) co_return false;
        settled = generation == generation_;
    }
    if (!settled) {
        lastFullLoad_.reset();
        co_return false;
    }
    const bool complete = service_ && service_->myStats.peek() && standingLoaded_ && !service_->statsError.peek() &&
                          !service_->overallError.peek();
    if (complete) lastFullLoad_ = platform::Clock::current().now();
    else lastFullLoad_.reset();
    co_return complete;
}

QCoro::Task<> GamesStatsController::loadStats() {
    auto alive = keepAlive();
    if (!resolve()) co_return;
    // A reference of its own keeps this service alive over the awaits, even if adopt() replaces
    // service_.
    std::shared_ptr<ChallengesService> service = service_;
    if (service->isLoadingStats.peek()) {
        // Joins the load under way rather than asking twice.
        const qint64 until = platform::Clock::current().elapsedMs() + kStatsWaitMs;
        // One deadline covers the whole wait: each pass gets only what is left of the 20 seconds,
        // so repeated signals cannot stretch it. After that the code goes on with whatever the
        // service holds.
        while (service->isLoadingStats.peek()) {
            const qint64 left = until - platform::Clock::current().elapsedMs();
            if (left <= 0) break;
            auto changed = qCoro(&service->isLoadingStats, &platform::RxBase::changed, std::chrono::milliseconds(left));
            const auto fired = co_await std::move(changed);
            if (!fired) break;
        }
    } else {
        auto task = service->loadMyStats();
        co_await std::move(task);
    }
    if (isClosed()) co_return;
    if (const std::optional<UserChallengeStats>& held = service->myStats.peek()) {
        auto& registry = platform::Registry::instance();
        // The total is 64 bits wide and is capped at INT_MAX before the cast, which would
        // otherwise change its value.
        if (registry.isRegistered<GamePointsService>())
            registry.find<GamePointsService>()->adoptAccountTotal(int(std::min<qint64>(held->totals.totalPoints, INT_MAX)));
    }
    if (!authWatch_) signedIn = service->isLoggedIn();
}

QCoro::Task<> GamesStatsController::loadStanding() {
    auto alive = keepAlive();
    if (!resolve()) co_return;
    std::shared_ptr<ChallengesService> service = service_;
    standingLoading = true;
    auto task = service->loadOverallLeaderboard(kPodiumSize, 1);
    // This load's own page: a page the leaderboard screens fetched meanwhile is theirs.
    const ChallengesLoad<OverallBoardPage> fetched = co_await std::move(task);
    if (isClosed()) co_return;
    standingLoading = false;
    standingLoaded_ = fetched.value.has_value();
    if (!fetched.value) {
        // A failure drops the earlier rows and rank too. The hub section offers its retry only
        // while the podium is empty.
        podium = QList<OverallLeaderboardEntry>{};
        myRank = std::nullopt;
        // Not asked (signed out) is no failure.
        standingError = fetched.error == ChallengesError::signedOut ? std::nullopt : fetched.error;
        co_return;
    }
    standingError = std::nullopt;
    podium = fetched.value->items.mid(0, kPodiumSize);
    // A rank below 1 is taken as having none.
    if (fetched.value->me && fetched.value->me->rank >= 1) myRank = fetched.value->me->rank;
    else myRank = std::nullopt;
}

void GamesStatsController::openDetails() {
    platform::Nav* nav = platform::Nav::tryInstance();
    if (!nav) return;
    platform::Page page{QStringLiteral("/games-stats"), [] { return static_cast<QWidget*>(new GamesStatsDetailsScreen); }, nullptr,
                        platform::Transition::fade(260)};
    nav->pushPage(page);
}

void GamesStatsController::openSignIn() {
    if (platform::Nav* nav = platform::Nav::tryInstance()) platform::detach(nav->push(QStringLiteral("/auth")));
}

std::optional<UserChallengeStats> GamesStatsController::stats() const {
    if (!service_) return std::nullopt;
    return service_->myStats.get();
}

std::optional<UserChallengeTotals> GamesStatsController::totals() const {
    const std::optional<UserChallengeStats> s = stats();
    if (!s) return std::nullopt;
    return s->totals;
}

std::optional<ChallengesError> GamesStatsController::error() const { return service_ ? service_->statsError.get() : std::nullopt; }

bool GamesStatsController::isLoading() const { return service_ && service_->isLoadingStats.get(); }

int GamesStatsController::pendingRounds() const { return service_ ? service_->waitingForAccount.get() : 0; }

bool GamesStatsController::hasPlayed() const {
    const std::optional<UserChallengeTotals> t = totals();
    return t && t->totalRounds >= 1;
}

int GamesStatsController::challengeCount() const {
    const std::optional<UserChallengeStats> s = stats();
    // Without statistics, or with an empty list of games, the size of the local registry stands
    // in.
    if (s && !s->games.isEmpty()) return int(s->games.size());
    return int(kTavrelGames().size());
}

GamesStatsController::Breakdown GamesStatsController::breakdown() const {
    Breakdown out;
    const std::optional<UserChallengeStats> s = stats();
    if (!s) return out;
    for (const UserChallengeGameStat& g : s->games) (g.rounds >= 1 ? out.played : out.unplayed).append(g);
    // Totals decide first, then the best round: of two games with 50 points each, a best of 30
    // goes before a best of 20. The sort is stable, so a tie in both keeps the service's order.
    std::stable_sort(out.played.begin(), out.played.end(), [](const UserChallengeGameStat& a, const UserChallengeGameStat& b) {
        if (a.totalPoints != b.totalPoints) return a.totalPoints > b.totalPoints;
        return a.bestPoints > b.bestPoints;
    });
    std::stable_sort(out.unplayed.begin(), out.unplayed.end(), [](const UserChallengeGameStat& a, const UserChallengeGameStat& b) {
        return registryIndex(a.key) < registryIndex(b.key);
    });
    return out;
}

QHash<QString, qint64> GamesStatsController::serverBests() const {
    QHash<QString, qint64> out;
    if (!isReady.get()) return out;
    const std::optional<UserChallengeStats> s = stats();
    if (!s) return out;
    // Games with no round or no positive best are left out, so a key that is present has a best of
    // at least 1.
    for (const UserChallengeGameStat& g : s->games)
        if (g.rounds >= 1 && g.bestPoints >= 1) out.insert(g.key, g.bestPoints);
    return out;
}

GameScoresService* GamesStatsController::scores() {
    // A missing keeper is not remembered: each call looks again until one is registered, and
    // returns null until then.
    if (!scores_) {
        auto& registry = platform::Registry::instance();
        if (registry.isRegistered<GameScoresService>()) scores_ = registry.findShared<GameScoresService>();
    }
    return scores_.get();
}

}  // namespace app
