// The registry: modes, tags, hooks and route scoping, without a navigator.
#include "platform/registry/controller.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include "tests/support/event_loop.h"

using platform::Controller;
using platform::Registry;
using platform::RegistryError;

namespace {

// One list shared by the hooks of all probes, in call order. It outlives each test, so SetUp has
// to empty it.
QStringList& hookLog() {
    static QStringList log;
    return log;
}

// Writes each lifecycle hook to the shared log with the object's name, so a test can check both
// which hooks ran and in what order.
class Probe : public Controller {
public:
    explicit Probe(QString name = "probe") : name_(std::move(name)) {}
    void onInit() override { hookLog() << "init " + name_; }
    void onReady() override { hookLog() << "ready " + name_; }
    void onClose() override { hookLog() << "close " + name_; }
    QString name_;
};
// Separate types are needed because the registry looks objects up by type and tag; this way
// several probes can be registered untagged side by side.
class Other : public Probe {
public:
    Other() : Probe("other") {}
};
class Third : public Probe {
public:
    Third() : Probe("third") {}
};

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset comes before the clearing, so hook lines it may cause are wiped as well.
        reg().reset();
        hookLog().clear();
    }
    void TearDown() override { reg().reset(); }
    static Registry& reg() { return Registry::instance(); }
};

TEST_F(RegistryTest, UnregisteredLookupIsAnError) {
    EXPECT_THROW(reg().find<Probe>(), RegistryError);
    EXPECT_EQ(reg().tryFind<Probe>(), nullptr);
    // The tag is part of the key: an object under "a" answers neither an untagged lookup nor one
    // for "b".
    reg().put(std::make_shared<Probe>(), "a");
    EXPECT_THROW(reg().find<Probe>(), RegistryError);  // only the tagged one exists
    EXPECT_THROW(reg().find<Probe>("b"), RegistryError);
}

TEST_F(RegistryTest, TagsKeepOneObjectPerTypeAndTag) {
    auto* gpt = reg().put(std::make_shared<Probe>("gpt"), "taxonomy_gpt");
    auto* vector = reg().put(std::make_shared<Probe>("vector"), "taxonomy_vector");
    auto* plain = reg().put(std::make_shared<Probe>("plain"));
    EXPECT_EQ(reg().find<Probe>("taxonomy_gpt"), gpt);
    EXPECT_EQ(reg().find<Probe>("taxonomy_vector"), vector);
    EXPECT_EQ(reg().find<Probe>(), plain);
    // Objects given to put are permanent, so removing one takes force. The other tag and the
    // untagged object must not be touched by it.
    EXPECT_TRUE(reg().remove<Probe>("taxonomy_gpt", /*force=*/true));
    EXPECT_EQ(reg().tryFind<Probe>("taxonomy_gpt"), nullptr);
    EXPECT_EQ(reg().find<Probe>("taxonomy_vector"), vector);
}

TEST_F(RegistryTest, PutRunsOnInitAtOnceAndOnReadyAfterTheFrame) {
    reg().put(std::make_shared<Probe>());
    EXPECT_EQ(hookLog(), QStringList{"init probe"});
    // onReady waits for the event loop; before this line only onInit has run.
    testing_support::settleEvents();
    EXPECT_EQ(hookLog(), (QStringList{"init probe", "ready probe"}));
}

TEST_F(RegistryTest, LazyIsMadeAtFirstLookupOnly) {
    int made = 0;
    reg().lazyPut<Probe>([&] {
        ++made;
        return std::make_shared<Probe>();
    });
    EXPECT_TRUE(reg().isRegistered<Probe>());
    EXPECT_FALSE(reg().isMade<Probe>());
    EXPECT_EQ(made, 0);
    EXPECT_TRUE(hookLog().isEmpty());
    // The first lookup runs the factory and onInit; the second returns the same object, so made
    // stays at 1.
    Probe* p = reg().find<Probe>();
    EXPECT_EQ(reg().find<Probe>(), p);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(hookLog(), QStringList{"init probe"});
}

TEST_F(RegistryTest, RemovalClosesOnceAndOnReadyNeverFollowsAClose) {
    reg().lazyPut<Probe>([] { return std::make_shared<Probe>(); });
    reg().find<Probe>();
    // Removed before the event loop has had a turn, while onReady is still due. After settling,
    // the log must hold init and close without a ready between or after them.
    EXPECT_TRUE(reg().remove<Probe>());
    EXPECT_FALSE(reg().remove<Probe>());
    testing_support::settleEvents();
    EXPECT_EQ(hookLog(), (QStringList{"init probe", "close probe"}));
    EXPECT_FALSE(reg().isRegistered<Probe>());
}

