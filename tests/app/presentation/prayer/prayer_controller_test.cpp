// PrayerController on a virtual clock against the fake prayer-times service: the next prayer and
// the countdown on the place's own wall clock, loads (the newest wins, a new date at the place
// loads again, a failure keeps the countdown), the device position, the notification switches
// and the adhan preview.
#include "app/data/models/prayer_cities.model.h"
#include "app/data/repositories/prayer.repository.h"
#include "app/data/services/prayer.service.h"
#include "app/data/services/prayer_notification.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/utils/digits.h"
#include "app/presentation/prayer/controllers/prayer.controller.h"
#include "app/presentation/prayer/widgets/prayer_widgets.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/utils/qibla_bearing.h"
#include "platform/audio/mpv_audio_player.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/support/async.h"
#include "tests/support/fake_audio_player.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace app;
using namespace std::chrono_literals;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// Builds the reply body in the service's nested shape. The Hijri date, the Gregorian month and the
// year are fixed and only the day varies, so a reply for day "08" reads back as "08/3/2026", with
// the month not padded.
QJsonObject answer(QJsonObject timings, const QString& day = "07") {
    const QJsonObject hijri{{"day", "16"}, {"month", QJsonObject{{"ar", "صفر"}}}, {"year", "1448"}};
    const QJsonObject gregorian{{"day", day}, {"month", QJsonObject{{"number", 3}}}, {"year", "2026"}};
    return {{"data", QJsonObject{{"timings", timings}, {"date", QJsonObject{{"hijri", hijri}, {"gregorian", gregorian}}}}}};
}

// Times carry no zone: they are wall-clock times at the place. The expected countdowns are worked
// out from these values, so moving Dhuhr, for example, breaks the five-minute check in the London
// test.
const QJsonObject kDay{{"Fajr", "04:30"}, {"Sunrise", "06:00"}, {"Dhuhr", "12:05"},
                       {"Asr", "15:30"}, {"Maghrib", "18:10"}, {"Isha", "19:40"}};

// The device's zone for the length of a test.
class ScopedSystemZone {
public:
    // The old value is copied into old_ before qputenv, because the pointer from getenv may not
    // survive a change of the environment. tzset then makes the C library read the new zone.
    explicit ScopedSystemZone(const char* zone) {
        if (const char* tz = std::getenv("TZ")) old_ = tz;
        qputenv("TZ", zone);
        tzset();
    }
    ~ScopedSystemZone() {
        // With no earlier TZ, old_ is empty and the variable is removed, which brings back the
        // system's own zone. Setting it to an empty string would not do that.
        if (old_.isEmpty()) qunsetenv("TZ");
        else qputenv("TZ", old_);
        tzset();
    }

private:
    QByteArray old_;
};

// A scripted location facility.
class FakeGeolocation final : public GeolocationSource {
public:
    // The defaults describe a working facility with permission given but no position. A test that
    // sets nothing more gets the "broken" error from currentPosition, not a place.
    bool enabled = true;
    LocationPermission permission = LocationPermission::whileInUse;
    // The answer a permission request gives. It is kept apart from permission so that a script can
    // tell "not asked yet" from "asked and refused".
    LocationPermission afterRequest = LocationPermission::denied;
    int requests = 0;
    std::optional<DevicePosition> position;
    bool timesOut = false;
    bool fails = false;
    std::optional<DevicePosition> last;

    QCoro::Task<bool> isLocationServiceEnabled() override { co_return enabled; }
    QCoro::Task<LocationPermission> checkPermission() override { co_return permission; }
    QCoro::Task<LocationPermission> requestPermission() override {
        ++requests;
        co_return afterRequest;
    }
    // A timeout is checked first, so it wins even when a position is set. The exceptions surface
    // where the caller awaits the task, and the int argument plays no part.
    QCoro::Task<DevicePosition> currentPosition(int) override {
        if (timesOut) throw LocationTimeoutError("late");
        if (fails || !position) throw std::runtime_error("broken");
        co_return *position;
    }
    QCoro::Task<std::optional<DevicePosition>> lastKnownPosition() override { co_return last; }
};

