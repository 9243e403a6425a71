// The plan builder screen on its route against the fake server: the rail's rows and texts for
// learn and review, the stage cards and their controls, the remaining card, the save bar, the
// picker as a sheet below 900 and in the side pane from 900, and its looks.
#include "tests/support/semantics_audit.h"
#include "tests/app/presentation/learning_path/plan_server.h"

#include "app/presentation/learning_path/controllers/learning_path_builder.controller.h"
#include "app/presentation/learning_path/controllers/learning_path.controller.h"
#include "app/presentation/learning_path/learning_path.screen.h"
#include "app/presentation/learning_path/learning_path_builder.screen.h"
#include "app/presentation/learning_path/widgets/builder_stage_views.h"
#include "app/presentation/learning_path/widgets/journey_rail.h"
#include "app/presentation/learning_path/widgets/topic_picker.sheet.h"
#include "platform/time/clock.h"
#include "platform/views/reorderable.h"

#include <QAction>
#include <QLineEdit>

using namespace path_testing;
using app::plan_builder::BuilderStage;

namespace {

// Fixture for the builder screen. It seeds one catalogue index, opens the screen through
// navigation and finds widgets by object name, counting only those not hidden under the root.
// Lookups return null when nothing matches, so a test asserts on the pointer first where a missing
// widget is a plausible outcome.
class PlanBuilderScreenTest : public PlanServerTest {
protected:
    // The base set-up runs first, and the catalogue is replaced afterwards so that the later
    // values stand. The index id 2 appears in the list, as the map key and inside the index body,
    // and type id 21 is repeated in its three topics; change them together.
    void SetUp() override {
        PlanServerTest::SetUp();
        indexes = {QJsonObject{{"id", 2}, {"name", "فهرس الموضوعات"}}};
        indexTopics.insert(2, indexJson(2, "فهرس الموضوعات",
                                        {typeJson(21, "الأخلاق", {topicJson(301, "الصبر", 55, 21), topicJson(302, "الصدق", 9, 21),
                                                                  topicJson(303, "الأمانة", 7, 21)})}));
    }
    // The root gets its width before the page is pushed, so the first layout already uses the pane
    // arrangement under test. The helper then waits for the catalogue to arrive and settles again,
    // so callers see a loaded screen.
    LearningPathBuilderScreen* open(const QString& purpose = "LEARN", int width = 480) {
        root->resize(width, 900);
        settle();
        nav().pushPage(LearningPathBuilderScreen::page(), QVariantMap{{"purpose", purpose}});
        settle();
        auto* s = PathTest::find<LearningPathBuilderScreen>();
        // EXPECT is used instead of ASSERT because a GoogleTest ASSERT can only return from a void
        // function. The null check below keeps a failed lookup from crashing, and callers receive
        // the null.
        EXPECT_TRUE(s);
        if (s) { EXPECT_TRUE(FakeService::waitUntil([&] { return s->controller().indexTopics.peek().has_value(); })); }
        settle();
        return s;
    }
    // Returns the first match that would be visible if the root were shown, so hidden widgets that
    // keep their object name are passed over. With no match it returns null.
    template <typename W = QWidget>
    W* named(const QString& name) const {
        for (W* w : root->findChildren<W*>(name))
            if (w->isVisibleTo(root.get())) return w;
        return nullptr;
    }
    RailRow* row(const QString& name) const { return named<RailRow>(name); }
    // Collects the stage rows in screen order. When the column is absent or hidden the list is
    // empty, which is why tests check its size before indexing.
    QList<RailRow*> stageRows() const {
        QList<RailRow*> out;
        if (auto* column = named("builderStages"))
            for (RailRow* r : column->findChildren<RailRow*>())
                if (r->isVisibleTo(root.get())) out << r;
        // findChildren follows the object tree, which need not agree with the order on screen
        // after a move, so the rows are sorted by their vertical position. The comparison relies
        // on the rows sharing one parent, since y is relative to it.
        std::sort(out.begin(), out.end(), [](RailRow* a, RailRow* b) { return a->y() < b->y(); });
        return out;
    }
    BuilderSaveBar* saveBar() const { return named<BuilderSaveBar>("builderSaveBar"); }
};

TEST_F(PlanBuilderScreenTest, ALearnPlanWithoutStages) {
    auto* s = open();
    ASSERT_TRUE(s);
    auto* add = row("builderAddRow");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->card()->accessibleName(), "أضف أول مرحلة — ابدأ سكتك");
    // The add row is the first on the rail here, so nothing links into it from above, while the
    // idle link below leads on to the remaining row.
    EXPECT_EQ(add->upper()->link(), RailLink::none);
    EXPECT_EQ(add->lower()->link(), RailLink::idle);
    EXPECT_TRUE(row("builderRemainingRow"));
    EXPECT_FALSE(named("reorderHint"));
    ASSERT_TRUE(saveBar());
    EXPECT_EQ(saveBar()->button()->label(), "أضف مرحلة لتبدأ");
    EXPECT_FALSE(saveBar()->button()->isEnabled());
    EXPECT_EQ(s->nameField()->placeholderText(), "رحلتي المخصصة");
    // The service has no platform plan to count the roots from: the total cannot be had, and the
    // count says so instead of waiting for ever.
    ASSERT_TRUE(FakeService::waitUntil([&] {
        // The screen is settled inside the predicate, because what is awaited is the label's text
        // and that only changes once the widgets have caught up with the controller.
        settle();
        return named<PathText>("remainingNumber")->text() != "…";
    }));
    EXPECT_EQ(named<PathText>("remainingNumber")->text(), "—");
    EXPECT_EQ(named<PathText>("remainingNumber")->toolTip(), "تعذّر معرفة عدد الجذور المتبقية الآن");
}

