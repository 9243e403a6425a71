/*
 * Drives the sheet that showRootPoolPicker() puts up, from the first load to the returned pick,
 * with HTTP answers from the fixture's fake server and groups from a canned service. The fixture's
 * open() starts run(), which waits for the sheet's result, and hands back the sheet once its home
 * list has finished loading. Tests then click widgets found by object name, and call waitDone()
 * before they read the pick that run() stored. Routes and groups have to be set before open(),
 * because the sheet asks for them while opening. The pick and done fields are shared by successive
 * sheets, so one sheet is ended before the next is opened.
 */
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/group.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/shared/root_pool_picker.h"
#include "tests/app/presentation/shared/search/search_screens_fixture.h"

#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace search_testing;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;

// The user's groups as the group service would give them (its request is another suite's).
class CannedGroups : public GroupService {
public:
    // Both collaborators of the base are null; the override below can do without them because it
    // answers from its own fields.
    CannedGroups() : GroupService(nullptr, nullptr) {}
    // Finishes without suspending and reads the fields at the time of the call, so a test that
    // changes the groups between two sheets gets the new list in the second.
    QCoro::Task<Result<QList<GroupModel>>> fetchGroups() override {
        if (fail) co_return std::unexpected<Failure>(UnknownFailure(QStringLiteral("offline")));
        co_return groups;
    }
    QList<GroupModel> groups;
    bool fail = false;
};

// Each part is optional so that a test can leave out just the id or just the name and see how the
// row and the pick cope.
GroupModel group(std::optional<qint64> id, std::optional<QString> name, std::optional<qint64> count) {
    GroupModel g;
    g.id = id;
    g.name = name;
    g.rootsCount = count;
    return g;
}

// The count is taken from the array, so it cannot disagree with the roots. Each root is itself an
// array whose first element is the root text the pick ends up with.
QJsonObject topic(int id, const QString& name, QJsonArray roots) {
    return {{"id", id}, {"topic", name}, {"roots", roots}, {"roots_count", roots.size()}};
}

// Both indexes get the same topics and differ only in id and name. Of the five topics 11, 12, 13,
// 21 and 31, the blank-named 13 is to be dropped, which leaves groups of two, one and one.
QJsonObject indexAnswer(int id) {
    // Topic 11 carries a second root made of spaces only, so picking it must give one root
    // although two were sent.
    const QJsonArray typed{topic(11, "الصلاة", QJsonArray{QJsonArray{"صلو", "صلاة", 3}, QJsonArray{"  ", "x", 1}}),
                           topic(12, "الزكاة", QJsonArray{QJsonArray{"زكو", "زكاة", 2}}),
                           topic(13, "   ", QJsonArray{QJsonArray{"خطأ", "x", 1}})};
    return {{"data",
             QJsonObject{{"id", id},
                         {"name", QStringLiteral("فهرس %1").arg(id)},
                         {"types", QJsonArray{QJsonObject{{"typeId", 1}, {"type", QJsonObject{{"name", "العبادات"}}}, {"topics", typed}},
                                              QJsonObject{{"typeId", 2}, {"type", QJsonObject{{"name", "مواضيع مميزة"}}},
                                                          {"topics", QJsonArray{topic(21, "الصبر", QJsonArray{QJsonArray{"صبر", "صبر", 9}})}}}}},
                         {"topics", QJsonObject{{"count", 1}, {"items", QJsonArray{topic(31, "متفرقات", QJsonArray{QJsonArray{"علم", "علم", 1}})}}}}}}};
}

