#pragma once
// The games' server side. Every finished round reaches submitRound: it is posted as a challenge
// round when a session and the game's challenge id allow, otherwise kept in a stored queue that
// survives restarts and is sent in order at start-up with a session, after each sign-in and
// before any newer round. The same service loads the player's statistics, one page of each
// leaderboard and the player's server name into observable values, each with its error; no call
// ever fails towards its caller.
//
// A round queued while nobody is signed in belongs to the first account that signs in after it:
// that sign-in stamps its user id on such rounds before sending, so a later account never
// receives them.

#include "app/data/models/challenge.model.h"
#include "app/infrastructure/utils/single_flight.h"
#include "platform/registry/lifecycle.h"
#include "platform/registry/rx.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class AuthService;
class ChallengesRepository;
class StorageProvider;
struct GameRoundSubmission;

// What a loader fetched (none when it failed or was not asked), beside what it publishes.
template <typename T>
struct ChallengesLoad {
    std::optional<T> value;
    std::optional<ChallengesError> error;
};

class ChallengesService : public QObject, public platform::Lifecycle, public std::enable_shared_from_this<ChallengesService> {
    Q_OBJECT
public:
    static constexpr const char* kQueueKey = "challenges_pending_rounds_v1";
    static constexpr const char* kCatalogueKey = "challenges_catalogue_v1";
    static constexpr int kMaxQueuedRounds = 100;
    static constexpr qint64 kQueueMaxAgeSeconds = 60ll * 24 * 3600;
    static constexpr qint64 kCatalogueMaxAgeSeconds = 72ll * 3600;

    ChallengesService(std::shared_ptr<ChallengesRepository> repository, std::shared_ptr<StorageProvider> storage,
                      QObject* parent = nullptr);
    ~ChallengesService() override;

    // Who is signed in; the defaults ask the registered session service.
    std::function<bool()> signInProbe;
    std::function<std::optional<qint64>()> userProbe;

    platform::Rx<bool> hasCatalogue{false};
    platform::Rx<QSet<QString>> unknownGameIds;
    // Rounds in the queue, and of those the ones that can go to the account signed in now (or,
    // signed out, to the next one that signs in).
    platform::Rx<int> pendingCount{0};
    platform::Rx<int> waitingForAccount{0};
    platform::Rx<std::optional<SaveChallengeRoundResult>> lastResult;
    platform::Rx<std::optional<UserChallengeStats>> myStats;
    platform::Rx<bool> isLoadingStats{false};
    platform::Rx<std::optional<ChallengesError>> statsError;
    platform::Rx<std::optional<OverallBoardPage>> overallBoard;
    platform::Rx<std::optional<ChallengesError>> overallError;
    platform::Rx<std::optional<GameBoardPage>> gameBoard;
    platform::Rx<std::optional<ChallengesError>> gameBoardError;
    platform::Rx<std::optional<GamePlayerName>> playerName;
    platform::Rx<bool> isLoadingPlayerName{false};
    platform::Rx<std::optional<ChallengesError>> playerNameError;
    platform::Rx<bool> isChangingPlayerName{false};

    void registerLocalGameIds(const QStringList& ids);
    const QStringList& localGameIds() const { return localGameIds_; }

    void onInit() override;
    void restoreCachedState();
    bool isLoggedIn() const;
    std::optional<qint64> currentUserId() const;

    QCoro::Task<bool> ensureCatalogueLoaded(bool forceRefresh = false);
    std::optional<qint64> challengeIdFor(const QString& gameId) const;

    QCoro::Task<RoundSubmitOutcome> submitRound(qint64 durationMs, QString gameId, qint64 moves, qint64 points,
                                                qint64 rootsFound, qint64 rootsTotal);
    QCoro::Task<> flushQueue();
    // The queue as it stands (oldest first), for views and tests.
    QList<PendingChallengeRound> queuedRounds() const;

    QCoro::Task<> onSignedIn();
    void onSignedOut();

    QCoro::Task<ChallengesLoad<UserChallengeStats>> loadMyStats();
    QCoro::Task<ChallengesLoad<OverallBoardPage>> loadOverallLeaderboard(qint64 limit, qint64 page = 1);
    // No value and no error: the game has no challenge in the catalogue.
    QCoro::Task<ChallengesLoad<GameBoardPage>> loadGameLeaderboard(QString gameId, qint64 page);
    QCoro::Task<> loadPlayerName();
    QCoro::Task<PlayerNameChangeResult> changePlayerName(QString name);

    // The server's own words in an error reply: "messageAr", else "message", else "detail"
    // (lists joined by line breaks).
    static std::optional<QString> pickMessage(const QJsonValue& value);

private:
    using Round = std::shared_ptr<PendingChallengeRound>;
    struct CachedCatalogue {
        QList<ChallengeDto> entries;
        std::optional<QDateTime> fetchedAt;
        bool isStale() const;
    };

    QCoro::Task<bool> loadCatalogue(bool force);
    QCoro::Task<bool> refreshCatalogue();
    void applyCatalogue(const QList<ChallengeDto>& entries);
    void recomputeUnknown();
    std::optional<CachedCatalogue> readCache() const;
    void writeCache(const QList<ChallengeDto>& entries);

    void ensureQueueLoaded();
    bool dropExpired();
    void enqueue(Round round);
    void persistQueue();
    void publishCounts();
    void stampUnownedRounds();
    QCoro::Task<bool> flush();
    void refreshRoundsBadge();

    std::shared_ptr<ChallengesRepository> repository_;
    std::shared_ptr<StorageProvider> storage_;
    QHash<QString, ChallengeDto> catalogueByKey_;
    QStringList localGameIds_;
    SingleFlight<bool> catalogueLoad_;
    QList<Round> queue_;
    bool queueLoaded_ = false;
    SingleFlight<bool> flushing_;
};

// On every change of the signed-in flag, when a challenges service is registered: onSignedIn
// (not awaited) when it became true, onSignedOut when it became false.
void watchSessionForChallenges(AuthService& auth);

// The score keeper's hand-off: the registered service's submitRound, not awaited; none while no
// service is registered.
std::function<void(const GameRoundSubmission&)> registeredChallengesSink();

}  // namespace app
