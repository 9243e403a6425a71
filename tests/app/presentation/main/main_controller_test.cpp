/*
 * Runs the main controller in a test shell whose roots and tools tabs are recorders: they note the
 * calls they receive, and plain flags on them set the state that the controller asks about. Tests
 * change tabs, step back or ask for the reader, then compare the recorded calls, the current tab
 * and the names on the route stack. Navigation needs settle() before its result is read, while a
 * change of tab shows at once. The last tests cover screens that guard their route with a question
 * and links that arrive before the shell is up.
 */
#include "shell_fixture.h"

#include "app/infrastructure/deep_links/deep_link.service.h"
#include "app/infrastructure/widgets/fluid_drawer_host.widget.h"
#include "platform/views/spring_motion.h"

using namespace app;
using shelltest::settle;

namespace {

class MainControllerTest : public shelltest::ShellFixture {};

TEST_F(MainControllerTest, ReselectingRootsFromTheBarClearsTheSearchButNotFromElsewhere) {
    openShell(700);
    auto& c = controller();
    roots->rootShown = true;
    c.changeTab(ShellTab::roots);  // the rail, a shortcut or the bubble
    EXPECT_FALSE(roots->calls.contains("clearSearch"));
    c.changeTab(ShellTab::roots, true);
    // Only a reselection from the bar clears the search, which is what the second argument tells.
    // The same call without it, just above, leaves the search alone.
    EXPECT_EQ(roots->calls, QStringList{"clearSearch"});
    c.changeTab(ShellTab::tools, true);
    EXPECT_EQ(c.currentTab.peek(), ShellTab::tools);
    c.changeTab(ShellTab::roots, true);  // coming from tools is no reselection
    EXPECT_EQ(roots->calls.count("clearSearch"), 1);
    c.changeTab(ShellTab::tools);
    c.changeTab(ShellTab::tools);  // asks for a refresh again
    // Three calls, three refreshes: the change from the bar, the one after returning from roots,
    // and the repeat while tools already shows.
    EXPECT_EQ(tools->calls, (QStringList{"refresh", "refresh", "refresh"}));
}

TEST_F(MainControllerTest, BackStepsByTabAndRootsHistory) {
    openShell(700);
    auto& c = controller();
    c.changeTab(ShellTab::tools);
    // Drops what was recorded while the tabs changed, so that the next check sees only the effects
    // of the back step.
    roots->calls.clear();
    c.handleBackPress();  // tools: only back to roots
    EXPECT_EQ(c.currentTab.peek(), ShellTab::roots);
    EXPECT_TRUE(roots->calls.isEmpty());

    roots->history = true;
    roots->rootShown = true;
    EXPECT_FALSE(c.isOnFallbackScreen());
    // With both a history and a shown root, the history is used up first and the search stays. The
    // next step asks the tab again, learns that nothing was undone, and only then clears the
    // search.
    c.handleBackPress();  // the roots tab undid a step
    EXPECT_EQ(roots->calls, QStringList{"goBack"});
    roots->calls.clear();
    c.handleBackPress();  // nothing left inside the tab: the search is cleared
    EXPECT_EQ(roots->calls, (QStringList{"goBack", "clearSearch"}));
    EXPECT_TRUE(c.isOnFallbackScreen());
}

TEST_F(MainControllerTest, BackClosesAnOpenDrawerBeforeAnythingElse) {
    openShell(700);
    auto& c = controller();
    c.changeTab(ShellTab::tools);
    // Its parent is the tools page, which therefore owns and deletes it. The controller finds it
    // through the static currentOpen() and not through the page.
    auto* drawer = new FluidDrawerHost(new QLabel(QStringLiteral("درج")), new QLabel(QStringLiteral("محتوى")), {},
                                       c.tabPage(ShellTab::tools));
    drawer->resize(400, 700);
    drawer->show();
    drawer->open();
    ASSERT_EQ(FluidDrawerHost::currentOpen(), drawer);
    c.handleBackPress();  // the drawer goes; the tab stays
    EXPECT_EQ(FluidDrawerHost::currentOpen(), nullptr);
    EXPECT_EQ(c.currentTab.peek(), ShellTab::tools);
    c.handleBackPress();
    EXPECT_EQ(c.currentTab.peek(), ShellTab::roots);

    // On the empty roots home an open drawer still keeps back inside the shell.
    EXPECT_TRUE(c.isOnFallbackScreen());
    // setParent hides a widget, so the drawer has to be shown again before it is opened.
    drawer->setParent(c.tabPage(ShellTab::roots));
    drawer->show();
    drawer->open();
    EXPECT_FALSE(c.isOnFallbackScreen());
    c.handleBackPress();
    EXPECT_EQ(FluidDrawerHost::currentOpen(), nullptr);
    EXPECT_TRUE(roots->calls.isEmpty()) << roots->calls.join(',').toStdString();
    EXPECT_TRUE(c.isOnFallbackScreen());
}

TEST_F(MainControllerTest, AHiddenTabsAnimationsWaitUntilItShows) {
    openShell(700);
    auto& c = controller();
    // A motion on each tab page, both started while the roots tab shows.
    platform::SpringMotion onRoots(0, c.tabPage(ShellTab::roots));
    platform::SpringMotion onTools(0, c.tabPage(ShellTab::tools));
    onRoots.tweenTo(1, 200, platform::Curves::linear);
    onTools.tweenTo(1, 200, platform::Curves::linear);
    advance(100);
    // Half of a linear 200 ms is about 0.5. The loose bounds here and below leave room for whole
    // frames.
    EXPECT_GT(onRoots.value(), 0.3);
    EXPECT_EQ(onTools.value(), 0) << "the hidden tab's motion waits";
    c.changeTab(ShellTab::tools);
    advance(100);
    const double roots = onRoots.value();
    EXPECT_LT(roots, 0.8) << "now the roots tab waits";
    EXPECT_GT(onTools.value(), 0.3);
    EXPECT_LT(onTools.value(), 0.8) << "it goes on from where it stood, the hidden time left out";
    // Enough to finish the tools motion from about 0.5, while the roots motion must not move at
    // all: its value is compared exactly. It resumes and ends only once its tab shows again.
    advance(200);
    EXPECT_EQ(onTools.value(), 1);
    EXPECT_EQ(onRoots.value(), roots);
    c.changeTab(ShellTab::roots);
    advance(200);
    EXPECT_EQ(onRoots.value(), 1);
}

TEST_F(MainControllerTest, FallbackScreenNeedsTheEmptyRootsHome) {
    openShell(700);
    auto& c = controller();
    const struct {
        ShellTab tab;
        bool index, root, history, fallback;
    } cases[] = {
        {ShellTab::roots, false, false, false, true}, {ShellTab::tools, false, false, false, false},
        {ShellTab::roots, true, false, false, false}, {ShellTab::roots, false, true, false, false},
        {ShellTab::roots, false, false, true, false},
    };
    for (const auto& k : cases) {
        // Sets the tab directly and not through changeTab, so the row's state is all that counts
        // and no tab receives a call in between.
        c.currentTab = k.tab;
        // The first row is the one fallback case: the roots tab with no index open, no root shown
        // and no history. Each of the others changes a single one of these and must turn the
        // answer.
        roots->indexOpen = k.index;
        roots->rootShown = k.root;
        roots->history = k.history;
        EXPECT_EQ(c.isOnFallbackScreen(), k.fallback) << int(k.tab) << k.index << k.root << k.history;
    }
}

TEST_F(MainControllerTest, ToggleRailForcesTheOppositeUntilToggledAgain) {
    openShell(700);
    auto& c = controller();
    EXPECT_FALSE(c.railExtendedOverride.peek().has_value());
    // Takes whether the rail is extended now, and both returns and stores the opposite. Until the
    // first toggle there is no override at all.
    EXPECT_FALSE(c.toggleRail(true));
    EXPECT_EQ(c.railExtendedOverride.peek(), std::optional<bool>(false));
    EXPECT_TRUE(c.toggleRail(false));
    EXPECT_EQ(c.railExtendedOverride.peek(), std::optional<bool>(true));
}

TEST(MainControllerArgs, TargetFlashAndPlaceFromTheLaunch) {
    const struct {
        QString verse;
        std::optional<int> page;
        std::optional<QString> wantVerse;
        std::optional<int> wantPage;
        bool flash;
    } cases[] = {
        {"", 0, std::nullopt, std::nullopt, false},   // page 0 is no target
        {"", -3, std::nullopt, std::nullopt, false},
        {"", 1, std::nullopt, 1, false},
        {"", 604, std::nullopt, 604, false},
        {"2:255", 40, QString("2:255"), std::nullopt, true},  // the verse wins
        {"", std::nullopt, std::nullopt, std::nullopt, false},
    };
    // A page counts from 1 upwards, so 0 and -3 give no target. When a verse and a page both come,
    // the verse is kept, the page dropped and the flash turned on. The wish to keep the place
    // passes through in each case.
    for (const auto& k : cases) {
        MushafLaunch l;
        l.verseKey = k.verse;
        l.page = k.page;
        l.keepsPlace = true;
        const MushafScreenArgs a = MainController::mushafArgs(l);
        EXPECT_EQ(a.targetVerse(), k.wantVerse) << k.verse.toStdString();
        EXPECT_EQ(a.targetPage(), k.wantPage) << k.page.value_or(-99);
        EXPECT_EQ(a.flash, k.flash);
        EXPECT_TRUE(a.keepsPlace);
    }
}

TEST_F(MainControllerTest, PushMushafOpensOneReaderAndThenReusesIt) {
    openShell(700);
    auto& c = controller();
    c.pushMushaf(QStringLiteral("test"), MushafLaunch{.page = 3});
    settle();
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/mushaf"}));
    EXPECT_EQ(readerPushes, 1);
    EXPECT_EQ(nav().current().argument.value<MushafScreenArgs>().targetPage(), std::optional<int>(3));

    // The reader registers its hook while open; a sheet lies over it.
    auto reader = std::make_shared<shelltest::RecordingReader>();
    platform::Registry::instance().put<MushafArgsHandler>(reader);
    nav().push(QStringLiteral("/sheet"));
    settle();
    // The sheet above the reader is closed, and the new arguments go to the handler. No second
    // reader is pushed, so the count stays at one.
    c.pushMushaf(QStringLiteral("test"), MushafLaunch{.verseKey = QStringLiteral("1:2")});
    settle();
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/mushaf"}));
    EXPECT_EQ(readerPushes, 1);
    ASSERT_EQ(reader->handled.size(), 1);
    EXPECT_EQ(reader->handled[0].targetVerse(), std::optional<QString>("1:2"));
    EXPECT_TRUE(reader->handled[0].flash);
}

TEST_F(MainControllerTest, RootSearchesAndToolsSectionsGoThroughTheirTabs) {
    openShell(700);
    auto& c = controller();
    c.changeTab(ShellTab::tools);
    // Asked for from the tools tab: the controller must first bring the roots tab forward and then
    // pass the search on to it.
    c.searchRoot(QStringLiteral("كتب"), WordCategory::root);
    settle();
    EXPECT_EQ(c.currentTab.peek(), ShellTab::roots);
    c.searchRootById(42);
    settle();
    EXPECT_EQ(roots->calls, (QStringList{"search كتب", "searchById 42"}));
    c.openToolsSection(ToolsSection::challenges);
    EXPECT_EQ(c.currentTab.peek(), ShellTab::tools);
    EXPECT_EQ(tools->section, std::optional<ToolsSection>(ToolsSection::challenges));
}

TEST_F(MainControllerTest, DailyHarvestReturnsToTheShellFirst) {
    openShell(700);
    nav().push(QStringLiteral("/sheet"));
    settle();
    controller().changeTab(ShellTab::tools);
    controller().openDailyHarvest();
    settle();
    // Both the sheet and the tools tab must give way before the harvest opens, since it is shown
    // by the roots tab.
    EXPECT_EQ(routeNames(), QStringList{"/main"});
    EXPECT_EQ(controller().currentTab.peek(), ShellTab::roots);
    EXPECT_TRUE(roots->calls.contains("harvest"));
}

// A screen that guards its route as an exam or a quiz does: a back step asks, and only a "leave"
// closes it.
QCoro::Task<> askAsAnExamDoes(platform::Nav& n, quint64 id) {
    QCoro::Task<QVariant> asking = n.showDialog([] { return new QLabel(QStringLiteral("leave the exam?")); });
    const QVariant answer = co_await std::move(asking);
    if (!answer.toBool()) co_return;
    // Only the answer to leave gets this far. The guard goes along with its route, so none is left
    // behind for an id that no longer exists.
    n.clearPopGuard(id);
    n.removeRoute(id);
}

void guardAsAnExamDoes(platform::Nav& nav, quint64 route) {
    // The guard has to answer at once, so it starts the question and refuses the step by returning
    // false. The real decision comes later, when the question is answered and the coroutine
    // removes the route itself. The route id is captured by value because it must outlast this
    // function.
    nav.setPopGuard(route, [&nav, route] {
        askAsAnExamDoes(nav, route);
        return false;
    });
}

// The harvest and the reader, asked for while a guarded screen is open, go through its question:
// staying keeps it (and its answers); they open once nothing guarded is above the shell.
TEST_F(MainControllerTest, TheHarvestAndTheReaderAskAGuardedScreenBeforeClosingIt) {
    auto reader = std::make_shared<shelltest::RecordingReader>();
    platform::Registry::instance().put<MushafArgsHandler>(reader);
    openShell(700);
    nav().push(QStringLiteral("/mushaf"));
    nav().push(QStringLiteral("/sheet"));
    settle();
    const quint64 exam = nav().current().id;
    guardAsAnExamDoes(nav(), exam);
    // Answers the open question by popping it with the value. A failed assertion in here ends only
    // this lambda, not the test. The repeated settling gives the waiting coroutine time to resume
    // and remove the route.
    const auto answer = [&](bool leave) {
        ASSERT_EQ(nav().stack().size(), 4u);  // the question on top of the exam
        nav().pop(leave);
        for (int i = 0; i < 4; ++i) settle();
    };
    controller().openDailyHarvest();
    settle();
    answer(false);
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/mushaf", "/sheet"}));
    EXPECT_FALSE(roots->calls.contains("harvest"));
    // The reader already lies under the guarded screen, so reusing it would mean closing that
    // screen. After a refusal the handler must have received nothing.
    controller().pushMushaf(QStringLiteral("deep_link"), MushafLaunch{.page = 3});
    settle();
    answer(false);
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/mushaf", "/sheet"}));
    EXPECT_EQ(nav().current().id, exam);
    EXPECT_TRUE(reader->handled.isEmpty());
    // Leaving closes the exam only; the harvest asked again opens over the shell.
    controller().openDailyHarvest();
    settle();
    answer(true);
    // Leaving doesn't resume the request that raised the question: the reader is still open and
    // the harvest unopened. Only the second request, with no guard in its way, closes the reader
    // and goes through.
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/mushaf"}));
    EXPECT_FALSE(roots->calls.contains("harvest"));
    controller().openDailyHarvest();
    settle();
    EXPECT_EQ(routeNames(), QStringList{"/main"});
    EXPECT_TRUE(roots->calls.contains("harvest"));
}

// Links held since start-up open once the shell stands.
class HeldLinkNavigator final : public DeepLinkNavigator {
public:
    QStringList opened;
    QCoro::Task<> open(DeepLinkTargetPtr target) override {
        // Records just whether the target is the roots home, which is enough to tell that the held
        // link arrived and was parsed as the right kind.
        opened << (dynamic_cast<const RootsHomeLink*>(target.get()) ? QStringLiteral("roots") : QStringLiteral("other"));
        co_return;
    }
};

class NoSource final : public DeepLinkSource {
public:
    // No link came with the launch, so the one handed to handleUri is the only one that can reach
    // the navigator.
    QCoro::Task<std::optional<QString>> initialLink() override { co_return std::nullopt; }
};

TEST_F(MainControllerTest, TheShellMarksItselfReadyForHeldLinks) {
    auto navigator = std::make_shared<HeldLinkNavigator>();
    auto links = std::make_shared<DeepLinkService>(std::make_shared<NoSource>(), navigator);
    // Registered before openShell, because the shell has to find this very service when it reports
    // itself ready.
    platform::Registry::instance().put<DeepLinkService>(links);
    links->handleUri(QStringLiteral("tavrel://roots"));
    EXPECT_FALSE(links->isShellReady());
    openShell(700);
    advance(100);  // onReady runs after the first frame
    EXPECT_TRUE(links->isShellReady());
    EXPECT_EQ(navigator->opened, QStringList{"roots"});
}

}  // namespace