TEST_F(PlanBuilderScreenTest, AReviewPlanWithoutStages) {
    auto* s = open("REVIEW");
    ASSERT_TRUE(s);
    // Review shows no remaining row, so the add row ends the rail and has no link below it. The
    // save button is enabled with no stages at all, where a learn plan needs one first.
    EXPECT_FALSE(row("builderRemainingRow"));
    EXPECT_EQ(row("builderAddRow")->lower()->link(), RailLink::none);
    EXPECT_EQ(saveBar()->button()->label(), "أنشئ خطة المراجعة وابدأ");
    EXPECT_TRUE(saveBar()->button()->isEnabled());
    EXPECT_EQ(s->nameField()->placeholderText(), "خطة مراجعتي");
}

TEST_F(PlanBuilderScreenTest, AScreenReaderNamesEveryControlEmptyAndWithStages) {
    // One width lies below the 900 threshold and one above it, so both the single-column and the
    // two-pane arrangement are audited, each with and without stages.
    for (const int width : {480, 1280}) {
        auto* s = open("LEARN", width);
        ASSERT_TRUE(s);
        testing_support::expectReadableScreen(root.get(), QStringLiteral("plan builder empty %1").arg(width));
        s->controller().addTopic(topic(301, 21, "الصبر"));
        // The arguments are the name, the root count and the type id: 15 goes into the summed
        // roots and 22 into the row's object name.
        s->controller().addTopicType(QStringLiteral("العبادات"), 15, 22);
        settle();
        testing_support::expectReadableScreen(root.get(), QStringLiteral("plan builder stages %1").arg(width));
        // The screen is left before the next pass, so the lookups by type and name cannot meet the
        // previous width's widgets.
        nav().pop();
        settle();
    }
}

