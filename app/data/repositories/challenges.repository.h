#pragma once
// The games' challenge calls of the maker's service: the catalogue, saving a round, the
// leaderboards, the player's statistics and server name. Each reply is taken bare or wrapped
// under "data"; only the name fetch fails on the shape of a reply. Errors of the REST client
// pass through unchanged.

#include "app/data/models/challenge.model.h"

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

class HttpHelper;

class ChallengesRepository {
public:
    static constexpr qint64 kGamePageSize = 20;

    explicit ChallengesRepository(std::shared_ptr<HttpHelper> http) : http_(std::move(http)) {}
    virtual ~ChallengesRepository() = default;

    // GET "/v2/challenges".
    virtual QCoro::Task<QList<ChallengeDto>> fetchChallenges();
    // POST "/v2/challenges/rounds".
    virtual QCoro::Task<SaveChallengeRoundResult> saveRound(CreateChallengeRound round);
    // GET "/v2/challenges/leaderboard" with "challenge_id", "page" and "limit" 20.
    virtual QCoro::Task<GameBoardPage> fetchLeaderboard(qint64 challengeId, qint64 page);
    // GET "/v2/challenges/leaderboard/overall" with "page" and "limit".
    virtual QCoro::Task<OverallBoardPage> fetchOverallLeaderboard(qint64 limit, qint64 page);
    // GET "/v2/challenges/me/stats".
    virtual QCoro::Task<UserChallengeStats> fetchMyStats();
    // GET "/v2/challenges/me/name"; a reply without "name" throws ParsingException.
    virtual QCoro::Task<GamePlayerName> fetchMyPlayerName();
    // PATCH "/v2/challenges/me/name" with {"name": name}; the caller trims the name.
    virtual QCoro::Task<GamePlayerName> updateMyPlayerName(QString name);

private:
    std::shared_ptr<HttpHelper> http_;
};

}  // namespace app
