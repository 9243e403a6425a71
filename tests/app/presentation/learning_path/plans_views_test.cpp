// The side pane's stage detail and plans tab, the plan picker and the plans sheet: counts and
// buttons by purpose, the root tiles' grid, the panel's sections and hint, swipe-to-delete that
// springs back when the delete fails, the goal pill, and joining from the picker.
#include "tests/app/presentation/learning_path/path_screen_fixture.h"
#include "tests/support/semantics_audit.h"

#include "app/presentation/shared/journey/daily_goal.sheet.h"
#include "platform/time/clock.h"

#include <QPushButton>
#include <QScrollBar>

using namespace path_testing;

namespace {

// The purpose defaults to LEARN, so only a review test passes its own. The topic ids decide the
// stages: {1, 2} gives the stages keyed b1001 and b1002 in the stage detail test, ahead of the one
// for the remaining roots.
ServerPlan custom(qint64 id, const QString& name, QList<qint64> topics, const QString& purpose = "LEARN") {
    return ServerPlan{id, name, "CUSTOM", purpose, std::move(topics), true, std::nullopt};
}

// Appending one to plans without adding its id to joined is what makes it show up as a plan that
// can still be joined.
ServerPlan platformPlan(qint64 id, const QString& name, const QString& purpose = "LEARN") {
    return ServerPlan{id, name, "DEFAULT", purpose, {1, 2}, true, std::nullopt};
}

// Swipes a row sideways by dx and lets it settle.
void swipe(platform::SwipeDismissRow* row, int dx) {
    // The press goes to the row's content, while the moves and the release go to the row itself.
    // The points are worked out from the row's size, starting at its centre.
    QWidget* content = row->content();
    const QPoint from(row->width() / 2, row->height() / 2);
    QTest::mousePress(content, Qt::LeftButton, {}, from);
    // Five equal moves make a drag out of what would otherwise be one jump. Multiplying before
    // dividing makes the last move land exactly on dx: for -220 the offsets are -44, -88, -132,
    // -176 and -220.
    for (int step = 1; step <= 5; ++step) QTest::mouseMove(row, from + QPoint(dx * step / 5, 0));
    QTest::mouseRelease(row, Qt::LeftButton, {}, from + QPoint(dx, 0));
}

}  // namespace

TEST_F(PathScreenTest, AScreenReaderNamesEveryControlOfThePickerAndThePlan) {
    // 899 is the widest window that still has a single pane and 1400 is well into two panes, so
    // both layouts are audited.
    for (const int width : {899, 1400}) {
        ASSERT_TRUE(open(width));
        testing_support::expectReadableScreen(root.get(), QStringLiteral("learning path picker %1").arg(width));
        nav().pop();
        settle();
    }
    // The plan has to be followed before the next open, since that is what turns the body from the
    // picker into the plan.
    follow(custom(7, "خاصة", {1, 2}));
    learnedRoots({topicRoot(1, 0), topicRoot(1, 1)});
    for (const int width : {899, 1400}) {
        LearningPathScreen* s = open(width);
        ASSERT_TRUE(s);
        // Without this check a screen that fell back to the picker would be audited a second time
        // and still pass as the plan.
        ASSERT_EQ(s->bodyKind(), LearningPathScreen::BodyKind::plan);
        testing_support::expectReadableScreen(root.get(), QStringLiteral("learning path plan %1").arg(width));
        nav().pop();
        settle();
    }
}

