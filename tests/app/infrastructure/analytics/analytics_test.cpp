/*
 * Checks how analytics events are cleaned, sent and, when sending fails, logged. The fixture
 * stacks the analytics service on an events service, a repository and an HTTP helper that talks to
 * a fake local service, then puts it in the global registry, where the Track helpers look for it.
 * Tests call an entry point and wait for the POST requests to arrive, because sending finishes
 * later. The registry outlives a single test, so the fixture empties it again.
 */
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/analytics/events.repository.h"
#include "app/infrastructure/analytics/events.service.h"
#include "app/infrastructure/analytics/track.h"

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/navigation/route_names.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "platform/registry/registry.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace app;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

namespace {

class AnalyticsTest : public ::testing::Test {
protected:
    AnalyticsTest()
        : http(BuildSettingsObject::local(service.port()), &storage), repository(&http), events(&repository) {
        service.on("POST", "/v2/events", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 201); });
        platform::Registry::instance().put(std::make_shared<AnalyticsService>(&events));
    }
    // The registered service holds a pointer to events, so it has to leave the registry before the
    // members are destroyed; a destructor body runs ahead of member destruction.
    ~AnalyticsTest() override { platform::Registry::instance().reset(); }

    // The posted events, once n have arrived.
    QList<QJsonObject> posted(int n) {
        // Polls until at least n requests are there. The result can hold more than n, which is why
        // callers also check the size.
        EXPECT_TRUE(FakeService::waitUntil([&] { return service.count("POST", "/v2/events") >= n; }));
        QList<QJsonObject> out;
        for (const auto& r : service.requests("POST", "/v2/events")) out << r.jsonObject();
        return out;
    }

    // Declaration order is construction order: http needs the port of service and the address of
    // storage, repository needs http, and events needs repository.
    FakeService service;
    testing_support::MemoryStorageProvider storage;
    HttpHelperImpl http;
    EventsRepository repository;
    EventsService events;
};

}  // namespace

TEST(AnalyticsSanitize, DropsNullAndEmptyAndCutsLongTexts) {
    // The two long texts sit on either side of the limit: 100 characters pass unchanged, 101 are
    // cut to 100. Zero and false count as values and stay. Lists become one text, so an empty list
    // ends up as [] instead of being dropped.
    const QVariantMap cleaned = AnalyticsService::sanitizeProperties(QVariantMap{
        {"null", QVariant()},
        {"empty", QString("")},
        {"zero", 0},
        {"false", false},
        {"real", 2.5},
        {"t100", QString(100, u'a')},
        {"t101", QString(101, u'b')},
        {"list", QVariantList{1, "x"}},
        {"strings", QStringList{"a", "b"}},
        {"emptyList", QVariantList{}},
    });
    EXPECT_FALSE(cleaned.contains("null"));
    EXPECT_FALSE(cleaned.contains("empty"));
    EXPECT_EQ(cleaned.value("zero"), QVariant(0));
    EXPECT_EQ(cleaned.value("false"), QVariant(false));
    EXPECT_EQ(cleaned.value("real"), QVariant(2.5));
    EXPECT_EQ(cleaned.value("t100").toString(), QString(100, u'a'));
    EXPECT_EQ(cleaned.value("t101").toString(), QString(100, u'b'));
    EXPECT_EQ(cleaned.value("list").toString(), "[1, x]");
    EXPECT_EQ(cleaned.value("strings").toString(), "[a, b]");
    EXPECT_EQ(cleaned.value("emptyList").toString(), "[]");
    EXPECT_TRUE(AnalyticsService::sanitizeProperties(std::nullopt).isEmpty());
}

TEST_F(AnalyticsTest, CapturedEventsArePostedCleanedWithFreshIds) {
    // content_id is empty here, so the posted properties hold just content_type and n.
    AnalyticsService::instance().capture("download_started",
                                         QVariantMap{{"content_type", "tafsir"}, {"content_id", ""}, {"n", 3}});
    AnalyticsService::instance().capture("onboarding_started");
    const auto sent = posted(2);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].value("eventName").toString(), "download_started");
    EXPECT_EQ(sent[0].value("properties").toObject(), (QJsonObject{{"content_type", "tafsir"}, {"n", 3}}));
    // No properties: the key is left out.
    EXPECT_EQ(sent[1].keys(), (QStringList{"dedupeId", "eventName"}));
    // The 4 that opens the third group is the UUID version, and 8, 9, a or b at the start of the
    // fourth is the variant, so this accepts version 4 ids in lower case.
    const QRegularExpression uuid4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    for (const auto& e : sent) EXPECT_TRUE(uuid4.match(e.value("dedupeId").toString()).hasMatch());
    EXPECT_NE(sent[0].value("dedupeId"), sent[1].value("dedupeId"));
}

