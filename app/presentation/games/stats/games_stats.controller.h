#pragma once
// What the games hub's statistics card, its details screen, the standing section and the rank
// badge read: the player's challenge statistics and the top of the overall board, loaded
// together at most every 2 minutes after a complete load, again after a sign-in or a round that
// reached the service (a load that overlapped such a change runs again, at most 3 times).

#include "app/data/models/challenge.model.h"
#include "app/infrastructure/utils/single_flight.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QDateTime>
#include <QHash>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class ChallengesService;
class GameScoresService;

class GamesStatsController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr qint64 kThrottleSeconds = 120;
    static constexpr int kAttempts = 3;
    static constexpr qint64 kStatsWaitMs = 20000;
    static constexpr qint64 kPodiumSize = 3;

    GamesStatsController();
    ~GamesStatsController() override;
    // The registered controller, or null.
    static GamesStatsController* to();

    platform::Rx<bool> isReady{false};
    platform::Rx<bool> signedIn{false};
    platform::Rx<QList<OverallLeaderboardEntry>> podium;
    platform::Rx<std::optional<qint64>> myRank;
    // Why the last load of the standing failed (none once one succeeds), and whether one runs.
    platform::Rx<std::optional<ChallengesError>> standingError;
    platform::Rx<bool> standingLoading{false};

    void onInit() override;
    void onClose() override;

    QCoro::Task<> ensureLoaded();
    QCoro::Task<> refreshAll();
    QCoro::Task<> loadStats();
    QCoro::Task<> loadStanding();
    void openDetails();
    void openSignIn();

    // Read through the adopted service (none, 0 or false without one); tracked inside Effects.
    std::optional<UserChallengeStats> stats() const;
    std::optional<UserChallengeTotals> totals() const;
    std::optional<ChallengesError> error() const;
    bool isLoading() const;
    // The rounds waiting that can still reach the account signed in (or the next one).
    int pendingRounds() const;
    bool hasPlayed() const;
    int challengeCount() const;
    struct Breakdown {
        QList<UserChallengeGameStat> played, unplayed;
    };
    Breakdown breakdown() const;
    QHash<QString, qint64> serverBests() const;
    // The local score keeper, looked up on first use and kept.
    GameScoresService* scores();
    ChallengesService* service() const { return service_.get(); }
    int generation() const { return generation_; }
    std::optional<QDateTime> lastFullLoad() const { return lastFullLoad_; }

private:
    bool resolve();
    void adopt(std::shared_ptr<ChallengesService> service);
    void invalidate();
    QCoro::Task<> load();
    QCoro::Task<bool> loadBoth();

    std::shared_ptr<ChallengesService> service_;
    std::shared_ptr<GameScoresService> scores_;
    std::unique_ptr<QObject> authWatch_, resultWatch_;
    std::optional<QDateTime> lastFullLoad_;
    SingleFlight<bool> combined_;
    int generation_ = 0;
    bool standingLoaded_ = false;
};

}  // namespace app