TEST_F(PathScreenTest, TheStageDetailByStageRemainingAndPurpose) {
    follow(custom(7, "خاصة", {1, 2}));
    // All three roots of topic 1 and one of topic 2 are learned, and none outside the two topics,
    // so the three stages are finished, begun and untouched.
    learnedRoots({topicRoot(1, 0), topicRoot(1, 1), topicRoot(1, 2), topicRoot(2, 1)});
    LearningPathScreen* s = open(1400);
    PlanBody* b = body(s);
    ASSERT_TRUE(b && b->sidePane());
    // The learned roots above give each row: 3 of 3 leaves 0 and offers a repeat, 1 of 3 leaves 2
    // and offers to continue, and the 5 remaining roots, none learned, show a plain count and
    // offer a start.
    struct Case {
        QString key, title, count, button;
        int learnedTiles;
    } cases[] = {
        {"b1001", "سورة 1", "3 من 3 جذور · بقي 0", "أعد المرحلة", 3},
        {"b1002", "سورة 2", "1 من 3 جذور · بقي 2", "تابع التعلّم", 1},
        {PlanBody::kRemainingKey, "الجذور المتبقية", "5 جذور", "ابدأ المرحلة", 0},
    };
    for (const Case& c : cases) {
        b->select(c.key);
        pump(2);
        // The detail is fetched again on each pass, after the pump, instead of being held across a
        // selection that may replace it.
        StageDetail* d = b->sidePane()->detail();
        ASSERT_TRUE(d) << c.key.toStdString();
        EXPECT_EQ(d->objectName(), "stage-detail-" + c.key);
        EXPECT_EQ(d->titleText(), c.title);
        EXPECT_EQ(d->countLine(), c.count);
        EXPECT_EQ(d->buttonText(), c.button);
        const QList<StageRootChip*> chips = d->chips();
        // A topic's stage has a chip for each of its kRootsPerStage roots, while the stage of
        // remaining roots has kRemaining of them.
        ASSERT_EQ(chips.size(), c.key == PlanBody::kRemainingKey ? kRemaining : kRootsPerStage) << c.key.toStdString();
        EXPECT_EQ(std::count_if(chips.begin(), chips.end(), [](StageRootChip* t) { return t->isLearned(); }), c.learnedTiles);
        for (StageRootChip* t : chips) {
            // The width is only capped, so chips may shrink to fit the grid, but the height has to
            // be exact.
            EXPECT_LE(t->width(), StageRootChip::kMaxWidth);
            EXPECT_EQ(t->height(), StageRootChip::kHeight);
        }
    }
    // The plans tab and back keep the stage.
    tap(b->sidePane()->plansTab());
    EXPECT_TRUE(b->showPlans());
    ASSERT_TRUE(b->sidePane()->plansPanel());
    EXPECT_FALSE(b->stageCards().at(0)->isSelected());
    tap(b->sidePane()->stageTab());
    // This title is the last selection made by the loop, so the check depends on the remaining
    // roots staying the last case.
    EXPECT_EQ(b->sidePane()->detail()->titleText(), "الجذور المتبقية");
    // Selecting on the rail while the plans show goes back to the stage tab.
    b->setShowPlans(true);
    tap(b->stageCards().at(0));
    EXPECT_FALSE(b->showPlans());
    EXPECT_EQ(b->sidePane()->detail()->titleText(), "سورة 1");
    EXPECT_EQ(b->sidePane()->detail()->chips().at(0)->root(), topicRoot(1, 0));
}

TEST_F(PathScreenTest, AReviewPlanDetailHasNoBarAndNeutralTiles) {
    follow(custom(9, "مراجعة", {1}, "REVIEW"));
    // A root is marked as learned on purpose: the unlearned chips below then show that a review
    // plan ignores progress, not that there was none.
    learnedRoots({topicRoot(1, 0)});
    LearningPathScreen* s = open(1400, "REVIEW");
    PlanBody* b = body(s);
    ASSERT_TRUE(b && b->sidePane() && b->sidePane()->detail());
    StageDetail* d = b->sidePane()->detail();
    EXPECT_EQ(d->buttonText(), "راجع الآن");
    EXPECT_EQ(d->countLine(), "3 جذور");
    EXPECT_FALSE(d->findChild<QWidget*>("detailBar"));
    for (StageRootChip* t : d->chips()) EXPECT_FALSE(t->isLearned());
    EXPECT_EQ(b->sidePane()->plansTab()->text(), "خطط مراجعتك");
    EXPECT_EQ(b->stageCards().at(0)->countLine(), "3 جذور");
}