// The fixture joins real service, repository and HTTP classes to a local fake server, in-memory
// storage and a scripted location source. A test sets the time with at() and, if it needs one, the
// place with placeIn() before start() makes the controller.
class PrayerControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        storage = std::make_shared<testing_support::MemoryStorageProvider>();
        // The helper is given the port of the fake server and a bare pointer to the storage, just
        // as the repository gets a bare pointer to the helper. The fixture's shared pointers keep
        // both alive.
        http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), storage.get());
        repository = std::make_shared<PrayerRepository>(http.get(), storage, http->settings().prayerHost);
        prayer = std::make_shared<PrayerService>(repository);
        notifications = std::make_shared<PrayerNotificationService>(repository);
        geolocation = std::make_shared<FakeGeolocation>();
        location = std::make_shared<LocationService>(geolocation, BuildSettingsObject::local(service.port()));
        serveDay(kDay);
        service.on("GET", "/v1/qibla/*", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"direction", 136.5}}}});
        });
    }
    // The registry lets go of the controller here, while the services, the clock and the fake
    // server it works with still exist. Those members are destroyed only after TearDown.
    void TearDown() override { platform::Registry::instance().reset(); }

    void serveDay(const QJsonObject& timings) {
        // The day is cut from the request path: "/v1/timings/" is 12 characters long, so mid(12,
        // 2) of "/v1/timings/08-03-2026" is "08". The reply is thus dated by the day that was
        // asked for.
        service.on("GET", "/v1/timings/*", [timings](const FakeRequest& r) {
            return FakeResponse::json(answer(timings, QString::fromLatin1(r.rawPath.mid(12, 2))));
        });
    }
    void placeIn(const PrayerLocation& place) { repository->saveLocation(place); }

    // A controller made and started as the binding does, its first load ended.
    PrayerController* start(bool waitForLoad = true) {
        auto made = std::make_shared<PrayerController>(prayer, location,
                                                       [this] {
                                                           // The controller owns the player, and the fixture
                                                           // keeps a bare pointer for looking into it. That
                                                           // pointer stays null until the controller calls this
                                                           // factory and is valid only while the player lives.
                                                           auto p = std::make_unique<testing_support::FakeAudioPlayer>();
                                                           player = p.get();
                                                           return std::unique_ptr<platform::audio::AudioPlayer>(std::move(p));
                                                       },
                                                       notifications);
        controller = platform::Registry::instance().put<PrayerController>(made);
        if (waitForLoad) settle();
        return controller;
    }
    // Passes at once when no load is running, so it is a barrier only after a step that has
    // already begun one.
    void settle() {
        EXPECT_TRUE(FakeService::waitUntil([this] { return !controller->loading.peek(); }));
    }
    void at(const char* utc) {
        // The scope must end before the clock it was made from is replaced. Ending it first also
        // keeps the old scope from being closed after the new one has been installed.
        scoped.reset();
        clock = std::make_unique<platform::VirtualClock>(QDateTime::fromString(utc, Qt::ISODate));
        scoped = std::make_unique<platform::ScopedClock>(*clock);
    }

    FakeService service;
    std::shared_ptr<testing_support::MemoryStorageProvider> storage;
    std::shared_ptr<HttpHelperImpl> http;
    std::shared_ptr<PrayerRepository> repository;
    std::shared_ptr<PrayerService> prayer;
    std::shared_ptr<PrayerNotificationService> notifications;
    std::shared_ptr<FakeGeolocation> geolocation;
    std::shared_ptr<LocationService> location;
    std::unique_ptr<platform::VirtualClock> clock;
    // Declared after clock, so it is destroyed first and never outlives the clock it refers to.
    std::unique_ptr<platform::ScopedClock> scoped;
    // A bare pointer into the registry. After a registry reset it must not be used until start()
    // has set it again.
    PrayerController* controller = nullptr;
    testing_support::FakeAudioPlayer* player = nullptr;
};

// Both places are picked by their position in the table, so reordering kPrayerCities changes what
// many tests run on.
const PrayerLocation& damascus() { return kPrayerCities[0]; }
const PrayerLocation& mecca() { return kPrayerCities[14]; }

}  // namespace