TEST_F(RegistryTest, PermanentObjectsStayUnlessForced) {
    reg().put(std::make_shared<Probe>());
    // Without force the call returns false and changes nothing, so onClose does not run either.
    EXPECT_FALSE(reg().remove<Probe>());
    EXPECT_NE(reg().tryFind<Probe>(), nullptr);
    EXPECT_FALSE(hookLog().contains("close probe"));
    EXPECT_TRUE(reg().remove<Probe>({}, /*force=*/true));
    EXPECT_TRUE(hookLog().contains("close probe"));
}

// The three modes side by side: what route removal leaves behind.
TEST_F(RegistryTest, RouteRemovalByMode) {
    reg().put(std::make_shared<Probe>("permanent"));
    // Set after the permanent object is put and before the lazy ones are made, so only those two
    // belong to route:1.
    reg().setActiveRoute("route:1");
    reg().lazyPut<Other>([] { return std::make_shared<Other>(); });
    reg().lazyPut<Third>([] { return std::make_shared<Third>(); }, {}, /*recreatable=*/true);
    Other* lazy = reg().find<Other>();
    Third* fenix = reg().find<Third>();
    ASSERT_TRUE(lazy && fenix);

    reg().removeRouteObjects("route:1");
    EXPECT_NE(reg().tryFind<Probe>(), nullptr);         // permanent stays
    EXPECT_FALSE(reg().isRegistered<Other>());          // lazy: gone with its factory
    EXPECT_TRUE(reg().isRegistered<Third>());           // re-creatable: the factory stays
    EXPECT_FALSE(reg().isMade<Third>());
    EXPECT_TRUE(hookLog().contains("close other"));
    EXPECT_TRUE(hookLog().contains("close third"));
    EXPECT_FALSE(hookLog().contains("close permanent"));

    reg().setActiveRoute("route:2");
    // Emptied so that the check below sees just the hooks of the new object made by the kept
    // factory.
    hookLog().clear();
    EXPECT_NE(reg().find<Third>(), nullptr);  // a new one
    EXPECT_EQ(hookLog(), QStringList{"init third"});
}

// The route that counts is the one active when the object is made, not when its factory was
// registered. Here the factory comes under route:1 but the lookup under route:2, so removing
// route:1 leaves the object and removing route:2 takes it.
TEST_F(RegistryTest, ObjectsBelongToTheRouteCurrentWhenTheyWereMade) {
    reg().setActiveRoute("route:1");
    reg().lazyPut<Other>([] { return std::make_shared<Other>(); });
    reg().setActiveRoute("route:2");  // first looked up under another route
    reg().find<Other>();
    reg().removeRouteObjects("route:1");
    EXPECT_TRUE(reg().isMade<Other>());
    reg().removeRouteObjects("route:2");
    EXPECT_FALSE(reg().isRegistered<Other>());
}

// Here nothing is ever looked up, so the factories themselves are what the route owns: the plain
// one goes, the re-creatable one stays.
TEST_F(RegistryTest, UnusedLazyFactoriesGoWithTheirRoute) {
    reg().setActiveRoute("route:1");
    reg().lazyPut<Other>([] { return std::make_shared<Other>(); });
    reg().lazyPut<Third>([] { return std::make_shared<Third>(); }, {}, true);
    reg().removeRouteObjects("route:1");
    EXPECT_FALSE(reg().isRegistered<Other>());
    EXPECT_TRUE(reg().isRegistered<Third>());
}

// Looking up Other runs its factory, which looks up Probe, so Probe is complete first. Closing
// runs the other way round, so an object can still use what it depends on while it closes.
TEST_F(RegistryTest, RouteObjectsCloseNewestFirst) {
    reg().setActiveRoute("route:1");
    reg().lazyPut<Probe>([] { return std::make_shared<Probe>(); });
    reg().lazyPut<Other>([] {
        Registry::instance().find<Probe>();  // made first, as a dependency
        return std::make_shared<Other>();
    });
    reg().find<Other>();
    hookLog().clear();
    reg().removeRouteObjects("route:1");
    EXPECT_EQ(hookLog(), (QStringList{"close other", "close probe"}));
}

TEST_F(RegistryTest, RunningABindingAgainKeepsLiveObjectsAndRenewsUnusedFactories) {
    reg().lazyPut<Probe>([] { return std::make_shared<Probe>("first"); });
    // The first factory has not been used yet, so this one takes its place. The third comes after
    // the object is made and has no effect on it.
    reg().lazyPut<Probe>([] { return std::make_shared<Probe>("second"); });
    EXPECT_EQ(reg().find<Probe>()->name_, "second");  // the newer binding's factory
    reg().lazyPut<Probe>([] { return std::make_shared<Probe>("third"); });
    EXPECT_EQ(reg().find<Probe>()->name_, "second");  // the live object stays
}

