#pragma once
// The games' server side as plain records: the challenge catalogue, a finished round on its way
// to the service, the reply to a saved round, leaderboard rows and pages, the player's challenge
// statistics and server name, and the small outcome and error kinds of the challenges service.
// Reading never fails on the shape of a reply: every field goes through a lenient reader with a
// fallback. Stored and sent forms keep their key order, so they are written as text.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace app {

// Lenient readers, shared with the repository and tests; each gives its fallback rather than
// failing.
namespace challenge_json {
// Integers unchanged; other numbers and numeric texts rounded half away from zero; a number
// that is not finite or does not fit 64 bits gives the fallback.
qint64 asInt(const QJsonValue& value, qint64 fallback = 0);
std::optional<qint64> asIntOrNull(const QJsonValue& value);
double asDouble(const QJsonValue& value);
// A flag; a number is true unless 0; the texts "true"/"false" exactly, else only "1" is true.
bool asBool(const QJsonValue& value, bool fallback = false);
QString asString(const QJsonValue& value);
std::optional<QString> asStringOrNull(const QJsonValue& value);
// Milliseconds since the epoch (local) or ISO-8601 text (UTC with a zone designator, else local).
std::optional<QDateTime> asDate(const QJsonValue& value);
std::optional<QDateTime> asLocalDate(const QJsonValue& value);
QJsonObject asMap(const QJsonValue& value);
QList<QJsonObject> asMapList(const QJsonValue& value);
// The plain text form of any value (objects and arrays as compact JSON).
QString plainText(const QJsonValue& value);
// "2024-05-01T10:00:00.000": local time without a zone; UTC ends in "Z".
QString localIsoText(const QDateTime& at);
QString utcIsoText(const QDateTime& at);
}  // namespace challenge_json

struct ChallengeDto {
    qint64 id = 0;
    QString key;  // the game's id in the app
    QString name;
    QString description;
    QString icon;
    qint64 sortOrder = 0;
    bool active = true;

    static ChallengeDto fromJson(const QJsonObject& json);
    // "id", "key", "name", "description", "icon", "sort_order", "active".
    QString toJsonText() const;
    bool operator==(const ChallengeDto&) const = default;
};

struct CreateChallengeRound {
    qint64 challengeId = 0;
    qint64 points = 0;
    qint64 durationMs = 0;
    qint64 rootsFound = 0;
    qint64 rootsTotal = 0;
    qint64 moves = 0;

    // "challenge_id", "points", "duration_ms", "roots_found", "roots_total", "moves".
    QString toJsonText() const;
};

struct PendingChallengeRound {
    QString gameId;
    qint64 points = 0;
    qint64 durationMs = 0;
    qint64 rootsFound = 0;
    qint64 rootsTotal = 0;
    qint64 moves = 0;
    QDateTime queuedAt;           // local
    std::optional<qint64> userId;  // who was signed in when it was taken in

    static PendingChallengeRound fromJson(const QJsonObject& json);
    // The keys above in this order; "user_id" only when present.
    QString toJsonText() const;
    CreateChallengeRound toRequest(qint64 challengeId) const;
    bool operator==(const PendingChallengeRound&) const = default;
};

// Only its arrival matters: it tells that a round reached the server.
struct SaveChallengeRoundResult {
    qint64 id = 0;
    qint64 userId = 0;
    qint64 challengeId = 0;
    QString challengeKey;
    qint64 points = 0;
    qint64 durationMs = 0;
    qint64 rootsFound = 0;
    qint64 rootsTotal = 0;
    qint64 moves = 0;
    double accuracy = 0;
    std::optional<QDateTime> playedAt;
    bool isPersonalBest = false;
    std::optional<qint64> previousBestPoints;

    static SaveChallengeRoundResult fromJson(const QJsonObject& json);
};

// Who a row of either board is about, and the two figures both boards show.
struct BoardPlayerRow {
    qint64 rank = 0;
    qint64 userId = 0;
    QString displayName;
    std::optional<QString> country;
    qint64 points = 0;
    qint64 rounds = 0;

