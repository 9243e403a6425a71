// Editing the active plan against a fake service that keeps plans and resolves selector lists:
// every edit sends the full list, a failed reorder restores the server's order, edits on a
// platform plan go through the clone sheet and then act on the copy, and the messages.
#include "tests/app/presentation/learning_path/plan_server.h"

#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/controllers/learning_path_builder.controller.h"
#include "app/presentation/learning_path/widgets/clone_journey.sheet.h"
#include "app/presentation/learning_path/widgets/topic_picker.sheet.h"
#include "app/infrastructure/theme/revision_theme.h"

#include <QPushButton>

using namespace path_testing;

namespace {

// Adds nothing to the server fixture. Unless a test replaces the plans, it starts on an active
// plan with id 1 and four topic stages.
class PlanEditingTest : public PlanServerTest {};

// Holds the PATCH open to look at the moment between the shown order and the server's answer, and
// then refuses it to see the old order come back.
TEST_F(PlanEditingTest, AReorderShowsAtOnceSendsTheFullListAndAFailureRestoresTheServersOrder) {
    auto c = open();
    ASSERT_EQ(titles(*c), (QStringList{"موضوع 1", "موضوع 2", "موضوع 3", "موضوع 4"}));
    QList<FakeExchange*> held;
    service.onDeferred("PATCH", "/v2/me/learning-paths/1", [&](FakeExchange* e) { held << e; });
    // A QCoro task runs at once up to its first suspension, so the new order is already visible
    // when the call returns. The second index is the final place: taking 1 out of 1, 2, 3, 4 and
    // inserting it at index 2 gives 2, 3, 1, 4.
    QCoro::Task<> reordering = c->reorderBlocks(0, 2);
    // Shown before the server answers, renumbered 1 to 4.
    EXPECT_EQ(titles(*c), (QStringList{"موضوع 2", "موضوع 3", "موضوع 1", "موضوع 4"}));
    QList<qint64> positions;
    // Kept in a local so that the blocks stay alive for the whole loop.
    const std::optional<PlanResolvedStructure> shown = c->structure();
    for (const PlanBlock& b : shown->blocks) positions << b.position;
    EXPECT_EQ(positions, (QList<qint64>{1, 2, 3, 4}));
    EXPECT_TRUE(c->isSavingOrder.peek());
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }));
    // One stage moved, yet all four selectors are sent: the list replaces the server's, and a
    // partial one would not describe the plan.
    EXPECT_EQ(held[0]->request().jsonObject(), (QJsonObject{{"blocks", QJsonArray{topicSel(2), topicSel(3), topicSel(1), topicSel(4)}}}));
    held[0]->respond(FakeResponse::json(QJsonObject{{"message", "refused"}}, 500));
    // The task can finish only after the held answer has been given; running it earlier would wait
    // on a request nobody answers.
    runTask(std::move(reordering));
    EXPECT_FALSE(c->isSavingOrder.peek());
    EXPECT_EQ(snackMessages().size(), 1);
    // The wait allows for the server's order arriving by a later load, after the task itself is
    // done.
    ASSERT_TRUE(FakeService::waitUntil([&] { return titles(*c).first() == "موضوع 1"; }));
    EXPECT_EQ(titles(*c), (QStringList{"موضوع 1", "موضوع 2", "موضوع 3", "موضوع 4"}));
}

// Two structure loads overlap with a reorder between them. The test controls the order of the
// answers, so the stale one comes back while the new order is on screen.
TEST_F(PlanEditingTest, AnOlderStructureLoadNeverUndoesAReorderShownMeanwhile) {
    auto c = open();
    // Taken now because the saved reorder changes plans[0]; built later it would already hold the
    // new order.
    const QJsonObject before = structureOf(plans[0]);
    // Stage lists are answered at once; the structures wait for the test.
    QList<FakeExchange*> held;
    service.onDeferred("GET", "/v2/me/learning-paths/*", [&](FakeExchange* e) {
        // Only structure loads are held. Other GETs under the same pattern are answered straight
        // away, so they cannot stall the flow or disturb the count of held exchanges.
        if (e->request().rawPath.endsWith("/blocks")) held << e;
        else e->respond(FakeResponse::json(QJsonArray{"كتب"}));
    });
    QCoro::Task<Result<PlanResolvedStructure>> older = paths->loadPlanStructure(1, LearningPathPurpose::learn);
    // The older load must be on its way before the reorder starts, otherwise it would not be the
    // older one. It is held[0], and the reload after the save becomes held[1].
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 1; }));
    QCoro::Task<> reordering = c->reorderBlocks(0, 2);
    const QStringList reordered{"موضوع 2", "موضوع 3", "موضوع 1", "موضوع 4"};
    EXPECT_EQ(titles(*c), reordered);
    ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 2; }));  // saved, reloading
    // The older load answers with the order from before the reorder: it is not applied, and its
    // result is what is shown.
    held[0]->respond(FakeResponse::json(before));
    const Result<PlanResolvedStructure> late = runTask(std::move(older));
    EXPECT_EQ(titles(*c), reordered);
    ASSERT_TRUE(late);
    // The caller of the late load also receives the order being shown, not the stale body, so the
    // screen and the returned value agree.
    EXPECT_EQ(late->blocks.first().title, "موضوع 2");
    // Built at this point, after the PATCH has reached the server's plan, so the body carries the
    // saved order.
    held[1]->respond(FakeResponse::json(structureOf(plans[0])));
    runTask(std::move(reordering));
    EXPECT_EQ(titles(*c), reordered);
    EXPECT_TRUE(snackMessages().isEmpty());
}

