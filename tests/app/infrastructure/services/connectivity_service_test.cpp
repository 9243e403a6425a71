/*
 * Checks how connection kinds reported by a source become an online or offline state, and when the
 * restored signal follows. A fake source or a message channel supplies the kinds and announces a
 * change; the service then updates its state and signals a move from offline to online. The
 * service must be initialised before changes count, and its first reading sets the state without a
 * signal. One test goes through the registry, where listeners find the service.
 */
#include "app/infrastructure/services/connectivity.service.h"

#include "engine/channels.h"
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include "tests/support/event_loop.h"

using testing_support::spinUntil;

using namespace app;

namespace {

class FakeMonitor final : public ConnectivitySource {
public:
    QStringList kinds{"none"};
    bool failing = false;
    // The task completes without suspending, so with this source the service has its answer before
    // set() returns and the tests need no event loop. A throw in here is kept in the task and
    // reaches whoever awaits it, not the plain call.
    QCoro::Task<QStringList> currentKinds() override {
        if (failing) throw std::runtime_error("monitor gone");
        co_return kinds;
    }
    void set(QStringList k) {
        // Stored before the signal, because a listener may ask for the kinds while the signal is
        // still being delivered.
        kinds = std::move(k);
        emit changed();
    }
};

struct Fixture {
    std::shared_ptr<FakeMonitor> monitor = std::make_shared<FakeMonitor>();
    std::shared_ptr<ConnectivityService> service = std::make_shared<ConnectivityService>(monitor);
};

}  // namespace

// One online kind is enough, whatever stands beside it: bluetooth with wifi is online, bluetooth
// with satellite is not. An empty list counts as offline.
TEST(ConnectivityServiceTest, KindsThatCountAsOnline) {
    struct Case { QStringList kinds; bool online; };
    const Case cases[] = {
        {{"wifi"}, true}, {{"ethernet"}, true}, {{"mobile"}, true}, {{"vpn"}, true}, {{"other"}, true},
        {{"bluetooth"}, false}, {{"satellite"}, false}, {{"none"}, false}, {{}, false},
        {{"bluetooth", "satellite"}, false}, {{"bluetooth", "wifi"}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(ConnectivityService::kindsMeanOnline(c.kinds), c.online) << c.kinds.join(",").toStdString();
}

TEST(ConnectivityServiceTest, RestoredOnlyOnEachOfflineToOnlineChange) {
    struct Case { QStringList start; std::vector<QStringList> changes; int events; };
    const Case cases[] = {
        {{"none"}, {{"wifi"}}, 1},                                  // start offline, connect
        {{"wifi"}, {}, 0},                                          // start online
        {{"wifi"}, {{"none"}, {"ethernet"}}, 1},                    // online -> offline -> online
        {{"wifi"}, {{"wifi"}, {"ethernet"}}, 0},                    // changes while online
        {{"none"}, {{"bluetooth"}, {"satellite"}}, 0},              // never really online
        {{"none"}, {{"wifi"}, {"none"}, {"mobile"}}, 2},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Written directly and not through set(), so the starting kinds are in place without
        // announcing a change.
        f.monitor->kinds = c.start;
        // Attached before onInit, or a signal sent by the first check would go unseen.
        QSignalSpy spy(f.service.get(), &ConnectivityService::internetRestored);
        f.service->onInit();
        EXPECT_EQ(spy.count(), 0) << "the first check is silent";
        // In the last row wifi gives the first event, none gives nothing and mobile gives the
        // second. A change from wifi to ethernet stays online and is silent.
        for (const QStringList& k : c.changes) f.monitor->set(k);
        EXPECT_EQ(spy.count(), c.events) << c.start.join(",").toStdString();
    }
}

TEST(ConnectivityServiceTest, AFailingCheckLeavesTheStateAlone) {
    Fixture f;
    f.service->onInit();
    ASSERT_EQ(f.service->lastKnownState(), ConnectivityService::State::offline);
    QSignalSpy spy(f.service.get(), &ConnectivityService::internetRestored);
    f.monitor->failing = true;
    // The kinds now say wifi but reading them throws, so the service learns nothing and stays
    // offline. That keeps the later successful check a real change, and it is the one event
    // counted.
    f.monitor->set({"wifi"});
    EXPECT_EQ(f.service->lastKnownState(), ConnectivityService::State::offline);
    f.monitor->failing = false;
    f.monitor->set({"wifi"});
    EXPECT_EQ(spy.count(), 1);
}

TEST(ConnectivityServiceTest, ListenersGetEventsUntilTheyCancel) {
    platform::Registry::instance().reset();
    auto monitor = std::make_shared<FakeMonitor>();
    // The registry shares ownership and returns a plain pointer, valid until the reset below. The
    // test does not call onInit itself and relies on put to bring the service to its offline
    // state.
    auto* service = platform::Registry::instance().put(std::make_shared<ConnectivityService>(monitor));
    ASSERT_EQ(service->lastKnownState(), ConnectivityService::State::offline);
    int a = 0, b = 0;
    auto subA = listenInternetRestored([&] { ++a; });
    auto subB = listenInternetRestored([&] { ++b; });
    monitor->set({"wifi"});
    // Both listeners have counted one event by now. Dropping the second before the next offline
    // and online round leaves it at 1 while the first reaches 2.
    QObject::disconnect(subB);
    monitor->set({"none"});
    monitor->set({"wifi"});
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    QObject::disconnect(subA);
    platform::Registry::instance().reset();
    EXPECT_FALSE(listenInternetRestored([] {})) << "nothing registered, nothing to listen to";
}

TEST(ConnectivityServiceTest, ChannelSourceAsksThePluginAndFollowsItsEvents) {
    engine::MessageHub hub;
    // The handler reads this list by reference at each check, so assigning to it changes what the
    // plugin side answers next.
    QStringList nativeKinds{"none"};
    engine::MethodChannel methods(hub.nativeEnd(), ChannelConnectivitySource::kMethodChannel);
    methods.setMethodCallHandler([&](const engine::MethodCall& call, engine::MethodReply reply) {
        if (call.method == "check") reply.success(nativeKinds);
        else reply.notImplemented();
    });
    std::shared_ptr<engine::EventSink> sink;
    engine::EventChannel events(hub.nativeEnd(), ChannelConnectivitySource::kEventChannel);
    // Keeps the sink handed over when the app side starts listening; until then it is null and no
    // event can be sent.
    events.setStreamHandler([&](const QVariant&, std::shared_ptr<engine::EventSink> s) { sink = std::move(s); });

    auto source = std::make_shared<ChannelConnectivitySource>(hub.appEnd());
    ConnectivityService service(source);
    QSignalSpy spy(&service, &ConnectivityService::internetRestored);
    service.onInit();
    // Channel messages arrive through the event loop. Both the subscription and the first offline
    // reading must be in before wifi appears, because a first reading of wifi would be silent and
    // the awaited signal would not come.
    ASSERT_TRUE(spinUntil([&] { return sink && service.lastKnownState() == ConnectivityService::State::offline; }));
    // Changed before the event is sent, so the event's value and a fresh check agree on wifi.
    nativeKinds = {"wifi"};
    sink->success(nativeKinds);
    ASSERT_TRUE(spinUntil([&] { return spy.count() == 1; }));
    EXPECT_EQ(service.lastKnownState(), ConnectivityService::State::online);
}