TEST_F(PathScreenTest, ThePlansPanelListsTheOtherPlansAndThePlatformsOnes) {
    follow(custom(7, "الحالية", {1, 2}));
    plans.append(custom(8, "أخرى", {3}));
    // Plan 8 is joined and plan 20 is not, which is what puts them in different sections of the
    // panel. Plan 7 is the current one and belongs to the hero card, so it adds no row.
    joined.insert(8);
    plans.append(platformPlan(20, "منشورة"));
    LearningPathScreen* s = open(1400);
    PlanBody* b = body(s);
    ASSERT_TRUE(b);
    b->openPlans();
    pump();
    PlansPanel* panel = b->sidePane()->plansPanel();
    ASSERT_TRUE(panel);
    // The platform's plans arrive after the panel opens, so the joinable rows are polled for. A
    // timeout is not caught here but shows up in the row count below.
    FakeService::waitUntil([&] {
        settle();
        return !panel->joinableRows().isEmpty();
    });
    EXPECT_TRUE(panel->heroCard());
    EXPECT_EQ(panel->sectionLabels(), (QStringList{"رحلاتك الأخرى — اضغط للتبديل", "منصة Tavrel"}));
    ASSERT_EQ(panel->planRows().size(), 1);
    EXPECT_EQ(panel->planRows()[0]->objectName(), "sheet-plan-8");
    EXPECT_EQ(panel->joinableRows().size(), 1);
    EXPECT_EQ(panel->hintText(), "اسحب أي رحلة جانباً أو اضغط رمز الحذف لحذفها");
    // Tapping a row switches to it and returns the pane to its stage tab.
    tap(panel->planRows()[0]->content());
    // The switch finishes some time after the tap, and the plan is checked for null on each poll
    // before its id is read.
    FakeService::waitUntil([&] {
        settle();
        return s->controller()->plan() && s->controller()->plan()->id == 8;
    });
    EXPECT_EQ(s->controller()->plan()->id, 8);
    EXPECT_FALSE(b->showPlans());
}

TEST_F(PathScreenTest, ASwipedPlanWhoseDeleteFailsSpringsBack) {
    follow(custom(7, "الحالية", {1, 2}));
    plans.append(custom(8, "أخرى", {3}));
    joined.insert(8);
    LearningPathScreen* s = open(1400);
    PlanBody* b = body(s);
    ASSERT_TRUE(b);
    b->openPlans();
    pump();
    PlansPanel* panel = b->sidePane()->plansPanel();
    ASSERT_TRUE(panel);
    ASSERT_EQ(panel->planRows().size(), 1);
    // A guarded pointer, because the row can be destroyed when the panel's list changes; it then
    // turns null and the polls below can test it.
    QPointer<platform::SwipeDismissRow> row = panel->planRows()[0];
    deleteStatus = 500;
    // The drag goes 20 pixels past half the row's width, so a row 400 wide is pulled by -220.
    swipe(row, -row->width() / 2 - 20);
    // The row waits outside while the dialog asks.
    FakeService::waitUntil([&] {
        settle();
        return bool(root->findChild<QWidget*>("confirmRemovePlan"));
    });
    QWidget* dialog = root->findChild<QWidget*>("confirmRemovePlan");
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(row->isConfirming());
    EXPECT_EQ(dialog->findChild<QLabel*>("confirmRemoveText")->text(),
              "ستُحذف «أخرى» نهائياً. تقدمك في الجذور نفسها محفوظ ولا يتأثر.");
    tap(dialog->findChild<QAbstractButton*>("confirmRemoveYes"));
    FakeService::waitUntil([&] {
        settle();
        // The request alone is not enough: the row must also have stopped confirming, which shows
        // that the failed answer has reached it.
        return !service.requests("DELETE", "/v2/me/learning-paths/*").isEmpty() && row && !row->isConfirming();
    });
    FakeService::waitUntil([&] {
        settle();
        // The row animates back, so its offset is polled until it is within half a pixel of zero.
        return row && std::abs(row->offset()) < 0.5;
    });
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isDismissed());
    EXPECT_NEAR(row->offset(), 0, 0.5);
    EXPECT_EQ(s->controller()->myPlans().size(), 2);

    // Cancelled: nothing sent, the row back in place.
    const int deletes = int(service.requests("DELETE", "/v2/me/learning-paths/*").size());
    // This swipe goes the opposite way to the others, so both directions are seen to ask for
    // confirmation.
    swipe(row, row->width() / 2 + 20);
    FakeService::waitUntil([&] {
        settle();
        return bool(root->findChild<QWidget*>("confirmRemovePlan"));
    });
    tap(root->findChild<QWidget*>("confirmRemovePlan")->findChild<QAbstractButton*>("confirmRemoveCancel"));
    FakeService::waitUntil([&] {
        settle();
        return row && std::abs(row->offset()) < 0.5;
    });
    ASSERT_TRUE(row);
    EXPECT_NEAR(row->offset(), 0, 0.5);
    EXPECT_EQ(service.requests("DELETE", "/v2/me/learning-paths/*").size(), deletes);

    // Accepted and deleted: the row goes with the plan.
    deleteStatus = 200;
    swipe(row, -row->width() / 2 - 20);
    FakeService::waitUntil([&] {
        settle();
        return bool(root->findChild<QWidget*>("confirmRemovePlan"));
    });
    tap(root->findChild<QWidget*>("confirmRemovePlan")->findChild<QAbstractButton*>("confirmRemoveYes"));
    FakeService::waitUntil([&] {
        settle();
        // The wait is on the controller's list and not on the row, since the row is expected to
        // disappear with its plan.
        return s->controller()->myPlans().size() == 1;
    });
    pump();
    // The panel is taken from the pane again, as the earlier pointer may not outlive the list
    // change.
    EXPECT_TRUE(b->sidePane()->plansPanel()->planRows().isEmpty());
}

