// The group sheet against the fake service and the shipped data: what each save sends, the
// validation in its order, goal mode with and without the competition index, and the sheet's
// modes as a learner meets them.
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/groups/controllers/group_sheet.controller.h"
#include "app/presentation/groups/widgets/group_kit.h"
#include "app/presentation/groups/widgets/group.sheet.h"
#include "platform/views/controls.h"
#include "tests/app/presentation/groups/groups_fixture.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

using namespace groups_testing;

namespace {

// Drives the group sheet at two levels against a fake service. Most tests build a bare controller,
// choose a source, run submit() and compare the recorded request or the error left behind. The
// others open the real sheet through open(), reach its registered controller with platform::find
// and follow it until it closes. Routes must be registered before the code that requests them
// runs, and groups must be signed in before they are looked up.
QJsonObject competitionIndexBody() {
    return QJsonObject{{"id", 13},
                       {"name", "المسابقة"},
                       {"topics", QJsonObject{{"items", QJsonArray{QJsonObject{
                                                            {"id", 501},
                                                            {"topic", "  الصبر  "},
                                                            {"roots", QJsonArray{QJsonArray{"صبر", QJsonValue(), 90}}},
                                                        }}}}}};
}

// Types Arabic text as key presses (QTest's key clicks take Latin text only).
void typeText(QWidget* target, const QString& text) {
    // Sends one press and one release for each UTF-16 unit. Arabic letters take a single unit
    // each, so none is split. The key code is unknown because the line edit inserts the event's
    // text, and sendEvent delivers at once, so the events can live on the stack.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &release);
    }
}

