// A group's information against the fake service and the shipped data: who may edit, what the
// roots list shows, adding and removing roots (a refusal puts them back), the source names, the
// progress group and deleting the group.
#include "app/presentation/groups/controllers/group_info.controller.h"
#include "app/presentation/groups/widgets/group_info_parts.h"
#include "app/presentation/groups/widgets/group_roots.h"
#include "tests/support/semantics_audit.h"
#include "tests/app/presentation/groups/groups_fixture.h"

#include <QTest>

using namespace groups_testing;

namespace {

// Registers the controller under a fixed tag, by which the widgets under test find it. One
// controller at a time can hold the tag, so the tests that loop over cases remove theirs at the
// end of each round.
class GroupInfoTest : public GroupsTest {
protected:
    std::shared_ptr<GroupInfoController> make(const GroupModel& g) {
        auto c = std::make_shared<GroupInfoController>(g, groups, std::static_pointer_cast<AuthService>(auth), learning);
        platform::Registry::instance().put<GroupInfoController>(c, tag, true);
        return c;
    }
    // The controller was built on the base fixture's services, so it leaves the registry before
    // the base class takes them down.
    void TearDown() override {
        platform::Registry::instance().remove<GroupInfoController>(tag, true);
        GroupsTest::TearDown();
    }
    QString tag = QStringLiteral("info-test");
};

}  // namespace

// A group is the user's own when someone is signed in, the group has an id and its owner is that
// user. Each case but the own one breaks one of these, and the screen parts have to agree with
// isUserGroup.
TEST_F(GroupInfoTest, OnlyTheSignedInOwnersGroupOffersEditAndDelete) {
    struct Case {
        const char* name;
        std::optional<qint64> signedIn;
        QJsonObject group;
        bool own;
    };
    QJsonObject noOwner = groupJson(5, std::nullopt);
    QJsonObject noId = groupJson(6, 77);
    // The owner matches the signed-in user here, so the missing id alone decides the case.
    noId.remove("id");
    const Case cases[] = {
        {"signed out, no owner", std::nullopt, noOwner, false},
        {"signed in, no owner", 77, noOwner, false},
        {"another owner", 77, groupJson(7, 12), false},
        {"no id", 77, noId, false},
        {"own", 77, groupJson(8, 77), true},
        {"own but signed out", std::nullopt, groupJson(8, 77), false},
    };
    for (const Case& k : cases) {
        // Each case sets the signed-in state itself, so nothing carries over from the case before.
        if (k.signedIn) auth->signIn(*k.signedIn);
        else auth->signOut();
        auto c = make(GroupModel::fromJson(k.group));
        EXPECT_EQ(c->isUserGroup(), k.own) << k.name;
        QWidget host;
        const QList<QWidget*> actions = groupInfoActions(&host, c.get(), {});
        EXPECT_EQ(actions.size(), k.own ? 2 : 0) << k.name;
        // Deleted while host is alive: a deleted child takes itself off its parent, so host does
        // not delete it a second time.
        qDeleteAll(actions);
        GroupInfoBody body(tag);
        navtest::settle();
        // The two parts exclude each other: the system note stands where the owner would get the
        // button for choosing roots.
        EXPECT_EQ(body.findChild<QWidget*>(QStringLiteral("groupSystemInfo")) != nullptr, !k.own) << k.name;
        EXPECT_EQ(body.findChild<QWidget*>(QStringLiteral("selectRoots")) != nullptr, k.own) << k.name;
        if (!k.own) {
            // A root is picked first, so the empty result below comes from the refusal and not
            // from an empty choice.
            c->toggleRootToAdd(someRoots(1).first());
            EXPECT_TRUE(c->addSelectedRoots().isEmpty()) << k.name;  // nothing changes for a group not the user's
            EXPECT_TRUE(c->deleteSelectedRoots().isEmpty()) << k.name;
        }
        platform::Registry::instance().remove<GroupInfoController>(tag, true);
    }
    // Counted once over the whole loop: neither the refused changes nor building the widgets may
    // send a request.
    EXPECT_EQ(service.count("PATCH", "/v2/groups*"), 0);
    EXPECT_EQ(service.count("DELETE", "/v2/groups*"), 0);
}