// Adds to the search screens fixture what the picker needs: the index service over a real
// repository, the canned groups, default routes for two indexes, and the helpers that open a sheet
// and wait on it.
class RootPoolPickerTest : public SearchScreensTest {
protected:
    void SetUp() override {
        SearchScreensTest::SetUp();
        // A skip in the base SetUp() only returns from that function, so it has to be checked here
        // before the base's objects are used.
        if (IsSkipped()) return;
        topics = std::make_unique<TopicRepository>(http.get());
        // The service is given plain pointers, so the repository is kept in the fixture and
        // outlives the registration that TearDown() removes.
        platform::Registry::instance().put(std::make_shared<RootIndexService>(quranService.get(), topics.get()));
        groups = std::make_shared<CannedGroups>();
        // Registered under the base type, since that is the type TearDown() removes and the picker
        // knows nothing of CannedGroups.
        platform::Registry::instance().put<GroupService>(groups);
        // These are defaults: a test may register the same path again before open() to get a
        // failure or a held answer instead.
        service.on("GET", "/v2/topic-index", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}, {"name", "الفهرس الموضوعي"}},
                                                                      QJsonObject{{"id", 2}, {"name", "فهرس القيم"}}}}});
        });
        service.on("GET", "/v2/root-topics/by-index/1", [](const FakeRequest&) { return FakeResponse::json(indexAnswer(1)); });
        service.on("GET", "/v2/root-topics/by-index/2", [](const FakeRequest&) { return FakeResponse::json(indexAnswer(2)); });
    }
    // The order matters: the widgets go first, settle() then runs their deferred deletions, and
    // only after that are the services they may use removed.
    void TearDown() override {
        if (root) root.reset();
        settle();
        platform::Registry::instance().remove<RootIndexService>({}, true);
        platform::Registry::instance().remove<GroupService>({}, true);
        SearchScreensTest::TearDown();
    }
    // Returns the sheet once its home list has stopped loading, whether it loaded or failed. The
    // pointer holds only while that sheet is open, so each later call has to replace it.
    RootPoolPickerSheet* open(QSize window, bool includeGroups) {
        resizeWindow(window);
        done = false;
        pick.reset();
        // Not awaited: the coroutine runs up to its first suspension, and goes on by itself from
        // the event loop when the sheet ends.
        run(includeGroups);
        RootPoolPickerSheet* sheet = nullptr;
        // The sheet is looked up again in each round because it may appear only after some events
        // have run. A timeout is recorded without stopping the test, so the result may then be
        // null.
        EXPECT_TRUE(testing_support::FakeService::waitUntil([&] {
            settle(1);
            sheet = root->findChild<RootPoolPickerSheet*>();
            return sheet && !sheet->homeLoading();
        }));
        settle(6);
        return sheet;
    }
    // Stores the result before setting done, so a test that sees done can rely on pick. An empty
    // pick with done set means the sheet was left without a choice.
    QCoro::Task<> run(bool includeGroups) {
        QCoro::Task<std::optional<RootPoolPick>> showing = showRootPoolPicker(QColor(0xFFB166F2), includeGroups);
        pick = co_await std::move(showing);
        done = true;
    }
    bool waitDone() {
        return testing_support::FakeService::waitUntil([&] {
            settle(1);
            return done;
        });
    }
    // Also satisfied by a failed load, so the caller goes on to check either the topic groups or
    // the topics message.
    bool waitTopics(RootPoolPickerSheet* s) {
        return testing_support::FakeService::waitUntil([&] {
            settle(1);
            return !s->topicsLoading();
        });
    }

    std::unique_ptr<TopicRepository> topics;
    std::shared_ptr<CannedGroups> groups;
    // Empty both while the sheet is open and after it was dismissed; done tells the two apart.
    std::optional<RootPoolPick> pick;
    bool done = false;
};

TEST_F(RootPoolPickerTest, GroupsWithRootsAreListedAndPickedWithTheirLabel) {
    // One ordinary group, one without a name, one without an id and one with no roots. The counts
    // 12, 3 and 40 stay and the count 0 goes, hence three groups below.
    groups->groups = {group(5, QStringLiteral("مفرداتي"), 12), group(6, std::nullopt, 3), group(std::nullopt, QStringLiteral("مجموع الكلمات"), 40),
                      group(7, QStringLiteral("فارغة"), 0)};
    RootPoolPickerSheet* sheet = open({500, 900}, true);
    EXPECT_EQ(sheet->currentLayout(), RootPoolPickerSheet::Layout::narrowSheet);
    ASSERT_EQ(sheet->groups().size(), 3);  // the empty group is left out
    EXPECT_EQ(sheet->indexes().size(), 2);
    auto* section = sheet->findChild<QWidget*>(QStringLiteral("section:مجموعاتي"));
    ASSERT_TRUE(section);
    // The section starts closed, so its header is clicked before the rows are looked up.
    EXPECT_FALSE(section->property("open").toBool());
    testing_support::saveShot(windowShot(), QStringLiteral("picker-500-home-light.png"));
    click(section->findChild<QWidget*>(QStringLiteral("section.header")));
    settle(4);
    // The group without an id (the local progress group) yields a pick without one.
    QWidget* row = sheet->findChild<QWidget*>(QStringLiteral("insetRow:مجموع الكلمات"));
    ASSERT_TRUE(row);
    // The group that came without a name is listed under this general label.
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("insetRow:مجموعة")));
    click(row);
    ASSERT_TRUE(waitDone());
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->kind, RootPoolKind::group);
    EXPECT_FALSE(pick->id.has_value());
    EXPECT_EQ(pick->label, "مجموع الكلمات");
    // A group pick carries no roots of its own, only its label and, where there is one, its id.
    EXPECT_TRUE(pick->roots.isEmpty());
    // Without groups allowed (the quizzes), or with none: no "مجموعاتي".
    groups->groups.clear();
    sheet = open({500, 900}, true);
    EXPECT_FALSE(sheet->findChild<QWidget*>(QStringLiteral("section:مجموعاتي")));
    // Leaving the route without choosing still ends the wait in run(), with an empty pick.
    nav().pop();
    ASSERT_TRUE(waitDone());
    EXPECT_FALSE(pick);
}

