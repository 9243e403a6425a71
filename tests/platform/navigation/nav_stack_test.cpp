// Push, replace, remove-all, pop-until and route observers.
#include "nav_test_support.h"

#include "platform/navigation/nav_unwind.h"

using namespace navtest;
using platform::Route;

namespace {

// Puts /main on the stack before each test, so a test starts at depth 1 with nothing to pop until
// it pushes something itself.
class NavStack : public NavFixture {
protected:
    void SetUp() override {
        // The base comes first because it makes the root that nav() dereferences.
        NavFixture::SetUp();
        // The routes have to be known before the first push: a push of a name outside this list
        // completes empty and leaves the stack as it was.
        nav().setRoutes({page("/main"), page("/a"), page("/b"), page("/c")});
        nav().push("/main");
    }
};

TEST_F(NavStack, PushCompletesWithThePoppedResult) {
    // The Result has two levels: an empty optional means the push has not finished, while a filled
    // one holding an invalid QVariant means it finished without a value.
    auto result = resultOf(nav().push("/a", 7));
    EXPECT_EQ(nav().current().name, "/a");
    EXPECT_EQ(nav().arguments().toInt(), 7);
    EXPECT_FALSE(result->value);
    ASSERT_TRUE(nav().pop(QString("done")));
    EXPECT_EQ(nav().current().name, "/main");
    // Like a future: the awaiting code runs after the pop's turn.
    EXPECT_FALSE(result->value);
    settle();
    ASSERT_TRUE(result->value);
    EXPECT_EQ(result->value->toString(), "done");
}

TEST_F(NavStack, TheLastRouteIsNeverPopped) {
    EXPECT_FALSE(nav().canPop());
    EXPECT_FALSE(nav().pop());
    EXPECT_EQ(names(), QStringList{"/main"});
}

TEST_F(NavStack, UnknownRouteCompletesEmptyAndChangesNothing) {
    auto result = resultOf(nav().push("/nowhere"));
    settle();
    ASSERT_TRUE(result->value);
    // The push did finish, since the optional is filled, but there is no value in it.
    EXPECT_FALSE(result->value->isValid());
    EXPECT_EQ(names(), QStringList{"/main"});
}

TEST_F(NavStack, ReplaceSwapsTheTopAndFinishesTheOldPush) {
    auto a = resultOf(nav().push("/a"));
    // The third argument is the result for the route that goes, so 42 reaches the push of /a,
    // while the push of /b stays pending because /b is still open.
    auto b = resultOf(nav().replace("/b", {}, 42));
    EXPECT_EQ(names(), (QStringList{"/main", "/b"}));
    settle();
    ASSERT_TRUE(a->value);
    EXPECT_EQ(a->value->toInt(), 42);
    EXPECT_FALSE(b->value);
}

TEST_F(NavStack, OffAllLeavesOnlyTheNewRoute) {
    auto a = resultOf(nav().push("/a"));
    nav().push("/b");
    // /a goes from under /b without ever being popped by itself. Its push must still finish, here
    // with an invalid value, or code awaiting it would hang.
    nav().offAll("/c");
    EXPECT_EQ(names(), QStringList{"/c"});
    EXPECT_FALSE(nav().canPop());
    settle();
    ASSERT_TRUE(a->value);
    EXPECT_FALSE(a->value->isValid());
}

TEST_F(NavStack, PopUntilByNameAndByPredicate) {
    nav().push("/a");
    nav().push("/b");
    nav().push("/c");
    nav().popUntil("/a");
    EXPECT_EQ(names(), (QStringList{"/main", "/a"}));
    nav().push("/b");
    // No route matches, so /b and /a both go and the unwinding ends at /main, which cannot be
    // popped as the last route.
    nav().popUntil([](const Route& r) { return r.name == "/nothing"; });
    EXPECT_EQ(names(), QStringList{"/main"});  // stops at the first route
}

TEST_F(NavStack, OnlyTheTopPageIsVisible) {
    // A child widget counts as visible only when its ancestors are shown too, so without this both
    // checks would see false whatever the navigator did.
    root->show();
    nav().push("/a");
    settle();
    // Screens are found by object name, which label() sets to the route's own name.
    QWidget* mainScreen = root->findChild<QWidget*>("/main");
    QWidget* a = root->findChild<QWidget*>("/a");
    ASSERT_TRUE(mainScreen && a);
    EXPECT_FALSE(mainScreen->isVisible());
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->geometry(), root->rect());
    nav().pop();
    settle();
    EXPECT_TRUE(mainScreen->isVisible());
    EXPECT_EQ(root->findChild<QWidget*>("/a"), nullptr);  // the popped screen is gone
}