TEST_F(GroupInfoTest, RowsComeMostFrequentFirstWithUnknownRootsLast) {
    QStringList roots = someRoots(5);
    // Put in the middle of the stored list, so that its place at the end of the rows can come only
    // from the sorting.
    roots.insert(2, QStringLiteral("ززز"));
    auth->signIn();
    auto c = make(GroupModel::fromJson(groupJson(9, 77, roots)));
    ASSERT_EQ(c->rootsModel.peek().size(), 6);
    // Equal counts may stand next to each other, hence GE and not GT.
    for (int i = 1; i < 6; ++i) EXPECT_GE(c->rootsModel.peek()[i - 1].count, c->rootsModel.peek()[i].count);
    EXPECT_EQ(c->rootsModel.peek().last().root, QStringLiteral("ززز"));
    EXPECT_EQ(c->rootsModel.peek().last().count, 0);
    EXPECT_EQ(c->roots.peek(), QList<QString>(roots.begin(), roots.end()));  // the stored order is kept for sending
}

TEST_F(GroupInfoTest, RemovingTickedRowsSendsTheRestInStoredOrder) {
    const QStringList roots = someRoots(4);
    signInWithGroups({groupJson(10, 77, roots)});
    service.on("PATCH", "/v2/groups/10/roots", [](const FakeRequest&) { return FakeResponse::empty(204); });
    auto c = make(*toolsGroup(10));
    c->toggleSelectionMode();
    c->toggleSelection(1);
    c->toggleSelection(3);
    // Read back from the controller, because rows are sorted by frequency and row 1 need not be
    // roots[1]. It has to happen before the delete, which clears the selection.
    const QStringList ticked = c->selectedRoots();
    ASSERT_EQ(ticked.size(), 2);
    const QStringList remaining = c->deleteSelectedRoots();
    EXPECT_FALSE(c->isSelectionMode.peek());
    EXPECT_TRUE(c->selectedIndices.peek().isEmpty());
    // The expected list is filtered from the stored order, not from the order of the rows.
    QStringList expected;
    for (const QString& r : roots)
        if (!ticked.contains(r)) expected << r;
    EXPECT_EQ(remaining, expected);
    // deleteSelectedRoots returns its list at once and the request follows later, so the test
    // waits for it. The body carries the whole remaining list, not the removed roots.
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("PATCH", "/v2/groups/10/roots") == 1; }));
    EXPECT_EQ(service.requests("PATCH", "/v2/groups/10/roots")[0].jsonObject().value("roots").toArray(),
              QJsonArray::fromStringList(expected));
    // The shared list of groups changes along with the controller, and its count follows: 4 - 2 =
    // 2.
    EXPECT_EQ(toolsGroup(10)->roots, expected);
    EXPECT_EQ(toolsGroup(10)->rootsCount, 2);
}

TEST_F(GroupInfoTest, ARefusedRootsChangeShowsItsMessageAndPutsTheRootsBack) {
    const QStringList roots = someRoots(2);
    signInWithGroups({groupJson(11, 77, roots)});
    service.on("PATCH", "/v2/groups/11/roots",
               [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "تعذر الحفظ"}}, 500); });
    auto c = make(*toolsGroup(11));
    // The third root, one the group does not hold yet, so that adding it really changes the list.
    const QString extra = someRoots(3).last();
    c->toggleRootToAdd(extra);
    // The new root goes to the end and the change shows at once, in the controller and in the
    // shared list, before the service has answered.
    EXPECT_EQ(c->addSelectedRoots(), QStringList({roots[0], roots[1], extra}));
    EXPECT_EQ(c->rootsCount(), 3);
    EXPECT_EQ(toolsGroup(11)->roots->size(), 3);
    // The 500 undoes the change: the count falls from 3 back to 2, and both places get the old
    // roots in their old order.
    ASSERT_TRUE(FakeService::waitUntil([&] { return c->rootsCount() == 2; }));
    EXPECT_EQ(c->roots.peek(), QList<QString>(roots.begin(), roots.end()));
    EXPECT_EQ(toolsGroup(11)->roots, roots);
    EXPECT_FALSE(snackMessages().isEmpty());
}

TEST_F(GroupInfoTest, TwoQuickChangesReachTheServiceInOrder) {
    const QStringList roots = someRoots(3);
    signInWithGroups({groupJson(12, 77, roots)});
    // Requests are held unanswered, so the test decides when each save finishes.
    QList<FakeExchange*> held;
    service.onDeferred("PATCH", "/v2/groups/12/roots", [&held](FakeExchange* e) { held << e; });
    auto c = make(*toolsGroup(12));
    c->toggleRootToAdd(someRoots(4).last());
    const QStringList afterAdd = c->addSelectedRoots();
    c->toggleSelectionMode();
    c->toggleSelection(0);
    // Both changes are made before the first save is answered. The second list builds on the
    // first, so it holds the added root and lacks the root of row 0.
    const QStringList afterRemove = c->deleteSelectedRoots();
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 1; }));
    held[0]->respond(FakeResponse::empty(204));
    // The second request is awaited only after the first has its answer.
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 2; }));
    held[1]->respond(FakeResponse::empty(204));
    const auto sent = service.requests("PATCH", "/v2/groups/12/roots");
    ASSERT_EQ(sent.size(), 2);
    // Each request has to carry the list as it stood after its own change. Were they swapped, the
    // service would end up with the removed root back in the group.
    EXPECT_EQ(sent[0].jsonObject().value("roots").toArray(), QJsonArray::fromStringList(afterAdd));
    EXPECT_EQ(sent[1].jsonObject().value("roots").toArray(), QJsonArray::fromStringList(afterRemove));
    // Once nothing is pending, the answer to the earlier save must not have brought its older list
    // back.
    ASSERT_TRUE(FakeService::waitUntil([&] { return groups->pendingRootChanges(12) == 0; }));
    EXPECT_EQ(c->roots.peek(), QList<QString>(afterRemove.begin(), afterRemove.end()));
}