// Follows one stage, then two, through the card controls. Reordering controls appear only once
// there is something to reorder, and both the visible rows and the controller's list are checked
// after the changes.
TEST_F(PlanBuilderScreenTest, StageCardsTheirControlsAndMoving) {
    auto* s = open();
    LearningPathBuilderController& c = s->controller();
    c.addTopic(topic(301, 21, "الصبر"));
    settle();
    ASSERT_EQ(stageRows().size(), 1);
    // The cast is unchecked and relies on the rows inside the stage column carrying stage cards.
    // The add and remaining rows are looked up by their own names instead.
    auto* only = static_cast<BuilderStageCard*>(stageRows()[0]->card());
    EXPECT_FALSE(only->hasHandle());
    EXPECT_FALSE(only->hasMenu());
    EXPECT_FALSE(named("reorderHint"));
    // The object name is built from the source type and the id, so it identifies the stage
    // wherever it stands. The order checks below depend on that.
    EXPECT_EQ(stageRows()[0]->objectName(), "picked-TOPIC-301");
    EXPECT_EQ(row("builderAddRow")->card()->accessibleName(), "أضف مرحلة — كمّل سكتك");
    c.addTopicType(QStringLiteral("العبادات"), 15, 22);
    settle();
    const QList<RailRow*> rows = stageRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1]->objectName(), "picked-TOPIC_TYPE-22");
    auto* first = static_cast<BuilderStageCard*>(rows[0]->card());
    auto* second = static_cast<BuilderStageCard*>(rows[1]->card());
    EXPECT_TRUE(first->hasHandle() && first->hasMenu());
    // With two stages each end has one impossible move: the first cannot go up and the last cannot
    // go down.
    EXPECT_FALSE(first->moveUpAction()->isEnabled());
    EXPECT_TRUE(first->moveDownAction()->isEnabled());
    EXPECT_FALSE(second->moveDownAction()->isEnabled());
    EXPECT_EQ(first->handle()->toolTip(), "اسحب لإعادة الترتيب");
    EXPECT_EQ(rows[0]->upper()->link(), RailLink::none);
    EXPECT_EQ(rows[1]->upper()->link(), RailLink::idle);
    ASSERT_TRUE(named<QLabel>("reorderHint"));
    EXPECT_EQ(named<QLabel>("reorderHint")->text(), "اسحب المقبض أو اضغط مطولاً على بطاقة لإعادة الترتيب");
    // The first below the second, by its menu: index 1, the gems numbered 1, 2 again.
    first->moveDownAction()->trigger();
    settle();
    // The rows are collected again, because the earlier list is a snapshot in the old order.
    const QList<RailRow*> moved = stageRows();
    EXPECT_EQ(moved[0]->objectName(), "picked-TOPIC_TYPE-22");
    EXPECT_EQ(moved[1]->objectName(), "picked-TOPIC-301");
    EXPECT_EQ(c.stages.peek()[1].title, "الصبر");
    // Removing by the card's close button.
    tap(static_cast<BuilderStageCard*>(moved[0]->card())->removeButton());
    // The type stage stood first after the move, so its close button leaves the topic stage as the
    // only one.
    EXPECT_EQ(c.stages.peek().size(), 1);
}

TEST_F(PlanBuilderScreenTest, DraggingByTheHandleOrAfterALongPressMovesTheStage) {
    // The virtual clock is installed before the screen opens, so the long press and the movement
    // that follows a drop run only when the test advances time, not at the speed of the machine.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto* s = open();
    LearningPathBuilderController& c = s->controller();
    for (const RootTopicItemModel& t : {topic(301, 21, "الصبر"), topic(302, 21, "الصدق"), topic(303, 21, "الأمانة")}) c.addTopic(t);
    settle();
    auto titles = [&] {
        QStringList out;
        for (const BuilderStage& st : c.stages.peek()) out << st.title;
        return out;
    };
    // Plays a whole drag: press, an optional long press, a small first move, four steps along the
    // column, release. A failed ASSERT in here leaves only the lambda, and the test goes on to its
    // order check.
    auto drag = [&](QWidget* pressed, QPoint from, int dy, bool longPress) {
        auto* column = named<platform::ReorderableColumn>("builderStages");
        ASSERT_TRUE(column);
        QTest::mousePress(pressed, Qt::LeftButton, {}, from);
        if (longPress) clock.advance(platform::ReorderableColumn::kLongPressMs + 20);
        // The pressed point is translated to column coordinates before any movement, since the
        // pressed widget may itself travel with the drag and would then give a shifted origin.
        const QPoint inColumn = pressed->mapTo(column, from);
        // A first move of 8 pixels in the direction of travel goes to the pressed widget; the
        // later moves go to the column.
        QTest::mouseMove(pressed, from + QPoint(0, dy < 0 ? -8 : 8));
        for (int step = 1; step <= 4; ++step) {
            // The distance is covered in quarters, so a dy of 100 gives 25, 50, 75 and 100, with
            // 16 ms of virtual time after each step. The last step lands exactly where the button
            // is released.
            QTest::mouseMove(column, inColumn + QPoint(0, dy * step / 4));
            clock.advance(16);
        }
        QTest::mouseRelease(column, Qt::LeftButton, {}, inColumn + QPoint(0, dy));
        // Gives the dropped row time to come to rest before the order is read.
        clock.advance(400);
        settle();
    };
    const int rowHeight = stageRows()[0]->height();
    // By the first card's handle, one row and a half down: its final index is 1.
    auto* handle = static_cast<BuilderStageCard*>(stageRows()[0]->card())->handle();
    // For a row height of 100 this is 150 - 50 = 100 pixels of pointer travel, which carries the
    // first stage past the second but not past the third.
    drag(handle, handle->rect().center(), rowHeight * 3 / 2 - rowHeight / 2, false);
    EXPECT_EQ(titles(), (QStringList{"الصدق", "الصبر", "الأمانة"}));
    // By a long press on the last card's title, to the top.
    auto* title = stageRows()[2]->card()->findChild<QLabel*>("stageTitle");
    // The title is not the handle, so the drag needs the long press. For a row height of 100 the
    // distance is -210, ten pixels more than two rows, which brings the third stage to the top.
    drag(title, title->rect().center(), -rowHeight * 2 - 10, true);
    EXPECT_EQ(titles(), (QStringList{"الأمانة", "الصدق", "الصبر"}));
    EXPECT_EQ(stageRows()[0]->objectName(), "picked-TOPIC-303");
}