TEST_F(NavStack, HeldRoutesStayHiddenUntilLetGo) {
    // Held before the root is shown, so that not even /main appears for a moment.
    nav().holdRoutes();
    root->show();
    nav().push("/a");
    settle();
    QWidget* mainScreen = root->findChild<QWidget*>("/main");
    QWidget* a = root->findChild<QWidget*>("/a");
    ASSERT_TRUE(mainScreen && a);
    EXPECT_TRUE(nav().routesHeld());
    EXPECT_FALSE(mainScreen->isVisible());
    EXPECT_FALSE(a->isVisible()) << "a route opened while held waits too";
    EXPECT_EQ(nav().current().name, QStringLiteral("/a")) << "the stack itself goes on";

    // Letting go shows just the top page; /main has to wait for the pop below.
    nav().releaseRoutes();
    settle();
    EXPECT_FALSE(nav().routesHeld());
    EXPECT_FALSE(mainScreen->isVisible()) << "under the top page, as before";
    EXPECT_TRUE(a->isVisible());
    EXPECT_EQ(a->geometry(), root->rect());
    nav().pop();
    settle();
    EXPECT_TRUE(mainScreen->isVisible());
}

// Writes one line per notification, in call order. In didReplace the new route comes first and the
// old one second, so the line swaps them.
struct Recorder : platform::NavObserver {
    QStringList log;
    void didPush(const Route& r, const Route& p) override { log << "push " + r.name + " over " + p.name; }
    void didPop(const Route& r, const Route& p) override { log << "pop " + r.name + " to " + p.name; }
    void didReplace(const Route& n, const Route& o) override { log << "replace " + o.name + " by " + n.name; }
    void didRemove(const Route& r, const Route& p) override { log << "remove " + r.name + " above " + p.name; }
};

TEST_F(NavStack, ObserversHearEveryChangeWithNames) {
    Recorder rec;
    // The navigator is given a plain pointer to a local, so the recorder is removed again before
    // it goes out of scope. The push after the removal shows that it no longer hears anything.
    nav().addObserver(&rec);
    nav().push("/a");
    nav().replace("/b");
    nav().pop();
    nav().push("/a");
    nav().offAll("/c");
    nav().removeObserver(&rec);
    nav().push("/a");
    // The offAll gives the last three lines: /c is pushed over /a first, then the old routes are
    // removed from the top down. Their second route has an empty name, hence the lines ending in
    // "above ".
    EXPECT_EQ(rec.log, (QStringList{"push /a over /main", "replace /a by /b", "pop /b to /main", "push /a over /main",
                                    "push /c over /a", "remove /a above ", "remove /main above "}));
}

TEST(NavRootTest, StartOpensTheFirstRouteAndOwnsTheNavigator) {
    // This test does not use the fixture, so it clears the registry itself.
    platform::Registry::instance().reset();
    quint64 firstId = 0;
    {
        platform::NavRoot root;
        root.start({page("/main"), page("/onboarding")}, "/onboarding");
        EXPECT_EQ(&platform::Nav::instance(), &root.nav());
        EXPECT_EQ(root.nav().current().name, "/onboarding");
        EXPECT_EQ(root.nav().depth(), 1);
        EXPECT_EQ(root.layoutDirection(), Qt::RightToLeft);
        firstId = root.nav().current().id;
    }
    // The navigator goes with its root: tryInstance answers null, while instance throws.
    EXPECT_EQ(platform::Nav::tryInstance(), nullptr);
    EXPECT_THROW(platform::Nav::instance(), std::logic_error);
    platform::NavRoot again;
    again.start({page("/main")}, "/main");
    EXPECT_NE(again.nav().current().id, firstId);  // a fresh registry scope
}

TEST_F(NavStack, CurrentNameIsObservable) {
    QStringList seen;
    // The callback runs on a change, not on registration, so /main is missing from the start of
    // the list. It also runs within the push or pop itself, as nothing settles before the check.
    platform::ever(nav().currentName, root.get(), [&] { seen << nav().currentName.peek(); });
    nav().push("/a");
    nav().pop();
    EXPECT_EQ(seen, (QStringList{"/a", "/main"}));
}

TEST_F(NavStack, ABackStepAsksTheTopRoutesGuardWhileAPlainPopDoesNot) {
    resultOf(nav().push("/a"));
    int asked = 0;
    bool allow = false;
    // The guard is tied to a route's id and is asked by maybePop; its answer says whether the
    // route may go.
    nav().setPopGuard(nav().current().id, [&] {
        ++asked;
        return allow;
    });
    EXPECT_FALSE(nav().maybePop());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(nav().current().name, "/a");
    allow = true;
    EXPECT_TRUE(nav().maybePop());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(nav().current().name, "/main");
    // Without a guard a back step is a pop; the last route stays.
    EXPECT_FALSE(nav().maybePop());
    resultOf(nav().push("/b"));
    const quint64 b = nav().current().id;
    nav().setPopGuard(b, [] { return false; });
    nav().clearPopGuard(b);
    EXPECT_TRUE(nav().maybePop());
    EXPECT_EQ(names(), QStringList{"/main"});
    // A pop of the app's own (not a back step) is never held.
    resultOf(nav().push("/c"));
    nav().setPopGuard(nav().current().id, [] { return false; });
    EXPECT_TRUE(nav().pop());
    EXPECT_EQ(names(), QStringList{"/main"});
}

