// The user's groups screen: the summary, the empty state, the pane beside the list from 840,
// the narrow taps that push a group's information, and the links that lead here.
#include "app/infrastructure/deep_links/deep_link_target.h"
#include "app/infrastructure/layout/physical_keys.h"
#include "app/presentation/groups/controllers/group_info.controller.h"
#include "app/presentation/groups/controllers/group_sheet.controller.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/groups/groups.open.h"
#include "app/presentation/groups/user_groups.screen.h"
#include "app/presentation/progress/progress_links.h"
#include "tests/app/presentation/groups/groups_fixture.h"
#include "tests/support/semantics_audit.h"
#include "tests/support/user_input.h"

#include <QTest>

using namespace groups_testing;

namespace {

// Runs the groups view and screen against a fake service. A test signs in with a chosen list of
// groups, shows the view at a width that decides between the list alone and the list beside a
// pane, lets the event loop settle, and then reads cards, pane, summary and page names. Later
// sign-ins or loads change the list under a view that is already open, so the tests also cover how
// it follows new data. Sheets and pages opened on the way are closed or popped before the next
// check that depends on them.
class UserGroupsTest : public GroupsTest {};

// Builds on a group with no owner id and adds the system flag, so a test can put a group in the
// fetched list that must get no card and no place in the counts.
QJsonObject systemGroup(qint64 id) {
    QJsonObject g = groupJson(id, std::nullopt);
    g.insert("is_system", true);
    return g;
}

}  // namespace

TEST_F(UserGroupsTest, SummaryCountsTheLearnersGroupsAndGoals) {
    // Three of the five groups count: 1, 2 and 3 carry the learner's id 77, while 4 belongs to 12
    // and 5 is a system group. Only group 2 is a goal, so the sentence reads 3 and 1.
    signInWithGroups({groupJson(1, 77), groupJson(2, 77, {}, true), groupJson(3, 77), groupJson(4, 12), systemGroup(5)});
    UserGroupsView view;
    view.resize(480, 700);
    view.show();
    navtest::settle();
    ASSERT_TRUE(view.summaryLabel());
    EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("لديك 3 مجموعات حالياََ منها 1 على أنها هدف "));
    ASSERT_EQ(view.cards().size(), 3);
    EXPECT_FALSE(view.findChild<EmptyGroupWidget*>());
    EXPECT_FALSE(view.isSideBySide());
    for (GroupCard* card : view.cards()) EXPECT_FALSE(card->isSelectedCard());
}

TEST_F(UserGroupsTest, EmptyAndSystemOnlyLists) {
    signInWithGroups({});
    {
        UserGroupsView view;
        view.resize(1200, 700);
        view.show();
        navtest::settle();
        EXPECT_TRUE(view.findChild<EmptyGroupWidget*>());
        // The noun changes with the count: zero takes the singular form here, three takes the
        // plural in the test above. The trailing space is part of the expected text.
        EXPECT_EQ(view.summaryLabel()->text(), QStringLiteral("لديك 0 مجموعة حالياََ منها 0 على أنها هدف "));
        EXPECT_FALSE(view.isSideBySide());  // no pane without a group
        EXPECT_FALSE(view.pane());
    }
    signInWithGroups({systemGroup(5)});
    UserGroupsView view;
    view.resize(480, 700);
    view.show();
    navtest::settle();
    // One system group is enough to keep the empty state away although no card is shown, so an
    // empty card list alone does not mean the empty state.
    EXPECT_FALSE(view.findChild<EmptyGroupWidget*>());
    EXPECT_TRUE(view.cards().isEmpty());
}

TEST_F(UserGroupsTest, WideShowsThePaneOfTheSelectedOrFirstGroup) {
    signInWithGroups({groupJson(1, 77, someRoots(2)), groupJson(2, 77, someRoots(3))});
    UserGroupsView view;
    view.resize(1200, 700);
    view.show();
    navtest::settle();
    ASSERT_TRUE(view.isSideBySide());
    ASSERT_TRUE(view.pane());
    // No card has been tapped yet, so the pane falls back to the first group.
    EXPECT_EQ(view.pane()->groupId(), 1);
    EXPECT_TRUE(view.cards()[0]->isSelectedCard());
    // A QPointer turns null when its widget is destroyed, which lets the check after the click
    // tell a replaced pane from a reused one.
    QPointer<GroupInfoPane> first = view.pane();
    QTest::mouseClick(view.cards()[1], Qt::LeftButton);
    navtest::settle();
    EXPECT_FALSE(first);  // a new pane with its own controller
    EXPECT_EQ(view.pane()->groupId(), 2);
    EXPECT_EQ(view.pane()->controller()->group().id, 2);
    EXPECT_TRUE(view.cards()[1]->isSelectedCard());
    // A refetch that drops the selected group opens the first one.
    signInWithGroups({groupJson(1, 77, someRoots(2))});
    navtest::settle();
    EXPECT_EQ(view.pane()->groupId(), 1);
    // Narrowing drops the pane; a tap then pushes the group's information.
    view.resize(700, 700);
    navtest::settle();
    EXPECT_FALSE(view.isSideBySide());
    EXPECT_FALSE(view.pane());
    QTest::mouseClick(view.cards()[0], Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(pageNames().last(), QStringLiteral("/group-info"));
}

TEST_F(UserGroupsTest, AScreenReaderNamesEveryControlOfTheListAndThePane) {
    signInWithGroups({groupJson(1, 77, someRoots(2)), groupJson(2, 77, someRoots(3))});
    // One width on each side of the 840 breakpoint, so the audit reads the list alone and then the
    // list with its pane.
    for (const int width : {560, 1400}) {
        UserGroupsView view;
        view.resize(width, 700);
        view.show();
        navtest::settle();
        ASSERT_EQ(view.cards().size(), 2);
        EXPECT_EQ(view.isSideBySide(), width == 1400);
        testing_support::expectReadableScreen(&view, QStringLiteral("groups %1").arg(width));
    }
}

TEST_F(UserGroupsTest, ThePlusAsksForAPlainGroupAndReloadsOnlyAfterASave) {
    signInWithGroups({groupJson(1, 77)});
    // Taken after sign-in, so the fetch that filled the list is not mistaken for a reload.
    const int fetchesBefore = service.count("GET", "/v2/groups/with-stats");
    bool done = false;
    // The flag comes in as a parameter because parameters are copied into the coroutine's frame. A
    // capture would live in the temporary lambda, which is gone while the coroutine still waits
    // for the sheet. The coroutine starts at once and keeps running though its task is dropped.
    [](bool* d) -> QCoro::Task<> {
        auto creating = createUserGroup();
        co_await std::move(creating);
        *d = true;
    }(&done);
    navtest::settle();
    auto* c = platform::tryFind<GroupSheetController>();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->customRootsOnly);
    EXPECT_EQ(c->groupType.peek(), GroupType::specificRoots);
    closeAppSheet(nav->findChild<QWidget*>(QStringLiteral("groupSheet")));
    // The count below means something only once the creation has run to its end, since a reload
    // could otherwise still follow.
    ASSERT_TRUE(FakeService::waitUntil([&] { return done; }));
    EXPECT_EQ(service.count("GET", "/v2/groups/with-stats"), fetchesBefore);
}