TEST_F(AnalyticsTest, TrackHelpersFixNamesAndKeys) {
    Track::apiError("ServerException", "bad", 422);
    Track::rootSearched(QString::fromUtf8("كتب"), std::nullopt, true, "typed");
    Track::userProfileUpdated(false);
    Track::sliderClicked(2, "");
    AnalyticsService::instance().logScreen("RootsScreen");
    const auto sent = posted(5);
    ASSERT_EQ(sent.size(), 5);
    EXPECT_EQ(sent[0].value("eventName").toString(), "api_error");
    EXPECT_EQ(sent[0].value("properties").toObject(),
              (QJsonObject{{"failure_type", "ServerException"}, {"message", "bad"}, {"status_code", 422}}));
    EXPECT_EQ(sent[1].value("properties").toObject(),
              (QJsonObject{{"root", QString::fromUtf8("كتب")}, {"has_results", true}, {"source", "typed"}}));
    EXPECT_EQ(sent[2].value("properties").toObject(), (QJsonObject{{"has_phone", false}, {"has_country_code", false}}));
    EXPECT_EQ(sent[3].value("properties").toObject(), (QJsonObject{{"card_index", 2}}));
    EXPECT_EQ(sent[4].value("eventName").toString(), "screen_view");
    EXPECT_EQ(sent[4].value("properties").toObject(), (QJsonObject{{"screen_name", "RootsScreen"}}));
}

TEST_F(AnalyticsTest, AFailedSendIsLoggedAndNeverReachesTheCaller) {
    service.close();  // nothing listens any more
    AppLog::Capture log;
    // The task is run to its end here, so an exception escaping track would fail the test; the
    // failed connection has to show up as a single log entry instead.
    testing_support::runTask(events.track("screen_view", {{"screen_name", "x"}}));
    ASSERT_EQ(log.withTag("EventsService.track").size(), 1);
    EXPECT_TRUE(log.withTag("EventsService.track").first().message.contains("ServerException"));
}

TEST(AnalyticsUnregistered, TrackHelpersDoNothing) {
    // Clears whatever an earlier test may have left, so that tryInstance returns null and the
    // helpers have nowhere to send.
    platform::Registry::instance().reset();
    Track::apiError("x", "y", std::nullopt);
    Track::onboardingStarted();
    EXPECT_EQ(AnalyticsService::tryInstance(), nullptr);
}

TEST(AnalyticsHandOver, AFailureAtOnceIsLoggedNotThrown) {
    // With no events service the call fails inside capture itself, so the log entry can be checked
    // without waiting.
    AnalyticsService analytics(nullptr);
    AppLog::Capture log;
    analytics.capture("quiz_started", QVariantMap{{"question_count", 3}});
    ASSERT_EQ(log.entries().size(), 1);
    EXPECT_TRUE(log.entries().first().message.startsWith("analytics failed for \"quiz_started\": "));
}

TEST_F(AnalyticsTest, ScreenViewsNameOnlyTheRoutesOfTheTable) {
    using platform::Route;
    using platform::RouteKind;
    const Route main{1, "/main", {}, RouteKind::Page};
    const Route update{2, "/update-required", {}, RouteKind::Page};
    struct Case {
        Route route;
        bool reported;
    };
    const std::vector<Case> cases = {
        {main, true},
        {update, true},
        {Route{3, "/dialog", {}, RouteKind::Dialog}, false},
        {Route{4, "/bottom-sheet", {}, RouteKind::BottomSheet}, false},
        {Route{5, "/app-sheet-dialog", {}, RouteKind::Dialog}, false},
        {Route{6, "/app-sheet-panel", {}, RouteKind::BottomSheet}, false},
        {Route{7, "/auth-required", {}, RouteKind::Dialog}, false},
        {Route{8, "/main", {}, RouteKind::Dialog}, false},  // an overlay that borrows a screen's name
        {Route{9, "/not-in-the-table", {}, RouteKind::Page}, false},
        {Route{}, false},
    };
    ScreenViewObserver observer;
    QStringList expected;
    for (const Case& c : cases) {
        observer.didPush(c.route, main);
        observer.didReplace(c.route, main);
        // Push and replace both report the route, hence two names per reported case: the two
        // reported cases give four.
        if (c.reported) expected << c.route.name << c.route.name;
    }
    // Closing an overlay reports the screen it uncovers, never the overlay.
    observer.didPop(Route{10, "/dialog", {}, RouteKind::Dialog}, update);
    observer.didRemove(Route{11, "/bottom-sheet", {}, RouteKind::BottomSheet}, main);
    expected << "/update-required" << "/main";
    // Four names from the loop and two from the uncovered screens make six, so the wait is for
    // seven events with the marker.
    AnalyticsService::instance().capture("marker");
    const auto sent = posted(int(expected.size()) + 1);
    QStringList screens;
    for (const QJsonObject& o : sent)
        if (o.value("eventName").toString() == "screen_view")
            screens << o.value("properties").toObject().value("screen_name").toString();
    // Sorting makes the comparison independent of arrival order while repeats still count.
    screens.sort();
    expected.sort();
    EXPECT_EQ(screens, expected);
    EXPECT_EQ(sent.size(), expected.size() + 1) << "nothing else was sent";
}