TEST_F(PrayerControllerTest, NextPrayerAndCountdownAsATable) {
    struct Case {
        const char* what;
        const char* utc;  // Mecca is UTC+3
        const char* next;
        std::chrono::milliseconds left;
    };
    // Three hours are added to reach Mecca's clock. 18:00Z is 21:00, past Isha, and 04:30 is 7 h
    // 30 min away. 09:05Z is 12:05, Dhuhr itself, which no longer counts as next, so Asr at 15:30
    // is 3 h 25 min away. 02:00Z is 05:00, an hour before sunrise, which counts as an entry of its
    // own. 01:29:30Z is 04:29:30, half a minute before Fajr.
    const Case cases[] = {
        {"after Isha: tomorrow's Fajr", "2026-03-07T18:00:00Z", "Fajr", 7h + 30min},
        {"exactly at Dhuhr: Asr is next", "2026-03-07T09:05:00Z", "Asr", 3h + 25min},
        {"between Fajr and sunrise", "2026-03-07T02:00:00Z", "Sunrise", 1h},
        {"before Fajr", "2026-03-07T01:29:30Z", "Fajr", 30s},
    };
    placeIn(mecca());
    for (const Case& c : cases) {
        at(c.utc);
        start();
        EXPECT_EQ(controller->nextPrayer.peek(), QString(c.next)) << c.what;
        EXPECT_EQ(controller->remaining.peek(), c.left) << c.what;
        // One tick must take exactly one second off, so the expectation also ties kTickMs to a
        // second.
        clock->advance(PrayerController::kTickMs);
        EXPECT_EQ(controller->remaining.peek(), c.left - 1s) << c.what;
        // The controller goes before the next round's at() replaces the clock it has been ticking
        // on, and the next start() puts a fresh one.
        platform::Registry::instance().reset();
    }
}

TEST_F(PrayerControllerTest, UnreadableTimesAreSkippedAndWithoutFajrThereIsNoNext) {
    at("2026-03-07T18:00:00Z");
    placeIn(damascus());
    // At this hour Isha has passed in Damascus, so the next prayer could only be tomorrow's Fajr.
    // That is unreadable here, which leaves no next prayer and a countdown of zero.
    serveDay({{"Fajr", "--:--"}, {"Sunrise", "6"}, {"Dhuhr", "xx:05"}, {"Isha", "19:40"}});
    start();
    EXPECT_EQ(controller->nextPrayer.peek(), std::nullopt);
    EXPECT_EQ(controller->remaining.peek(), 0ms);
    platform::Registry::instance().reset();
    // In the morning the same day does have an answer: the unreadable and missing times are passed
    // over, and Isha at 19:40 is the first usable time still ahead.
    at("2026-03-07T05:00:00Z");
    start();
    EXPECT_EQ(controller->nextPrayer.peek(), QString("Isha"));
}

TEST_F(PrayerControllerTest, MeccaOnADeviceInLondonCountsDownOnMeccasClock) {
    ScopedSystemZone london("Europe/London");
    // 09:00 in London is 12:00 in Mecca: Dhuhr at 12:05 is five minutes away, not three hours.
    at("2026-03-07T09:00:00Z");
    placeIn(mecca());
    start();
    EXPECT_EQ(controller->nextPrayer.peek(), QString("Dhuhr"));
    EXPECT_EQ(controller->remaining.peek(), 5min);
    // An assertion, not an expectation, because first() on an empty list is not allowed.
    ASSERT_FALSE(service.requests("GET", "/v1/timings/*").isEmpty());
    EXPECT_EQ(service.requests("GET", "/v1/timings/*").first().rawPath, "/v1/timings/07-03-2026");
}

TEST_F(PrayerControllerTest, MidnightAtThePlaceLoadsTheNewDay) {
    ScopedSystemZone london("Europe/London");
    // 20:59:59 UTC is 23:59:59 in Mecca, still the 7th in London.
    at("2026-03-07T20:59:59Z");
    placeIn(mecca());
    start();
    EXPECT_EQ(service.count("GET", "/v1/timings/07-03-2026"), 1);
    // One second on, it is 00:00:00 on the 8th in Mecca but 21:00 on the 7th in London, so only a
    // date taken at the place can set off this load.
    clock->advance(PrayerController::kTickMs);
    settle();
    EXPECT_EQ(service.count("GET", "/v1/timings/08-03-2026"), 1);
    EXPECT_EQ(controller->today.peek()->gregorian, QString("08/3/2026"));
    // A further tick within the same day must not load again, so the total stays at two: one
    // request for the 7th and one for the 8th.
    clock->advance(PrayerController::kTickMs);
    settle();
    EXPECT_EQ(service.count("GET", "/v1/timings/*"), 2);
}