TEST_F(PlanEditingTest, MovesAtTheEndsDoNothingAndOthersSave) {
    auto c = open();
    // Clears what opening the plan sent, so the checks count only the requests made by the moves.
    service.clearRequests();
    // The arguments are an index and a step. With four stages, index 0 cannot go up, index 3
    // cannot go down and index 7 does not exist; none of the three may reach the server.
    runTask(c->moveBlock(0, -1));
    runTask(c->moveBlock(3, 1));
    runTask(c->moveBlock(7, -1));
    EXPECT_TRUE(patches().isEmpty());
    runTask(c->moveBlock(3, -1));
    ASSERT_EQ(patches().size(), 1);
    EXPECT_EQ(titles(*c), (QStringList{"موضوع 1", "موضوع 2", "موضوع 4", "موضوع 3"}));
    EXPECT_TRUE(snackMessages().isEmpty());  // a saved order says nothing
}

TEST_F(PlanEditingTest, RemovingKeepsTheLastStage) {
    auto c = open();
    runTask(c->removeBlock(c->structure()->blocks[1]));
    EXPECT_EQ(snackMessages(), QStringList{"أُزيلت «موضوع 2» من رحلتك"});
    EXPECT_EQ(patches().last(), (QJsonObject{{"blocks", QJsonArray{topicSel(1), topicSel(3), topicSel(4)}}}));
    EXPECT_EQ(titles(*c), (QStringList{"موضوع 1", "موضوع 3", "موضوع 4"}));
    // The server's plan is changed behind the controller's back, and the explicit load is what
    // brings the single stage into view.
    plans[0].selectors = {topicSel(1)};
    runTask(paths->loadPlanStructure(1));
    service.clearRequests();
    // The last stage is refused before anything is sent: the user gets a message and the server
    // sees no request.
    runTask(c->removeBlock(c->structure()->blocks[0]));
    EXPECT_EQ(snackMessages(), QStringList{"لا يمكن حذف آخر مرحلة من رحلتك"});
    EXPECT_TRUE(patches().isEmpty());
}