// Follows an index from its tile to a picked topic: how the answer is grouped, what a query
// without and with matches shows, and what the pick holds.
TEST_F(RootPoolPickerTest, AnIndexsTopicsAreGroupedFilteredAndPicked) {
    RootPoolPickerSheet* sheet = open({500, 900}, false);
    click(sheet->findChild<QWidget*>(QStringLiteral("rowTile:الفهرس الموضوعي")));
    ASSERT_TRUE(waitTopics(sheet));
    settle(4);
    EXPECT_EQ(sheet->view(), RootPoolPickerSheet::View::topics);
    // The blank topic is dropped; the untyped topics come last without a title.
    const QList<PoolTopicGroup>& g = sheet->topicGroups();
    ASSERT_EQ(g.size(), 3);
    EXPECT_EQ(g[0].title.value_or(""), "العبادات");
    // Three topics were sent under this type; 11 and 12 remain.
    EXPECT_EQ(g[0].topics.size(), 2);
    EXPECT_FALSE(g[2].title.has_value());
    for (bool dark : {false, true}) {
        setDark(dark);
        testing_support::saveShot(windowShot(), QStringLiteral("picker-500-topics-%1.png").arg(dark ? "dark" : "light"));
    }
    setDark(false);
    sheet->searchField()->setText(QStringLiteral("لا شيء"));
    settle(4);
    auto* message = sheet->findChild<QLabel*>(QStringLiteral("picker.message.text"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), "لا نتائج مطابقة");
    // The beginning of a topic name is enough to match: only the group holding topic 11 is left.
    sheet->searchField()->setText(QStringLiteral("الصلا"));
    settle(4);
    ASSERT_EQ(sheet->filteredGroups().size(), 1);
    // With a query the sections start open.
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("section:العبادات"))->property("open").toBool());
    click(sheet->findChild<QWidget*>(QStringLiteral("insetRow:الصلاة")));
    ASSERT_TRUE(waitDone());
    ASSERT_TRUE(pick);
    EXPECT_EQ(pick->kind, RootPoolKind::topic);
    EXPECT_EQ(pick->id, 11);
    EXPECT_EQ(pick->roots, QStringList{QStringLiteral("صلو")});  // the blank root is left out
}