TEST_F(PrayerControllerTest, AFailedLoadEmptiesTheDayButKeepsTheCountdownAndQibla) {
    at("2026-03-07T09:00:00Z");
    placeIn(damascus());
    start();
    ASSERT_TRUE(controller->today.peek());
    // 136.5 has an exact binary form, so comparing it with == is sound.
    EXPECT_EQ(controller->qibla.peek(), 136.5);
    const auto next = controller->nextPrayer.peek();
    const auto left = controller->remaining.peek();
    // From here both handlers answer 500, replacing the good ones from SetUp, so the second load
    // gets neither times nor a direction.
    service.on("GET", "/v1/timings/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
    service.on("GET", "/v1/qibla/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); });
    // Runs the load to its end, so the checks below need no settle().
    runTask(controller->load());
    EXPECT_FALSE(controller->today.peek());
    EXPECT_EQ(controller->error.peek(), QString("حدث خطأ غير متوقع، إذا استمر الخطأ تواصل مع فريق الدعم"));
    EXPECT_EQ(controller->qibla.peek(), 136.5);
    // Three ticks pass, yet both values must equal those noted before the failure. Without a day's
    // times the countdown stands still; it is neither cleared nor counted on.
    clock->advance(3 * PrayerController::kTickMs);
    EXPECT_EQ(controller->nextPrayer.peek(), next);
    EXPECT_EQ(controller->remaining.peek(), left);
    EXPECT_FALSE(controller->loading.peek());
}

TEST_F(PrayerControllerTest, TheNewestSettingsLoadWins) {
    at("2026-03-07T09:00:00Z");
    placeIn(damascus());
    // The exchanges are held unanswered so that the test decides the order of the replies. The
    // list fills in order of arrival: the load from start() is 0, the one from setMethod() is 1.
    QList<QPointer<FakeExchange>> held;
    service.onDeferred("GET", "/v1/timings/*", [&](FakeExchange* e) { held.append(e); });
    start(false);  // nothing answered: still loading
    controller->setMethod(4);
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 2; }));
    EXPECT_TRUE(held[1]->request().rawQuery.contains("method=4"));
    // The newer request is answered first, with a Fajr of 04:44. The older one follows with 03:33,
    // so a controller that simply took the last reply to arrive would end up on 03:33.
    held[1]->respond(FakeResponse::json(answer({{"Fajr", "04:44"}})));
    ASSERT_TRUE(FakeService::waitUntil([&] { return controller->today.peek().has_value(); }));
    held[0]->respond(FakeResponse::json(answer({{"Fajr", "03:33"}})));
    settle();
    // The condition is never true, so this only keeps events running for 100 ms. A late 03:33 gets
    // the time to do its damage before the check.
    FakeService::waitUntil([] { return false; }, 100);
    EXPECT_EQ(controller->today.peek()->timing("Fajr"), QString("04:44"));
    EXPECT_EQ(repository->method(), 4);
}

TEST_F(PrayerControllerTest, SettersSaveAndReload) {
    at("2026-03-07T09:00:00Z");
    start();
    // No place was saved before start(), so this is the default.
    EXPECT_EQ(controller->location.peek(), damascus());
    controller->setSchool(1);
    // Each setter's load is waited for before the next, which keeps the order of requests plain
    // and makes last() the one that follows setLocation().
    settle();
    controller->setLocation(mecca());
    settle();
    EXPECT_EQ(repository->location(), mecca());
    EXPECT_EQ(repository->school(), 1);
    EXPECT_FALSE(controller->autoLocate.peek());
    // The final request must carry both changes: the school survives the change of place. The raw
    // query is compared, so the slash of the zone appears as %2F.
    const FakeRequest last = service.requests("GET", "/v1/timings/*").last();
    EXPECT_TRUE(last.rawQuery.contains("school=1"));
    EXPECT_TRUE(last.rawQuery.contains("timezonestring=Asia%2FRiyadh"));
}

