// LocationService: the five outcomes of a position request over the geolocation channel (with a
// scripted native side), and reverse geocoding against the fake service (query order, the
// User-Agent, no token, 404, bodies that are not JSON, the 10-second limit, address members).
#include "app/data/models/prayer.model.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/services/location.service.h"
#include "engine/channels.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/support/async.h"
#include "tests/support/child_test.h"
#include "tests/support/fake_service.h"

#include <QJsonObject>

#include <gtest/gtest.h>

using namespace app;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// The native end of the geolocation channel, answering as scripted.
struct ScriptedPlugin {
    // The handler captures this, so the plugin must stay at the address where it was built; each
    // case builds its own next to a fresh hub.
    explicit ScriptedPlugin(engine::MessageHub& hub) : channel(hub.nativeEnd(), "tavrel/geolocation") {
        channel.setMethodCallHandler([this](const engine::MethodCall& call, engine::MethodReply reply) {
            calls << call.method;
            if (call.method == "isLocationServiceEnabled") return reply.success(enabled);
            if (call.method == "checkPermission") return reply.success(permission);
            if (call.method == "requestPermission") return reply.success(afterRequest);
            if (call.method == "getLastKnownPosition") return reply.success(last);
            if (call.method == "getCurrentPosition") {
                timeLimit = call.argument("timeLimitMs").toInt();
                // A non-empty positionError fails the request with that code. Otherwise the answer
                // is the fixed position 21.42, 39.82, which the granted cases expect.
                if (!positionError.isEmpty()) return reply.error(positionError, "scripted");
                return reply.success(QVariantMap{{"latitude", 21.42}, {"longitude", 39.82}, {"accuracy", 5.0}});
            }
            reply.notImplemented();
        });
    }
    engine::MethodChannel channel;
    QStringList calls;
    // The defaults describe a device with the service on and permission granted, so a script
    // changes only what its case is about and the "granted" case needs no script at all.
    bool enabled = true;
    QString permission = "whileInUse";
    // Read only when requestPermission arrives, so it has no effect unless a script also sets
    // permission to something that makes the service ask.
    QString afterRequest = "denied";
    QString positionError;
    // An invalid QVariant by default, which is how the plugin says that there is no last known
    // position.
    QVariant last;
    // Stays 0 until getCurrentPosition arrives, so it means something only when that call is
    // recorded in calls.
    int timeLimit = 0;
};

}  // namespace

// A timeout is not final when the plugin knows an earlier position: with 1.5, 2.5 stored the late
// case succeeds with those coordinates, and without them it ends as the timeout failure. An error
// code such as position_unavailable, with no last position set, ends as unknown.
TEST(LocationServiceTest, FiveOutcomesOfAPositionRequest) {
    struct Case {
        const char* what;
        std::function<void(ScriptedPlugin&)> script;
        // Exactly one of failure and position is filled in per case; the loop branches on failure
        // and dereferences position otherwise.
        std::optional<LocationFailure> failure;
        std::optional<DevicePosition> position;
    };
    const Case cases[] = {
        {"service off", [](ScriptedPlugin& p) { p.enabled = false; }, LocationFailure::serviceDisabled, {}},
        {"denied after asking once", [](ScriptedPlugin& p) { p.permission = "denied"; }, LocationFailure::permissionDenied, {}},
        {"granted after asking", [](ScriptedPlugin& p) { p.permission = "denied"; p.afterRequest = "always"; }, {}, DevicePosition{21.42, 39.82}},
        {"denied for ever", [](ScriptedPlugin& p) { p.permission = "deniedForever"; }, LocationFailure::permissionDeniedForever, {}},
        {"late, no last position", [](ScriptedPlugin& p) { p.positionError = "timeout"; }, LocationFailure::timeout, {}},
        {"late, last position", [](ScriptedPlugin& p) { p.positionError = "timeout"; p.last = QVariantMap{{"latitude", 1.5}, {"longitude", 2.5}}; },
         {}, DevicePosition{1.5, 2.5}},
        {"unreadable", [](ScriptedPlugin& p) { p.positionError = "position_unavailable"; }, LocationFailure::unknown, {}},
        {"granted", [](ScriptedPlugin&) {}, {}, DevicePosition{21.42, 39.82}},
    };
    for (const Case& c : cases) {
        engine::MessageHub hub;
        ScriptedPlugin plugin(hub);
        // Must run before the request, because the handler reads the plugin's fields at the moment
        // each call arrives.
        c.script(plugin);
        LocationService service(std::make_shared<ChannelGeolocationSource>(hub.appEnd()), BuildSettingsObject::local(1));
        const auto result = runTask(service.currentPosition());
        if (c.failure) {
            // ASSERT and not EXPECT, so that error() is not read from a result that holds a
            // position.
            ASSERT_FALSE(result) << c.what;
            EXPECT_EQ(result.error(), *c.failure) << c.what;
        } else {
            ASSERT_TRUE(result) << c.what;
            EXPECT_EQ(*result, *c.position) << c.what;
        }
        // A permanent refusal has to be reported without asking the user again.
        if (QString(c.what) == "denied for ever") { EXPECT_FALSE(plugin.calls.contains("requestPermission")); }
        // The guard skips the cases that ended before a position was requested, where timeLimit is
        // still 0.
        if (plugin.calls.contains("getCurrentPosition")) { EXPECT_EQ(plugin.timeLimit, 15000) << c.what; }
    }
    // Without a geolocation source the service reports the same failure as a device whose location
    // service is off.
    LocationService none(nullptr, BuildSettingsObject::local(1));
    EXPECT_EQ(runTask(none.currentPosition()).error(), LocationFailure::serviceDisabled);
    EXPECT_EQ(locationFailureMessage(LocationFailure::serviceDisabled),
              QString("خدمة الموقع غير مُفعّلة على جهازك، فعّلها ثم أعد المحاولة"));
    EXPECT_EQ(locationFailureMessage(LocationFailure::unknown), QString("تعذّر تحديد موقعك"));
}