    // "rank", "user_id", "display_name", "country"; the figures are each board's own.
    void readPlayer(const QJsonObject& json);
};

struct LeaderboardEntry : BoardPlayerRow {
    qint64 durationMs = 0;
    qint64 rootsFound = 0;
    qint64 rootsTotal = 0;
    double accuracy = 0;  // percent

    static LeaderboardEntry fromJson(const QJsonObject& json);
};

struct OverallLeaderboardEntry : BoardPlayerRow {
    qint64 rootsFound = 0;

    static OverallLeaderboardEntry fromJson(const QJsonObject& json);
};

struct PageMeta {
    std::optional<qint64> challengeId;
    qint64 limit = 10;
    qint64 total = 0;
    qint64 totalPages = 1;

    // rows: how many rows the page holds.
    static PageMeta fromJson(const std::optional<QJsonObject>& json, qint64 rows);
};

template <typename Row>
struct PagedResult {
    QList<Row> items;
    std::optional<Row> me;
    PageMeta meta;

    bool isNotEmpty() const { return !items.isEmpty(); }
    // A bare array of rows, or an object with "data", "me" and "meta".
    static PagedResult fromJson(const QJsonValue& json, const std::function<Row(const QJsonObject&)>& reader);
};
using GameBoardPage = PagedResult<LeaderboardEntry>;
using OverallBoardPage = PagedResult<OverallLeaderboardEntry>;

struct UserChallengeTotals {
    qint64 totalRounds = 0;
    qint64 totalPoints = 0;
    qint64 totalRootsFound = 0;
    qint64 totalRootsTotal = 0;
    double accuracy = 0;
    qint64 totalMoves = 0;
    qint64 totalDurationMs = 0;
    qint64 gamesPlayed = 0;
    qint64 bestPoints = 0;
    std::optional<QDateTime> lastPlayedAt;  // as parsed

    static UserChallengeTotals fromJson(const QJsonObject& json);
};

struct UserChallengeGameStat {
    QString key;
    QString name;
    qint64 rounds = 0;
    qint64 bestPoints = 0;
    qint64 totalPoints = 0;
    std::optional<qint64> bestDurationMs;
    double accuracy = 0;
    std::optional<QDateTime> lastPlayedAt;

    static UserChallengeGameStat fromJson(const QJsonObject& json);
    bool played() const { return rounds >= 1; }
};

struct UserChallengeStats {
    UserChallengeTotals totals;
    QList<UserChallengeGameStat> games;

    static UserChallengeStats fromJson(const QJsonObject& json);
    static UserChallengeStats zero() { return {}; }
    std::optional<UserChallengeGameStat> forKey(const QString& key) const;
};

struct GamePlayerName {
    QString name;
    bool canChange = false;
    std::optional<QDateTime> nameChangedAt;  // local
    std::optional<QDateTime> nextChangeAt;   // local

    static GamePlayerName fromJson(const QJsonObject& json);
    // "name", "can_change", "name_changed_at", "next_change_at"; dates as UTC texts or null.
    QString toJsonText() const;
    bool canChangeNow() const;
    bool hasName() const { return !name.trimmed().isEmpty(); }
    GamePlayerName copyWith(const QString& newName) const {
        GamePlayerName out = *this;
        out.name = newName;
        return out;
    }
    bool operator==(const GamePlayerName&) const = default;
};

// Declared in this order on purpose: some views compare kinds.
enum class ChallengesError { signedOut, offline, unauthorized, server };
enum class RoundSubmitOutcome { queued, submitted };
enum class PlayerNameRefusal { blank, busy, offline, rejected, server, signedOut, unauthorized };

struct PlayerNameChanged {
    GamePlayerName name;
};
struct PlayerNameRefused {
    PlayerNameRefusal reason = PlayerNameRefusal::server;
    std::optional<QString> message;  // the server's own words
};
using PlayerNameChangeResult = std::variant<PlayerNameChanged, PlayerNameRefused>;

}  // namespace app