TEST_F(PrayerControllerTest, LocationOutcomesOfTheAutoLocateSwitch) {
    at("2026-03-07T09:00:00Z");
    // Stored before start(), so the controller comes up with the switch already on.
    storage->setString("prayer_auto_locate", "true");
    start();
    EXPECT_TRUE(controller->autoLocate.peek());
    struct Case {
        const char* what;
        std::function<void(FakeGeolocation&)> script;
        std::optional<LocationFailure> failure;
    };
    // Each script changes only what differs from a working facility. The second leaves
    // afterRequest at denied, so the permission is asked for and refused; the fourth leaves last
    // empty, so a timeout has nothing to fall back on.
    const Case cases[] = {
        {"service off", [](FakeGeolocation& g) { g.enabled = false; }, LocationFailure::serviceDisabled},
        {"refused after asking", [](FakeGeolocation& g) { g.permission = LocationPermission::denied; }, LocationFailure::permissionDenied},
        {"refused for ever", [](FakeGeolocation& g) { g.permission = LocationPermission::deniedForever; },
         LocationFailure::permissionDeniedForever},
        {"late without a last position", [](FakeGeolocation& g) { g.timesOut = true; }, LocationFailure::timeout},
        {"broken", [](FakeGeolocation& g) { g.fails = true; }, LocationFailure::unknown},
    };
    for (const Case& c : cases) {
        *geolocation = FakeGeolocation();
        // The assignment above resets the fake in place, since LocationService shares this very
        // object. A new object would not be seen by it.
        c.script(*geolocation);
        // The previous case left the switch off. Without turning it on again, the check that a
        // failure turns it off would prove nothing.
        controller->autoLocate = true;
        const auto failure = runTask(controller->detectCurrentLocation());
        EXPECT_EQ(failure, c.failure) << c.what;
        EXPECT_FALSE(controller->autoLocate.peek()) << c.what;
        EXPECT_FALSE(controller->locating.peek()) << c.what;
        EXPECT_EQ(controller->location.peek(), damascus()) << c.what;
    }
    EXPECT_EQ(storage->getString("prayer_auto_locate"), QString("false"));
    *geolocation = FakeGeolocation();
    // The fresh fake starts its count at zero, so zero requests afterwards means a permanent
    // refusal is reported without asking again.
    geolocation->permission = LocationPermission::deniedForever;
    runTask(controller->detectCurrentLocation());
    EXPECT_EQ(geolocation->requests, 0);
}

TEST_F(PrayerControllerTest, ADevicePositionWithoutAPlaceNameTakesTheNearestCity) {
    ScopedSystemZone here("Asia/Amman");
    at("2026-03-07T09:00:00Z");
    start();
    // The lookup of a place name answers 404, which leaves the table of cities as the source of
    // the name.
    service.on("GET", "/reverse", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"error", "none"}}, 404); });
    // The same timeout as in the table of failures, but with a last known position. That position
    // is used and no failure is returned.
    geolocation->timesOut = true;
    geolocation->last = DevicePosition{31.95, 35.93};
    EXPECT_EQ(runTask(controller->detectCurrentLocation()), std::nullopt);
    const PrayerLocation now = controller->location.peek();
    EXPECT_EQ(now.name, QString("عمّان"));
    EXPECT_EQ(now.country, QString("الأردن"));
    // The name comes from the nearest city, while the coordinates are those of the device
    // position. The request below sends them too.
    EXPECT_DOUBLE_EQ(now.latitude, 31.95);
    EXPECT_EQ(now.timezone, QString("Asia/Amman"));
    EXPECT_TRUE(controller->autoLocate.peek());
    EXPECT_EQ(repository->location(), now);
    settle();
    EXPECT_TRUE(service.requests("GET", "/v1/timings/*").last().rawQuery.startsWith("latitude=31.95&longitude=35.93"));
}

