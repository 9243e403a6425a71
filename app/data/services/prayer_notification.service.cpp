/*
 * Stores the notification choices through the repository, then awaits the branch that fits them;
 * init, reschedule and cancelAll complete without doing any work.
 */
#include "app/data/services/prayer_notification.service.h"

#include "app/data/repositories/prayer.repository.h"

namespace app {

QCoro::Task<> PrayerNotificationService::init() { co_return; }

PrayerNotificationSettings PrayerNotificationService::settings() const { return repository_->notificationSettings(); }

QCoro::Task<> PrayerNotificationService::updateSettings(PrayerNotificationSettings settings) {
    repository_->saveNotificationSettings(settings);
    // Saving comes first, so a follow-up step that reads settings() sees the new choices.
    if (settings.enabled) {
        QCoro::Task<> step = reschedule();
        co_await std::move(step);
    } else {
        QCoro::Task<> step = cancelAll();
        co_await std::move(step);
    }
}

QCoro::Task<> PrayerNotificationService::reschedule() { co_return; }

QCoro::Task<> PrayerNotificationService::cancelAll() { co_return; }

}  // namespace app