// Ctrl+N starts a new group by the key's place: an Arabic layout types "ى" there.
TEST_F(UserGroupsTest, CtrlNStartsANewGroupUnderAnArabicLayout) {
    signInWithGroups({groupJson(1, 77)});
    auto* screen = new UserGroupsScreen(nav->nav().surfaceOf(nav->nav().current().id));
    screen->resize(480, 700);
    screen->show();
    navtest::settle();
    screen->view()->setFocus();
    screen->plusButton()->setFocus();
    navtest::settle();
    // The key value and text are both the Arabic letter; only the native code says N, so a
    // shortcut matched on the Qt key alone would miss this press.
    testing_support::userKey(screen->plusButton(), Qt::Key(0x0649), Qt::ControlModifier, QStringLiteral("ى"),
                             nativeCodeOf(PhysicalKey::n));
    navtest::settle();
    auto* c = platform::tryFind<GroupSheetController>();
    ASSERT_TRUE(c) << "the new group's sheet";
    EXPECT_TRUE(c->customRootsOnly);
    closeAppSheet(nav->findChild<QWidget*>(QStringLiteral("groupSheet")));
    navtest::settle();
    // The screen was never pushed as a page, so the test deletes it itself, after the sheet is
    // closed.
    delete screen;
}

TEST_F(UserGroupsTest, LinksAndProgressTapsReachTheGroupScreens) {
    signInWithGroups({groupJson(1, 77, someRoots(2))});
    runTask(openGroupLink(1));
    navtest::settle();
    EXPECT_EQ(pageNames().last(), QStringLiteral("/group-info"));
    EXPECT_EQ(platform::find<GroupInfoController>()->group().id, 1);
    // Back to the starting page, so the next check cannot pass on a page left from this one.
    nav->nav().pop();
    navtest::settle();
    // The list holds only group 1, so an unknown id ends on the groups list.
    runTask(openGroupLink(99));
    navtest::settle();
    EXPECT_EQ(pageNames().last(), QStringLiteral("/user-groups"));
    nav->nav().pop();
    navtest::settle();
    // The progress dashboard's group cells.
    openGroupInfo(*toolsGroup(1));
    navtest::settle();
    EXPECT_EQ(pageNames().last(), QStringLiteral("/group-info"));
}

TEST_F(UserGroupsTest, AFetchOnItsWayAfterAFailureShowsNeitherTheFailureNorNoGroups) {
    service.on("GET", "/v2/groups/with-stats", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "Service Unavailable"}}, 503);
    });
    auth->signIn(77);
    runTask(groups->loadGroups());
    UserGroupsView view;
    view.resize(480, 700);
    view.show();
    navtest::settle();
    ASSERT_TRUE(view.findChild<LoadErrorState*>());

    QPointer<testing_support::FakeExchange> held;
    // From here the request is held unanswered, which keeps the view in its loading state until
    // the test responds.
    service.onDeferred("GET", "/v2/groups/with-stats", [&](testing_support::FakeExchange* x) { held = x; });
    QCoro::Task<> refetch = groups->loadGroups();
    // Waiting for the request to arrive makes sure the checks below look at a fetch under way, not
    // at the state before it.
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return bool(held); }, 10000));
    navtest::settle();
    EXPECT_FALSE(view.findChild<LoadErrorState*>()) << "a retry on its way is not the old failure";
    EXPECT_FALSE(view.findChild<EmptyGroupWidget*>());
    EXPECT_FALSE(view.summaryLabel());
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("groupsLoading")));

    held->respond(FakeResponse::json(QJsonArray{groupJson(1, 77)}));
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] { return view.cards().size() == 1; }, 10000));
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("groupsLoading")));
}