// Asks in a dialog and removes the route only after a yes. A guard has to answer at once and
// cannot wait for the user, so it starts this and returns false. The id is taken by value because
// it is needed after the wait.
QCoro::Task<> askAndLeaveOnYes(platform::Nav& n, quint64 id) {
    QCoro::Task<QVariant> asking = n.showDialog([] { return label("leave?"); });
    const QVariant answer = co_await std::move(asking);
    // An answer without a value converts to false, so the route stays.
    if (!answer.toBool()) co_return;
    n.clearPopGuard(id);
    n.removeRoute(id);
}

// Unwinding as back steps: unguarded routes go, a guard that asks keeps its route (its question
// on top) and the unwinding stops there with the routes below it, whatever the answer.
TEST_F(NavStack, AGuardedUnwindingStopsAtTheGuardThatAsks) {
    // Both rounds share one stack, so each must end with /main alone for the next to start alike.
    for (const bool leave : {false, true}) {
        resultOf(nav().push("/a"));
        resultOf(nav().push("/b"));
        const quint64 guarded = nav().current().id;
        int asked = 0;
        // As a guarded screen does: it asks, and leaves once the answer says so.
        nav().setPopGuard(guarded, [&] {
            ++asked;
            askAndLeaveOnYes(nav(), guarded);
            return false;
        });
        resultOf(nav().push("/c"));  // unguarded, above the guarded one
        // From /main, /a, /b, /c the unwinding pops /c, asks /b once and stops at its refusal; /a
        // is not reached.
        EXPECT_FALSE(platform::maybePopUntil(nav(), [](const Route& r) { return r.name == "/main"; }));
        settle();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(names().mid(0, 3), (QStringList{"/main", "/a", "/b"}));
        EXPECT_EQ(names().size(), 4);  // "/c" went, the question is on top
        nav().pop(leave);  // the answer
        // The answer passes through one coroutine after another before the route is removed, so
        // several turns are allowed for it.
        for (int i = 0; i < 4; ++i) settle();
        const QStringList kept = leave ? QStringList{"/main", "/a"} : QStringList{"/main", "/a", "/b"};
        EXPECT_EQ(names(), kept) << leave;
        // After a no, /b still has its guard, which would stop the unwinding below again.
        nav().clearPopGuard(guarded);
        EXPECT_TRUE(platform::maybePopUntil(nav(), [](const Route& r) { return r.name == "/main"; }));
        EXPECT_EQ(names(), QStringList{"/main"});
    }
}

// A guard asked inside a resumable navigation can take it and run it after the user's yes: the
// unwinding then goes on to where it was heading. A plain back step offers nothing to take.
TEST_F(NavStack, AGuardTakesTheNavigationItStoppedAndRunsItOnceTheUserAgrees) {
    resultOf(nav().push("/a"));
    resultOf(nav().push("/b"));
    const quint64 guarded = nav().current().id;
    std::function<void()> taken;
    int asked = 0;
    nav().setPopGuard(guarded, [&] {
        ++asked;
        taken = platform::ResumableNavigation::current();
        return false;
    });
    // No resumable navigation is in scope here, so the guard is asked but gets an empty function.
    EXPECT_FALSE(nav().maybePop());
    EXPECT_FALSE(taken);
    int runs = 0;
    const auto toMain = [&] {
        ++runs;
        platform::maybePopUntil(nav(), [](const Route& r) { return r.name == "/main"; });
    };
    {
        const platform::ResumableNavigation outer([] {});
        // The scopes nest and the innermost counts: the guard must take toMain, not the empty
        // function of the outer one. Once both have ended, nothing is current.
        const platform::ResumableNavigation navigation(toMain);
        toMain();
    }
    EXPECT_FALSE(platform::ResumableNavigation::current());
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(names(), (QStringList{"/main", "/a", "/b"}));
    ASSERT_TRUE(taken);
    // The user agreed: the route lets go and the navigation runs again, past it.
    nav().clearPopGuard(guarded);
    // Calls toMain a second time, so runs goes from 1 to 2. With the guard cleared, both /b and /a
    // go.
    taken();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(names(), QStringList{"/main"});
}

}  // namespace
