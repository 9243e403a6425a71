#pragma once
// Each game's local record (best score, rounds played, total, last score and when), kept in the
// key-value store and updated at the end of every round; the finished round is handed on to the
// challenges side without waiting for it. Records that cannot be read count as none.

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class StorageProvider;

struct GameScoreSummary {
    qint64 bestScore = 0;
    qint64 gamesPlayed = 0;
    qint64 totalScore = 0;
    qint64 lastScore = 0;
    std::optional<QDateTime> lastPlayedAt;  // local time

    // "v", then the four numbers, then "lastPlayedAt" when there is a date.
    QString toJsonText() const;
    // Numbers leniently (a text of digits passes, anything else is 0); a "lastPlayedAt" that is
    // not text makes the record unreadable (none), a text that does not parse is no date.
    static std::optional<GameScoreSummary> fromJsonText(const QString& text);
    bool operator==(const GameScoreSummary&) const = default;
};

// One finished round as the challenges side takes it.
struct GameRoundSubmission {
    qint64 durationMs = 0;
    QString gameId;
    qint64 moves = 0;
    qint64 points = 0;
    qint64 rootsFound = 0;
    qint64 rootsTotal = 0;
};

class GameScoresService {
public:
    // The registered challenges side as a submit call, or none; by default the registered
    // challenges service.
    using ChallengesResolver = std::function<std::function<void(const GameRoundSubmission&)>()>;

    explicit GameScoresService(std::shared_ptr<StorageProvider> storage, ChallengesResolver resolver = {});

    static QString keyFor(const QString& gameId) { return QStringLiteral("games_score_") + gameId; }

    std::optional<GameScoreSummary> summaryFor(const QString& gameId) const;
    struct Recorded {
        GameScoreSummary summary;
        bool newBest = false;
    };
    // A failing write is reported after the hand-off has happened.
    QCoro::Task<Recorded> recordRound(QString gameId, qint64 durationMs, qint64 rootsFound, qint64 rootsTotal, qint64 score,
                                      qint64 moves = 0);

private:
    std::shared_ptr<StorageProvider> storage_;
    ChallengesResolver resolver_;
};

class GameDailyLedger {
public:
    static constexpr const char* kStorageKey = "games_daily_ledger_v1";

    explicit GameDailyLedger(std::shared_ptr<StorageProvider> storage);
    static QString dayKeyFor(const QDate& date);
    const QHash<QString, qint64>& pointsByGame() const { return pointsByGame_; }
    // At a sign-out: the day's points were the account's.
    void forgetAccount() { pointsByGame_.clear(); }

private:
    void restore();
    std::shared_ptr<StorageProvider> storage_;
    QHash<QString, qint64> pointsByGame_;
};

}  // namespace app
