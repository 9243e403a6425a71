#pragma once
// The two services behind the badges. AchievementSourcesService loads, once per run, the data
// behind the seven catalogue badges (the most frequent roots, the rare roots, the roots of each
// letter and of each surah, the number of quadrilateral roots) and, once per sign-in state, the
// learner's competition certificates and finished game rounds, and counts them for any list of
// learned roots. AchievementsService builds summaries on demand and keeps, per signed-in user,
// the star floors, so that a star once earned stays.

#include "app/data/models/achievements.model.h"
#include "app/data/repositories/settings_declarations.h"
#include "platform/registry/lifecycle.h"
#include "platform/registry/rx.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class AuthService;
class ChallengesRepository;
class LearningService;
class RootIndexService;
class StorageProvider;

class AchievementSourcesService : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    static constexpr qint64 kRareIndexId = 8;
    static constexpr int kMostFrequentPool = 238;

    AchievementSourcesService(RootIndexService* index, AuthService* auth, std::shared_ptr<ChallengesRepository> challenges = nullptr,
                              QObject* parent = nullptr);
    ~AchievementSourcesService() override;

    // Raised whenever a source arrives and on every sign-in change.
    platform::Rx<int> revision{0};

    void onInit() override;
    // The load of every source: joins the one under way, returns at once once all are held;
    // never fails (a failed source is tried again by the next call).
    QCoro::Task<> ensureLoaded();
    CatalogBadgeCounts countsFor(const QList<ProgressLevel>& progress) const;
    QSet<QString> readyBadgeIds() const;
    // Refetch one per-user counter (after a certificate is issued, after rounds reach the
    // service); never fail, and drop an answer that comes back after a sign-in change.
    QCoro::Task<> refreshCertificates();
    QCoro::Task<> refreshGameRounds();
    // Search folding without blanks.
    static QString fold(const QString& text);
    // How many loads ran (tests).
    int loadsStarted() const { return loadsStarted_; }

signals:
    void loadEnded();

private:
    QCoro::Task<> loadAll();
    QCoro::Task<> loadRare();
    QCoro::Task<> loadLetters();
    QCoro::Task<> loadSurahs();
    // Awaits one per-user counter and stores it, unless the service went or the sign-in state
    // changed meanwhile; a failure is logged. Without refresh a counter already held is kept.
    QCoro::Task<> fetchCounter(std::optional<int> AchievementSourcesService::*slot,
                               QCoro::Task<int> (AchievementSourcesService::*count)(), const char* failure, bool refresh);
    // The counters as the service answers them now (0 when signed out); they throw.
    QCoro::Task<int> certificateCount();
    QCoro::Task<int> finishedRounds();
    bool signedIn() const;
    void raise() { revision = revision.peek() + 1; }

    RootIndexService* index_;
    AuthService* auth_;
    std::shared_ptr<ChallengesRepository> challenges_;
    std::optional<QStringList> mostFrequentPool_, rareRoots_;
    std::optional<QList<QStringList>> letterRoots_, surahRoots_;
    std::optional<int> quadTotal_, certificates_, gameRounds_;
    enum class Load { none, running, done } load_ = Load::none;
    int generation_ = 0;
    int loadsStarted_ = 0;
};

// The stored floors of each user: "badge_stars_" + id, a JSON object of badge id to stars.
class BadgeStarLedger {
public:
    explicit BadgeStarLedger(std::shared_ptr<StorageProvider> storage) : storage_(std::move(storage)) {}
    QHash<QString, int> floorsFor(const std::optional<QString>& key);
    // Stores computed stars above the floors; whether anything new was stored.
    QCoro::Task<bool> record(std::optional<QString> key, AchievementsSummary summary);

private:
    QHash<QString, int> read(const QString& key) const;
    std::shared_ptr<StorageProvider> storage_;
    std::optional<QString> cachedKey_;
    QHash<QString, int> cachedFloors_;
};

namespace AchievementSettings {
// The star count last shown for a user, by id ("anon" for a guest), shown until every source of
// stars is in.
inline const KeyedSetting<qint64> shownStars{"membership_stars_", 0};
}  // namespace AchievementSettings

class AchievementsService : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    static QString shownStarsId(std::optional<qint64> userId);
    // In the registered main container; none without one or when nothing is kept.
    static std::optional<qint64> shownStars(std::optional<qint64> userId);
    static void keepShownStars(std::optional<qint64> userId, qint64 stars);

    AchievementsService(std::shared_ptr<StorageProvider> storage, AchievementSourcesService* sources, LearningService* learning,
                        AuthService* auth, QObject* parent = nullptr);
    ~AchievementsService() override;

    platform::Rx<int> revision{0};

    void onInit() override;
    void onClose() override;
    AchievementsSummary summaryFor(const QList<ProgressLevel>& progress);
    QCoro::Task<> record(AchievementsSummary summary);
    QHash<QString, int> floors();
    std::optional<QString> key() const;

private:
    BadgeStarLedger ledger_;
    AchievementSourcesService* sources_;
    LearningService* learning_;
    AuthService* auth_;
    QMetaObject::Connection userWatch_;
};

}  // namespace app