TEST_F(PathScreenTest, TheGoalPillStoresTheGoal) {
    follow(custom(7, "الحالية", {1, 2}));
    LearningPathScreen* s = open(1400);
    PlanBody* b = body(s);
    ASSERT_TRUE(b);
    b->openPlans();
    pump();
    QWidget* pill = b->sidePane()->plansPanel()->goalPill();
    ASSERT_TRUE(pill);
    // No goal has been stored yet, so the pill has a general label; once 15 is confirmed the same
    // pill names the number.
    EXPECT_EQ(pill->accessibleName(), "هدفك اليومي · تغيير");
    tap(pill);
    auto* sheet = root->findChild<DailyGoalSheetContent*>();
    ASSERT_TRUE(sheet);
    sheet->select(15);
    sheet->confirm();
    pump();
    EXPECT_EQ(paths->dailyGoal(), 15);
    QStringList shown = snackMessages();
    EXPECT_TRUE(shown.contains("اعتُمد هدفك اليومي: 15 جذرًا في كل جلسة")) << shown.join("|").toStdString();
    ASSERT_TRUE(b->sidePane()->plansPanel());
    EXPECT_EQ(b->sidePane()->plansPanel()->goalPill()->accessibleName(), "15 جذرًا يومياً · تغيير");
}

TEST_F(PathScreenTest, ThePickerWithoutPlansAndWithThem) {
    LearningPathScreen* s = open(899);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->bodyKind(), LearningPathScreen::BodyKind::picker);
    auto* picker = qobject_cast<PlanPicker*>(s->body());
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isEmptyState());
    // The first screen is popped before the plans are added, so the second open starts anew and
    // finds them.
    nav().pop();
    pump();

    plans.append(platformPlan(20, "منشورة"));
    plans.append(platformPlan(21, "ثانية"));
    s = open(899);
    picker = qobject_cast<PlanPicker*>(s->body());
    ASSERT_TRUE(picker);
    FakeService::waitUntil([&] {
        settle();
        return picker->joinButtons().size() == 2;
    });
    ASSERT_EQ(picker->joinButtons().size(), 2);
    EXPECT_EQ(picker->joinButtons()[0]->text(), "انضمّ إلى الرحلة");
    // While one join runs every card's button is disabled; joined, the session asks the goal.
    QPointer<FakeExchange> held;
    // The handler only keeps the exchange, leaving the join unanswered until the test responds.
    // That holds the screen in the state where the buttons must be disabled.
    service.onDeferred("POST", "/v2/me/learning-paths/select", [&](FakeExchange* e) { held = e; });
    tap(picker->joinButtons()[0]);
    ASSERT_TRUE(FakeService::waitUntil([&] {
        settle();
        return bool(held);
    }));
    pump(2);
    for (QAbstractButton* button : picker->joinButtons()) EXPECT_FALSE(button->isEnabled());
    // The fake server's state changes before the answer goes out, so anything the screen loads
    // after the join already sees plan 20 as joined and as the primary LEARN plan.
    joined.insert(20);
    primary["LEARN"] = 20;
    ASSERT_TRUE(held);
    held->respond(FakeResponse::empty());
    FakeService::waitUntil([&] {
        settle();
        return bool(root->findChild<DailyGoalSheetContent*>());
    });
    EXPECT_TRUE(root->findChild<DailyGoalSheetContent*>());
}