TEST_F(PlanEditingTest, ThePickersAdditionsAndRemovals) {
    // A mixed plan: one stage for a single topic and one for the whole of type 9, so that both
    // ways of being covered can be tried.
    plans[0].selectors = {topicSel(1), typeSel(9)};
    auto c = open();
    // Covered already: by its own stage or by its type's.
    runTask(c->addStages({topic(1, 3, "أ"), topic(20, 9, "ب")}));
    // Topic 1 has its own stage and topic 20 belongs to type 9, so nothing is left to add and
    // nothing is sent.
    EXPECT_EQ(snackMessages(), QStringList{"هذه المراحل موجودة في رحلتك أصلاً"});
    EXPECT_TRUE(patches().isEmpty());
    // Picks that are covered already are dropped without spoiling the rest: topic 5 alone is
    // appended, and the message names it because it is the only one added.
    runTask(c->addStages({topic(1, 3, "أ"), topic(5, 3, "الصبر")}));
    EXPECT_EQ(snackMessages(), QStringList{"أُضيفت «الصبر» إلى رحلتك"});
    EXPECT_EQ(patches().last(), (QJsonObject{{"blocks", QJsonArray{topicSel(1), typeSel(9), topicSel(5)}}}));
    runTask(c->addStages({topic(6, 3, "ج"), topic(7, 3, "د")}));
    EXPECT_EQ(snackMessages(), QStringList{"أُضيفت مرحلتان إلى رحلتك"});

    // A whole type takes the place of its topics' stages, at the end.
    TypeSelection type{3, QStringLiteral("الأخلاق"), 40, {1, 5, 6, 7}};
    // The plan holds topic 1, type 9 and topics 5, 6 and 7 here. The type's own topics 1, 5, 6 and
    // 7 go out, type 9 stays, and type 3 is appended, leaving 9 and 3.
    runTask(c->addTypeStage(type));
    EXPECT_EQ(snackMessages(), QStringList{"أُضيفت «الأخلاق» كمرحلة واحدة"});
    EXPECT_EQ(patches().last(), (QJsonObject{{"blocks", QJsonArray{typeSel(9), typeSel(3)}}}));
    // A baseline for the next checks: neither the repeated type nor the topic covered only by its
    // type may raise this number.
    const int sent = int(patches().size());
    runTask(c->addTypeStage(type));
    EXPECT_EQ(snackMessages(), QStringList{"«الأخلاق» موجودة في خطتك أصلاً"});
    EXPECT_EQ(patches().size(), sent);

    // A topic that only a whole-type stage covers is not removed.
    runTask(c->removeStage(topic(5, 3, "الصبر")));
    EXPECT_EQ(patches().size(), sent);
    EXPECT_TRUE(snackMessages().isEmpty());
    runTask(c->addStages({topic(8, 4, "هـ")}));
    // Empties the messages from the addition, so the next check sees the removal's message alone.
    snackMessages();
    runTask(c->removeStage(topic(8, 4, "هـ")));
    EXPECT_EQ(snackMessages(), QStringList{"أُزيلت «هـ» من رحلتك"});
}

TEST_F(PlanEditingTest, TheRemainingRootsComeAndGoWithTheirMessages) {
    auto c = open();
    // The plan starts without the remaining roots, so asking for that again is not a change and
    // sends no request.
    runTask(c->setIncludeRemaining(false));  // already out: nothing
    EXPECT_TRUE(service.requests("PATCH", "/v2/me/learning-paths/1").isEmpty());
    runTask(c->setIncludeRemaining(true));
    EXPECT_EQ(snackMessages(), QStringList{"عادت الجذور المتبقية خاتمةً لرحلتك"});
    // Switching the remainder sends the flag by itself, without the stage list.
    EXPECT_EQ(patches().last(), (QJsonObject{{"includeRemaining", true}}));
    EXPECT_TRUE(c->structure()->remaining);
    EXPECT_FALSE(c->isUpdatingRemaining.peek());
    runTask(c->setIncludeRemaining(false));
    EXPECT_EQ(snackMessages(), QStringList{"أُخرجت الجذور المتبقية من رحلتك"});
    // From here PATCH requests are refused, so the last attempt must leave the remainder out, as
    // the server has it, and show one message.
    patchStatus = 500;
    runTask(c->setIncludeRemaining(true));
    EXPECT_EQ(snackMessages().size(), 1);
    EXPECT_FALSE(c->structure()->remaining);
}

TEST_F(PlanEditingTest, AReviewPlanSendsItsRemainingFlagWithEveryList) {
    plans = {{1, "مراجعتي", "CUSTOM", "REVIEW", {topicSel(1), topicSel(2)}, false}};
    auto c = open(LearningPathPurpose::review);
    runTask(c->removeBlock(c->structure()->blocks[0]));
    // For a review plan the flag travels with the stage list, whereas a learn plan's removal sends
    // the blocks alone.
    EXPECT_EQ(patches().last(), (QJsonObject{{"blocks", QJsonArray{topicSel(2)}}, {"includeRemaining", false}}));
    // Including is not offered for review; excluding needs a stage.
    service.clearRequests();
    runTask(c->setIncludeRemaining(true));
    EXPECT_TRUE(patches().isEmpty());
}

