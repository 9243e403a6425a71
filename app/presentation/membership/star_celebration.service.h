#pragma once
// Celebrates every star the learner earns: recounts the badges whenever one of their sources
// changes, queues one celebration per new star (in catalogue order) and shows them one after
// the other. The first count of a badge only records what is there, so stars already held are
// never celebrated at start-up or after a sign-in; a badge whose source is not loaded is
// forgotten and primed again once it is.

#include "app/data/models/achievements.model.h"
#include "platform/registry/lifecycle.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

namespace app {

class AchievementSourcesService;
class AchievementsService;
class AuthService;
class LearningService;

class StarCelebrationService : public QObject, public platform::Lifecycle {
    Q_OBJECT
public:
    StarCelebrationService(LearningService* learning, AchievementSourcesService* sources, AchievementsService* achievements,
                           AuthService* auth, QObject* parent = nullptr);
    ~StarCelebrationService() override;

    void onInit() override;
    void onClose() override;

    // What the service holds now (tests).
    const QHash<QString, int>& lastSeen() const { return lastSeen_; }
    int queued() const { return int(queue_.size()); }
    bool isDraining() const { return draining_; }

private:
    struct Pending {
        BadgeState badge;
        int star;
    };
    void recount();
    QCoro::Task<> drain();

    LearningService* learning_;
    AchievementSourcesService* sources_;
    AchievementsService* achievements_;
    AuthService* auth_;
    QHash<QString, int> lastSeen_;
    QList<Pending> queue_;
    bool draining_ = false;
    // The watchers hang off this child; deleting it ends them all.
    QPointer<QObject> workers_;
};

// Opens the celebration of star `star` (1 to 4) of the badge over the app; completes when it
// has closed (a tap, or 3.6 s). Throws std::runtime_error when there is no navigator.
QCoro::Task<> showStarCelebration(BadgeState badge, int star);

}  // namespace app