TEST(LocationServiceTest, ReverseGeocodingAsksInOrderWithItsOwnAgentAndNoToken) {
    FakeService fake;
    fake.on("GET", "/reverse", [](const FakeRequest&) {
        // Both a town and a city are given, so the expected name also shows that the city wins.
        return FakeResponse::json(QJsonObject{{"address", QJsonObject{{"town", "بلدة"}, {"city", "مدينة"}, {"country", "بلد"}}}});
    });
    LocationService service(nullptr, BuildSettingsObject::local(fake.port()));
    const auto place = runTask(service.reverseGeocode(36.0, -0.1278));
    ASSERT_TRUE(place);
    EXPECT_EQ(place->name, QString("مدينة"));
    EXPECT_EQ(place->country, QString("بلد"));
    ASSERT_EQ(fake.requests().size(), 1);
    const FakeRequest& r = fake.requests().first();
    // Compared undecoded, so the number texts count as well as the order: the whole number 36 must
    // go out as 36.0.
    EXPECT_EQ(r.rawQuery, "lat=36.0&lon=-0.1278&format=jsonv2&accept-language=ar&zoom=10");
    EXPECT_EQ(r.header("User-Agent"), "TavrelApp/1.0 (prayer-times)");
    EXPECT_FALSE(r.hasHeader("Authorization"));
}

// Each unusable answer ends as nullopt and not as an error the caller has to handle. The 404 body
// holds a usable city, so nothing but the status can reject it.
TEST(LocationServiceTest, ReverseGeocodingGivesNothingOnEveryProblem) {
    struct Case {
        const char* what;
        FakeResponse response;
    };
    const Case cases[] = {
        {"404", FakeResponse::json(QJsonObject{{"address", QJsonObject{{"city", "x"}}}}, 404)},
        {"not json", FakeResponse::text("<html>busy</html>", 200, "text/html")},
        {"a list", FakeResponse::json(QJsonArray{1})},
        {"address a text", FakeResponse::json(QJsonObject{{"address", "x"}})},
        {"no address", FakeResponse::json(QJsonObject{{"display_name", "x"}})},
        {"city a list", FakeResponse::json(QJsonObject{{"address", QJsonObject{{"city", QJsonArray{}}}}})},
    };
    for (const Case& c : cases) {
        FakeService fake;
        // Captured by value below, so the handler owns its answer and does not depend on the loop
        // variable.
        const FakeResponse response = c.response;
        fake.on("GET", "/reverse", [response](const FakeRequest&) { return response; });
        LocationService service(nullptr, BuildSettingsObject::local(fake.port()));
        EXPECT_EQ(runTask(service.reverseGeocode(1, 2)), std::nullopt) << c.what;
    }
}

