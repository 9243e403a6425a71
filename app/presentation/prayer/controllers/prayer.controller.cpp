/*
 * Keeps the prayer times and qibla of a place, the countdown to the next prayer, the notification
 * settings and the adhan preview. onInit copies the saved settings into the fields, then starts a
 * load and a ticker; a change of place, method or school is saved and loads again. Loads and
 * previews each take a number when they start, and after waiting they give up if a newer one has
 * begun or the controller has closed. Days and times are reckoned on the place's clock, not the
 * device's.
 */
#include "app/presentation/prayer/controllers/prayer.controller.h"

#include "app/data/models/prayer_cities.model.h"
#include "app/data/services/prayer.service.h"
#include "app/data/services/prayer_notification.service.h"
#include "app/infrastructure/errors/message.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/utils/qibla_bearing.h"
#include "platform/async/detach.h"
#include "platform/audio/media_session.h"
#include "platform/audio/mpv_audio_player.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QDir>
#include <QUrl>

#include <algorithm>

namespace app {

namespace {

using platform::detach;

constexpr qint64 kDayMs = 86'400'000;

// The adhan previews play only the app's own assets.
std::unique_ptr<platform::audio::AudioPlayer> makeAdhanPlayer() {
    platform::audio::SourcePolicy policy;
    policy.allowedRoots << QDir(assetPath(QStringLiteral("assets/adhans"))).absolutePath();
    auto player = std::make_unique<platform::audio::MpvAudioPlayer>(platform::audio::MpvAudioPlayer::Options{policy, {}});
    if (auto* session = platform::tryFind<platform::audio::MediaSession>()) session->attach(player.get());
    return player;
}

}  // namespace

// A null location service, notification service or player factory is replaced by a default; the
// prayer service must be given, as it is used without a check. The parameters have been moved from
// by the time the body runs, so the body has to read the members.
PrayerController::PrayerController(std::shared_ptr<PrayerService> service, std::shared_ptr<LocationService> locationService,
                                   PlayerFactory makePlayer,
                                   std::shared_ptr<PrayerNotificationService> notifications)
    : service_(std::move(service)),
      locationService_(std::move(locationService)),
      notificationService_(std::move(notifications)),
      makePlayer_(std::move(makePlayer)) {
    if (!locationService_) locationService_ = LocationService::fromRegistry();
    if (!notificationService_) {
        auto& r = platform::Registry::instance();
        notificationService_ = r.isRegistered<PrayerNotificationService>() ? r.findShared<PrayerNotificationService>()
                                                                           : std::make_shared<PrayerNotificationService>(service_->sharedRepository());
    }
    if (!makePlayer_) makePlayer_ = makeAdhanPlayer;
}

// The pending tick captures this, so it is cancelled here too in case onClose did not run. onClose
// sets the id to 0, which prevents a second cancel.
PrayerController::~PrayerController() {
    if (tickId_) platform::Clock::current().cancel(tickId_);
}

void PrayerController::registerIn(platform::Registry& registry) {
    registry.lazyPut<PrayerController>(
        [] {
            // Looked up when the controller is built, not when it is registered, so PrayerService
            // has to be available by then.
            auto& r = platform::Registry::instance();
            std::shared_ptr<PrayerService> prayers = r.findShared<PrayerService>();
            return std::make_shared<PrayerController>(prayers);
        },
        {}, true);
}

// The fields must be filled before startLoad: the load runs up to its first wait within the call
// and reads them there.
void PrayerController::onInit() {
    location = service_->location();
    autoLocate = service_->autoLocate();
    method = service_->method();
    school = service_->school();
    notifications = notificationService_->settings();
    startLoad();
    scheduleTick();
}

void PrayerController::onClose() {
    if (tickId_) platform::Clock::current().cancel(tickId_);
    tickId_ = 0;
    // Disconnected before the player stops, so that signals sent while stopping do not reach the
    // preview handlers.
    QObject::disconnect(positionSubscription_);
    QObject::disconnect(stateSubscription_);
    QObject::disconnect(errorSubscription_);
    if (player_) {
        player_->stop();
        player_->release();
        player_.reset();
    }
}

// ---- time on the place's clock ------------------------------------------------------------------

QTimeZone PrayerController::zone() const {
    // An empty or unknown zone name falls back to the device's zone, so the clock below has a
    // valid zone to work with.
    const QTimeZone z(location.peek().timezone.toUtf8());
    return z.isValid() ? z : QTimeZone::systemTimeZone();
}

QDateTime PrayerController::now() const { return platform::Clock::current().now().toTimeZone(zone()); }

QString PrayerController::todayPath() const { return now().date().toString(QStringLiteral("dd-MM-yyyy")); }

// Gives an invalid QDateTime when the text is absent or cannot be read as a time; callers test
// isValid.
QDateTime PrayerController::timeOn(const std::optional<QString>& text, QDate day) const {
    const std::optional<QTime> time = text ? prayerClockTime(*text) : std::nullopt;
    if (!time) return {};
    return QDateTime(day, *time, zone());
}

// ---- the ticker ---------------------------------------------------------------------------------

void PrayerController::scheduleTick() {
    // Each shot arms the next one after its work is done, so slow ticks cannot pile up. The id is
    // cleared first because a fired shot must not be cancelled later, and a closed controller ends
    // the chain by not arming again.
    tickId_ = platform::Clock::current().singleShot(kTickMs, this, [this] {
        tickId_ = 0;
        if (isClosed()) return;
        _tick();
        scheduleTick();
    });
}

// Picks the first prayer whose time is later than now, which relies on kPrayers being in the order
// of the day. At 13:00, with times at 12:10 and 15:30, it takes 15:30 and leaves 9,000,000 ms. At
// the exact minute of a prayer the strict comparison already moves on to the following one.
void PrayerController::_tick() {
    const QDateTime current = now();
    // A new date at the place: its own times.
    if (loadedDate_.isValid() && current.date() != loadedDate_) startLoad();
    if (!today.peek()) return;
    const PrayerTimesModel& times = *today.peek();
    std::optional<QString> key;
    QDateTime next;
    for (const Prayer& p : kPrayers) {
        const QDateTime t = timeOn(times.timing(p.keyText()), current.date());
        if (t.isValid() && t > current) {
            key = p.keyText();
            next = t;
            break;
        }
    }
    // After the day's last prayer, today's Fajr plus 24 hours stands in for tomorrow's, whose time
    // is not loaded yet. At 23:00 with Fajr at 05:00 the countdown shows 6 hours.
    if (!key) {
        const QDateTime fajr = timeOn(times.timing(QStringLiteral("Fajr")), current.date());
        if (fajr.isValid()) {
            key = QStringLiteral("Fajr");
            next = fajr.addMSecs(kDayMs);
        }
    }
    nextPrayer = key;
    remaining = std::chrono::milliseconds(key ? current.msecsTo(next) : 0);
}

// ---- loading ------------------------------------------------------------------------------------

void PrayerController::startLoad() { detach(load()); }

QCoro::Task<> PrayerController::load() {
    auto alive = keepAlive();
    // If the method changes while load 1 waits, load 2 raises the counter and load 1 leaves
    // without touching the results. It also leaves loading true, which is then for load 2 to
    // clear.
    const quint64 request = ++loadRequest_;
    // Set before the first wait, so that ticks during the fetch do not see an old date and start
    // yet another load.
    loadedDate_ = now().date();
    loading = true;
    error = std::nullopt;
    const PrayerLocation place = location.peek();
    QCoro::Task<Result<PrayerTimesModel>> timingsCall = service_->fetchTimings(todayPath(), place, method.peek(), school.peek());
    const Result<PrayerTimesModel> times = co_await std::move(timingsCall);
    if (isClosed() || request != loadRequest_) co_return;  // closed, or newer settings are loading
    if (!times) {
        error = Message::fromFailure(times.error()).toString();
        today = std::nullopt;
    } else {
        today = *times;
        // Updates the countdown now rather than at the next shot.
        _tick();
        // Detached, so rescheduling does not hold up the qibla. After failed timings it is
        // skipped, while the qibla is still fetched.
        detach(notificationService_->reschedule());
    }
    const PrayerLocation qiblaPlace = location.peek();
    QCoro::Task<Result<double>> qiblaCall = service_->fetchQibla(qiblaPlace);
    const Result<double> bearing = co_await std::move(qiblaCall);
    if (isClosed() || request != loadRequest_) co_return;
    // The service's answer when it gives one. Without it, a bearing already known for this place
    // stays; any other place gets the device's own great-circle bearing.
    if (bearing || !qibla.peek() || qiblaPlace_ != qiblaPlace) {
        qibla = bearing ? *bearing : qiblaBearing(qiblaPlace.latitude, qiblaPlace.longitude);
        qiblaPlace_ = qiblaPlace;
    }
    // Cleared after both fetches, so loading also covers the wait for the qibla.
    loading = false;
}

// ---- settings -----------------------------------------------------------------------------------

void PrayerController::setLocation(PrayerLocation place) {
    location = place;
    service_->saveLocation(place);
    autoLocate = false;
    service_->saveAutoLocate(false);
    startLoad();
}

void PrayerController::setMethod(int id) {
    method = id;
    service_->saveMethod(id);
    startLoad();
}

void PrayerController::setSchool(int id) {
    school = id;
    service_->saveSchool(id);
    startLoad();
}

// Switches automatic location off and leaves the place alone. It is switched on by
// detectCurrentLocation once a position has been found.
void PrayerController::setAutoLocate() {
    autoLocate = false;
    service_->saveAutoLocate(false);
}

// Returns a failure just when the position could not be obtained; nullopt means success, or that
// the controller closed during a wait. A failed name lookup is not an error: the nearest known
// place lends its name and country, while the measured coordinates are kept.
QCoro::Task<std::optional<LocationFailure>> PrayerController::detectCurrentLocation() {
    auto alive = keepAlive();
    const std::shared_ptr<LocationService> service = locationService_;
    locating = true;
    // Clears locating on each way out, early returns and exceptions included. It is declared after
    // alive and so is destroyed before it, while alive is still held.
    struct Reset {
        PrayerController* self;
        ~Reset() { self->locating = false; }
    } reset{this};
    QCoro::Task<std::expected<DevicePosition, LocationFailure>> positionCall = service->currentPosition();
    const std::expected<DevicePosition, LocationFailure> position = co_await std::move(positionCall);
    if (isClosed()) co_return std::nullopt;
    if (!position) {
        autoLocate = false;
        service_->saveAutoLocate(false);
        co_return position.error();
    }
    QCoro::Task<std::optional<PlaceName>> placeCall = service->reverseGeocode(position->latitude, position->longitude);
    const std::optional<PlaceName> place = co_await std::move(placeCall);
    if (isClosed()) co_return std::nullopt;
    const PrayerLocation& nearest = nearestKnownLocation(position->latitude, position->longitude);
    PrayerLocation detected = PrayerLocation::at(place ? place->name : nearest.name, place ? place->country : nearest.country,
                                                 position->latitude, position->longitude);
    // The device is where it stands: its own zone is the place's.
    const QByteArray systemZone = QTimeZone::systemTimeZoneId();
    if (!systemZone.isEmpty() && QTimeZone(systemZone).isValid()) detected.timezone = QString::fromUtf8(systemZone);
    location = detected;
    service_->saveLocation(detected);
    autoLocate = true;
    service_->saveAutoLocate(true);
    startLoad();
    co_return std::nullopt;
}

// ---- notifications ------------------------------------------------------------------------------

QCoro::Task<> PrayerController::toggleNotifications(bool on) {
    QCoro::Task<> step = updateNotifications(notifications.peek().copyWith(on));
    co_await std::move(step);
}

QCoro::Task<> PrayerController::togglePrayerNotification(QString key, bool on) {
    QStringList prayers = notifications.peek().prayers;
    // Removing first keeps the key from being listed twice when it is switched on again; switching
    // off a key that is not listed changes nothing.
    prayers.removeAll(key);
    if (on) prayers.append(key);
    QCoro::Task<> step = updateNotifications(notifications.peek().copyWith(std::nullopt, std::nullopt, prayers));
    co_await std::move(step);
}

QCoro::Task<> PrayerController::setReciter(QString id) {
    QCoro::Task<> step = updateNotifications(notifications.peek().copyWith(std::nullopt, id));
    co_await std::move(step);
}

QCoro::Task<> PrayerController::updateNotifications(PrayerNotificationSettings settings) {
    auto alive = keepAlive();
    const std::shared_ptr<PrayerNotificationService> service = notificationService_;
    // Set before the wait, so a second quick toggle builds on the first one's settings instead of
    // overwriting them with older ones.
    notifications = settings;
    QCoro::Task<> step = service->updateSettings(settings);
    co_await std::move(step);
}

// ---- the adhan preview --------------------------------------------------------------------------

QCoro::Task<> PrayerController::previewReciter(QString id) {
    auto alive = keepAlive();
    detach(setReciter(id));
    if (id == QLatin1String(kSilentAdhanId) || previewingId.peek() == id) {
        QCoro::Task<> stop = stopPreview();
        co_await std::move(stop);
        co_return;
    }
    const Adhan* adhan = nullptr;
    for (const Adhan& a : kAdhans)
        if (id == QLatin1String(a.id)) adhan = &a;
    if (!adhan) co_return;
    // The player is made at the first preview and reused, so the signals are connected once and
    // not again for each preview.
    if (!player_) {
        player_ = makePlayer_();
        if (!player_) co_return;
        positionSubscription_ = connect(player_.get(), &platform::audio::AudioPlayer::positionChanged, this, [this](qint64 ms) {
            // A late position after stopPreview would otherwise move the progress off 0. With a
            // known duration, 15,000 of 60,000 ms gives 0.25.
            if (!player_ || !previewingId.peek()) return;
            const std::optional<qint64> duration = player_->duration();
            if (!duration || *duration <= 0) return;
            previewProgress = std::clamp(double(ms) / double(*duration), 0.0, 1.0);
        });
        stateSubscription_ = connect(player_.get(), &platform::audio::AudioPlayer::processingStateChanged, this,
                                     [this](platform::audio::ProcessingState state) {
                                         if (state == platform::audio::ProcessingState::Completed && previewingId.peek())
                                             detach(stopPreview());
                                     });
        errorSubscription_ = connect(player_.get(), &platform::audio::AudioPlayer::errorOccurred, this,
                                     [this](int, const QString&) {
                                         if (previewingId.peek()) detach(stopPreview());
                                     });
    }
    // If B is picked while A loads, A finds its number outdated after the wait and leaves without
    // playing. previewingId is set before loading, so picking A again at that point stops it.
    const quint64 request = ++previewRequest_;
    previewingId = id;
    previewProgress = 0.0;
    platform::audio::AudioSource source{QUrl::fromLocalFile(assetPath(adhan->assetPath())),
                                        {QStringLiteral("adhan_") + id, QStringLiteral("معاينة الأذان"), QString()}};
    // C++ does not allow co_await inside a catch block, so the failure is noted there and handled
    // after it.
    bool failed = false;
    try {
        QCoro::Task<> load = player_->setSource(source);
        co_await std::move(load);
        // onClose may have released the player during the wait, so the pointer is tested again
        // before use.
        if (isClosed() || request != previewRequest_ || !player_) co_return;
        QCoro::Task<> seek = player_->seek(0);
        co_await std::move(seek);
        if (isClosed() || request != previewRequest_ || !player_) co_return;
        player_->play();
    } catch (const std::exception&) {
        failed = true;
    }
    // An outdated failure must not call stopPreview, which would cut off the newer preview.
    if (failed && !isClosed() && request == previewRequest_) {
        QCoro::Task<> stop = stopPreview();
        co_await std::move(stop);
    }
}

// Raising the number makes a preview that is still loading give up instead of starting to play
// later. Nothing here waits, so the work is done by the time the call returns, even when detached;
// the co_return is what makes the function a coroutine.
QCoro::Task<> PrayerController::stopPreview() {
    ++previewRequest_;
    previewingId = std::nullopt;
    previewProgress = 0.0;
    if (player_) player_->stop();
    co_return;
}

}  // namespace app
