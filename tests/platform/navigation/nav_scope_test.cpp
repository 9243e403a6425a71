// Route bindings and the lifetimes of what they register, across pushes, pops and replaces.
#include "nav_test_support.h"

#include "platform/registry/controller.h"

#include <QSignalSpy>

using namespace navtest;
using platform::Registry;

namespace {

// One log shared by every test in this file. It outlives the single test, so SetUp() has to clear
// it.
QStringList& events() {
    static QStringList log;
    return log;
}

// Writes each step of its life to the shared log, so a test can check the order in which objects
// are made, become ready and close.
class Tracked : public platform::Controller {
public:
    explicit Tracked(QString name) : name(std::move(name)) {}
    void onInit() override { events() << "init " + name; }
    void onReady() override { events() << "ready " + name; }
    void onClose() override { events() << "close " + name; }
    QString name;
    QVariant argument;
};
// The registry looks objects up by type, so each role in these tests needs a class of its own.
struct LazyCtl : Tracked {
    LazyCtl() : Tracked("lazy") {}
};
struct FenixCtl : Tracked {
    FenixCtl() : Tracked("fenix") {}
};
struct PermanentSvc : Tracked {
    PermanentSvc() : Tracked("permanent") {}
};

// A screen that uses its route's controllers, like a real one.
class Screen : public QLabel {
public:
    // The lookups make the lazy objects, and their order here sets the order of creation: lazy
    // first, then fenix. Closing runs the other way round.
    Screen() {
        auto& r = Registry::instance();
        r.find<PermanentSvc>();
        lazy = r.find<LazyCtl>();
        fenix = r.find<FenixCtl>();
        setText(lazy->name);
    }
    // Reads the controller while the screen is being destroyed, so it relies on the controllers
    // outliving the screen. The wording logged shows whether they were closed too early.
    ~Screen() override { events() << (lazy->isClosed() ? "screen gone after close" : "screen gone"); }
    LazyCtl* lazy;
    FenixCtl* fenix;
};

class NavScope : public NavFixture {
protected:
    void SetUp() override {
        NavFixture::SetUp();
        events().clear();
        // Registered outside any route, so no pop may close it.
        Registry::instance().put(std::make_shared<PermanentSvc>());
        auto binding = platform::makeBinding([] {
            auto& r = Registry::instance();
            r.lazyPut<LazyCtl>([] {
                auto c = std::make_shared<LazyCtl>();
                // The factory runs at the first lookup, not when the binding runs. That lookup
                // comes from the screen's constructor, so the new route's argument must already be
                // in place before its screen is built.
                c->argument = platform::Nav::instance().arguments();  // the route's argument
                return c;
            });
            r.lazyPut<FenixCtl>([] { return std::make_shared<FenixCtl>(); }, {}, /*recreatable=*/true);
        });
        nav().setRoutes({page("/main"), page("/b"),
                         platform::Page{"/a", [] { return new Screen; }, binding, std::nullopt}});
        nav().push("/main");
        settle();
        // Cleared a second time, so each test's log starts after /main has been opened.
        events().clear();
    }
    Screen* screen() { return dynamic_cast<Screen*>(nav().surfaceOf(nav().currentPage().id)); }
    // Also finds a screen that is covered by another page, which screen() cannot do as it looks at
    // the current page. Screen has no Q_OBJECT macro, so the search goes by QLabel and
    // dynamic_cast picks out the right one.
    Screen* findScreen() {
        for (auto* w : root->findChildren<QLabel*>()) {
            if (auto* s = dynamic_cast<Screen*>(w)) return s;
        }
        return nullptr;
    }
};

TEST_F(NavScope, LifetimesAcrossPushesAndPops) {
    auto& reg = Registry::instance();
    nav().push("/a", QString("arg-1"));
    EXPECT_EQ(events(), (QStringList{"init lazy", "init fenix"}));
    EXPECT_EQ(reg.find<LazyCtl>()->argument.toString(), "arg-1");
    settle();
    EXPECT_TRUE(events().contains("ready lazy"));  // after the first frame

    nav().push("/b");
    nav().pop();
    settle();
    EXPECT_TRUE(reg.isMade<LazyCtl>());  // a route above came and went: nothing of /a closed
    EXPECT_TRUE(reg.isMade<FenixCtl>());
    events().clear();

    nav().pop();
    // Removal has two stages: the name leaves the registry during the pop, while the closing
    // itself waits until settle(). A lookup between the two therefore cannot get a dying object.
    EXPECT_FALSE(reg.isRegistered<LazyCtl>());  // out of the registry at once
    settle();
    // The screen goes first, then its controllers close, newest first; the permanent one stays.
    EXPECT_EQ(events(), (QStringList{"screen gone", "close fenix", "close lazy"}));
    EXPECT_FALSE(reg.isRegistered<LazyCtl>());
    EXPECT_TRUE(reg.isRegistered<FenixCtl>());  // its factory stays
    EXPECT_FALSE(reg.isMade<FenixCtl>());
    EXPECT_TRUE(reg.isMade<PermanentSvc>());

    // A re-creatable object is made again by any later lookup, here under /main.
    auto* again = reg.find<FenixCtl>();
    EXPECT_FALSE(again->isClosed());
}

TEST_F(NavScope, OpeningTheRouteAgainMakesFreshObjects) {
    auto& reg = Registry::instance();
    nav().push("/a", 1);
    // A weak pointer, so the test can watch the first object go without keeping it alive.
    std::weak_ptr<platform::Controller> first = reg.find<LazyCtl>()->keepAlive();
    nav().pop();
    // The clean-up of the first visit is still pending here. It must close the old objects and
    // leave alone the new ones registered under the same types.
    nav().push("/a", 2);  // in the same turn as the pop
    EXPECT_EQ(reg.find<LazyCtl>()->argument.toInt(), 2);
    EXPECT_NE(reg.find<LazyCtl>()->keepAlive(), first.lock());
    settle();
    EXPECT_TRUE(first.expired());
    EXPECT_FALSE(reg.find<LazyCtl>()->isClosed());
}

TEST_F(NavScope, ReplacingARouteWithItselfGivesItFreshControllers) {
    auto& reg = Registry::instance();
    nav().push("/a", 1);
    LazyCtl* old = reg.find<LazyCtl>();
    std::weak_ptr<platform::Controller> oldWeak = old->keepAlive();
    // Old and new belong to the same page name, so the clean-up has to tell them apart by route
    // and not by name. The old controller closes once, and the new screen must hold the fresh one.
    nav().replace("/a", 2);
    LazyCtl* fresh = reg.find<LazyCtl>();
    EXPECT_NE(fresh->keepAlive(), oldWeak.lock());
    EXPECT_EQ(fresh->argument.toInt(), 2);
    settle();
    EXPECT_FALSE(fresh->isClosed());
    EXPECT_EQ(events().count("close lazy"), 1);
    EXPECT_EQ(screen()->lazy, fresh);
}

TEST_F(NavScope, OffAllClosesEveryRoutesObjects) {
    auto& reg = Registry::instance();
    nav().push("/a");
    nav().push("/b");
    // /a lies hidden under /b at this point, so the covered routes have to be cleaned up too, not
    // just the one on top.
    nav().offAll("/main");
    settle();
    EXPECT_FALSE(reg.isRegistered<LazyCtl>());
    EXPECT_FALSE(reg.isMade<FenixCtl>());
    EXPECT_TRUE(reg.isMade<PermanentSvc>());
}

TEST_F(NavScope, WhatASheetRegistersClosesWithTheSheet) {
    auto& reg = Registry::instance();
    platform::SheetOptions options;
    options.binding = platform::makeBinding(
        [] { Registry::instance().lazyPut<LazyCtl>([] { return std::make_shared<LazyCtl>(); }); });
    // The builder's lookup makes the controller while the sheet is the route being opened, so it
    // belongs to the sheet and not to /main below.
    nav().showBottomSheet([] { return label(Registry::instance().find<LazyCtl>()->name); }, options);
    EXPECT_TRUE(reg.isMade<LazyCtl>());
    nav().pop();
    settle();
    EXPECT_FALSE(reg.isRegistered<LazyCtl>());
    EXPECT_TRUE(events().contains("close lazy"));
}

TEST_F(NavScope, AScreenThatFailsToBuildLeavesNothingBehind) {
    auto& reg = Registry::instance();
    nav().addRoute(platform::Page{"/broken",
                                  [] {
                                      // The controller is made before the failure, so there is a
                                      // live object that has to be closed and not merely a
                                      // registration to drop.
                                      Registry::instance().find<LazyCtl>();
                                      throw std::runtime_error("no screen");
                                      // Not reached, but it gives the lambda its return type: with
                                      // the throw alone it would be void.
                                      return static_cast<QWidget*>(nullptr);
                                  },
                                  platform::makeBinding([] {
                                      Registry::instance().lazyPut<LazyCtl>([] { return std::make_shared<LazyCtl>(); });
                                  }),
                                  std::nullopt});
    auto result = resultOf(nav().push("/broken"));
    settle();
    EXPECT_EQ(names(), QStringList{"/main"});
    EXPECT_FALSE(reg.isRegistered<LazyCtl>());
    EXPECT_TRUE(events().contains("close lazy"));
    // Whoever awaits the push must be resumed even though the screen failed, or that coroutine
    // would hang forever.
    ASSERT_TRUE(result->value);
    EXPECT_EQ(reg.activeRoute(), nav().current().scope());
}

TEST_F(NavScope, ClearingTheStackForAScreenThatFailsKeepsTheStackThatWas) {
    auto& reg = Registry::instance();
    nav().addRoute(platform::Page{"/broken",
                                  [] {
                                      throw std::runtime_error("no screen");
                                      return static_cast<QWidget*>(nullptr);
                                  },
                                  nullptr, std::nullopt});
    nav().addRoute(platform::Page{"/empty", [] { return static_cast<QWidget*>(nullptr); }, nullptr, std::nullopt});
    struct Case {
        const char* how;
        std::function<QCoro::Task<QVariant>()> open;
    };
    // Covers both kinds of failure, a builder that throws and one that returns null, and both ways
    // of clearing the stack.
    const std::vector<Case> cases = {
        {"offAll", [&] { return nav().offAll("/broken"); }},
        {"offAll to no screen", [&] { return nav().offAll("/empty"); }},
        {"pushAndRemoveUntil", [&] { return nav().pushAndRemoveUntil("/broken", [](const platform::Route& r) { return r.name == "/main"; }); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        nav().push("/a");
        nav().push("/b");
        settle();
        // Taken from under /b, so the later comparison proves that the covered screen is the same
        // widget and was not rebuilt.
        Screen* before = findScreen();
        ASSERT_TRUE(before);
        LazyCtl* lazy = reg.find<LazyCtl>();
        const QStringList stack = names();
        events().clear();
        // Created anew for each case, so the count of 1 belongs to this attempt alone.
        QSignalSpy failed(&nav(), &platform::Nav::openFailed);
        auto result = resultOf(c.open());
        settle();
        EXPECT_EQ(names(), stack);
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(findScreen(), before);
        EXPECT_FALSE(nav().surfaceOf(nav().current().id)->isHidden()) << "a blank window";
        EXPECT_TRUE(reg.isMade<LazyCtl>());
        // The same pointer as before, so the controller was kept and not closed and made again.
        EXPECT_EQ(reg.find<LazyCtl>(), lazy);
        EXPECT_FALSE(lazy->isClosed());
        EXPECT_FALSE(events().contains("close lazy"));
        EXPECT_EQ(reg.activeRoute(), nav().current().scope());
        ASSERT_TRUE(result->value);
        // The restored routes still close as usual.
        nav().popUntil("/main");
        settle();
        EXPECT_TRUE(events().contains("close lazy"));
        EXPECT_FALSE(reg.isMade<LazyCtl>());
    }
}

}  // namespace
