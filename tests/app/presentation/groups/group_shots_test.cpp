// Pictures of the group screens for a person to look at, light and dark: written only when
// TAVREL_SHOT_DIR names a folder. The sheet's modes, a goal's information, the add-roots sheet,
// the two sheets that ask before a removal and the user's groups, each at the widths a learner
// meets.
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/groups/controllers/group_info.controller.h"
#include "app/presentation/groups/controllers/group_sheet.controller.h"
#include "app/presentation/groups/group_info.screen.h"
#include "app/presentation/groups/widgets/group_roots.h"
#include "app/presentation/groups/widgets/group_info_parts.h"
#include "app/presentation/groups/widgets/group.sheet.h"
#include "tests/app/presentation/groups/groups_fixture.h"
#include "tests/support/shots.h"

#include <QAbstractButton>
#include <QTest>

using namespace groups_testing;

namespace {

// Opens the group sheets and pages inside the fixture's navigator and saves a PNG of each, by
// theme and width. A test signs in with its groups, shows a page or sheet, sets its state through
// the controller and calls shoot(), which grabs the whole navigator. closeSheets() then returns to
// the root page, so every picture starts from the same stack. The assertions guard only the steps
// that lead to a picture.
class GroupShotsTest : public GroupsTest {
protected:
    void SetUp() override {
        // Comes before the base SetUp, so an ordinary test run pays nothing for these pictures.
        // TearDown is still called after the skip.
        if (qEnvironmentVariableIsEmpty("TAVREL_SHOT_DIR")) GTEST_SKIP() << "no TAVREL_SHOT_DIR";
        GroupsTest::SetUp();
        // The base may have skipped as well, and its GTEST_SKIP doesn't return from this function.
        if (IsSkipped()) return;
        AppTheme::instance().reduceMotion = true;
        AppTheme::instance().transitionMs = 0;
        // Lists an ordinary index and the competition, so the picture of the goal sources has both
        // to show.
        service.on("GET", "/v2/topic-index", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 4}, {"name", "فهرس الموضوعات"}},
                                                                      QJsonObject{{"id", 13}, {"name", "المسابقة"}}}}});
        });
    }
    void TearDown() override {
        // The theme outlives the test and the loops finish in dark mode. This also restores it
        // when an ASSERT leaves a loop early.
        if (!IsSkipped()) AppTheme::instance().mode = ThemeMode::light;
        GroupsTest::TearDown();
    }
    void theme(bool dark) {
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        navtest::settle();
    }
    void shoot(const QString& name, int w, int h) {
        nav->resize(w, h);
        navtest::settle();
        // Handling the resize can queue further layout work, so a second pass runs before the
        // grab.
        navtest::settle();
        testing_support::saveShot(nav->grab(), name + ".png");
    }
    void sheet(GroupSheetOptions options) {
        // The options are a parameter, not a capture, because the coroutine is still waiting on
        // the sheet after this temporary lambda is gone.
        [](GroupSheetOptions o) -> QCoro::Task<> {
            auto showing = showGroupSheet(o);
            co_await std::move(showing);
        }(options);
        navtest::settle();
    }
    void closeSheets() {
        // Pops pages as well as sheets until only the root page is left. Each pop must shorten the
        // stack, or the loop wouldn't end.
        while (nav->nav().stack().size() > 1) {
            nav->nav().pop();
            navtest::settle();
        }
        navtest::settle();
    }
    QJsonObject goal() {
        QJsonObject g = groupJson(21, 77, someRoots(24), true);
        g.insert("description", "جذور أريد إتقانها قبل رمضان");
        // Matches the 24 roots given above; with 9 of them in progress the goal stands at 37.5
        // percent.
        g.insert("roots_count", 24);
        g.insert("user_progress_count", 9);
        g.insert("icon", "moon-star");
        g.insert("color", "#6B5B95");
        return g;
    }
};

}  // namespace

TEST_F(GroupShotsTest, SheetModes) {
    signInWithGroups({groupJson(3, 77, someRoots(4))});
    for (bool dark : {false, true}) {
        theme(dark);
        const QString suffix = dark ? "_dark" : "";
        for (int w : {420, 1000}) {
            sheet({.customRootsOnly = true, .initialRoots = someRoots(2)});
            // Found again for each sheet, because a controller is registered only while its sheet
            // is open.
            auto* c = platform::find<GroupSheetController>();
            c->name = QStringLiteral("جذور الصلاة");
            // In the plain sheet, section 2 is the list of roots.
            c->expandedSection = 2;
            shoot(QStringLiteral("sheet_plain_%1%2").arg(w).arg(suffix), w, 900);
            closeSheets();
            sheet({});
            c = platform::find<GroupSheetController>();
            // Waits at most 2000 ms and ignores the outcome, so the picture is saved even if the
            // list hasn't come.
            FakeService::waitUntil([&] { return !c->topicIndexes.peek().isEmpty(); }, 2000);
            navtest::settle();
            shoot(QStringLiteral("sheet_goal_sources_%1%2").arg(w).arg(suffix), w, 900);
            c->selectGoalSource(GoalSource::juz);
            // The wheel counts from zero, so 2 stands for the third juz. The update below comes
            // after the value and the open section are set.
            c->wheelIndex = 2;
            c->expandedSection = GroupSheetController::goalGroupSection;
            c->updateWheelIndex();
            shoot(QStringLiteral("sheet_goal_juz_%1%2").arg(w).arg(suffix), w, 900);
            closeSheets();
            GroupSheetEntities edit;
            // The id of the group signed in above, so the sheet edits one that exists.
            edit.id = 3;
            edit.name = QStringLiteral("مجموعة 3");
            edit.description = QStringLiteral("وصف قصير");
            edit.icon = QStringLiteral("quran");
            edit.color = QStringLiteral("ff3cb44b");
            sheet({.initialData = edit});
            shoot(QStringLiteral("sheet_edit_%1%2").arg(w).arg(suffix), w, 900);
            closeSheets();
        }
    }
}