// Adds the group write routes to the base fixture, along with helpers for making controllers,
// reading sent bodies and opening the sheet.
class GroupSheetTest : public GroupsTest {
protected:
    void SetUp() override {
        GroupsTest::SetUp();
        // A skip in the base SetUp returns only from that call, so stop here before touching the
        // service.
        if (IsSkipped()) return;
        service.on("POST", "/v2/groups", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"id", 900}}, 201); });
        service.on("PATCH", "/v2/groups/*", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}); });
        service.on("DELETE", "/v2/groups/*", [](const FakeRequest&) { return FakeResponse::empty(204); });
        // Matches the plain topic list only; the topics of a single index come from the by-index
        // route in serveIndexes().
        service.on("GET", "/v2/root-topics", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 7}, {"topic", "الرحمة"}, {"roots", QJsonArray{}}}}}});
        });
    }
    // Index 13 is listed only on request, but its by-index route is registered either way. A test
    // without the competition therefore depends on the list alone, not on a failing request.
    void serveIndexes(bool withCompetition) {
        QJsonArray list{QJsonObject{{"id", 4}, {"name", "فهرس الموضوعات"}}};
        if (withCompetition) list << QJsonObject{{"id", 13}, {"name", "المسابقة"}};
        service.on("GET", "/v2/topic-index", [list](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", list}}); });
        service.on("GET", "/v2/root-topics/by-index/13",
                   [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", competitionIndexBody()}}); });
    }
    // Makes a fresh controller over the fixture's shared services. It is not the one
    // platform::find returns, which belongs to an open sheet.
    std::shared_ptr<GroupSheetController> makeController() {
        auto c = std::make_shared<GroupSheetController>(groups, indexService);
        return c;
    }
    // A controller filled for a save: name, icon and colour.
    void fill(GroupSheetController& c) {
        c.name = QStringLiteral("هدفي");
        c.groupIcon = QStringLiteral("book");
        c.groupColor = QStringLiteral("#3CB44B");
    }
    // Gives the newest matching body, or an empty object when nothing was sent. A check that a key
    // is absent passes on that empty object, so such checks need a request count asserted first.
    QJsonObject lastBody(const QByteArray& method, const QString& path) const {
        const auto sent = service.requests(method, path);
        return sent.isEmpty() ? QJsonObject() : sent.last().jsonObject();
    }
    // Opens the sheet (not waited for) and returns its view once shown.
    GroupSheet* open(GroupSheetOptions options, bool* done = nullptr, bool* result = nullptr) {
        // The lambda captures nothing and takes its values as parameters, which are copied into
        // the coroutine's frame. Captures would die with the temporary lambda while the coroutine
        // is still suspended. The two pointers must outlive the sheet.
        [](GroupSheetOptions o, bool* d, bool* r) -> QCoro::Task<> {
            auto showing = showGroupSheet(o);
            const bool saved = co_await std::move(showing);
            // The result is written before the flag, so a test that has seen done can read the
            // result.
            if (r) *r = saved;
            if (d) *d = true;
        }(options, done, result);
        // The coroutine is now suspended until the sheet closes. Settling lets the view be built;
        // if none appears the search gives null, which callers assert against.
        navtest::settle();
        return nav->findChild<GroupSheet*>();
    }
};

}  // namespace

// Runs three sources through the same steps and compares whole bodies, so an extra key fails as
// surely as a missing one. Only the hand-picked source sends roots, and it sends no type or
// type_id.
TEST_F(GroupSheetTest, EachSourceSendsItsOwnBody) {
    struct Case {
        const char* name;
        std::function<void(GroupSheetController&)> choose;
        QJsonObject expected;
    };
    const QStringList picked = someRoots(2);
    // The wheel counts from zero and the service from one: wheel index 2 is sent as type_id 3, and
    // the surah case, which leaves the wheel alone, sends 1.
    const Case cases[] = {
        {"juz 3", [](GroupSheetController& c) { c.selectGoalSource(GoalSource::juz); c.wheelIndex = 2; },
         QJsonObject{{"name", "هدفي"}, {"description", ""}, {"type", "juz"}, {"type_id", 3}, {"icon", "book"}, {"color", "#3CB44B"},
                     {"is_goal", false}}},
        {"surah 1", [](GroupSheetController& c) { c.selectGoalSource(GoalSource::surah); },
         QJsonObject{{"name", "هدفي"}, {"description", ""}, {"type", "surah"}, {"type_id", 1}, {"icon", "book"}, {"color", "#3CB44B"},
                     {"is_goal", false}}},
        {"hand-picked",
         [picked](GroupSheetController& c) {
             c.selectGoalSource(GoalSource::createGroup);
             for (const QString& r : picked) c.toggleRootSelection(r);
         },
         QJsonObject{{"name", "هدفي"}, {"description", ""}, {"icon", "book"}, {"roots", QJsonArray::fromStringList(picked)},
                     {"color", "#3CB44B"}, {"is_goal", false}}},
    };
    for (const Case& k : cases) {
        auto c = makeController();
        // Reset comes first, because it would wipe the name, icon and colour that fill() sets.
        c->resetFields();
        fill(*c);
        k.choose(*c);
        runTask(c->submit());
        EXPECT_EQ(lastBody("POST", "/v2/groups"), k.expected) << k.name;
    }
    // One request for each case, so none was stopped by validation or sent twice.
    EXPECT_EQ(service.count("POST", "/v2/groups"), 3);
}

// Turning an existing group into a goal updates that group instead of creating one. fill() isn't
// called: the name, icon and colour needed to pass validation come from the chosen group.
TEST_F(GroupSheetTest, AGoalFromMyGroupIsAPatchWithoutTypeOrRoots) {
    signInWithGroups({groupJson(31, 77, someRoots(3))});
    auto c = makeController();
    c->resetFields();
    c->selectGoalSource(GoalSource::myGroups);
    // The lookup is dereferenced directly, so group 31 has to be signed in before this line.
    c->selectMyGroupForGoal(*toolsGroup(31));
    EXPECT_EQ(c->goalSourceDisplayName(), QStringLiteral("مجموعاتي: مجموعة 31"));
    runTask(c->submit());
    // Must be an ASSERT: with no request the body would be empty, and the three checks for absent
    // keys would pass without proving anything.
    ASSERT_EQ(service.count("PATCH", "/v2/groups/31"), 1);
    const QJsonObject body = lastBody("PATCH", "/v2/groups/31");
    EXPECT_FALSE(body.contains("type"));
    EXPECT_FALSE(body.contains("type_id"));
    EXPECT_FALSE(body.contains("roots"));
    EXPECT_EQ(body.value("is_goal"), QJsonValue(true));
    EXPECT_EQ(body.value("color"), QJsonValue("#3cb44b"));
}

// Covers the colour forms a group may hold. Eight digits carry alpha first, which is dropped:
// 803cb44b becomes #3cb44b. A value already in hash form passes with its letter case unchanged.
TEST_F(GroupSheetTest, ColoursGoAsHashAndSixDigits) {
    struct Case {
        QString held;
        QString sent;
    };
    const Case cases[] = {{"ff3cb44b", "#3cb44b"}, {"#3CB44B", "#3CB44B"}, {"803cb44b", "#3cb44b"}, {"#4363d8", "#4363d8"}};
    for (const Case& k : cases) {
        auto c = makeController();
        GroupSheetEntities edit;
        edit.id = 44;
        edit.name = QStringLiteral("قديمة");
        edit.icon = QStringLiteral("book");
        edit.color = k.held;
        // Editing makes submit() a PATCH to group 44. All four cases use the same path, so
        // lastBody() must pick the newest request.
        c->prepForEdit(edit);
        runTask(c->submit());
        EXPECT_EQ(lastBody("PATCH", "/v2/groups/44").value("color").toString(), k.sent) << k.held.toStdString();
    }
    // A text that is no colour is never cut into one.
    auto c = makeController();
    fill(*c);
    // This text has seven characters, the same as #3CB44B, so a check of length alone would accept
    // it.
    c->groupColor = QStringLiteral("red-ish");
    // With the name, icon and source all given, the colour is the only thing left for validation
    // to reject.
    c->selectGoalSource(GoalSource::juz);
    runTask(c->submit());
    EXPECT_EQ(c->colorError.peek(), QStringLiteral("يرجى اختيار لون "));
}

// Fills one field at a time and submits after each, so every submit reports the next gap: name,
// icon, colour, then the selection. The first three have an error value of their own; a missing
// root or topic is reported in a snack message.
TEST_F(GroupSheetTest, ValidationStopsAtTheFirstMissingFieldInOrder) {
    auto c = makeController();
    c->resetFields();
    c->selectGoalSource(GoalSource::createGroup);
    runTask(c->submit());
    EXPECT_EQ(c->nameError.peek(), QStringLiteral("يرجى إدخال اسم الهدف"));
    // The icon is missing too, but its error stays unset because validation stopped at the name.
    EXPECT_FALSE(c->iconError.peek());
    c->name = QStringLiteral("   ");  // spaces pass
    runTask(c->submit());
    EXPECT_FALSE(c->nameError.peek());
    EXPECT_EQ(c->iconError.peek(), QStringLiteral("يرجى اختيار شعار "));
    c->setGroupIcon(QStringLiteral("moon-star"));
    // Choosing an icon through the setter clears its error at once, without waiting for another
    // submit.
    EXPECT_FALSE(c->iconError.peek());
    runTask(c->submit());
    EXPECT_EQ(c->colorError.peek(), QStringLiteral("يرجى اختيار لون "));
    c->groupColor = QStringLiteral("#F25D5A");
    runTask(c->submit());
    EXPECT_TRUE(snackMessages().join(" ").contains(QStringLiteral("يرجى اختيار جذر واحد على الأقل")));
    // Changing the source changes what counts as a missing selection: a topic is now asked for
    // instead of a root.
    c->selectGoalSource(GoalSource::topic);
    runTask(c->submit());
    EXPECT_TRUE(snackMessages().join(" ").contains(QStringLiteral("يرجى اختيار موضوع")));
    // None of the rejected attempts may reach the service.
    EXPECT_EQ(service.count("POST", "/v2/groups"), 0);
}

// A group without roots is turned into a wheel position, which is type_id minus one held within
// the source's range. Juz 40 stops at the 30th, index 29; surah 200 stops at the 114th, index 113;
// a missing type_id gives 0.
TEST_F(GroupSheetTest, MyGroupWithoutRootsTakesItsSourceOnTheWheel) {
    struct Case {
        QJsonObject json;
        GroupType type;
        int wheel;
    };
    QJsonObject juz40 = groupJson(1, 77);
    juz40.insert("type", "juz");
    juz40.insert("type_id", 40);
    QJsonObject surahNone = groupJson(2, 77);
    surahNone.insert("type", "surah");
    QJsonObject surah200 = groupJson(3, 77);
    surah200.insert("type", "surah");
    surah200.insert("type_id", 200);
    const Case cases[] = {{juz40, GroupType::juz, 29}, {surahNone, GroupType::surah, 0}, {surah200, GroupType::surah, 113}};
    for (const Case& k : cases) {
        auto c = makeController();
        c->selectMyGroupForGoal(GroupModel::fromJson(k.json));
        EXPECT_EQ(c->groupType.peek(), k.type);
        EXPECT_EQ(c->wheelIndex.peek(), k.wheel);
    }
}

// The id 999 matches nothing, so the topic is found by name. The served title has spaces around
// it, so the match has to ignore them. The root arrives as an array, and only its text becomes a
// selected root.
TEST_F(GroupSheetTest, CompetitionGoalFindsItsTopicByNameWhenTheIdMisses) {
    serveIndexes(true);
    auto c = makeController();
    runTask(c->prepCompetitionGoal(999, QStringLiteral("الصبر")));
    ASSERT_TRUE(c->selectedTopicItem.peek());
    EXPECT_EQ(c->selectedTopicItem.peek()->id, 501);
    EXPECT_EQ(c->selectedRoots.peek(), QList<QString>({"صبر"}));
    // -1 means no section is open, since the topic is already settled.
    EXPECT_EQ(c->expandedSection.peek(), -1);
    EXPECT_TRUE(c->isCompetitionGoalSource());
    EXPECT_EQ(c->goalSourceDisplayName(), QStringLiteral("المشاركة بالمسابقة"));
    // Two indexes are served, but the competition one is kept out of the regular list.
    EXPECT_EQ(c->regularTopicIndexes().size(), 1);
    // Only the icon and colour are set here; the name was filled in by the preparation.
    c->groupIcon = QStringLiteral("target");
    c->groupColor = QStringLiteral("#FFB347");
    runTask(c->submit());
    const QJsonObject body = lastBody("POST", "/v2/groups");
    EXPECT_EQ(body.value("type"), QJsonValue("topic"));
    // The id sent is that of the topic found, not the 999 asked for.
    EXPECT_EQ(body.value("type_id"), QJsonValue(501));
    EXPECT_EQ(body.value("is_goal"), QJsonValue(true));
    EXPECT_EQ(body.value("roots").toArray(), QJsonArray({"صبر"}));
}

// The counterpart of the test above: when index 13 isn't listed, preparation can't pick a topic,
// so it keeps the name, selects the topic source and leaves the section open for a choice by hand.
TEST_F(GroupSheetTest, WithoutTheCompetitionIndexTheGoalStaysOpenOnTheTopicSource) {
    serveIndexes(false);
    auto c = makeController();
    // This id does exist in the body served for index 13, so the empty selection below shows that
    // the listing decides, not the topic's id.
    runTask(c->prepCompetitionGoal(501, QStringLiteral("الصبر")));
    EXPECT_FALSE(c->competitionTopicIndex());
    EXPECT_EQ(c->goalSource.peek(), GoalSource::topic);
    EXPECT_EQ(c->expandedSection.peek(), int(GroupSheetController::goalGroupSection));
    EXPECT_EQ(c->name.peek(), QStringLiteral("الصبر"));
    EXPECT_FALSE(c->selectedTopicItem.peek());
}

// Walks the topic steps forward and back. A type with topics leads to step 2 and a chosen topic to
// step 3. Going back from 3 to 2 keeps the roots, and by step 0 they are cleared.
TEST_F(GroupSheetTest, TopicFlowStepsBackAsTheLearnerExpects) {
    auto c = makeController();
    RootTopicItemModel item;
    item.id = 3;
    item.topic = QStringLiteral("موضوع");
    RootModel r;
    r.root = QStringLiteral("رحم");
    item.roots = {r};
    RootTopicTypeModel withTopics;
    withTopics.typeName = QStringLiteral("نوع");
    withTopics.topics = {item};
    c->selectGoalSource(GoalSource::topic);
    // Set by hand to stand at the choice of type, without loading an index first.
    c->topicStep = 1;
    c->selectTopicType(withTopics);
    EXPECT_EQ(c->topicStep.peek(), 2);
    c->selectTopicItem(item);
    EXPECT_EQ(c->topicStep.peek(), 3);
    c->backInTopicSelection();
    EXPECT_EQ(c->topicStep.peek(), 2);
    EXPECT_EQ(c->selectedRoots.peek(), QList<QString>({"رحم"}));  // kept from 3 to 2
    c->backInTopicSelection();
    c->backInTopicSelection();
    EXPECT_EQ(c->topicStep.peek(), 0);
    EXPECT_TRUE(c->selectedRoots.peek().isEmpty());
    c->name = QString();  // a type without topics names the goal only when it has no name yet
    RootTopicTypeModel empty;
    empty.typeName = QStringLiteral("فارغ");
    c->selectTopicType(empty);
    // A type without topics has nothing to list, so step 2 is passed over.
    EXPECT_EQ(c->topicStep.peek(), 3);
    EXPECT_EQ(c->name.peek(), QStringLiteral("فارغ"));
}

// Only one sheet may be open at a time. A second call finishes with false straight away and leaves
// the first sheet in place.
TEST_F(GroupSheetTest, ASecondSheetIsRefusedWhileOneIsOpen) {
    // The result starts as true, so the false checked later can only have been written by the
    // closing sheet.
    bool done = false, result = true;
    GroupSheet* sheet = open({.customRootsOnly = true, .initialRoots = someRoots(1)}, &done, &result);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(isGroupSheetOpen());
    // runTask waits for the call to finish, so this also shows that the refusal doesn't wait for
    // the first sheet to close.
    EXPECT_FALSE(runTask(showGroupSheet({})));
    EXPECT_EQ(sheet->titleText(), QStringLiteral("مجموعة جديدة"));
    closeAppSheet(sheet);
    navtest::settle();
    ASSERT_TRUE(FakeService::waitUntil([&] { return done; }));
    EXPECT_FALSE(result);
    EXPECT_FALSE(isGroupSheetOpen());
    // The controller's registration lasts only as long as the sheet, so pointers from
    // platform::find must not be used after closing.
    EXPECT_FALSE(platform::Registry::instance().isRegistered<GroupSheetController>());
}

// Goes through the view as a learner would, with typing, a header click, search, the Return key
// and the save button, and checks after each step that the controller follows.
TEST_F(GroupSheetTest, PlainGroupByKeyboardAndMouseSavesTheHandPickedRoots) {
    bool done = false, result = false;
    const QString first = someRoots(1).first();
    // The initial root counts as already picked, so hasSelection is true before anything is
    // touched.
    GroupSheet* sheet = open({.customRootsOnly = true, .initialRoots = QStringList{first}}, &done, &result);
    ASSERT_TRUE(sheet);
    auto* c = platform::find<GroupSheetController>();
    EXPECT_EQ(c->groupType.peek(), GroupType::specificRoots);
    EXPECT_TRUE(c->hasSelection.peek());
    // The name section is open: type into its field.
    auto* nameField = sheet->findChild<QLineEdit*>();
    ASSERT_TRUE(nameField);
    nameField->setFocus();
    typeText(nameField, QStringLiteral("مجموعتي"));
    EXPECT_EQ(c->name.peek(), QStringLiteral("مجموعتي"));
    // Open the roots section and search.
    auto* roots = static_cast<SheetSection*>(sheet->section(2));
    ASSERT_TRUE(roots);
    // The section is opened by its header rather than through the controller, which tests the path
    // from the click to expandedSection.
    QTest::mouseClick(roots->headerButton(), Qt::LeftButton);
    navtest::settle();
    EXPECT_EQ(c->expandedSection.peek(), 2);
    RootPickList* list = sheet->rootsList();
    ASSERT_TRUE(list);
    // An empty search lists every root in the index; this is the baseline for the filtered counts
    // below.
    EXPECT_EQ(list->model()->rowCount(), index->allRoots.size());
    c->rootsSearchQuery = QStringLiteral("zzz");
    navtest::settle();
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_EQ(list->emptyText(), QStringLiteral("لا توجد نتائج"));
    c->clearRootsSearch();
    navtest::settle();
    const QString second = someRoots(2).last();
    c->rootsSearchQuery = second;
    navtest::settle();
    // A search can match more than the root typed, so the exact number of rows isn't fixed.
    ASSERT_GE(list->model()->rowCount(), 1);
    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    // Read before the key press, because the first match need not be the root searched for. The
    // later checks compare against whatever row 0 really holds.
    const QString typed = list->pickModel()->rootAt(0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(c->selectedRoots.peek().contains(typed));
    // Saving needs an icon and a colour as well, and neither is given by the options.
    c->setGroupIcon(QStringLiteral("quran"));
    c->groupColor = QStringLiteral("#6B5B95");
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    ASSERT_TRUE(FakeService::waitUntil([&] { return done; }));
    EXPECT_TRUE(result);
    const QJsonObject body = lastBody("POST", "/v2/groups");
    // The order matters: the initial root comes first, then the one added by keyboard.
    EXPECT_EQ(body.value("roots").toArray(), QJsonArray::fromStringList({first, typed}));
    EXPECT_FALSE(body.contains("type"));
}

// Default options open the sheet in goal mode, where the save button stays disabled until the
// chosen source gives something to save.
TEST_F(GroupSheetTest, GoalModeOffersSourcesAndSaveWaitsForOne) {
    serveIndexes(true);
    GroupSheet* sheet = open({});
    ASSERT_TRUE(sheet);
    auto* c = platform::find<GroupSheetController>();
    EXPECT_EQ(sheet->titleText(), QStringLiteral("هدف جديد"));
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    // The index list arrives after the sheet is shown, so the chips can be counted only once it is
    // there.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !c->topicIndexes.peek().isEmpty(); }));
    navtest::settle();
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("competitionChip")));
    // Two indexes are served, but the competition has its own chip, which leaves one ordinary
    // chip.
    EXPECT_EQ(sheet->findChildren<QWidget*>(QStringLiteral("indexChip")).size(), 1);
    // No groups are signed in, so this source shows its empty state, and choosing it isn't enough
    // to enable saving.
    c->selectGoalSource(GoalSource::myGroups);
    navtest::settle();
    EXPECT_TRUE(sheet->findChild<QWidget*>(QStringLiteral("myGroupsEmpty")));
    EXPECT_FALSE(sheet->saveButton()->isEnabled());
    c->selectGoalSource(GoalSource::juz);
    navtest::settle();
    // Unlike my groups, juz has a value from the start: the wheel rests on index 0, shown as
    // number 1, so saving is possible at once.
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    EXPECT_TRUE(sheet->section(GroupSheetController::goalGroupSection));
    EXPECT_EQ(c->getSelectedGroupName({}), QStringLiteral("الجزء: 1"));
    // Lets the waiting coroutine finish, so no open sheet is left behind by this test.
    closeAppSheet(sheet);
    navtest::settle();
}

// Edit mode has its own title, an end button marked as deleting, and sections that stop at index
// 3. A finished delete closes the sheet by itself with a true result.
TEST_F(GroupSheetTest, EditModeDeletesAfterConfirmation) {
    bool done = false, result = false;
    GroupSheetEntities edit;
    edit.id = 61;
    edit.name = QStringLiteral("قديمة");
    GroupSheet* sheet = open({.initialData = edit}, &done, &result);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->titleText(), QStringLiteral("تعديل هدف"));
    ASSERT_TRUE(sheet->endButton());
    EXPECT_TRUE(sheet->endButton()->property("deletes").toBool());
    EXPECT_TRUE(sheet->section(2));  // the icon takes index 2 in edit mode
    EXPECT_TRUE(sheet->section(3));
    EXPECT_FALSE(sheet->section(4));
    // The delete is run straight on the controller; the button is checked only through its
    // property.
    runTask(platform::find<GroupSheetController>()->deleteGroup(61));
    ASSERT_TRUE(FakeService::waitUntil([&] { return done; }));
    EXPECT_TRUE(result);
    EXPECT_EQ(service.count("DELETE", "/v2/groups/61"), 1);
    EXPECT_TRUE(snackMessages().contains(QStringLiteral("تم حذف المجموعة بنجاح")));
}