TEST_F(PrayerControllerTest, PrayerSwitchesMoveToTheEndAndAreSaved) {
    at("2026-03-07T09:00:00Z");
    start();
    runTask(controller->toggleNotifications(true));
    // Switching off takes Fajr out of the list and switching on appends it, so it comes back last
    // and not in its place in the day. The list comparison depends on that order.
    runTask(controller->togglePrayerNotification("Fajr", false));
    runTask(controller->togglePrayerNotification("Fajr", true));
    EXPECT_EQ(controller->notifications.peek().prayers, (QStringList{"Dhuhr", "Asr", "Maghrib", "Isha", "Fajr"}));
    EXPECT_TRUE(repository->notificationSettings().enabled);
    EXPECT_EQ(repository->notificationSettings().prayers.last(), QString("Fajr"));
}

TEST_F(PrayerControllerTest, AdhanPreviewStartsSwitchesAndStops) {
    at("2026-03-07T09:00:00Z");
    start();
    const QString first = kAdhans[0].idText(), second = kAdhans[1].idText();
    runTask(controller->previewReciter(first));
    // Guards every use of player below, which is null until the controller has asked for one.
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(controller->previewingId.peek(), first);
    ASSERT_EQ(player->loads.size(), 1);
    EXPECT_TRUE(player->loads[0].sources[0].url.toLocalFile().endsWith("assets/adhans/adhan_" + first + ".mp3"));
    EXPECT_EQ(player->loads[0].sources[0].item.id, "adhan_" + first);
    EXPECT_EQ(player->loads[0].sources[0].item.title, QString("معاينة الأذان"));
    EXPECT_EQ(player->playCalls, 1);
    // Thirty seconds of virtual time bring the progress to about a half, so the preview counts as
    // one minute long here.
    clock->advance(30000);
    EXPECT_NEAR(controller->previewProgress.peek(), 0.5, 0.01);
    runTask(controller->previewReciter(second));  // switches without a stop in between
    EXPECT_EQ(controller->previewingId.peek(), second);
    EXPECT_EQ(controller->notifications.peek().reciterId, second);
    // Both loads are counted on the same fake, which shows that switching reuses the player and
    // does not make another.
    EXPECT_EQ(player->loads.size(), 2);
    runTask(controller->previewReciter(second));  // the playing one: stops
    EXPECT_EQ(controller->previewingId.peek(), std::nullopt);
    EXPECT_EQ(controller->previewProgress.peek(), 0.0);
    runTask(controller->previewReciter(first));
    // Lets the call run out by itself. The wait's result is not used, because the expectation
    // after it checks the same state.
    player->finishItem();
    FakeService::waitUntil([this] { return !controller->previewingId.peek(); }, 1000);
    EXPECT_EQ(controller->previewingId.peek(), std::nullopt);
    runTask(controller->previewReciter(first));
    // Choosing "silent" is a choice without a sound: it ends the running preview and is still
    // saved as the reciter.
    runTask(controller->previewReciter("silent"));
    EXPECT_EQ(controller->previewingId.peek(), std::nullopt);
    EXPECT_EQ(controller->notifications.peek().reciterId, QString("silent"));
    // Makes the next load fail. The preview must then not be left marked as playing.
    player->failLoads = 1;
    runTask(controller->previewReciter(first));
    EXPECT_EQ(controller->previewingId.peek(), std::nullopt);
}

TEST_F(PrayerControllerTest, TheTickerRunsUntilTheControllerCloses) {
    at("2026-03-07T09:00:00Z");
    placeIn(damascus());
    start();
    const auto left = controller->remaining.peek();
    clock->advance(5 * PrayerController::kTickMs);
    EXPECT_EQ(controller->remaining.peek(), left - 5s);
    // A shared pointer keeps the controller alive past its removal, so its countdown can still be
    // read. If it stands still now, the ticker has stopped and the object has not merely gone.
    auto kept = platform::Registry::instance().findShared<PrayerController>();
    platform::Registry::instance().remove<PrayerController>({}, true);
    clock->advance(5 * PrayerController::kTickMs);
    EXPECT_EQ(kept->remaining.peek(), left - 5s);
}