// An edit on a platform plan is suspended while the clone sheet asks. Once the copy exists the
// same edit continues on it, and the platform plan is not touched.
TEST_F(PlanEditingTest, AnEditOnAPlatformPlanActsOnTheCopyMadeThroughTheSheet) {
    // The fields are the id, name, origin, purpose, selectors and the remaining flag. The DEFAULT
    // origin is what makes the edit ask for a copy, and primary must name the same id.
    plans = {{4, "رحلة الأساس", "DEFAULT", "LEARN", {topicSel(1), typeSel(2)}, false}};
    primary = 4;
    auto c = open();
    // The task is kept instead of being run to its end, because it cannot finish before the sheet
    // is answered.
    QCoro::Task<> including = c->setIncludeRemaining(true);
    settle();
    ASSERT_TRUE(cloneSheet());
    EXPECT_TRUE(patches().isEmpty());
    const auto* copyRow = cloneSheet()->findChild<QWidget*>("clonePreviewCopy");
    ASSERT_TRUE(copyRow);
    tap(cloneSheet()->cloneButton());
    runTask(std::move(including));
    // The copy: the same stages, the learn plan's ending kept, named with the suffix, now active.
    const QList<FakeRequest> created = service.requests("POST", "/v2/me/learning-paths/custom");
    ASSERT_EQ(created.size(), 1);
    // The raw body is compared, so the order of the keys and the explicit nulls count here too.
    // Comparing QJsonObject values, as the other tests do, would ignore key order.
    EXPECT_EQ(QString::fromUtf8(created[0].body),
              QString(R"({"name":"رحلة الأساس — نسختي","blocks":[{"sourceType":"TOPIC","rootTopicId":1,"topicTypeId":null},)"
                      R"({"sourceType":"TOPIC_TYPE","rootTopicId":null,"topicTypeId":2}],"includeRemaining":false,"makePrimary":true})"));
    EXPECT_EQ(c->plan()->id, 100);
    EXPECT_EQ(c->plan()->name, "رحلة الأساس — نسختي");
    // Then the change itself, on the copy.
    ASSERT_EQ(service.requests("PATCH", "/v2/me/learning-paths/100").size(), 1);
    // Two messages in this order: the copy is announced before the change that was made on it.
    EXPECT_EQ(snackMessages(), (QStringList{"صارت «رحلة الأساس — نسختي» رحلتك — عدّلها كما تشاء", "عادت الجذور المتبقية خاتمةً لرحلتك"}));
    EXPECT_TRUE(service.requests("PATCH", "/v2/me/learning-paths/4").isEmpty());
}

// Takes the sheet through a refused copy, a second press, the decline button and a dismissal by
// navigation. In none of these cases may the waiting edit run.
TEST_F(PlanEditingTest, TheCloneSheetStaysOnAFailureAndAnswersFalseWhenLeft) {
    plans = {{4, "رحلة الأساس", "DEFAULT", "LEARN", {topicSel(1)}, false}};
    primary = 4;
    auto c = open();
    createStatus = 500;
    QCoro::Task<> reordering = c->reorderBlocks(0, 0);  // nothing to move: no sheet
    runTask(std::move(reordering));
    EXPECT_FALSE(cloneSheet());
    // The plan has a single stage, yet the sheet comes up: asking for a copy comes before any
    // refusal to remove the last stage.
    QCoro::Task<> removing = c->removeBlock(c->structure()->blocks[0]);
    settle();
    ASSERT_TRUE(cloneSheet());
    // Busy while the copy runs: "ليس الآن" disabled, a second press ignored.
    QList<FakeExchange*> held;
    // Holding the request keeps the sheet busy, so the second press falls while the first copy is
    // still running.
    service.onDeferred("POST", "/v2/me/learning-paths/custom", [&](FakeExchange* e) { held << e; });
    tap(cloneSheet()->cloneButton());
    EXPECT_TRUE(cloneSheet()->isBusy());
    EXPECT_FALSE(cloneSheet()->notNowButton()->isEnabled());
    tap(cloneSheet()->cloneButton());
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }));
    // One held exchange after two presses shows that the busy sheet ignored the second.
    EXPECT_EQ(held.size(), 1);
    held[0]->respond(FakeResponse::json(QJsonObject{{"message", "refused"}}, 500));
    // The sheet itself is part of the condition, because a failure must leave it open for another
    // try instead of closing it.
    ASSERT_TRUE(FakeService::waitUntil([&] { return cloneSheet() && !cloneSheet()->isBusy(); }));
    EXPECT_TRUE(cloneSheet()->notNowButton()->isEnabled());
    tap(cloneSheet()->notNowButton());
    // Declining must let the suspended removal finish; if it stayed suspended, this call would
    // have nothing to complete it.
    runTask(std::move(removing));
    settle();
    EXPECT_FALSE(cloneSheet());
    EXPECT_EQ(c->plan()->id, 4);
    EXPECT_TRUE(patches().isEmpty());
    snackMessages();

    // Dismissed another way: false as well.
    auto answer = std::make_shared<std::optional<bool>>();
    // What the coroutine needs is passed by value and lives in its frame. Captures would belong to
    // the lambda object instead, and the shared pointer keeps the answer alive for both sides.
    auto asking = [](std::shared_ptr<std::optional<bool>> out, LearningPlan p) -> QCoro::Task<> {
        // This callback would answer true, so the false expected below can only come from the
        // dismissal.
        std::function<QCoro::Task<bool>()> never = []() -> QCoro::Task<bool> { co_return true; };
        QCoro::Task<bool> sheet = showCloneJourneySheet(never, true, p);
        *out = co_await std::move(sheet);
    };
    // The returned task is dropped on purpose. A QCoro coroutine starts at once and carries on
    // without it, and the result arrives through the shared pointer.
    asking(answer, *c->plan());
    settle();
    ASSERT_TRUE(cloneSheet());
    // The sheet was opened with its review argument set, so its colours must come from the
    // revision theme and not from the app's own.
    EXPECT_EQ(AppTheme::of(cloneSheet()).colorScheme.primary, RevisionTheme::light().colorScheme.primary);
    nav().pop();
    ASSERT_TRUE(FakeService::waitUntil([&] { return answer->has_value(); }));
    EXPECT_EQ(*answer, false);
}