// Fails the home list once and then the topics, to see that each error shows its own message and a
// retry, and that an empty answer is not treated as an error.
TEST_F(RootPoolPickerTest, FailuresOfferARetry) {
    int asked = 0;
    // The first request gets a 503 and later ones get index 9, so the retry is what makes the list
    // appear.
    service.on("GET", "/v2/topic-index", [&](const FakeRequest&) {
        return ++asked == 1 ? FakeResponse::json(QJsonObject{{"message", "down"}}, 503)
                            : FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 9}, {"name", "فهرس"}}}}});
    });
    service.on("GET", "/v2/root-topics/by-index/9", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "x"}}, 500); });
    RootPoolPickerSheet* sheet = open({500, 900}, false);
    ASSERT_TRUE(sheet->homeMessage());
    EXPECT_EQ(*sheet->homeMessage(), "تعذّر تحميل القائمة. تأكد من اتصالك بالإنترنت.");
    // The app's one error state: the cause, the failure's text and the retry.
    auto* homeError = sheet->findChild<LoadErrorState*>(QStringLiteral("picker.failed"));
    ASSERT_TRUE(homeError);
    EXPECT_EQ(homeError->title(), "تعذّر تحميل القائمة");
    EXPECT_EQ(homeError->cause(), FailureCause::service);
    click(homeError->retryButton());
    // Not loading is also true of the failed state before the retry has begun, so the wait asks
    // for indexes as well.
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
        settle(1);
        return !sheet->homeLoading() && !sheet->indexes().isEmpty();
    }));
    settle(4);
    click(sheet->findChild<QWidget*>(QStringLiteral("rowTile:فهرس")));
    ASSERT_TRUE(waitTopics(sheet));
    settle(4);
    ASSERT_TRUE(sheet->topicsMessage());
    EXPECT_EQ(*sheet->topicsMessage(), "تعذّر تحميل المواضيع. تأكد من اتصالك بالإنترنت.");
    // The same object name as the home error, which is why this lookup comes after the home list
    // has loaded.
    auto* topicsError = sheet->findChild<LoadErrorState*>(QStringLiteral("picker.failed"));
    ASSERT_TRUE(topicsError);
    EXPECT_TRUE(topicsError->retryButton());
    // Both lists empty: no button at all.
    service.on("GET", "/v2/topic-index", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}); });
    nav().pop();
    ASSERT_TRUE(waitDone());
    // Groups are allowed this time but the canned list is empty, so with the empty index answer
    // both sources have nothing.
    sheet = open({500, 900}, true);
    auto* empty = sheet->findChild<QLabel*>(QStringLiteral("picker.message.text"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), "لا توجد مجموعات أو مواضيع بعد");
    EXPECT_FALSE(sheet->findChild<QPushButton*>(QStringLiteral("picker.retry")));
    EXPECT_FALSE(sheet->findChild<LoadErrorState*>());
}

TEST_F(RootPoolPickerTest, AStaleIndexAnswerIsDroppedAndTheWideLayoutOpensTheFirstIndexOnce) {
    QList<FakeExchange*> first;
    // Replaces the default route and keeps the exchange unanswered, so the test decides when the
    // first index's answer arrives.
    service.onDeferred("GET", "/v2/root-topics/by-index/1", [&](FakeExchange* e) { first << e; });
    groups->groups = {group(5, QStringLiteral("مفرداتي"), 12)};
    RootPoolPickerSheet* sheet = open({1100, 900}, true);
    EXPECT_EQ(sheet->currentLayout(), RootPoolPickerSheet::Layout::wide);
    // The first index opened by itself; its answer is held back while the user opens the second.
    ASSERT_TRUE(testing_support::FakeService::waitUntil([&] {
        settle(1);
        return first.size() == 1;
    }));
    ASSERT_TRUE(sheet->selectedIndex());
    EXPECT_EQ(sheet->selectedIndex()->id, 1);
    // The second index still has its immediate route, so its topics are in place before the older
    // request is answered.
    sheet->openIndex(sheet->indexes().at(1));
    ASSERT_TRUE(waitTopics(sheet));
    // Topic 99 occurs in no other answer, so finding it later would prove that the late answer had
    // been taken in.
    first[0]->respond(FakeResponse::json(QJsonObject{{"data", QJsonObject{{"id", 1}, {"name", "x"}, {"types", QJsonArray{}},
                                                                           {"topics", QJsonObject{{"items", QJsonArray{topic(99, "قديم", QJsonArray{QJsonArray{"قدم", "قدم", 1}})}}}}}}}));
    // The condition is never met on purpose: the wait runs its full time, giving the late answer
    // the chance to be delivered and processed.
    testing_support::FakeService::waitUntil([] { return false; }, 200);
    settle(4);
    EXPECT_EQ(sheet->selectedIndex()->id, 2);
    for (const PoolTopicGroup& g : sheet->topicGroups())
        for (const RootTopicItemModel& t : g.topics) EXPECT_NE(t.id, 99);
    for (bool dark : {false, true}) {
        setDark(dark);
        testing_support::saveShot(windowShot(), QStringLiteral("picker-1100-%1.png").arg(dark ? "dark" : "light"));
    }
    setDark(false);
    // The groups entry shows the groups beside the column.
    click(sheet->findChild<QWidget*>(QStringLiteral("indexEntry:مجموعاتي")));
    settle(4);
    EXPECT_TRUE(sheet->groupsSelected());
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("picker.groupsDetail")));
    // Closing by the button, like popping the route, ends the sheet without a pick.
    click(sheet->findChild<QWidget*>(QStringLiteral("picker.close")));
    ASSERT_TRUE(waitDone());
    EXPECT_FALSE(pick);
}

}  // namespace