// The preview is requested only after a delay, and the virtual clock holds that delay back. This
// makes it possible to check the card first with its own count and then with the count left after
// duplicates are removed.
TEST_F(PlanBuilderScreenTest, ADeduplicatedStageShowsItsNewRootsAgainstItsOwn) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto* s = open();
    LearningPathBuilderController& c = s->controller();
    c.addTopic(topic(301, 21, "الصبر", 55));
    settle();
    EXPECT_EQ(static_cast<BuilderStageCard*>(stageRows()[0]->card())->countLine(), "55 جذرًا");
    // The preview handler is set before the clock moves on, so the first request already meets it.
    // The block matches the stage by its source type and topic id, and gives 40 new roots against
    // the stage's own 55.
    service.on("POST", "/v2/learning-paths/preview", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"coveredRootsCount", 40}, {"remainingRootsCount", 1602},
                                              {"blocks", QJsonArray{QJsonObject{{"id", 1}, {"position", 1}, {"title", "الصبر"},
                                                                                {"sourceType", "TOPIC"}, {"rootTopicId", 301},
                                                                                {"effectiveRootsCount", 40}}}}});
    });
    // Virtual time only releases the request. The answer still has to come back from the fake
    // server, hence the wait on the controller's preview.
    clock.advance(450);
    ASSERT_TRUE(FakeService::waitUntil([&] { return c.preview.peek().has_value(); }));
    settle();
    EXPECT_EQ(static_cast<BuilderStageCard*>(stageRows()[0]->card())->countLine(), "40 جذرًا جديدًا · حُذف المكرر من 55");
    // The line is made of several parts, so its pieces are checked separately instead of as one
    // string.
    EXPECT_TRUE(saveBar()->lineText().contains("سكتك تغطي"));
    EXPECT_TRUE(saveBar()->lineText().contains("الخاتمة تُكمل "));
    EXPECT_TRUE(saveBar()->lineText().contains("1602"));
    EXPECT_EQ(saveBar()->button()->label(), "أنشئ الرحلة وابدأ التعلم");
    // The remainder switched off: the gem, the link under the add card and the line follow.
    auto* remaining = named<BuilderRemainingCard>("builderRemainingCard");
    ASSERT_TRUE(remaining);
    tap(remaining);
    settle();
    // The tap on the card must reach the controller's flag; the checks that follow then read the
    // same change from the rail and the save bar.
    EXPECT_FALSE(c.includeRemaining.peek());
    EXPECT_EQ(row("builderRemainingRow")->gem()->style(), RailGemStyle::todo);
    EXPECT_EQ(row("builderAddRow")->lower()->link(), RailLink::none);
    // The number stays 1602 while the wording changes: the same roots are now described as outside
    // the plan instead of as its ending.
    EXPECT_TRUE(saveBar()->lineText().contains("خارج سكتك "));
    EXPECT_TRUE(saveBar()->lineText().contains("1602"));
    // A failed preview takes the line's place.
    service.on("POST", "/v2/learning-paths/preview", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "تعذّرت المعاينة"}}, 500); });
    // Changing the stages is what sets off another preview, and this one meets the failing
    // handler.
    c.addTopic(topic(302, 21, "الصدق"));
    clock.advance(450);
    ASSERT_TRUE(FakeService::waitUntil([&] { return c.previewError.peek().has_value(); }));
    settle();
    // Compared with the controller's own error text, so the check holds whatever wording the error
    // mapping yields.
    EXPECT_EQ(saveBar()->lineText(), *c.previewError.peek());
}