TEST_F(GroupShotsTest, GoalInformation) {
    signInWithGroups({goal()});
    for (bool dark : {false, true}) {
        theme(dark);
        for (int w : {420, 1000}) {
            // The page takes the group itself as its argument, so group 21 must be signed in
            // before the lookup is dereferenced.
            navtest::resultOf(nav->nav().push(QStringLiteral("/group-info"), QVariant::fromValue(*toolsGroup(21))));
            navtest::settle();
            // Clicks the header's toggle so the picture shows its other state; without a header
            // the page is pictured as it is.
            if (auto* header = nav->findChild<GroupHeader*>()) header->toggle()->click();
            shoot(QStringLiteral("goal_info_%1%2").arg(w).arg(dark ? "_dark" : ""), w, 900);
            closeSheets();
        }
    }
}

TEST_F(GroupShotsTest, AddRootsSheet) {
    signInWithGroups({groupJson(22, 77, someRoots(5))});
    for (bool dark : {false, true}) {
        theme(dark);
        for (int w : {700, 1000}) {
            // Sized before the page is pushed, so the header found below belongs to the layout for
            // this width.
            nav->resize(w, 900);
            navtest::resultOf(nav->nav().push(QStringLiteral("/group-info"), QVariant::fromValue(*toolsGroup(22))));
            navtest::settle();
            auto* header = nav->findChild<GroupRootsHeader*>();
            ASSERT_TRUE(header);
            header->showAddRootsSheet();
            navtest::settle();
            auto* c = platform::find<GroupInfoController>();
            // The group was made from five roots, so the eighth and ninth are picked as new ones.
            c->toggleRootToAdd(someRoots(8).last());
            c->toggleRootToAdd(someRoots(9).last());
            shoot(QStringLiteral("add_roots_%1%2").arg(w).arg(dark ? "_dark" : ""), w, 900);
            closeSheets();
        }
    }
}

TEST_F(GroupShotsTest, RemovalSheets) {
    signInWithGroups({groupJson(23, 77, someRoots(5))});
    for (bool dark : {false, true}) {
        theme(dark);
        const QString suffix = dark ? "_dark" : "";
        for (int w : {420, 1000}) {
            nav->resize(w, 900);
            navtest::resultOf(nav->nav().push(QStringLiteral("/group-info"), QVariant::fromValue(*toolsGroup(23))));
            navtest::settle();
            auto* screen = nav->findChild<GroupInfoScreen*>();
            ASSERT_TRUE(screen);
            // Guards the access to the second action, which opens the question about deleting the
            // group.
            ASSERT_EQ(screen->actions().size(), 2);
            QTest::mouseClick(static_cast<QAbstractButton*>(screen->actions()[1]), Qt::LeftButton);
            navtest::settle();
            ASSERT_TRUE(nav->findChild<QAbstractButton*>(QStringLiteral("confirmDeleteGroup")));
            shoot(QStringLiteral("delete_group_%1%2").arg(w).arg(suffix), w, 900);
            // Pops only the question and keeps the group's page underneath, which the second half
            // still needs.
            nav->nav().pop();
            navtest::settle();
            auto* c = platform::find<GroupInfoController>();
            // Selection mode is turned on before rows are picked. Rows 0 and 2 are the first and
            // third of the five roots.
            c->toggleSelectionMode();
            c->toggleSelection(0);
            c->toggleSelection(2);
            auto* header = nav->findChild<GroupRootsHeader*>();
            ASSERT_TRUE(header);
            header->showDeleteConfirmationSheet();
            navtest::settle();
            ASSERT_TRUE(nav->findChild<QAbstractButton*>(QStringLiteral("confirmRemove")));
            shoot(QStringLiteral("remove_roots_%1%2").arg(w).arg(suffix), w, 900);
            // Two entries are open here, the sheet and the page below it, and both are popped
            // before the next width.
            closeSheets();
        }
    }
}

TEST_F(GroupShotsTest, UserGroups) {
    for (bool dark : {false, true}) {
        theme(dark);
        const QString suffix = dark ? "_dark" : "";
        // Signs in without groups for the empty state; the later sign-in brings three groups. This
        // is done again for each theme, because the first round ends with groups present.
        signInWithGroups({});
        navtest::resultOf(nav->nav().push(QStringLiteral("/user-groups")));
        shoot(QStringLiteral("user_groups_empty%1").arg(suffix), 700, 900);
        // The empty page is closed before the groups change, so the next push builds a new page
        // from the new data.
        closeSheets();
        signInWithGroups({goal(), groupJson(23, 77, someRoots(7)), groupJson(24, 77, someRoots(12))});
        for (int w : {700, 1200}) {
            navtest::resultOf(nav->nav().push(QStringLiteral("/user-groups")));
            shoot(QStringLiteral("user_groups_%1%2").arg(w).arg(suffix), w, 900);
            closeSheets();
        }
    }
}
