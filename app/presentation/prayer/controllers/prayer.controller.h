#pragma once
// The one state of the prayer tools: the chosen place and calculation settings, today's times,
// the next prayer with a countdown that moves every second, the qibla bearing, the notification
// choices and the adhan preview. The prayer screen, its options sheet, the location picker and
// the tools tab's prayer card read and drive it.
//
// The service's times are the wall clock of the chosen place, so "today", the date sent, the next
// prayer and the countdown are all taken in the place's time zone (a place in Mecca counts down
// right on a device in London), and a new date there starts a load. Loads are numbered: only the
// newest settings' answer is kept.

#include "app/data/models/prayer.model.h"
#include "app/infrastructure/services/location.service.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QDateTime>
#include <QTimeZone>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Registry;
}
namespace platform::audio {
class AudioPlayer;
}

namespace app {

class PrayerNotificationService;
class PrayerService;

class PrayerController : public platform::Controller {
    Q_OBJECT
public:
    using PlayerFactory = std::function<std::unique_ptr<platform::audio::AudioPlayer>()>;
    static constexpr qint64 kTickMs = 1000;

    // notifications: the registered service when null. location: the registry's device source
    // when null. makePlayer: the app's own player for the adhan assets when empty.
    PrayerController(std::shared_ptr<PrayerService> service, std::shared_ptr<LocationService> location = nullptr,
                     PlayerFactory makePlayer = {},
                     std::shared_ptr<PrayerNotificationService> notifications = nullptr);
    ~PrayerController() override;

    // Registers the lazy, re-creatable factory the main shell's binding uses.
    static void registerIn(platform::Registry& registry);

    platform::Rx<PrayerLocation> location;
    platform::Rx<bool> autoLocate = false;
    platform::Rx<int> method = kDefaultPrayerMethod;
    platform::Rx<int> school = kDefaultPrayerSchool;
    platform::Rx<PrayerNotificationSettings> notifications;
    platform::Rx<std::optional<PrayerTimesModel>> today;
    platform::Rx<std::optional<double>> qibla;
    platform::Rx<bool> loading = false;
    platform::Rx<std::optional<QString>> error;
    platform::Rx<bool> locating = false;
    platform::Rx<std::optional<QString>> nextPrayer;  // a kPrayers key, Sunrise included
    platform::Rx<std::chrono::milliseconds> remaining = std::chrono::milliseconds(0);
    platform::Rx<std::optional<QString>> previewingId;
    platform::Rx<double> previewProgress = 0.0;

    // Today's times and then the qibla bearing, for the current place and settings.
    QCoro::Task<> load();
    void setLocation(PrayerLocation location);
    void setMethod(int id);
    void setSchool(int id);
    // Only switches auto-locate off.
    void setAutoLocate();
    // Locates the device and makes it the place; the failure, or nullopt on success.
    QCoro::Task<std::optional<LocationFailure>> detectCurrentLocation();
    QCoro::Task<> toggleNotifications(bool on);
    QCoro::Task<> togglePrayerNotification(QString key, bool on);
    QCoro::Task<> setReciter(QString id);
    QCoro::Task<> updateNotifications(PrayerNotificationSettings settings);
    // Selects the sound and starts its preview, or stops it when it is the one playing (or silent).
    QCoro::Task<> previewReciter(QString id);
    QCoro::Task<> stopPreview();

    // The place's time zone (the system's when the place names none that is known).
    QTimeZone zone() const;
    // Now, on the place's wall clock.
    QDateTime now() const;
    // "dd-MM-yyyy" of the place's current date.
    QString todayPath() const;
    // A "HH:mm" text as a moment of the given day in the place's time zone; invalid when the
    // text is no time of day (prayerClockTime).
    QDateTime timeOn(const std::optional<QString>& text, QDate day) const;
    // The newest answer's place and settings are the ones shown; counted for tests.
    int loadsStarted() const { return int(loadRequest_); }
    platform::audio::AudioPlayer* previewPlayer() const { return player_.get(); }

    void onInit() override;
    void onClose() override;

private:
    void _tick();
    void scheduleTick();
    void startLoad();

    std::shared_ptr<PrayerService> service_;
    std::shared_ptr<LocationService> locationService_;
    std::shared_ptr<PrayerNotificationService> notificationService_;
    PlayerFactory makePlayer_;
    std::unique_ptr<platform::audio::AudioPlayer> player_;
    QMetaObject::Connection positionSubscription_;
    QMetaObject::Connection stateSubscription_;
    QMetaObject::Connection errorSubscription_;
    quint64 tickId_ = 0;
    quint64 loadRequest_ = 0;
    std::optional<PrayerLocation> qiblaPlace_;  // the place the shown bearing belongs to
    quint64 previewRequest_ = 0;
    QDate loadedDate_;  // the place's date of the newest load
};

}  // namespace app