// Pins the breakpoint from both sides, 899 and 900, and then crosses it downwards on a live
// screen, where the embedded picker has to be taken away again.
TEST_F(PlanBuilderScreenTest, ThePickerIsASheetAt899AndStandsBesideTheRailAt900) {
    auto* narrow = open("LEARN", 899);
    ASSERT_TRUE(narrow);
    EXPECT_FALSE(narrow->layoutNow().twoPane);
    EXPECT_FALSE(narrow->embeddedPicker());
    auto* addCard = static_cast<RailAddCard*>(row("builderAddRow")->card());
    ASSERT_TRUE(addCard->isTappable());
    tap(addCard);
    settle();
    auto* sheet = PathTest::find<TopicPickerSheet>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isEmbedded());
    // The first pop closes the sheet and the second leaves the builder, so the wide screen below
    // is opened fresh.
    nav().pop();
    settle();
    nav().pop();
    settle();

    auto* wide = open("LEARN", 900);
    ASSERT_TRUE(wide);
    EXPECT_TRUE(wide->layoutNow().twoPane);
    ASSERT_TRUE(wide->embeddedPicker());
    EXPECT_EQ(wide->embeddedPicker()->width(), 405);
    // Beside the rail the picker carries no summary bar, and the add card stops being a button and
    // points to the neighbouring pane instead.
    EXPECT_FALSE(wide->embeddedPicker()->summaryBar());
    auto* paneAdd = static_cast<RailAddCard*>(row("builderAddRow")->card());
    EXPECT_FALSE(paneAdd->isTappable());
    EXPECT_EQ(paneAdd->accessibleName(), "اختر مراحلك من الفهارس المجاورة");
    // Narrowed again: the pane goes, the add card opens the sheet.
    root->resize(899, 900);
    settle();
    EXPECT_FALSE(wide->embeddedPicker());
    EXPECT_TRUE(static_cast<RailAddCard*>(row("builderAddRow")->card())->isTappable());
}

TEST_F(PlanBuilderScreenTest, AddingManyCountsOnlyTheStagesAppended) {
    // With time held still no preview can arrive by itself, so the summary checked below is
    // certain to be the plain sum of the stages' own counts.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto* s = open();
    LearningPathBuilderController& c = s->controller();
    const TopicPickerCallbacks callbacks = s->pickerCallbacks();
    c.addTopic(topic(301, 21, "الصبر", 55));
    // Topic 301 is already a stage, so two of the three are appended and the message speaks of
    // two.
    callbacks.onAddMany({topic(301, 21, "الصبر", 55), topic(302, 21, "الصدق", 9), topic(303, 21, "الأمانة", 7)});
    EXPECT_EQ(snackMessages(), QStringList{"أُضيفت مرحلتان إلى رحلتك"});
    callbacks.onAddMany({topic(302, 21, "الصدق")});
    // A single message is expected although one was shown before, so the tests rely on
    // snackMessages handing over what came since the previous call.
    EXPECT_EQ(snackMessages(), QStringList{"هذه المراحل موجودة في رحلتك أصلاً"});
    callbacks.onAddType(TypeSelection{22, QStringLiteral("العبادات"), 15, {401}});
    EXPECT_EQ(snackMessages(), QStringList{"أُضيفت «العبادات» كمرحلة واحدة"});
    // Three topics and one type make four stages, and 55 + 9 + 7 + 15 = 86 roots.
    EXPECT_EQ(callbacks.summary(), (std::pair<int, qint64>{4, 55 + 9 + 7 + 15}));
    // The preview's count replaces the sum, until the stages change again.
    clock.advance(450);
    ASSERT_TRUE(FakeService::waitUntil([&] { return c.previewIsCurrent(); }));
    // The count is read from the preview instead of being written here, so the test does not
    // depend on how the fake server works it out.
    const qint64 covered = c.preview.peek()->coveredRootsCount;
    EXPECT_EQ(callbacks.summary(), (std::pair<int, qint64>{4, covered}));
    callbacks.onAddMany({topic(304, 21, "الحلم", 5)});
    // The added stage makes the preview out of date, so the summary returns to the sum: 86 + 5 =
    // 91 over five stages.
    EXPECT_EQ(callbacks.summary(), (std::pair<int, qint64>{5, 55 + 9 + 7 + 15 + 5}));
}

