/*
 * Builds and tears down the surroundings the prayer screen tests run in: routes on a local fake
 * HTTP service, memory storage, a virtual clock and a right-to-left navigator. SetUp fills the
 * global registry with the repository and the services, and controller() later makes the
 * controller from them, so a test can first change a route, the clock or the location. Moving the
 * clock replaces it, so the tests do that before they ask for a controller. The registry and the
 * theme are shared by the whole process, which is why SetUp starts with a reset and TearDown puts
 * both back.
 */
#pragma once
// The prayer screens on a navigator, a virtual clock and the fake service (timings, qibla,
// reverse geocoding and map tiles all on 127.0.0.1), with a scripted location facility.

#include "app/data/models/prayer_cities.model.h"
#include "app/data/repositories/prayer.repository.h"
#include "app/data/services/prayer.service.h"
#include "app/data/services/prayer_notification.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/prayer/controllers/prayer.controller.h"
#include "platform/navigation/nav_root.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/fake_audio_player.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

namespace prayer_testing {

using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

// Puts the timings into the nested answer the repository reads. The date block is fixed at 7 March
// 2026, whatever day a request asks for, so moving the clock does not change it.
inline QJsonObject dayAnswer(const QJsonObject& timings) {
    const QJsonObject hijri{{"day", "16"}, {"month", QJsonObject{{"ar", "صفر"}}}, {"year", "1448"}};
    const QJsonObject gregorian{{"day", "07"}, {"month", QJsonObject{{"number", 3}}}, {"year", "2026"}};
    return {{"data", QJsonObject{{"timings", timings}, {"date", QJsonObject{{"hijri", hijri}, {"gregorian", gregorian}}}}}};
}

// One shared day for the tests. Dhuhr at 12:28 with the default clock at 12:00 in Mecca leaves the
// 28 minutes that the card tests expect.
inline const QJsonObject& meccaDay() {
    static const QJsonObject day{{"Fajr", "05:12 (+03)"}, {"Sunrise", "06:30 (+03)"}, {"Dhuhr", "12:28 (+03)"},
                                 {"Asr", "15:48 (+03)"},  {"Maghrib", "18:26 (+03)"}, {"Isha", "19:56 (+03)"}};
    return day;
}

// Types text into a widget key by key (QTest's key helpers take Latin letters only).
inline void typeText(QWidget* target, const QString& text) {
    // Each key event carries key code 0 and the character as its text, so a field takes the text
    // and no shortcut matches. sendEvent delivers before it returns, so the events can live on the
    // stack.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// Permission is granted on every call, so the two public fields alone decide how a lookup ends.
// With no position set, the current position times out and the last known one is empty too.
class GeolocationScript final : public app::GeolocationSource {
public:
    bool enabled = true;
    std::optional<app::DevicePosition> position;
    QCoro::Task<bool> isLocationServiceEnabled() override { co_return enabled; }
    QCoro::Task<app::LocationPermission> checkPermission() override { co_return app::LocationPermission::whileInUse; }
    QCoro::Task<app::LocationPermission> requestPermission() override { co_return app::LocationPermission::whileInUse; }
    QCoro::Task<app::DevicePosition> currentPosition(int) override {
        // Thrown inside the coroutine, so it reaches the code that awaits the task. The requested
        // time limit is ignored and the failure comes without a wait.
        if (!position) throw app::LocationTimeoutError("none");
        co_return *position;
    }
    QCoro::Task<std::optional<app::DevicePosition>> lastKnownPosition() override { co_return std::nullopt; }
};

class PrayerScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& r = platform::Registry::instance();
        r.reset();
        app::AppTheme::loadFonts();
        app::AppTheme::instance().install();
        app::AppTheme::instance().transitionMs = 0;
        app::AppTheme::instance().mode = app::ThemeMode::light;
        // 09:00 UTC is 12:00 in Mecca: Dhuhr is next.
        at("2026-03-07T09:00:00Z");
        storage = std::make_shared<testing_support::MemoryStorageProvider>();
        settings = app::BuildSettingsObject::local(service.port());
        // The helper gets a raw pointer to the storage, and the repository one to the helper. The
        // members are declared in the order storage, http, repository, so they are destroyed the
        // other way round and no pointer outlives its target.
        http = std::make_shared<app::HttpHelperImpl>(settings, storage.get());
        repository = std::make_shared<app::PrayerRepository>(http.get(), storage, settings.prayerHost);
        repository->saveLocation(app::kPrayerCities[14]);
        r.put(std::make_shared<app::PrayerService>(repository));
        r.put(repository);
        r.put(std::make_shared<app::PrayerNotificationService>(repository));
        geolocation = std::make_shared<GeolocationScript>();
        // Registered under the interface type, so a lookup of the location source finds the
        // script.
        r.put<app::GeolocationSource>(geolocation);
        serveDay(meccaDay());
        service.on("GET", "/v1/qibla/*", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"direction", 136.5}}}});
        });
        serveReverse(QJsonObject{{"address", QJsonObject{{"city", "حي الشفا"}, {"country", "السعودية"}}}});
        const QByteArray tile = pngTile();
        // The tile is encoded once and copied into the handler. Paths such as /v1/timings start
        // with /v and do not match this pattern.
        service.on("GET", "/1*", [tile](const FakeRequest&) { return FakeResponse::text(tile, 200, "image/png"); });
        root = std::make_unique<platform::NavRoot>();
        root->setLayoutDirection(Qt::RightToLeft);
        root->resize(420, 860);
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes({navtest::page("/main")});
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        navtest::settle();
    }
    void TearDown() override {
        navtest::settle();
        // The screens go first, while the registry still holds the controller and services they
        // use. The clock is released last, after everything that may have timers on it.
        root.reset();
        navtest::settle();
        platform::Registry::instance().reset();
        app::AppTheme::instance().mode = app::ThemeMode::light;
        scoped.reset();
    }

    void at(const char* utc) {
        // The scoped clock refers to *clock, so it has to go before the assignment below destroys
        // the old clock.
        scoped.reset();
        clock = std::make_unique<platform::VirtualClock>(QDateTime::fromString(utc, Qt::ISODate));
        scoped = std::make_unique<platform::ScopedClock>(*clock);
    }
    void serveDay(const QJsonObject& timings) {
        // The timings are captured by value because the handler runs long after this call returns.
        // Calling this again replaces the earlier route, which the retry test relies on.
        service.on("GET", "/v1/timings/*", [timings](const FakeRequest&) { return FakeResponse::json(dayAnswer(timings)); });
    }
    void serveReverse(const QJsonObject& answer, int status = 200) {
        service.on("GET", "/reverse", [answer, status](const FakeRequest&) { return FakeResponse::json(answer, status); });
    }
    static QByteArray pngTile() {
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(QColor(0xAA, 0xD3, 0xDF));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // The controller as the main shell's binding makes it, with a scripted preview player.
    app::PrayerController* controller(bool waitForLoad = true) {
        auto& r = platform::Registry::instance();
        // Made once and then shared: later calls return the same controller. A test that needs a
        // fresh one, for example after at(), removes it from the registry first.
        if (!r.isRegistered<app::PrayerController>()) {
            auto location = std::make_shared<app::LocationService>(geolocation, settings);
            auto made = std::make_shared<app::PrayerController>(
                r.findShared<app::PrayerService>(), location,
                [this] {
                    auto p = std::make_unique<testing_support::FakeAudioPlayer>();
                    // Ownership moves to the controller and this raw pointer stays for the test to
                    // look at. It is null until the controller asks for a player, and is valid
                    // only while that player lives.
                    player = p.get();
                    return std::unique_ptr<platform::audio::AudioPlayer>(std::move(p));
                },
                r.findShared<app::PrayerNotificationService>());
            r.put<app::PrayerController>(made);
        }
        auto* c = r.find<app::PrayerController>();
        // Waits for the load to end, not to succeed, so a 500 answer gets through here as well.
        // Pass false to get the controller while its request is still open.
        if (waitForLoad) { EXPECT_TRUE(FakeService::waitUntil([c] { return !c->loading.peek(); })); }
        return c;
    }
    void resize(int w, int h) {
        root->resize(w, h);
        navtest::settle();
    }
    QStringList snackMessages() {
        QStringList out;
        navtest::settle();
        // Reads and closes one bar at a time, settling in between so a queued bar can come up. The
        // bars are used up: a second call returns just what was shown since.
        while (QWidget* bar = root->nav().currentSnackBar()) {
            for (QLabel* l : bar->findChildren<QLabel*>())
                if (!l->text().isEmpty()) out << l->text();
            root->nav().closeSnackBar();
            navtest::settle();
        }
        return out;
    }

    FakeService service;
    std::shared_ptr<testing_support::MemoryStorageProvider> storage;
    app::BuildSettingsObject settings;
    std::shared_ptr<app::HttpHelperImpl> http;
    std::shared_ptr<app::PrayerRepository> repository;
    std::shared_ptr<GeolocationScript> geolocation;
    std::unique_ptr<platform::VirtualClock> clock;
    std::unique_ptr<platform::ScopedClock> scoped;
    std::unique_ptr<platform::NavRoot> root;
    testing_support::FakeAudioPlayer* player = nullptr;
};

}  // namespace prayer_testing