TEST_F(GroupInfoTest, SourceNamesAndEditableRoots) {
    struct Case {
        std::optional<QString> type;
        std::optional<qint64> typeId;
        std::optional<QString> name;
        bool editable;
    };
    // A source needs both a type and a type id; with one of them missing the group has no source
    // name and stays editable. The dynamic group has no name either, yet is locked. There are 114
    // suras, so 500 falls back to its number, as does topic 8, which the service's answer below
    // does not list.
    const Case cases[] = {
        {"surah", 2, QStringLiteral("سورة البقرة"), false},
        {"surah", 500, QStringLiteral("سورة رقم 500"), false},
        {"juz", 30, QStringLiteral("الجزء 30"), false},
        {"topic", 7, QStringLiteral("موضوع: الرحمة"), false},
        {"topic", 8, QStringLiteral("موضوع رقم 8"), false},
        {"dynamic", 0, std::nullopt, false},
        {std::nullopt, 3, std::nullopt, true},
        {"surah", std::nullopt, std::nullopt, true},
    };
    service.on("GET", "/v2/root-topics", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 7}, {"topic", "الرحمة"}, {"roots", QJsonArray{}}}}}});
    });
    for (const Case& k : cases) {
        QJsonObject json = groupJson(20, 77);
        // Absent values are left out of the JSON rather than sent as null.
        if (k.type) json.insert("type", *k.type);
        if (k.typeId) json.insert("type_id", *k.typeId);
        auto c = make(GroupModel::fromJson(json));
        // The name may need the topics from the service, so it is resolved to the end before it is
        // read.
        runTask(c->resolveGroupSourceName());
        EXPECT_EQ(c->groupSourceName.peek(), k.name) << k.type.value_or("-").toStdString();
        EXPECT_EQ(c->canEditRoots(), k.editable) << k.type.value_or("-").toStdString();
        platform::Registry::instance().remove<GroupInfoController>(tag, true);
    }
}

TEST_F(GroupInfoTest, TheProgressGroupListsEveryRootAndCannotBeChanged) {
    service.on("GET", "/v2/progress/stats", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"percentage_total", 25.0}, {"occurrences_count_total", 400}});
    });
    signInWithGroups({groupJson(1, std::nullopt, {}, false)});
    std::optional<GroupModel> dynamic;
    // Picked out by its type, since the service's list above holds just group 1.
    for (const GroupModel& g : groups->groups.peek())
        if (g.type == QStringLiteral("dynamic")) dynamic = g;
    ASSERT_TRUE(dynamic);
    // If 400 occurrences are 25 percent, the total is 400 / 0.25 = 1600. The group's own count is
    // therefore in occurrences, while the controller's rootsCount below is the number of roots in
    // the index.
    EXPECT_EQ(dynamic->rootsCount, 1600);
    auto c = make(*dynamic);
    EXPECT_EQ(c->rootsCount(), index->allRoots.size());
    EXPECT_FALSE(c->isUserGroup());
    EXPECT_FALSE(c->canEditRoots());
    // With a root picked, the empty result shows that the group refuses it.
    c->toggleRootToAdd(QStringLiteral("كتب"));
    EXPECT_TRUE(c->addSelectedRoots().isEmpty());
    EXPECT_EQ(service.count("PATCH", "/v2/groups*"), 0);
    GroupAchievement ring(tag);
    EXPECT_DOUBLE_EQ(ring.fraction(), 0.25);
    EXPECT_EQ(ring.percentText(), QStringLiteral("25%"));
}

