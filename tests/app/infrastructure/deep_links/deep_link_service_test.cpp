/*
 * Drives a DeepLinkService from a fake link source into a recording navigator under a virtual
 * clock, and checks which links open, when and how often. The tests send links, let the event loop
 * run and then read the list of opened names. Until markShellReady is called the service holds a
 * single target, and afterwards links go straight to the navigator. The last test builds no
 * service: it parses paths with DeepLinkRouter and checks which route each target maps to.
 */
#include "app/infrastructure/deep_links/deep_link.service.h"

#include "platform/time/clock.h"
#include "tests/support/async.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace app;

namespace {

class FakeSource final : public DeepLinkSource {
public:
    std::optional<QString> initial;
    bool failing = false;
    bool started = false;
    QCoro::Task<std::optional<QString>> initialLink() override {
        // The co_return below makes this a coroutine, so the exception is kept in the task and
        // surfaces where the task is awaited, not at the call.
        if (failing) throw std::runtime_error("component gone");
        co_return initial;
    }
    void start() override { started = true; }
    void send(const QString& link) { emit linkReceived(link); }
};

// Records what it is asked to open, as the route it names or the kind of target.
class FakeNavigator final : public DeepLinkNavigator {
public:
    QStringList opened;
    QCoro::Task<> open(DeepLinkTargetPtr target) override {
        // Quran links are recorded by page, with 0 for a link without one. They must be tested
        // first: routeFor gives no route for them, so they would otherwise be recorded as "other".
        if (auto* q = dynamic_cast<const QuranLink*>(target.get())) opened << QStringLiteral("quran %1").arg(q->page.value_or(0));
        else if (auto r = routeFor(*target)) opened << r->name;
        else opened << QStringLiteral("other");
        co_return;
    }
};

// Members are built in this order and destroyed in reverse, so the virtual clock is in force
// before the service exists and until after it is gone.
struct Fixture {
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
    std::shared_ptr<FakeNavigator> navigator = std::make_shared<FakeNavigator>();
    DeepLinkService service{source, navigator};

