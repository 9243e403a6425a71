#pragma once
// Keeps the prayer notification choices. Nothing is scheduled, shown or cancelled, and no
// permission is asked for: the choices are only recorded, so that a later scheduler finds them.

#include "app/data/models/prayer.model.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace app {

class PrayerRepository;

class PrayerNotificationService {
public:
    explicit PrayerNotificationService(std::shared_ptr<PrayerRepository> repository) : repository_(std::move(repository)) {}
    virtual ~PrayerNotificationService() = default;

    QCoro::Task<> init();
    // The stored choices, read on each call.
    PrayerNotificationSettings settings() const;
    // Saves them, then reschedules when they are enabled and cancels everything when not.
    QCoro::Task<> updateSettings(PrayerNotificationSettings settings);
    QCoro::Task<> reschedule();
    QCoro::Task<> cancelAll();

private:
    std::shared_ptr<PrayerRepository> repository_;
};

}  // namespace app