TEST_F(PlanEditingTest, CopiesOfCopiesAndPlansWithoutStages) {
    LearningPlan p;
    p.name = QStringLiteral("خطتي — نسختي");
    // The suffix is added without looking for an earlier one, so a copy of a copy carries it
    // twice.
    EXPECT_EQ(cloneNameFor(p), "خطتي — نسختي — نسختي");
    plans = {{4, "فارغة", "DEFAULT", "LEARN", {}, true}, {5, "مراجعة", "DEFAULT", "REVIEW", {}, false}};
    primary = 4;
    auto learn = open();
    // A learn plan without stages has nothing to copy, even with its remaining roots included, so
    // the answer is false and a message says why.
    EXPECT_FALSE(runTask(learn->cloneActivePlan()));
    EXPECT_EQ(snackMessages(), QStringList{"هذه الرحلة بلا مراحل يمكن نسخها"});
    auto review = open(LearningPathPurpose::review);
    EXPECT_TRUE(runTask(review->cloneActivePlan()));
    const QJsonObject body = service.requests("POST", "/v2/me/learning-paths/custom").last().jsonObject();
    // The source plan's flag is false, but a review plan without stages is copied with the
    // remainder included. The purpose is sent as well, which the learn plan's body above leaves
    // out.
    EXPECT_EQ(body.value("includeRemaining"), QJsonValue(true));
    EXPECT_EQ(body.value("purpose"), QJsonValue("REVIEW"));
    EXPECT_EQ(review->plan()->name, "مراجعة — نسختي");
}

TEST_F(PlanEditingTest, CloneSheetScreenshots) {
    plans = {{4, "رحلة الأساس", "DEFAULT", "LEARN", {topicSel(1)}, false}};
    primary = 4;
    auto c = open();
    for (const char* look : {"light", "dark", "review"}) {
        const bool dark = QString(look) == "dark";
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        ASSERT_TRUE(FakeService::waitUntil([dark] { return AppTheme::instance().current().isDark() == dark && !AppTheme::instance().isTransitioning(); }));
        settle();
        root->resize(420, 820);
        auto answer = std::make_shared<bool>(false);
        // The coroutine only reports that the sheet has closed, not what was answered, since this
        // test is about the picture.
        auto asking = [](std::shared_ptr<bool> out, LearningPlan p, bool review) -> QCoro::Task<> {
            std::function<QCoro::Task<bool>()> never = []() -> QCoro::Task<bool> { co_return false; };
            QCoro::Task<bool> sheet = showCloneJourneySheet(never, review, p);
            co_await std::move(sheet);
            *out = true;
        };
        asking(answer, *c->plan(), QString(look) == "review");
        settle();
        ASSERT_TRUE(cloneSheet());
        EXPECT_TRUE(testing_support::saveShot(root->grab(), QString("clone_sheet_%1.png").arg(look)));
        nav().pop();
        // Waits until the coroutine has ended, so no sheet from one look is still pending when the
        // next theme is set.
        ASSERT_TRUE(FakeService::waitUntil([&] { return *answer; }));
        settle();
    }
}

}  // namespace