TEST(LocationServiceTest, ReverseGeocodingGivesUpAfterTenSeconds) {
    platform::VirtualClock clock;
    // Put in place before the request starts, so that the limit is measured on the clock the test
    // advances and the ten seconds pass without real waiting.
    platform::ScopedClock scoped(clock);
    FakeService fake;
    // A QPointer turns null when the exchange is deleted, so it cannot dangle.
    QPointer<FakeExchange> held;
    fake.onDeferred("GET", "/reverse", [&](FakeExchange* e) { held = e; });
    LocationService service(nullptr, BuildSettingsObject::local(fake.port()));
    // The outer optional says whether the coroutine has finished, the inner one is its answer: an
    // empty out means still waiting, an out holding nullopt means it gave up.
    std::optional<std::optional<PlaceName>> out;
    auto run = [](LocationService& s, std::optional<std::optional<PlaceName>>& o) -> QCoro::Task<> {
        o = co_await s.reverseGeocode(1, 2);
    };
    auto task = run(service, out);
    // The clock may move only once the request has reached the fake service, so that the limit is
    // tested on a request in flight.
    ASSERT_TRUE(FakeService::waitUntil([&] { return held != nullptr; }));
    clock.advance(LocationService::kGeocodeTimeLimitMs - 1);
    // The condition is never true, so this runs to its limit of 50 and gives a premature end the
    // chance to show before out is checked.
    FakeService::waitUntil([] { return false; }, 50);
    EXPECT_FALSE(out);
    clock.advance(1);
    ASSERT_TRUE(FakeService::waitUntil([&] { return out.has_value(); }));
    EXPECT_EQ(*out, std::nullopt);
}

// Calls the parser directly, with no network. A suburb wins over a county, a null village is
// passed over for the municipality, and a lone country fills both the name and the country.
TEST(LocationServiceTest, AddressMembersInOrder) {
    struct Case {
        const char* body;
        std::optional<PlaceName> place;
    };
    const Case cases[] = {
        {R"({"address":{"state":"ولاية"}})", PlaceName{"ولاية", ""}},
        {R"({"address":{"country":"بلد"}})", PlaceName{"بلد", "بلد"}},
        {R"({"address":{"county":"ناحية","suburb":"حي"}})", PlaceName{"حي", ""}},
        {R"({"address":{"village":null,"municipality":"بلدية"}})", PlaceName{"بلدية", ""}},
        {R"({"address":{}})", std::nullopt},
        {R"({})", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(LocationService::placeFromAnswer(c.body), c.place) << c.body;
}

// The child: started by the test below. The service stays registered to the end, as the prayer
// controller that holds it does, after a place name was asked for.
TEST(LocationServiceChild, EndsRegisteredAfterAPlaceName) {
    // Skips itself in an ordinary run of the suite, so the parent process does not execute the
    // child's part.
    if (!qEnvironmentVariableIsSet("TAVREL_LOCATION_CHILD")) GTEST_SKIP() << "child process only";
    platform::Registry::instance();
    testing_support::exitThreeIfANetworkThreadOutlivesTheApplication();
    FakeService fake;
    fake.on("GET", "/reverse", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"address", QJsonObject{{"city", "مدينة"}}}}); });
    // The test keeps only a raw pointer and the registry holds the service, so it is still
    // registered when the test body ends.
    auto* service = platform::Registry::instance().put<LocationService>(std::make_shared<LocationService>(nullptr, BuildSettingsObject::local(fake.port())));
    // The request has to succeed, or the child would end without having used the network and would
    // prove nothing.
    ASSERT_TRUE(runTask(service->reverseGeocode(1, 2)));
}

// Needs a process of its own, because the behaviour under test happens while the application ends.
// The variable and the test name given here must match the child's guard and its suite and test
// name.
TEST(LocationServiceTest, AServiceKeptToTheEndLeavesNoNetworkThreadRunning) {
    testing_support::expectChildEndsCleanly("TAVREL_LOCATION_CHILD", QStringLiteral("LocationServiceChild.EndsRegisteredAfterAPlaceName"));
}