TEST_F(PrayerControllerTest, RemainingFollowsOnlyWhileShownUnlessFrozen) {
    at("2026-03-07T09:00:00Z");
    placeIn(damascus());
    start();
    // Not shown yet, so the label inside it is hidden too and the follower starts in its idle
    // state.
    QWidget page;
    auto* label = new QLabel(&page);
    int builds = 0;
    auto* live = new PrayerRemaining(label, [&](std::chrono::milliseconds left) {
        ++builds;
        label->setText(formatCountdown(left));
    });
    QStringList frozenTexts;
    // The last argument fixes the value at zero. Its callback writes to a list and not to the
    // label, so the label's text comes from the live follower alone.
    new PrayerRemaining(label, [&](std::chrono::milliseconds left) { frozenTexts << formatCountdown(left); }, 0ms);
    EXPECT_EQ(label->text(), formatCountdown(controller->remaining.peek()));
    clock->advance(3 * PrayerController::kTickMs);
    EXPECT_EQ(builds, 1);  // hidden: no rebuilds
    page.show();
    EXPECT_EQ(builds, 2);  // shown: catches up at once
    // While visible, each tick brings one rebuild, so the count goes from 2 to 3.
    clock->advance(PrayerController::kTickMs);
    EXPECT_EQ(builds, 3);
    EXPECT_EQ(live->value(), controller->remaining.peek());
    EXPECT_EQ(label->text(), formatCountdown(controller->remaining.peek()));
    // One text in all: neither the four ticks nor showing the page calls the frozen one again.
    EXPECT_EQ(frozenTexts, QStringList{"00:00:00"});
}

TEST(PrayerTextTest, TwelveHourTimesAndDigits) {
    struct Case {
        std::optional<QString> in;
        const char* out;
    };
    // Hours from 13 lose 12 (13:05 becomes 1:05) and hour 0 becomes 12. A short minute is padded
    // and seconds are dropped. Text that is not a time of day, such as 25:70 or -1:30, comes back
    // unchanged, and a missing value gives an empty string.
    for (const Case& c : {Case{"13:05", "1:05 م"}, Case{"00:15", "12:15 ص"}, Case{"12:00", "12:00 م"}, Case{"05:30", "5:30 ص"},
                          Case{"9:7", "9:07 ص"}, Case{"05:30:45", "5:30 ص"}, Case{"", ""}, Case{"0515", "0515"},
                          Case{"--:--", "--:--"}, Case{std::nullopt, ""}, Case{"23:59", "11:59 م"},
                          Case{"25:70", "25:70"}, Case{"-1:30", "-1:30"}})
        EXPECT_EQ(formatTime12(c.in), QString::fromUtf8(c.out)) << c.in.value_or("null").toStdString();
    EXPECT_EQ(toArabicDigits("16 صفر 1448 هـ"), QString("١٦ صفر ١٤٤٨ هـ"));
    EXPECT_EQ(toArabicDigits("بلا أرقام"), QString("بلا أرقام"));
    // Part seconds are cut, not rounded, so 9.9 s shows as 09. Hours run on past 24 without
    // wrapping, and a negative span shows as zero.
    EXPECT_EQ(formatCountdown(3h + 7min + 9s + 900ms), QString("03:07:09"));
    EXPECT_EQ(formatCountdown(26h), QString("26:00:00"));
    EXPECT_EQ(formatCountdown(-5s), QString("00:00:00"));
}

TEST(PrayerTextTest, IconsByKeyAndAccentsByTheme) {
    EXPECT_TRUE(prayerIconPath("Fajr").endsWith("sun-moon.svg"));
    EXPECT_TRUE(prayerIconPath("fajr").endsWith("moon.svg"));
    // Needed because "sun-moon.svg" also ends in "moon.svg", so the line above would pass for the
    // wrong icon. The keys differ only in the case of the first letter.
    EXPECT_FALSE(prayerIconPath("fajr").endsWith("sun-moon.svg"));
    EXPECT_TRUE(prayerIconPath("Maghrib").endsWith("sunset.svg"));
    for (const Prayer& p : kPrayers) {
        EXPECT_FALSE(prayerIcon(p.keyText(), Qt::black, 24).isNull()) << p.key;
    }
    // The test sets no theme, so either accent is accepted.
    EXPECT_TRUE(prayerAccent() == QColor(0x7A, 0x5A, 0xF8) || prayerAccent() == QColor(0x96, 0x78, 0xFF));
}

