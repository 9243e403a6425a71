// A new learner's road through the real plan screens against the fake service, by mouse and
// keyboard, with a picture at each step: no plan yet, join a platform plan and take 15 roots a
// day, start today's stage and come back, copy the plan, add a whole type, reorder and remove
// stages, then build a plan of one's own and start it.
#include "tests/app/presentation/learning_path/path_screen_fixture.h"

#include "app/presentation/learning_path/controllers/learning_path_builder.controller.h"
#include "app/presentation/learning_path/learning_path_builder.screen.h"
#include "app/presentation/learning_path/widgets/builder_stage_views.h"
#include "app/presentation/learning_path/widgets/clone_journey_sheet.h"
#include "app/presentation/learning_path/widgets/daily_goal_sheet.h"
#include "app/presentation/learning_path/widgets/journey_rail.h"
#include "app/presentation/learning_path/widgets/topic_picker_sheet.h"
#include "platform/widgets/rebuild_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>

using namespace path_testing;

namespace {

class PlanWalkTest : public PathScreenTest {
protected:
    void SetUp() override {
        PathScreenTest::SetUp();
        QList<platform::Page> pages{navtest::page("/main"), learningPathPage(), LearningPathBuilderScreen::page()};
        for (const char* r : {"/auth", "/learning-journey", "/quick-learning", "/root-details"}) pages << navtest::page(QString::fromLatin1(r));
        nav().setRoutes(pages);
        // The builder's catalogue: one index, one type of three topics.
        service.on("GET", "/v2/learning-path-options/indexes", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 2}, {"name", "فهرس الموضوعات"}}}}});
        });
        service.on("GET", "/v2/learning-path-options/indexes/2/topics", [](const FakeRequest&) {
            QJsonArray topics;
            const QStringList names{"الصبر", "الصدق", "الأمانة"};
            for (int i = 0; i < names.size(); ++i)
                topics.append(QJsonObject{{"id", 31 + i}, {"topic", names[i]}, {"roots_count", kRootsPerStage}, {"type_id", 9}});
            const QJsonObject type{{"typeId", 9}, {"type", QJsonObject{{"name", "الأخلاق"}}}, {"count", 3}, {"topics", topics}};
            return FakeResponse::json(QJsonObject{{"id", 2}, {"name", "فهرس الموضوعات"}, {"types", QJsonArray{type}}});
        });
        // Today's roots of the active plan.
        service.on("GET", "/v2/me/learning-paths/next-roots", [](const FakeRequest& r) {
            QJsonArray roots;
            for (int i = 0; i < r.query().queryItemValue("take").toInt(); ++i) roots.append(topicRoot(1, i));
            return FakeResponse::json(QJsonObject{{"roots", roots}});
        });
        service.on("POST", "/v2/learning-paths/preview", [](const FakeRequest& r) {
            const int n = int(r.jsonObject().value("blocks").toArray().size());
            return FakeResponse::json(QJsonObject{{"totalAvailableRoots", 1642}, {"blocks", QJsonArray{}},
                                                  {"coveredRootsCount", kRootsPerStage * n},
                                                  {"remainingRootsCount", 1642 - kRootsPerStage * n}});
        });
        shots = 0;
    }
    void shot(const QString& step) {
        pump(3);
        EXPECT_TRUE(testing_support::saveShot(root->grab(), QString("walk_%1_%2.png").arg(++shots, 2, 10, QChar('0')).arg(step)));
    }
    template <typename W = QWidget>
    W* visible(const QString& name = {}) const {
        for (W* w : root->findChildren<W*>(name))
            if (w->isVisibleTo(root.get())) return w;
        return nullptr;
    }
    bool waitFor(const std::function<bool()>& done) {
        const bool reached = FakeService::waitUntil([&] {
            settle();
            return done();
        });
        pump(2);
        return reached;
    }
    int shots = 0;
};