TEST_F(RegistryTest, DetachedObjectsAreGoneAtOnceAndCloseLater) {
    reg().setActiveRoute("route:1");
    reg().lazyPut<Third>([] { return std::make_shared<Third>(); }, {}, true);
    Third* old = reg().find<Third>();
    // Watches the object without holding it: the shared pointer from keepAlive ends with this
    // statement.
    std::weak_ptr<Controller> weak = old->keepAlive();
    {
        // The registry forgets the object here, but the returned value owns it until the block
        // ends. That leaves a time in which the old and the new object exist together, and the old
        // one is not closed yet.
        Registry::Detached detached = reg().detachRouteObjects("route:1");
        EXPECT_EQ(detached.size(), 1);
        EXPECT_FALSE(reg().isMade<Third>());
        EXPECT_NE(reg().find<Third>(), old);  // the next lookup makes a fresh one
        EXPECT_FALSE(old->isClosed());        // still usable by the screen going away
    }
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(hookLog().contains("close third"));
}

// Probe's factory asks for Other, whose factory asks for Probe again while it is still being made.
// The error leaves through both factories, so neither object is made; without the check the
// lookups would recurse without end.
TEST_F(RegistryTest, FactoryCyclesAreReported) {
    reg().lazyPut<Probe>([] {
        Registry::instance().find<Other>();
        return std::make_shared<Probe>();
    });
    reg().lazyPut<Other>([] {
        Registry::instance().find<Probe>();
        return std::make_shared<Other>();
    });
    EXPECT_THROW(reg().find<Probe>(), RegistryError);
    EXPECT_FALSE(reg().isMade<Probe>());
}

TEST_F(RegistryTest, RemovedWhileBeingMadeIsAnErrorNotADanglingPointer) {
    reg().lazyPut<Probe>([] {
        // Takes away the registration whose factory is running. The finished object would then
        // have no owner, so the lookup must throw and not return a pointer to it.
        Registry::instance().remove<Probe>({}, true);
        return std::make_shared<Probe>();
    });
    EXPECT_THROW(reg().find<Probe>(), RegistryError);
    EXPECT_EQ(reg().tryFind<Probe>(), nullptr);
}

// A service registered by its interface still gets its hooks.
struct Service {
    virtual ~Service() = default;
    virtual int answer() const = 0;
};
// The interface knows nothing of hooks; they come from Lifecycle on the implementation.
// Registering under Service must still find them, which the logged onInit shows.
struct ServiceImpl : Service, platform::Lifecycle {
    int answer() const override { return 42; }
    void onInit() override { hookLog() << "init service"; }
};

TEST_F(RegistryTest, InterfaceRegistrationKeepsTheImplementationsHooks) {
    reg().put<Service>(std::make_shared<ServiceImpl>());
    EXPECT_EQ(reg().find<Service>()->answer(), 42);
    EXPECT_EQ(hookLog(), QStringList{"init service"});
}

// A coroutine of a controller that is closed while it waits.
class Loader : public Controller {
public:
    int applied = 0;
    QCoro::Task<> load(platform::Clock& clock) {
        // Lives in the coroutine's frame, so the controller lasts until the coroutine ends even if
        // the registry lets go of it. It has to be taken before the first wait.
        auto alive = keepAlive();
        co_await clock.delay(500);
        // The controller can be closed during the wait, so this must be tested again before any
        // member is changed.
        if (isClosed()) co_return;
        ++applied;
    }
};

TEST_F(RegistryTest, ClosedWhileAwaitingIsKeptAliveAndNotTouched) {
    platform::VirtualClock clock;
    reg().lazyPut<Loader>([] { return std::make_shared<Loader>(); });
    Loader* loader = reg().find<Loader>();
    std::weak_ptr<Controller> weak = loader->keepAlive();
    loader->load(clock);

    reg().remove<Loader>();
    EXPECT_FALSE(weak.expired());  // the pending coroutine holds it
    EXPECT_TRUE(loader->isClosed());
    // Ends the delay of 500, so the coroutine resumes, sees that it is closed and returns without
    // raising applied.
    clock.advance(500);
    testing_support::settleEvents();
    EXPECT_EQ(loader->applied, 0);  // would have been a use after free without keepAlive
    EXPECT_TRUE(weak.expired());    // and it goes once the coroutine ends
}

TEST_F(RegistryTest, AnOpenControllerAppliesWhatItAwaited) {
    platform::VirtualClock clock;
    auto loader = std::make_shared<Loader>();
    reg().put(loader);
    loader->load(clock);
    // One short of the delay, so nothing is applied yet; the next step of 1 completes the 500.
    clock.advance(499);
    testing_support::settleEvents();
    EXPECT_EQ(loader->applied, 0);
    clock.advance(1);
    testing_support::settleEvents();
    EXPECT_EQ(loader->applied, 1);
}

}  // namespace