TEST_F(PathScreenTest, ThePlansSheetIsABottomSheetUnder840AndAnEndPanelFrom840) {
    follow(custom(7, "الحالية", {1, 2}));
    plans.append(custom(8, "أخرى", {3}));
    joined.insert(8);
    LearningPathScreen* s = open(700, "LEARN", 500);
    ASSERT_TRUE(body(s));
    body(s)->openPlans();
    pump();
    QWidget* sheet = root->findChild<QWidget*>("plansSheet");
    ASSERT_TRUE(sheet);
    // The sheet may take 78% of the window's height: 390 of 500 here, with one pixel allowed for
    // rounding.
    EXPECT_LE(sheet->height(), int(500 * 0.78) + 1);
    EXPECT_TRUE(sheet->findChild<PlansPanel*>());
    // The sheet is closed before the screen is popped, so that the later search by name cannot
    // find this one.
    closeAppSheet(sheet);
    pump();
    nav().pop();
    pump();

    s = open(1200);
    // Two panes from 900: the hero opens the pane's plans tab; the sheet is opened directly here.
    showPlansSheet(s->controller());
    pump();
    sheet = root->findChild<QWidget*>("plansSheet");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(AppSheetScope::of(sheet), AppSheetPresentation::endPanel);
    EXPECT_GT(sheet->height(), 800);
}

TEST_F(PathScreenTest, TheBottomSheetGrowsWhenThePlatformsPlansArriveAfterItOpened) {
    follow(custom(7, "الحالية", {1, 2}));
    plans.append(custom(8, "أخرى", {3}));
    joined.insert(8);
    plans.append(platformPlan(20, "رحلة القرآن كاملة"));
    plans.append(platformPlan(21, "جزء عمّ"));
    LearningPathScreen* s = open(700, "LEARN", 800);
    ASSERT_TRUE(body(s));
    // The learner follows a plan, so the platform's plans are asked for only by the sheet.
    ASSERT_TRUE(s->controller()->defaultPlans().peek().isEmpty());
    showPlansSheet(s->controller());
    ASSERT_TRUE(FakeService::waitUntil([&] {
        settle();
        auto* panel = root->findChild<PlansPanel*>();
        return panel && panel->joinableRows().size() == 2;
    }));
    pump();
    QWidget* sheet = root->findChild<QWidget*>("plansSheet");
    ASSERT_TRUE(sheet);
    // The expected height is what the content asks for, capped at 78% of 800, which is 624.
    // Content of 500 gives 500, and content of 700 gives 624.
    const int wanted = std::min(sheet->heightForWidth(sheet->width()), int(800 * 0.78));
    EXPECT_GE(sheet->height(), wanted - 1) << "the sheet kept the height it had before the plans came";
    auto* list = root->findChild<QScrollArea*>("plansList");
    ASSERT_TRUE(list);
    // Below the cap the whole list fits, so nothing may be left to scroll. At the cap a scroll
    // range is legitimate and is not checked.
    if (wanted < int(800 * 0.78)) { EXPECT_EQ(list->verticalScrollBar()->maximum(), 0); }
    closeAppSheet(sheet);
    pump();
}
