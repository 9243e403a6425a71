// Opening a root's page over the navigator: the search comes first, the page is pushed once, and
// popping it puts the roots controller back to the view it showed before.
#include "tests/app/presentation/roots/root_page_fixture.h"

#include "app/presentation/main/shell.open.h"
#include "app/composition/shell_deep_link_navigator.h"
#include "app/presentation/roots/roots.open.h"
#include "app/presentation/shared/search/search_field.widget.h"
#include "app/presentation/shared/search/search_suggestions.widget.h"
#include "app/presentation/roots/roots.tab.h"
#include "app/presentation/shared/roots/root_page_port.h"
#include "tests/support/shots.h"

#include <QLineEdit>
#include <QTest>

using namespace app;
using roots_testing::RootPageTest;
using testing_support::runTask;

namespace {

TEST_F(RootPageTest, AnEmptyTextNeitherSearchesNorPushes) {
    runTask(openRootDetails(QString(), WordCategory::root));
    EXPECT_EQ(routeNames(), QStringList{"/main"});
    EXPECT_FALSE(controller->root.peek());
    EXPECT_TRUE(controller->viewHistory().isEmpty());
}

// A root link that arrives while another screen is on top opens the root's own page over it.
TEST_F(RootPageTest, ARootLinkOverAnotherScreenOpensTheRootsPageOnTop) {
    nav().addRoute({QStringLiteral("/other"), [] { return new QLabel(QStringLiteral("other")); }, nullptr, std::nullopt});
    nav().push(QStringLiteral("/other"));
    settle();
    auto link = std::make_shared<RootDetailsLink>();
    link->rootText = QStringLiteral("كتب");
    ShellDeepLinkNavigator navigator;
    QCoro::Task<> opening = navigator.open(link);
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return routeNames().size() == 3; }));
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/other", "/root-details"}));
    ASSERT_TRUE(controller->root.peek());
    EXPECT_EQ(controller->root.peek()->root, "كتب");
    nav().pop();
    settle();
}

TEST_F(RootPageTest, PoppingAPageOpenedByIdRestoresTheHomeView) {
    const auto kataba = runTask(searchService->search("كتب"));
    ASSERT_TRUE(kataba && kataba->id);
    bool done = false;
    [](qint64 id, bool& done) -> QCoro::Task<> {
        QCoro::Task<> opening = openRootDetailsById(id);
        co_await std::move(opening);
        done = true;
    }(*kataba->id, done);
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return routeNames().size() == 2; }));
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/root-details"}));
    ASSERT_TRUE(controller->root.peek());
    EXPECT_EQ(controller->root.peek()->root, "كتب");
    auto* page = root->findChild<RootDetailsPage*>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->title(), QString());  // a compact window shows no title

    nav().pop();
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return done; }));
    EXPECT_EQ(routeNames(), QStringList{"/main"});
    EXPECT_FALSE(controller->root.peek());  // the empty home view, as before
    EXPECT_TRUE(controller->viewHistory().isEmpty());
}

TEST_F(RootPageTest, ASecondOpenOnThePagePushesNothingAndThePopReturnsToTheFirstView) {
    runTask(controller->search("كتب", WordCategory::root));  // the roots tab shows a root
    root->resize(1300, 800);
    bool firstDone = false, secondDone = false;
    const auto open = [](QString text, bool& done) -> QCoro::Task<> {
        QCoro::Task<> opening = openRootDetails(text, WordCategory::root);
        co_await std::move(opening);
        done = true;
    };
    open("قول", firstDone);
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return routeNames().size() == 2; }));
    auto* page = root->findChild<RootDetailsPage*>();
    ASSERT_TRUE(page);
    RootPageTest::settle();
    EXPECT_EQ(page->title(), "ق و ل");  // a wide window spells the root out

    open("رحم", secondDone);
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return secondDone; }));
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/root-details"}));
    EXPECT_EQ(controller->root.peek()->root, "رحم");
    EXPECT_EQ(controller->viewHistory().size(), 3);  // home, كتب, قول
    EXPECT_FALSE(firstDone);

    nav().pop();
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return firstDone; }));
    EXPECT_EQ(routeNames(), QStringList{"/main"});
    ASSERT_TRUE(controller->root.peek());
    EXPECT_EQ(controller->root.peek()->root, "كتب");
    EXPECT_EQ(controller->viewHistory().size(), 1);
}

// The map, the learning log and the path's pane open a root through the domain kit's opener; the
// one the roots register at start-up searches the root and pushes its page.
TEST_F(RootPageTest, TheKitsRootPageOpenerIsTheOneTheRootsRegistered) {
    registerRootsPorts();
    QCoro::Task<> opening = openRootPage(QStringLiteral("علم"), WordCategory::root);
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return routeNames().size() == 2; }));
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/root-details"}));
    ASSERT_TRUE(controller->root.peek());
    EXPECT_EQ(controller->root.peek()->root, "علم");
    nav().pop();
    settle();
}

TEST_F(RootPageTest, CloseAndShowRootPopsAndSearchesWithoutAPage) {
    nav().push(QStringLiteral("/root-details"));
    RootPageTest::settle();
    runTask(closeAndShowRoot("قول"));
    EXPECT_EQ(routeNames(), QStringList{"/main"});
    ASSERT_TRUE(controller->root.peek());
    EXPECT_EQ(controller->root.peek()->root, "قول");
    EXPECT_EQ(controller->listContext.peek(), NoRootList);
}

}  // namespace

namespace {

TEST_F(RootPageTest, TheRootsTabStandInOpensAChosenRootOnItsOwnPage) {
    // The cards are built by the registered search service, as in the app.
    platform::Registry::instance().put<SearchService>(searchService);
    struct Unregister {
        ~Unregister() { platform::Registry::instance().remove<SearchService>({}, true); }
    } unregister;
    PendingRootsTab tab;
    std::unique_ptr<QWidget> page(tab.makePage());
    page->resize(390, 800);
    page->show();
    auto* field = page->findChild<SearchField*>();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->isMain());
    field->openView();
    ASSERT_TRUE(field->view());
    field->view()->input()->insert(QStringLiteral("قول"));
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
        return field->view() && field->view()->content() == SearchSuggestionsView::Content::cards;
    }));
    testing_support::saveShot(page->grab(), "roots-tab-stand-in.png");
    QTest::keyClick(field->view()->input(), Qt::Key_Down);
    QTest::keyClick(field->view()->input(), Qt::Key_Return);
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return routeNames().size() == 2; }));
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/root-details"}));
    ASSERT_TRUE(controller->root.peek());
    EXPECT_EQ(controller->root.peek()->root, "قول");
}

}  // namespace