    void init() { testing_support::runTask(service.init()); }
    void settle() { QCoreApplication::processEvents(); }
};

TEST(DeepLinkService, HoldsOnlyTheLatestTargetUntilTheShellIsReady) {
    Fixture f;
    f.init();
    EXPECT_TRUE(f.source->started);
    f.source->send(QStringLiteral("tavrel://quran/5"));
    f.source->send(QStringLiteral("tavrel://profile"));
    f.source->send(QStringLiteral("tavrel://nowhere"));  // names nothing: the held one stays
    f.settle();
    EXPECT_TRUE(f.navigator->opened.isEmpty());

    // Releases the one held target: /profile opens, while quran/5 was replaced by it and is lost.
    f.service.markShellReady();
    f.settle();
    EXPECT_EQ(f.navigator->opened, QStringList{QStringLiteral("/profile")});

    // From now on each link opens at once; nothing is held.
    f.source->send(QStringLiteral("/quran/9"));
    f.settle();
    EXPECT_EQ(f.navigator->opened, (QStringList{QStringLiteral("/profile"), QStringLiteral("quran 9")}));
    EXPECT_EQ(f.service.pendingTarget(), nullptr);
}

TEST(DeepLinkService, RepeatsWithinTwoSecondsAreEchoesAndEachRestartsTheWindow) {
    Fixture f;
    f.init();
    f.service.markShellReady();
    const QString link = QStringLiteral("tavrel://quran/3");
    f.source->send(link);
    // The sends fall at 0, 1500 and 3000 ms. Measured from the first one, the third would lie
    // outside the two seconds and open again; measured from the previous one, it is an echo.
    f.clock.advance(1500);
    f.source->send(link);
    f.clock.advance(1500);  // 3 s after the first, 1.5 s after the last repeat
    f.source->send(link);
    f.settle();
    EXPECT_EQ(f.navigator->opened, QStringList{QStringLiteral("quran 3")});

    // Another link is not an echo, and it becomes the one compared with.
    f.source->send(QStringLiteral("tavrel://quran/4"));
    f.clock.advance(100);
    // This link was last sent only 100 ms ago, but quran/4 came in between and is now the
    // remembered one, so it opens as the third entry.
    f.source->send(link);
    f.settle();
    EXPECT_EQ(f.navigator->opened.size(), 3);

    f.clock.advance(2000);  // a pause of exactly the window: handled again
    // Sent at 5100 ms, against 3100 ms for the last time: an echo needs a gap of less than 2000
    // ms, and this one equals it.
    f.source->send(link);
    f.settle();
    EXPECT_EQ(f.navigator->opened,
              (QStringList{QStringLiteral("quran 3"), QStringLiteral("quran 4"), QStringLiteral("quran 3"), QStringLiteral("quran 3")}));
}

TEST(DeepLinkService, TheInitialLinkIsHeldLikeAnyOther) {
    Fixture f;
    // Built from siteHost so that the link carries the host the router knows. The path and the
    // route differ in name: /settings/notifications opens /notification-preferences.
    f.source->initial = QStringLiteral("https://") + DeepLinkRouter::siteHost() + QStringLiteral("/settings/notifications");
    f.init();
    f.settle();
    EXPECT_TRUE(f.navigator->opened.isEmpty());
    ASSERT_NE(f.service.pendingTarget(), nullptr);
    f.service.markShellReady();
    f.settle();
    EXPECT_EQ(f.navigator->opened, QStringList{QStringLiteral("/notification-preferences")});

    // The same link handed over again at once is its echo.
    f.source->send(*f.source->initial);
    // The clock has not moved since init, so the gap is zero; the initial link takes part in the
    // echo check like a sent one.
    f.settle();
    EXPECT_EQ(f.navigator->opened.size(), 1);
}

TEST(DeepLinkService, AFailingComponentStillListensForLaterLinks) {
    Fixture f;
    // Set before init, so that asking for the initial link fails during it. init still has to
    // return normally and leave the service listening.
    f.source->failing = true;
    f.init();
    f.service.markShellReady();
    f.source->send(QStringLiteral("/groups"));
    // A malformed percent escape names no target: nothing opens for it, and the link before it is
    // unaffected.
    f.source->send(QStringLiteral("/%zz"));
    f.settle();
    EXPECT_EQ(f.navigator->opened, QStringList{QStringLiteral("/user-groups")});
}

TEST(DeepLinkNavigator, NamesRoutesOnlyForScreensOfTheRouteTable) {
    const struct {
        const char* link;
        const char* route;  // empty: opened through a feature's controller
    } cases[] = {
        {"/learning-path", "/learning-path"}, {"/notes/roots", "/notes"},     {"/advanced-search", "/advanced-search"},
        {"/groups", "/user-groups"},          {"/quick-learning", "/quick-learning"}, {"/profile", "/profile"},
        {"/settings", "/settings"},           {"/settings/notifications", "/notification-preferences"},
        {"/practice", "/practice-hub"},       {"/practice/quiz", ""},        {"/roots", ""},
        {"/quran/1", ""},                     {"/groups/7", ""},             {"/tools", ""},
    };
    for (const auto& c : cases) {
        const DeepLinkTargetPtr target = DeepLinkRouter::parse(QString::fromLatin1(c.link));
        ASSERT_NE(target, nullptr) << c.link;
        const auto request = DeepLinkNavigator::routeFor(*target);
        // A null QString equals an empty one, so a target without a route matches the "" of its
        // row.
        EXPECT_EQ(request ? request->name : QString(), QString::fromLatin1(c.route)) << c.link;
    }
    const auto notes = DeepLinkNavigator::routeFor(*DeepLinkRouter::parse(QStringLiteral("/notes")));
    ASSERT_TRUE(notes);
    // Plain /notes selects the quran tab through the route's argument; the table above compares
    // route names only.
    EXPECT_EQ(notes->argument.toMap().value(QStringLiteral("initial_tab")).toString(), QStringLiteral("quran"));
}

}  // namespace
