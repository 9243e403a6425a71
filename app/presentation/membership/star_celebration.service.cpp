/*
 * Turns growing star counts into celebrations shown one after another. After onInit, changes in
 * progress, history, difference groups or badge sources call recount, which compares each badge's
 * stars with the count last seen, queues one entry per new star and records the summary. drain
 * then empties the queue. The first count of a badge whose data is ready only sets the baseline,
 * so stars earned earlier are not celebrated at start.
 */
#include "app/presentation/membership/star_celebration.service.h"

#include "app/data/services/achievements.service.h"
#include "app/data/services/auth.service.h"
#include "app/data/models/learning_group_ref.model.h"
#include "app/data/services/learning.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "platform/async/detach.h"
#include "platform/time/clock.h"

#include <stdexcept>

namespace app {

namespace {

const QString kStarCelebrationTag = QStringLiteral("StarCelebrationService");

}  // namespace

StarCelebrationService::StarCelebrationService(LearningService* learning, AchievementSourcesService* sources,
                                               AchievementsService* achievements, AuthService* auth, QObject* parent)
    : QObject(parent), learning_(learning), sources_(sources), achievements_(achievements), auth_(auth) {}

StarCelebrationService::~StarCelebrationService() { onClose(); }

void StarCelebrationService::onInit() {
    // Without this a second onInit would double the watches.
    onClose();
    // The context object of the connections below, so deleting it in onClose cuts them all
    // together.
    workers_ = new QObject(this);
    auto watch = [this](const platform::RxBase* rx) {
        connect(rx, &platform::RxBase::changed, workers_, [this] { recount(); });
    };
    if (learning_) {
        watch(&learning_->progress);
        watch(&learning_->history);
        for (DifferenceType type : kDifferenceTypes) watch(&learning_->differenceGroupsOf(type));
    }
    if (sources_) watch(&sources_->revision);
    if (auth_)
        connect(&auth_->isLoggedIn, &platform::RxBase::changed, workers_, [this] {
            // Another account's stars: the next count primes again.
            lastSeen_.clear();
            queue_.clear();
        });
    // Progress that was loaded before the watches were set sends no change, so it is counted here.
    if (learning_ && learning_->progress.peek()) recount();
}

void StarCelebrationService::onClose() {
    delete workers_.data();
    workers_.clear();
}

void StarCelebrationService::recount() {
    if (!learning_ || !achievements_ || !learning_->progress.peek()) return;
    const AchievementsSummary summary = achievements_->summaryFor(*learning_->progress.peek());
    const QStringList readyGroups = learning_->readyGroupBadgeIds();
    const QSet<QString> readyCatalogue = sources_ ? sources_->readyBadgeIds() : QSet<QString>{};
    const bool historyLoaded = learning_->history.peek().has_value();
    for (const BadgeState& badge : summary.badges()) {
        const QString& id = badge.spec().id;
        const bool group = kGroupBadgeIds.contains(id);
        // A badge counts only once the data behind it is loaded. Without sources_ the catalogue
        // set is empty, so catalogue badges are never ready.
        const bool ready = !((kCatalogBadgeIds.contains(id) && !readyCatalogue.contains(id)) || (group && !readyGroups.contains(id)) ||
                             (kHistoryBadgeIds.contains(id) && !historyLoaded));
        if (!ready) {
            // Forgotten, so that the badge starts from a new baseline when its data is back.
            lastSeen_.remove(id);
            continue;
        }
        const int stars = badge.stars();
        const auto seen = lastSeen_.constFind(id);
        // Difference groups reload in parts: a dip is not a loss.
        if (group && seen != lastSeen_.cend() && stars < *seen) continue;
        const bool primed = seen != lastSeen_.cend();
        // Read before the insert, which overwrites the old count.
        const int before = primed ? *seen : 0;
        lastSeen_.insert(id, stars);
        if (!primed) continue;
        // Going from 1 to 3 stars queues star 2 and star 3; an equal or lower count queues
        // nothing.
        for (int n = before + 1; n <= stars; ++n) queue_.append({badge, n});
    }
    // Several recounts may each schedule a drain; the draining_ test lets one run.
    if (!queue_.isEmpty())
        platform::Clock::current().singleShot(0, this, [this] {
            platform::detach(drain());
        });
    platform::detach(achievements_->record(summary));
}

QCoro::Task<> StarCelebrationService::drain() {
    if (draining_) co_return;
    draining_ = true;
    QPointer<StarCelebrationService> self(this);
    try {
        // self is tested first after each await, as the service may be destroyed while a
        // celebration is open, and queue_ with it.
        while (self && !queue_.isEmpty()) {
            const Pending next = queue_.takeFirst();
            QCoro::Task<> showing = showStarCelebration(next.badge, next.star);
            co_await std::move(showing);
        }
    } catch (const std::exception& e) {
        // The entries left wait for the next recount that finds them.
        AppLog::debug(kStarCelebrationTag, QStringLiteral("celebration failed to open"), QString::fromUtf8(e.what()));
    }
    if (self) draining_ = false;
}

}  // namespace app