TEST_F(PrayerControllerTest, TheShippedCallPlaysThroughTheRealPlayer) {
    scoped.reset();  // real time: the engine plays in real time
    // start() is not used because it would put the fake player in. The factory here allows the
    // folder of the calls as a source and picks mpv's "null" output, which needs no sound device.
    auto made = std::make_shared<PrayerController>(prayer, location,
                                                   [] {
                                                       platform::audio::SourcePolicy policy;
                                                       policy.allowedRoots << QDir(app::assetPath("assets/adhans")).absolutePath();
                                                       return std::unique_ptr<platform::audio::AudioPlayer>(
                                                           std::make_unique<platform::audio::MpvAudioPlayer>(
                                                               platform::audio::MpvAudioPlayer::Options{policy, QStringLiteral("null")}));
                                                   },
                                                   notifications);
    controller = platform::Registry::instance().put<PrayerController>(made);
    const QString id = kAdhans[0].idText();
    ASSERT_TRUE(QFile::exists(app::assetPath(kAdhans[0].assetPath()))) << "the generated call is missing";
    runTask(controller->previewReciter(id));
    // The skip stands before the next assertion, since without the engine nothing could be
    // previewing. It comes after previewReciter(), whose run the player check relies on.
    if (!controller->previewPlayer() || !controller->previewPlayer()->isAvailable()) GTEST_SKIP() << "libmpv is not available";
    ASSERT_EQ(controller->previewingId.peek(), id) << "the call did not load";
    // Up to eight seconds of real time for the progress to pass 5 %. The length is read
    // afterwards, and an unknown one counts as 0 and fails.
    EXPECT_TRUE(FakeService::waitUntil([this] { return controller->previewProgress.peek() > 0.05; }, 8000));
    EXPECT_TRUE(controller->previewPlayer()->duration().value_or(0) > 2000);
    runTask(controller->stopPreview());
    EXPECT_EQ(controller->previewingId.peek(), std::nullopt);
    EXPECT_FALSE(controller->previewPlayer()->playing());
}

TEST_F(PrayerControllerTest, WithoutTheServiceTheQiblaIsTheDevicesOwnBearingOfThePlace) {
    const struct {
        const char* name;
        std::function<void(FakeService&)> down;
    } outages[] = {
        {"503", [](FakeService& s) {
             s.on("GET", "/v1/qibla/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 503); });
         }},
        {"unreachable", [](FakeService& s) {
             // The connection is dropped without any reply, so this case fails in transport where
             // the other gets an HTTP status.
             s.onDeferred("GET", "/v1/qibla/*", [](testing_support::FakeExchange* x) { x->abort(); });
         }},
    };
    for (const auto& outage : outages) {
        SCOPED_TRACE(outage.name);
        at("2026-03-07T09:00:00Z");
        placeIn(damascus());
        outage.down(service);
        PrayerController* c = start();
        ASSERT_TRUE(c->qibla.peek());
        EXPECT_NEAR(*c->qibla.peek(), qiblaBearing(damascus().latitude, damascus().longitude), 1e-9);
        // Zero would be a believable direction, due north, so a value merely left at its default
        // must not pass for a bearing.
        EXPECT_NE(*c->qibla.peek(), 0.0);
        // Another place while the service is still down: that place's bearing, not the last one.
        c->setLocation(mecca());
        // setLocation() already begins a load. This one is newer and is run to its end, so the
        // value read next belongs to the new place.
        runTask(c->load());
        EXPECT_NEAR(*c->qibla.peek(), qiblaBearing(mecca().latitude, mecca().longitude), 1e-9);
        // The service back: its answer wins.
        service.on("GET", "/v1/qibla/*", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"direction", 136.5}}}});
        });
        runTask(c->load());
        EXPECT_EQ(c->qibla.peek(), 136.5);
        // The controller must be gone before the next round's at() replaces the clock, and the
        // pointer is cleared so that it does not dangle.
        platform::Registry::instance().reset();
        controller = nullptr;
    }
}