TEST_F(PlanWalkTest, ANewLearnersRoad) {
    plans.append(ServerPlan{20, QStringLiteral("رحلة الأساس"), "DEFAULT", "LEARN", {1, 2, 3}, true, std::nullopt});
    // No plan yet: the platform's plans to join.
    LearningPathScreen* s = open(899);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->bodyKind(), LearningPathScreen::BodyKind::picker);
    auto* picker = qobject_cast<PlanPicker*>(s->body());
    ASSERT_TRUE(picker);
    ASSERT_TRUE(waitFor([&] { return picker->joinButtons().size() == 1; }));
    shot("no_plan");

    // Join; the goal sheet asks, 15 is chosen by the arrow keys and confirmed with Enter.
    tap(picker->joinButtons()[0]);
    ASSERT_TRUE(waitFor([&] { return visible<DailyGoalSheetContent>() != nullptr; }));
    auto* goal = visible<DailyGoalSheetContent>();
    shot("goal_sheet");
    goal->setFocus();
    while (goal->selected() != 15) {
        const int before = goal->selected();
        QTest::keyClick(goal, before < 15 ? Qt::Key_Left : Qt::Key_Right);  // right to left: left is forward
        settle();
        ASSERT_NE(goal->selected(), before);
    }
    EXPECT_EQ(goal->confirmButton()->text(), "اعتمد 15 جذور يومياً");
    shot("goal_15");
    QTest::keyClick(goal, Qt::Key_Return);
    // Today's task starts at once: the session, then back on the path.
    ASSERT_TRUE(waitFor([&] { return top().name == "/learning-journey"; }));
    EXPECT_EQ(s->controller()->plan()->id, 20);
    shot("session");
    nav().pop();
    ASSERT_TRUE(waitFor([&] { return top().name == "/learning-path" && s->bodyKind() == LearningPathScreen::BodyKind::plan; }));
    shot("joined_path");
    PlanBody* b = body(s);
    ASSERT_TRUE(b);
    ASSERT_EQ(stageTitles(s), (QStringList{"سورة 1", "سورة 2", "سورة 3"}));

    // Copy the plan from the add card; the picker opens on the copy.
    tap(qobject_cast<RailRow*>(b->addRow())->card());
    ASSERT_TRUE(waitFor([&] { return visible<CloneJourneySheetContent>() != nullptr; }));
    shot("clone_sheet");
    tap(visible<CloneJourneySheetContent>()->cloneButton());
    ASSERT_TRUE(waitFor([&] { return visible<TopicPickerSheet>() != nullptr; }));
    EXPECT_EQ(s->controller()->plan()->name, "رحلة الأساس — نسختي");
    auto* stagePicker = visible<TopicPickerSheet>();
    ASSERT_TRUE(waitFor([&] { return stagePicker->collection() && stagePicker->collection()->topics().size() == 3; }));
    shot("stage_picker");
    // The whole type as one stage.
    auto* wholeType = visible<platform::RebuildBox>("wholeTypeBar");
    ASSERT_TRUE(wholeType);
    tap(wholeType->content());
    ASSERT_TRUE(waitFor([&] { return stageTitles(s).size() == 4; }));
    EXPECT_EQ(stageTitles(s).last(), "نوع 9");
    shot("whole_type_added");
    nav().pop();
    ASSERT_TRUE(waitFor([&] { return top().name == "/learning-path"; }));
    b = body(s);
    shot("copy_with_type");

    // Reorder: the whole type's handle, dragged up above the first stage.
    platform::ReorderableColumn* column = b->stageColumn();
    const int rowHeight = column->item(1)->y() - column->item(0)->y();
    QWidget* handle = qobject_cast<StageControls*>(b->stageCards().at(3)->controls())->handle();
    ASSERT_TRUE(handle);
    const QPoint start = handle->mapTo(column, handle->rect().center());
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    QTest::mouseMove(handle, handle->rect().center() - QPoint(0, 10));
    QTest::mouseMove(column, start - QPoint(0, rowHeight * 3));
    QTest::mouseRelease(column, Qt::LeftButton, {}, start - QPoint(0, rowHeight * 3));
    ASSERT_TRUE(waitFor([&] { return stageTitles(s).first() == "نوع 9"; }));
    EXPECT_EQ(stageTitles(s), (QStringList{"نوع 9", "سورة 1", "سورة 2", "سورة 3"}));
    shot("reordered");
    // Remove the last stage through its menu.
    b = body(s);
    qobject_cast<StageControls*>(b->stageCards().at(3)->controls())->run(StageControls::Action::remove);
    ASSERT_TRUE(waitFor([&] { return stageTitles(s).size() == 3; }));
    EXPECT_EQ(stageTitles(s), (QStringList{"نوع 9", "سورة 1", "سورة 2"}));
    shot("removed");
    snackMessages();

    // Build a plan of one's own, wide enough for the picker beside the rail.
    root->resize(1200, 900);
    pump();
    tap(s->createButton());
    ASSERT_TRUE(waitFor([&] { return visible<LearningPathBuilderScreen>() != nullptr; }));
    auto* builder = visible<LearningPathBuilderScreen>();
    ASSERT_TRUE(waitFor([&] {
        return builder->embeddedPicker() && builder->embeddedPicker()->collection() &&
               builder->embeddedPicker()->collection()->topics().size() == 3;
    }));
    shot("builder");
    TopicCollectionView* topics = builder->embeddedPicker()->collection();
    QTest::mouseClick(topics->viewport(), Qt::LeftButton, {}, topics->itemRect(0).center());
    QTest::mouseClick(topics->viewport(), Qt::LeftButton, {}, topics->itemRect(2).center());
    settle();
    ASSERT_EQ(builder->controller().stages.peek().size(), 2);
    builder->nameField()->setFocus();
    // Typed letter by letter (the test keyboard knows only Latin keys).
    for (const QChar ch : QStringLiteral("أخلاقي")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(builder->nameField(), &press);
    }
    EXPECT_EQ(builder->controller().nameText.peek(), "أخلاقي");
    shot("builder_two_stages");
    auto* save = visible<BuilderSaveBar>("builderSaveBar");
    ASSERT_TRUE(save);
    tap(save->button());
    // Created, loaded, and the goal asked before its first session.
    ASSERT_TRUE(waitFor([&] { return visible<DailyGoalSheetContent>() != nullptr; }));
    shot("builder_goal");
    QTest::keyClick(visible<DailyGoalSheetContent>(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return top().name == "/learning-journey"; }));
    const QList<FakeRequest> created = service.requests("POST", "/v2/me/learning-paths/custom");
    ASSERT_EQ(created.size(), 2);
    EXPECT_EQ(created[1].jsonObject().value("name"), QJsonValue("أخلاقي"));
    nav().pop();
    ASSERT_TRUE(waitFor([&] { return top().name == "/learning-path"; }));
    EXPECT_EQ(s->controller()->plan()->name, "أخلاقي");
    shot("own_plan");
}

}  // namespace