namespace {

// Adds a small catalogue to the plan server, so that the stage picker opened from the active plan
// has something to show.
class AddStagePickerTest : public PlanServerTest {
protected:
    // Topic 1 is also the plan's first stage, while topic 5 is not in the plan yet. This gives the
    // picker one topic already picked and one to add.
    void SetUp() override {
        PlanServerTest::SetUp();
        indexes = {QJsonObject{{"id", 2}, {"name", "فهرس الموضوعات"}}};
        indexTopics.insert(2, indexJson(2, "فهرس الموضوعات",
                                        {typeJson(3, "الأخلاق", {topicJson(1, "موضوع 1", 3, 3), topicJson(5, "الصبر", 3, 3)}),
                                         typeJson(4, "العبادات", {topicJson(8, "الصلاة", 3, 4)})}));
    }
    TopicPickerSheet* picker() const { return PathTest::find<TopicPickerSheet>(); }
};

TEST_F(AddStagePickerTest, ThePickerReadsOneRegisteredCatalogueAndItsPicksSaveThePlan) {
    root->resize(600, 900);
    auto c = open();
    // The call comes back while the picker is still open, so the test can work with the sheet
    // afterwards.
    runTask(c->openAddStagePicker());
    settle();
    ASSERT_TRUE(picker());
    const QString tag = QStringLiteral("add-stage-picker-LEARN");
    ASSERT_TRUE(platform::Registry::instance().isRegistered<LearningPathBuilderController>(tag));
    // The catalogue is looked up by its tag, so its address can be compared with the one the sheet
    // uses, now and again after reopening.
    LearningPathBuilderController* catalogue = platform::Registry::instance().find<LearningPathBuilderController>(tag);
    EXPECT_EQ(&picker()->catalog(), catalogue);
    // The list fills once the catalogue has loaded. Its two entries are the topics of type 3, the
    // first type of the index.
    ASSERT_TRUE(FakeService::waitUntil([&] { return picker()->collection() && picker()->collection()->topics().size() == 2; }));
    settle();
    // Topic 1 is the plan's first stage already.
    EXPECT_EQ(picker()->collection()->pickAt(0), (TopicPick{true, 1}));
    EXPECT_FALSE(picker()->collection()->pickAt(1).picked);
    // The click goes to the viewport at the centre of the item's rectangle, because the items are
    // reached by position and are not widgets of their own.
    QTest::mouseClick(picker()->collection()->viewport(), Qt::LeftButton, {}, picker()->collection()->itemRect(1).center());
    ASSERT_TRUE(FakeService::waitUntil([&] { return !patches().isEmpty(); }));
    // A pick in the sheet is saved at once, without a separate confirmation, and the new topic
    // goes to the end of the full list.
    EXPECT_EQ(patches().last(), (QJsonObject{{"blocks", QJsonArray{topicSel(1), topicSel(2), topicSel(3), topicSel(4), topicSel(5)}}}));
    ASSERT_TRUE(FakeService::waitUntil([&] { return picker()->collection()->pickAt(1).picked; }));
    EXPECT_EQ(picker()->collection()->pickAt(1), (TopicPick{true, 5}));
    ASSERT_TRUE(FakeService::waitUntil([&] { return nav().isSnackBarOpen(); }));
    EXPECT_EQ(snackMessages(), QStringList{"أُضيفت «الصبر» إلى رحلتك"});
    // Closed and opened again: the same catalogue.
    nav().pop();
    settle();
    runTask(c->openAddStagePicker());
    settle();
    ASSERT_TRUE(picker());
    // The same address after closing and reopening shows that the catalogue outlives the sheet and
    // is not built anew.
    EXPECT_EQ(&picker()->catalog(), catalogue);
    nav().pop();
    settle();
}

TEST_F(AddStagePickerTest, OnAPlatformPlanThePickerOpensOnTheCopy) {
    plans = {{4, "رحلة الأساس", "DEFAULT", "LEARN", {topicSel(1)}, false}};
    primary = 4;
    auto c = open();
    runTask(c->openAddStagePicker());
    settle();
    EXPECT_FALSE(picker());
    ASSERT_TRUE(cloneSheet());
    tap(cloneSheet()->cloneButton());
    // The picker appears only after the copy has been made and become the active plan, so it has
    // to be waited for.
    ASSERT_TRUE(FakeService::waitUntil([&] { return picker() != nullptr; }));
    EXPECT_EQ(c->plan()->id, 100);
    EXPECT_EQ(snackMessages(), QStringList{"صارت «رحلة الأساس — نسختي» رحلتك — عدّلها كما تشاء"});
    nav().pop();
    settle();
}

}  // namespace