TEST_F(GroupInfoTest, AchievementClampsTheRingButNotItsText) {
    struct Case {
        qint64 total, done;
        double fraction;
        const char* text;
        bool complete;
    };
    // A total of 0 gives 0 and not a division by zero. With 15 of 10 the ring stops at 1 while the
    // text says 150%, and the group counts as complete only in the case where done equals a total
    // above 0.
    const Case cases[] = {{0, 0, 0, "0%", false}, {10, 10, 1, "100%", true}, {10, 15, 1, "150%", false}, {4, 1, 0.25, "25%", false}};
    for (const Case& k : cases) {
        QJsonObject json = groupJson(30, 77, {}, true);
        // insert replaces a count that groupJson may already have set.
        json.insert("roots_count", k.total);
        json.insert("user_progress_count", k.done);
        // The returned pointer can be dropped, because the registry keeps the controller alive for
        // the widget to find by tag.
        make(GroupModel::fromJson(json));
        GroupAchievement a(tag);
        EXPECT_DOUBLE_EQ(a.fraction(), k.fraction);
        EXPECT_EQ(a.percentText(), QString::fromLatin1(k.text));
        EXPECT_EQ(a.isComplete(), k.complete);
        platform::Registry::instance().remove<GroupInfoController>(tag, true);
    }
}

TEST_F(GroupInfoTest, LevelSquaresFollowTheLevels) {
    struct Case {
        std::optional<double> level;
        double opacity;
    };
    // The opacity is 0.2 per level, so 0.5 gives 0.1 and 4 gives 0.8. A root without a level looks
    // like one at level 0.
    const Case cases[] = {{std::nullopt, 0}, {0, 0}, {0.5, 0.1}, {1, 0.2}, {2, 0.4}, {3, 0.6}, {4, 0.8}};
    for (const Case& k : cases) EXPECT_NEAR(GroupRootsList::squareOpacity(k.level), k.opacity, 1e-9);
}

TEST_F(GroupInfoTest, AScreenReaderNamesEveryControlOfTheOwnersGroup) {
    signInWithGroups({groupJson(41, 77, someRoots(3))});
    // Goes through the real route with the group as its argument, so the screen sets itself up as
    // in the app and not through make.
    navtest::resultOf(nav->nav().push(QStringLiteral("/group-info"), QVariant::fromValue(*toolsGroup(41))));
    navtest::settle();
    // Makes sure the audit below looks at the group's page and not at the one under it.
    ASSERT_EQ(pageNames().last(), QStringLiteral("/group-info"));
    ASSERT_TRUE(nav->findChild<GroupInfoScreen*>());
    testing_support::expectReadableScreen(nav.get(), QStringLiteral("group info"));
}

TEST_F(GroupInfoTest, DeletingOnTheScreenClosesItOnlyWhenTheServiceAgrees) {
    signInWithGroups({groupJson(40, 77, someRoots(2))});
    service.on("DELETE", "/v2/groups/40", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "no"}}, 403); });
    navtest::resultOf(nav->nav().push(QStringLiteral("/group-info"), QVariant::fromValue(*toolsGroup(40))));
    navtest::settle();
    ASSERT_EQ(pageNames().last(), QStringLiteral("/group-info"));
    auto* screen = nav->findChild<GroupInfoScreen*>();
    ASSERT_TRUE(screen);
    // The count is checked before the index is used; the second action is the one that deletes.
    ASSERT_EQ(screen->actions().size(), 2);
    QTest::mouseClick(static_cast<QAbstractButton*>(screen->actions()[1]), Qt::LeftButton);
    // Lets the confirmation sheet open, as its button does not exist before that.
    navtest::settle();
    auto* confirm = nav->findChild<QAbstractButton*>(QStringLiteral("confirmDeleteGroup"));
    ASSERT_TRUE(confirm);
    QTest::mouseClick(confirm, Qt::LeftButton);
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("DELETE", "/v2/groups/40") == 1; }));
    // The service has the request; its refusal reaches the screen a moment later.
    ASSERT_TRUE(FakeService::waitUntil([&] { return nav->nav().currentSnackBar() != nullptr; }));
    EXPECT_FALSE(snackMessages().isEmpty());
    EXPECT_TRUE(nav->findChild<QAbstractButton*>(QStringLiteral("confirmDeleteGroup")));  // the sheet stays
    // From here on the same route answers 204, so a second press on the sheet that stayed open can
    // succeed.
    service.on("DELETE", "/v2/groups/40", [](const FakeRequest&) { return FakeResponse::empty(204); });
    // Looked up again by name, so the press does not rely on the earlier pointer still being valid
    // after the refusal.
    QTest::mouseClick(nav->findChild<QAbstractButton*>(QStringLiteral("confirmDeleteGroup")), Qt::LeftButton);
    // Success takes both the sheet and the group's page away, which leaves the main page on top.
    ASSERT_TRUE(FakeService::waitUntil([&] { return pageNames().last() == QStringLiteral("/main"); }));
    EXPECT_TRUE(snackMessages().contains(QStringLiteral("تم حذف المجموعة بنجاح")));
}
