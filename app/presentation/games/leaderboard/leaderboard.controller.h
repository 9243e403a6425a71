#pragma once
// The state behind the two leaderboard screens: the overall board and the board of the chosen
// game, each a paged LeaderboardBoard, which games can be chosen, and the player's own totals.
// Every page comes through the challenges service; a board applies only the page it asked for.
// Choosing another game while a page loads ends with the newest choice's first page.

#include "app/data/models/challenge.model.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

class ChallengesService;
struct GameInfo;

template <typename Row>
class LeaderboardBoard {
public:
    platform::Rx<QList<Row>> entries;
    platform::Rx<bool> loading{false};
    platform::Rx<bool> loadingMore{false};
    platform::Rx<std::optional<ChallengesError>> error;
    platform::Rx<std::optional<ChallengesError>> moreError;
    platform::Rx<bool> hasMore{false};
    platform::Rx<qint64> total{0};
    platform::Rx<std::optional<qint64>> myRank;
    platform::Rx<std::optional<qint64>> myPoints;
    qint64 page = 0;
    bool busy = false;

    void reset() {
        entries = QList<Row>{};
        error = std::nullopt;
        moreError = std::nullopt;
        myRank = std::nullopt;
        myPoints = std::nullopt;
        hasMore = false;
        total = 0;
        page = 0;
    }
};

class LeaderboardController : public platform::Controller {
    Q_OBJECT
public:
    static constexpr qint64 kPageSize = 20;

    LeaderboardController();
    ~LeaderboardController() override;

    LeaderboardBoard<OverallLeaderboardEntry> overall;
    LeaderboardBoard<LeaderboardEntry> game;
    platform::Rx<std::optional<QString>> selectedGameId;
    platform::Rx<bool> gameHasNoBoard{false};
    platform::Rx<std::optional<UserChallengeStats>> myStats;

    bool isLoggedIn() const;
    const GameInfo* selectedGame() const;
    QList<GameInfo> boardGames() const;
    QStringList unmatchedGameIds() const;
    std::optional<qint64> myTotalRounds() const;
    std::optional<qint64> myTotalPoints() const;
    std::optional<qint64> myBestPointsInSelectedGame() const;

    QCoro::Task<> loadOverall(bool more = false);
    QCoro::Task<> loadGame(bool more = false);
    QCoro::Task<> selectGame(QString gameId, bool force = false);
    QCoro::Task<> openGameBoard(std::optional<QString> gameId = std::nullopt);
    QCoro::Task<> ensureMyTotals();

private:
    ChallengesService* service() const;
    // Pages loaded while the totals are on their way must not ask for them again.
    bool askingTotals_ = false;
    std::optional<QString> firstBoardGameId() const;
};

}  // namespace app