TEST_F(PlanBuilderScreenTest, WhileSavingTheButtonIsBusyAndSaysNoMore) {
    auto* s = open();
    LearningPathBuilderController& c = s->controller();
    c.addTopic(topic(301, 21, "الصبر"));
    // The spaces around the name are deliberate: the request checked below must carry it trimmed.
    s->nameField()->setText(QStringLiteral("  رحلة الصبر "));
    QList<FakeExchange*> held;
    // The save request is held open, which keeps the screen in its saving state for as long as the
    // test needs to look at it.
    service.onDeferred("POST", "/v2/me/learning-paths/custom", [&](FakeExchange* e) { held << e; });
    settle();
    tap(saveBar()->button());
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isEmpty(); }));
    settle();
    EXPECT_TRUE(saveBar()->button()->isBusy());
    EXPECT_FALSE(saveBar()->button()->isEnabled());
    EXPECT_EQ(held[0]->request().jsonObject().value("name"), QJsonValue("رحلة الصبر"));
    // The refusal must end the saving state, give the button back and show exactly one message.
    held[0]->respond(FakeResponse::json(QJsonObject{{"message", "refused"}}, 500));
    ASSERT_TRUE(FakeService::waitUntil([&] { return !c.saving.peek(); }));
    settle();
    EXPECT_TRUE(saveBar()->button()->isEnabled());
    EXPECT_EQ(snackMessages().size(), 1);
}

TEST_F(PlanBuilderScreenTest, Screenshots) {
    for (const char* look : {"light", "dark", "review"}) {
        // The review look uses the light theme. As it comes last, the shared theme instance is
        // left in light mode when the loops are done.
        const bool dark = QString(look) == "dark";
        AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
        // The picture has to wait for the theme's transition, or it would catch colours halfway
        // between the two modes.
        ASSERT_TRUE(FakeService::waitUntil([dark] { return AppTheme::instance().current().isDark() == dark && !AppTheme::instance().isTransitioning(); }));
        for (const int width : {899, 900}) {
            // Gives the controller a total to count down from. Without one the remaining number
            // cannot be worked out.
            paths->rememberedTotal = 1642;
            auto* s = open(QString(look) == "review" ? "REVIEW" : "LEARN", width);
            ASSERT_TRUE(s);
            LearningPathBuilderController& c = s->controller();
            c.addTopic(topic(301, 21, "الصبر", 55));
            c.addTopic(topic(302, 21, "الصدق", 9));
            c.addTopicType(QStringLiteral("العبادات"), 15, 22);
            s->nameField()->setText(QStringLiteral("رحلة الأخلاق"));
            // The settled picture: the preview has counted the roots left outside the stages and
            // the number has run up to it.
            EXPECT_TRUE(FakeService::waitUntil([&] { settle(); return c.remainingCount() == 1642 - 9; }));
            // The predicate never holds, so this is a plain pause of 700 ms for the running
            // number, and its result is ignored. No virtual clock is installed here, so the time
            // really passes.
            FakeService::waitUntil([] { return false; }, 700);
            settle();
            // A review plan has no remaining card, hence the guard. Where there is one, the number
            // must have left the total; the count awaited above is 1642 - 9 = 1633, not the total
            // less the stages' own 55 + 9 + 15 = 79.
            if (auto* remaining = s->findChild<BuilderRemainingCard*>()) { EXPECT_NE(remaining->numberText(), "1642"); }
            EXPECT_TRUE(testing_support::saveShot(root->grab(), QString("plan_builder_%1_%2.png").arg(look).arg(width)));
            nav().pop();
            settle();
        }
    }
}

}  // namespace
