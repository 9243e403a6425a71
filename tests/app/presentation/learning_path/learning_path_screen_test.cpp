// The path screen on "/learning-path": what the body shows, one pane below 900 and two from 900,
// the rail's gems, links and cards as progress moves, reordering by handle and by long press,
// the stage menus, the remaining-roots cards, the hero's count-up and reduced motion.
#include "tests/app/presentation/learning_path/path_screen_fixture.h"

#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "app/presentation/learning_path/widgets/clone_journey.sheet.h"
#include "app/presentation/learning_path/widgets/journey_rail.h"
#include "app/presentation/learning_path/widgets/topic_picker.sheet.h"
#include "app/presentation/learning_path/learning_path.screen.parts.h"
#include "platform/time/clock.h"

#include <QImage>
#include <QMap>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace path_testing;

namespace {

// A CUSTOM plan with purpose LEARN, which the tests can reorder and add topics to. The name is
// fixed, so tests tell plans apart by id and topics.
ServerPlan custom(qint64 id, QList<qint64> topics, bool remaining = true) {
    return ServerPlan{id, QStringLiteral("رحلتي الخاصة"), "CUSTOM", "LEARN", std::move(topics), remaining, std::nullopt};
}

// A DEFAULT plan of the platform: its stages offer a copy instead of moves. It includes the
// remaining roots, and `purpose` decides whether it is followed for learning or for review.
ServerPlan platformPlan(qint64 id, QList<qint64> topics, const QString& purpose = "LEARN") {
    return ServerPlan{id, QStringLiteral("رحلة المنصة"), "DEFAULT", purpose, std::move(topics), true, std::nullopt};
}

// A stage card sits directly inside its rail row, so the row is the card's parent. The result is
// null for a null card or any other parent, which is why callers assert on it.
RailRow* rowOf(StageCard* card) { return card ? qobject_cast<RailRow*>(card->parentWidget()) : nullptr; }

}  // namespace

// Makes the first load fail and the second succeed, so the same screen has to go from the error
// body to the plan body through its own retry button.
TEST_F(PathScreenTest, TheBodyShowsTheErrorOnlyWithoutAPlanAndRetries) {
    int failures = 1;
    // `failures` starts at 1: the first request sees 1 and gets the 500, the next sees 0 and gets
    // the plan. The plan is looked up when a request comes in, so follow() may come after this
    // handler.
    service.on("GET", "/v2/me/learning-paths", [&](const FakeRequest&) {
        if (failures-- > 0) return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
        QJsonArray out{planObject(plans.first())};
        return FakeResponse::json(QJsonObject{{"data", out}});
    });
    follow(custom(7, {1, 2}));
    LearningPathScreen* s = open(899);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->bodyKind(), LearningPathScreen::BodyKind::error);
    auto* error = qobject_cast<LoadErrorState*>(s->body());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text(), *s->controller()->errorMessage.peek());
    tap(error->retryButton());
    // The reload is asynchronous, so the check polls until the body changes kind. Asserting right
    // after the tap would still find the error body.
    ASSERT_TRUE(FakeService::waitUntil([&] {
        settle();
        return s->bodyKind() == LearningPathScreen::BodyKind::plan;
    }));
    EXPECT_EQ(stageTitles(s), (QStringList{"سورة 1", "سورة 2"}));
    EXPECT_EQ(s->createButton()->toolTip(), QStringLiteral("أنشئ رحلة جديدة"));
    tap(s->createButton());
    EXPECT_EQ(top().name, "/learning-path/builder");
}

// Opens the same plan at 899 and at 900, the two sides of the limit. The tap that leaves for the
// journey in one layout must stay on the path screen in the other.
TEST_F(PathScreenTest, BelowNineHundredATapStartsTheStageFromNineHundredItSelects) {
    follow(custom(7, {1, 2, 3}));
    {
        LearningPathScreen* s = open(899);
        ASSERT_TRUE(body(s));
        EXPECT_FALSE(body(s)->layoutNow().twoPane);
        EXPECT_FALSE(body(s)->sidePane());
        tap(body(s)->stageCards().at(1));
        pump();
        EXPECT_EQ(top().name, "/learning-journey");
        // Two pops: the first leaves the journey, the second closes the narrow screen, so the wide
        // one opens on a clean stack.
        nav().pop();
        pump();
        nav().pop();
        pump();
    }
    LearningPathScreen* s = open(900);
    PlanBody* b = body(s);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->layoutNow().twoPane);
    ASSERT_TRUE(b->sidePane());
    // Nothing chosen: the current stage.
    EXPECT_EQ(b->resolveSelection(), b->stageCards().at(0)->block().key());
    EXPECT_TRUE(b->stageCards().at(0)->isSelected());
    tap(b->stageCards().at(2));
    EXPECT_EQ(top().name, "/learning-path");
    // The choice replaces the fallback: the pane and the card marks now follow stage 3, although
    // stage 1 is still the current one.
    EXPECT_EQ(b->resolveSelection(), b->stageCards().at(2)->block().key());
    EXPECT_TRUE(b->stageCards().at(2)->isSelected());
    EXPECT_FALSE(b->stageCards().at(0)->isSelected());
    ASSERT_TRUE(b->sidePane()->detail());
    EXPECT_EQ(b->sidePane()->detail()->titleText(), "سورة 3");
    // The rail comes first in reading order: on the right.
    EXPECT_GT(b->rail()->x(), b->sidePane()->parentWidget()->x());
    // Only the current stage's button starts it.
    EXPECT_FALSE(b->stageCards().at(2)->startButton());
    ASSERT_TRUE(b->stageCards().at(0)->startButton());
    // In two panes a tap on the card selects while a tap on its button starts, so the two must be
    // handled apart.
    tap(b->stageCards().at(0)->startButton());
    pump();
    EXPECT_EQ(top().name, "/learning-journey");
}

// Sets up one stage in each state: stage 1 has all 3 of its roots, stage 2 has 1 of 3, stage 3 has
// none.
TEST_F(PathScreenTest, GemsLinksAndCardsFollowProgress) {
    follow(custom(7, {1, 2, 3}));
    learnedRoots({topicRoot(1, 0), topicRoot(1, 1), topicRoot(1, 2), topicRoot(2, 0)});
    LearningPathScreen* s = open(899);
    PlanBody* b = body(s);
    ASSERT_TRUE(b);
    const QList<StageCard*> cards = b->stageCards();
    ASSERT_EQ(cards.size(), 3);
    // One line per stage, top to bottom. A link between two rows is drawn in halves, so the
    // `below` of a row must equal the `above` of the next: filled after the done stage, idle after
    // the current one.
    struct Row {
        RailGemStyle style;
        double size;
        RailLink above, below;
        QString chip, count;
    } expected[] = {
        {RailGemStyle::done, 24, RailLink::none, RailLink::filled, "مكتملة", "3 جذور"},
        {RailGemStyle::current, 30, RailLink::filled, RailLink::idle, "أنت هنا", "1 من 3 جذور · بقي 2"},
        {RailGemStyle::todo, 24, RailLink::idle, RailLink::idle, "", "3 جذور"},
    };
    for (int i = 0; i < 3; ++i) {
        RailRow* row = rowOf(cards[i]);
        ASSERT_TRUE(row) << i;
        EXPECT_EQ(row->gem()->style(), expected[i].style) << i;
        EXPECT_EQ(row->gem()->gemSize(), expected[i].size) << i;
        EXPECT_EQ(row->upper()->link(), expected[i].above) << i;
        EXPECT_EQ(row->lower()->link(), expected[i].below) << i;
        EXPECT_EQ(cards[i]->chipText(), expected[i].chip) << i;
        EXPECT_EQ(cards[i]->countLine(), expected[i].count) << i;
    }
    EXPECT_DOUBLE_EQ(cards[0]->barFraction(), 1);
    // One learned root of the stage's three; the count line above says the same as "1 of 3, 2
    // left".
    EXPECT_NEAR(cards[1]->barFraction(), 1.0 / 3, 1e-9);
    ASSERT_TRUE(cards[1]->startButton());
    EXPECT_EQ(cards[1]->startButton()->text(), "تابع التعلّم");
    // The add row, then the remaining roots in gold.
    auto* add = qobject_cast<RailRow*>(b->addRow());
    ASSERT_TRUE(add);
    EXPECT_EQ(add->gem()->style(), RailGemStyle::add);
    EXPECT_EQ(add->upper()->link(), RailLink::idle);
    EXPECT_EQ(add->lower()->link(), RailLink::idle);
    ASSERT_TRUE(b->remainingCard());
    EXPECT_EQ(b->remainingCard()->countLine(), "0 من 5 جذور · خاتمة رحلتك");
    EXPECT_EQ(qobject_cast<RailRow*>(b->remainingCard()->parentWidget())->gem()->style(), RailGemStyle::gold);
    // The three items beyond the stages do not depend on the number of stages: a plan of two gives
    // 2 + 3 in the test of the remaining roots.
    EXPECT_EQ(b->railItemCount(), 3 + 3);
    EXPECT_FALSE(b->completionCard());
    // The total takes in the remaining roots: three stages of 3 plus 5 make 14, and 3 + 1 of them
    // are learned.
    EXPECT_EQ(b->hero()->progressLine(), "4 من 14 جذرًا");
    // A custom plan of three stages: handles and the hint.
    ASSERT_TRUE(b->reorderHint());
    EXPECT_EQ(b->reorderHint()->text(), "اسحب المقبض أو اضغط مطولاً على بطاقة لإعادة الترتيب");
    auto* controls = qobject_cast<StageControls*>(cards[0]->controls());
    ASSERT_TRUE(controls);
    EXPECT_TRUE(controls->handle());
    EXPECT_EQ(controls->handle()->toolTip(), "اسحب لإعادة الترتيب");
}

// Learns every root of both stages and all the remaining ones, then opens a LEARN and a REVIEW
// plan over the same topics. Progress is equal, so the purpose alone accounts for the missing
// card.
TEST_F(PathScreenTest, AllLearnedShowsTheCompletionCardForLearnPlansOnly) {
    QStringList all;
    for (qint64 t : {1, 2})
        for (int i = 0; i < kRootsPerStage; ++i) all << topicRoot(t, i);
    for (int i = 0; i < kRemaining; ++i) all << QStringLiteral("بقية") + QString::number(i);
    learnedRoots(all);
    follow(custom(7, {1, 2}));
    ServerPlan review = platformPlan(9, {1, 2}, "REVIEW");
    // Both plans are followed at once; the purpose passed to open() picks the one shown, with
    // LEARN when none is given.
    follow(review);
    LearningPathScreen* s = open(899);
    PlanBody* b = body(s);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->completionCard());
    EXPECT_EQ(b->completionCard()->buildButton()->text(), "ابنِ رحلة أوسع");
    for (StageCard* c : b->stageCards()) {
        EXPECT_TRUE(c->isDone());
        // With everything learned no stage is current, and the link below the last stage is filled
        // too.
        EXPECT_NE(rowOf(c)->gem()->style(), RailGemStyle::current);
        EXPECT_EQ(rowOf(c)->lower()->link(), RailLink::filled);
    }
    tap(b->completionCard()->buildButton());
    EXPECT_EQ(top().name, "/learning-path/builder");
    nav().pop();
    settle();
    nav().pop();
    pump();
    LearningPathScreen* r = open(899, "REVIEW");
    ASSERT_TRUE(body(r));
    EXPECT_FALSE(body(r)->completionCard());
    EXPECT_EQ(r->title(), "خطة مراجعتي");
}

// Drags twice in a row, so the second drag starts from the order the first one left: 1,2,3 becomes
// 2,1,3 and then 3,2,1. Each drop must send one PATCH with the whole new order.
TEST_F(PathScreenTest, ReorderingByHandleAndByLongPressSendsTheFinalOrder) {
    follow(custom(7, {1, 2, 3}));
    LearningPathScreen* s = open(899);
    PlanBody* b = body(s);
    ASSERT_TRUE(b);
    platform::ReorderableColumn* column = b->stageColumn();
    QSignalSpy reordered(column, &platform::ReorderableColumn::reordered);
    // The distance between the tops of two neighbouring rows, spacing included, so the drags below
    // keep fitting when the cards change height.
    const int rowHeight = column->item(1)->y() - column->item(0)->y();
    ASSERT_GT(rowHeight, 20);
    // The handle of the first stage, moved a little more than half a row down.
    QWidget* handle = qobject_cast<StageControls*>(b->stageCards().at(0)->controls())->handle();
    // The later mouse events go to the column, so the starting point is needed in the column's
    // coordinates as well as in the handle's.
    const QPoint start = handle->mapTo(column, handle->rect().center());
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    // A short first move on the handle gets the drag going; the rest of the gesture is sent to the
    // column.
    QTest::mouseMove(handle, handle->rect().center() + QPoint(0, 10));
    // 6/10 of a row passes the middle of the next row but not of the one after. With rows of 100
    // the move is 60, so the stage drops one place.
    QTest::mouseMove(column, start + QPoint(0, rowHeight * 6 / 10));
    QTest::mouseRelease(column, Qt::LeftButton, {}, start + QPoint(0, rowHeight * 6 / 10));
    ASSERT_EQ(reordered.count(), 1);
    EXPECT_EQ(reordered[0][0].toInt(), 0);
    // The second argument is the place the stage ends up in, not the place to insert before:
    // moving the first of three down by one reports 1, not 2.
    EXPECT_EQ(reordered[0][1].toInt(), 1);
    waitForRequests(1);
    FakeService::waitUntil([&] {
        settle();
        return !patches().isEmpty();
    });
    // Exactly one request, although the drag had two moves: the order goes out on release.
    ASSERT_EQ(patches().size(), 1);
    EXPECT_EQ(topicsOf(patches()[0]), (QList<qint64>{2, 1, 3}));
    pump();
    // Asserted rather than expected, because the second drag and its expected order build on this
    // one.
    ASSERT_EQ(stageTitles(s), (QStringList{"سورة 2", "سورة 1", "سورة 3"}));
    EXPECT_GE(haptics->impacts.count(HapticImpact::medium), 1);
    EXPECT_GE(haptics->impacts.count(HapticImpact::light), 1);

    // A long press lifts the last stage; moved up past both others it lands first.
    platform::VirtualClock clock;
    {
        // The virtual clock must be in place before the press so that the long-press timer runs on
        // it. The block ends before the wait for the server's answer below.
        platform::ScopedClock scoped(clock);
        StageCard* last = b->stageCards().at(2);
        const QPoint at = last->mapTo(column, QPoint(40, 20));
        QTest::mousePress(last, Qt::LeftButton, {}, QPoint(40, 20));
        // 20 ms past the threshold, enough for the press to turn into a drag without a real wait.
        clock.advance(platform::ReorderableColumn::kLongPressMs + 20);
        ASSERT_TRUE(column->isDragging());
        // Two full rows up from the last of three places, which reaches the first: reported below
        // as 2 to 0.
        QTest::mouseMove(column, at - QPoint(0, rowHeight * 2));
        QTest::mouseRelease(column, Qt::LeftButton, {}, at - QPoint(0, rowHeight * 2));
    }
    ASSERT_EQ(reordered.count(), 2);
    EXPECT_EQ(reordered[1][0].toInt(), 2);
    EXPECT_EQ(reordered[1][1].toInt(), 0);
    FakeService::waitUntil([&] {
        settle();
        return patches().size() >= 2;
    });
    ASSERT_EQ(patches().size(), 2);
    EXPECT_EQ(topicsOf(patches()[1]), (QList<qint64>{3, 2, 1}));
    // Neither release reached a card as a tap.
    EXPECT_EQ(top().name, "/learning-path");
}

// Compares what a long press and the stage menu do on a custom plan of one stage and on a platform
// plan of three.
TEST_F(PathScreenTest, StageMenusAndLongPressByKindOfPlan) {
    // One custom stage: no handle, no hint, the last stage cannot be removed, a long press does nothing.
    follow(custom(7, {1}));
    {
        LearningPathScreen* s = open(899);
        PlanBody* b = body(s);
        ASSERT_TRUE(b);
        auto* controls = qobject_cast<StageControls*>(b->stageCards().at(0)->controls());
        ASSERT_TRUE(controls);
        EXPECT_FALSE(controls->handle());
        EXPECT_FALSE(b->reorderHint());
        using A = StageControls::Action;
        // The actions stay in the menu but are all disabled: a single stage is first and last at
        // once, so it cannot move, and it is also the last one left, so it cannot be removed.
        EXPECT_EQ(controls->actions(), (QList<std::pair<A, bool>>{{A::moveUp, false}, {A::moveDown, false}, {A::remove, false}}));
        EXPECT_EQ(controls->menuButton()->toolTip(), "خيارات المرحلة");
        platform::VirtualClock clock;
        platform::ScopedClock scoped(clock);
        QSignalSpy longPressed(b->stageColumn(), &platform::ReorderableColumn::longPressed);
        QTest::mousePress(b->stageCards().at(0), Qt::LeftButton, {}, QPoint(40, 20));
        clock.advance(platform::ReorderableColumn::kLongPressMs + 20);
        QTest::mouseRelease(b->stageCards().at(0), Qt::LeftButton, {}, QPoint(40, 20));
        // The column still reports the long press; the checks below show that the screen opens no
        // sheet for it and that the release does not count as a tap.
        EXPECT_EQ(longPressed.count(), 1);
        EXPECT_FALSE(isAppSheetOpen());
        EXPECT_EQ(top().name, "/learning-path");
        nav().pop();
        pump();
    }
    // A platform plan: only the copy, and a long press offers it.
    plans.clear();
    // Both lists are emptied so that the platform plan is the one the next screen loads, not the
    // custom plan from above.
    joined.clear();
    follow(platformPlan(8, {1, 2, 3}));
    LearningPathScreen* s = open(899);
    PlanBody* b = body(s);
    ASSERT_TRUE(b);
    auto* controls = qobject_cast<StageControls*>(b->stageCards().at(1)->controls());
    ASSERT_TRUE(controls);
    EXPECT_FALSE(controls->handle());
    EXPECT_FALSE(b->reorderHint());
    // Moving and removing are left out altogether here, where the custom plan of one stage showed
    // them disabled.
    EXPECT_EQ(controls->actions().size(), 1);
    EXPECT_EQ(controls->actions()[0].first, StageControls::Action::copy);
    EXPECT_EQ(StageControls::label(StageControls::Action::copy), "أنشئ نسخة قابلة للتعديل");
    ASSERT_TRUE(b->addRow());
    platform::VirtualClock clock;
    {
        platform::ScopedClock scoped(clock);
        QTest::mousePress(b->stageCards().at(1), Qt::LeftButton, {}, QPoint(40, 20));
        clock.advance(platform::ReorderableColumn::kLongPressMs + 20);
        QTest::mouseRelease(b->stageCards().at(1), Qt::LeftButton, {}, QPoint(40, 20));
    }
    pump();
    EXPECT_TRUE(isAppSheetOpen());  // the editable copy is offered
    // The long press merely offers the copy; nothing has been changed on the server yet.
    EXPECT_TRUE(patches().isEmpty());
}

// Follows the add card on both kinds of plan. On a custom plan it leads straight to the picker; on
// a platform plan the copy has to be made first, and the picker then works on that copy.
TEST_F(PathScreenTest, TheAddCardOpensThePickerOnACustomPlanAndOnTheCopyOfAPlatformPlan) {
    // The picker may appear only after requests have been answered, so both halves of the test
    // poll for it with this.
    auto pickerShown = [&] {
        return FakeService::waitUntil([&] {
            settle();
            return find<TopicPickerSheet>() != nullptr;
        });
    };
    follow(custom(7, {1, 2}));
    {
        LearningPathScreen* s = open(899);
        ASSERT_TRUE(body(s) && body(s)->addRow());
        auto* add = qobject_cast<RailAddCard*>(qobject_cast<RailRow*>(body(s)->addRow())->card());
        ASSERT_TRUE(add && add->isTappable());
        // Counted before the tap so that the check below measures this tap alone, whatever was
        // recorded earlier.
        const int clicks = int(haptics->impacts.count(HapticImpact::selectionClick));
        tap(add);
        EXPECT_EQ(haptics->impacts.count(HapticImpact::selectionClick), clicks + 1);
        ASSERT_TRUE(pickerShown());
        EXPECT_FALSE(find<CloneJourneySheetContent>());
        // The first pop closes the picker, the second the path screen under it.
        nav().pop();
        pump();
        nav().pop();
        pump();
    }
    // A platform plan: the copy first, then the picker on the copy, which is now the path's plan.
    plans.clear();
    joined.clear();
    follow(platformPlan(8, {1, 2, 3}));
    LearningPathScreen* s = open(899);
    ASSERT_TRUE(body(s) && body(s)->addRow());
    tap(qobject_cast<RailRow*>(body(s)->addRow())->card());
    pump();
    // The picker must not open yet: the platform plan itself cannot take a topic.
    EXPECT_FALSE(find<TopicPickerSheet>());
    auto* sheet = find<CloneJourneySheetContent>();
    ASSERT_TRUE(sheet);
    tap(sheet->cloneButton());
    ASSERT_TRUE(pickerShown());
    // The id differs from the platform plan's 8, so the controller has moved on to the copy before
    // the picker shows.
    EXPECT_EQ(s->controller()->plan()->id, 500);
    EXPECT_EQ(s->controller()->plan()->name, "رحلة المنصة — نسختي");
    EXPECT_EQ(service.requests("POST", "/v2/me/learning-paths/custom").size(), 1);
    // The copy is made by a single POST; opening the picker changes no plan by itself.
    EXPECT_TRUE(patches().isEmpty());
}

// Switches the remaining roots off and on again. The way out runs to its end; on the way back the
// request is held open so that the state during saving can be seen.
TEST_F(PathScreenTest, TheRemainingRootsGoOutAndComeBack) {
    follow(custom(7, {1, 2}));
    LearningPathScreen* s = open(899);
    PlanBody* b = body(s);
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->remainingCard());
    auto* sw = qobject_cast<RailRemainderSwitch*>(b->remainingCard()->remainderSwitch());
    ASSERT_TRUE(sw);
    EXPECT_TRUE(sw->value());
    EXPECT_TRUE(sw->toggle()->isEnabled());
    sw->toggle()->click();
    // The off card shows once the plan is reloaded, and takes taps once the change has ended.
    FakeService::waitUntil([&] {
        settle();
        return !patches().isEmpty() && b->remainingOffCard() && b->remainingOffCard()->isEnabledCard();
    });
    ASSERT_FALSE(patches().isEmpty());
    // The default of true makes a missing key fail the check: the request has to carry an explicit
    // false.
    EXPECT_EQ(patches().last().value("includeRemaining").toBool(true), false);
    ASSERT_TRUE(b->remainingOffCard());
    EXPECT_FALSE(b->remainingCard());
    EXPECT_EQ(b->remainingOffCard()->countLine(), "40 جذرًا خارج رحلتك");
    // The off card takes the place of the remaining card, so the count stays at two stages plus
    // three.
    EXPECT_EQ(b->railItemCount(), 2 + 3);
    // While the change is saved both switches are disabled.
    QPointer<FakeExchange> held;
    // Keeps the PATCH unanswered, so the change stays in progress until the test responds.
    service.onDeferred("PATCH", "/v2/me/learning-paths/*", [&](FakeExchange* e) { held = e; });
    b->remainingOffCard()->tap();
    ASSERT_TRUE(FakeService::waitUntil([&] {
        settle();
        return bool(held);
    }));
    pump();
    ASSERT_TRUE(b->remainingOffCard());
    EXPECT_FALSE(qobject_cast<RailRemainderSwitch*>(b->remainingOffCard()->remainderSwitch())->toggle()->isEnabled());
    EXPECT_FALSE(b->remainingOffCard()->isEnabledCard());
    // The deferred handler just holds the exchange, so the test puts the change into the plan
    // itself. This has to come before the answer, since the reload after it reads the plan.
    plans[0].includeRemaining = true;
    ASSERT_TRUE(held);
    held->respond(FakeResponse::empty());
    FakeService::waitUntil([&] {
        settle();
        return bool(b->remainingCard());
    });
    ASSERT_TRUE(b->remainingCard());
}

// Checks how one run of the entry value from 0 to 1 is shared out: each rail item gets its own
// slot, and slotValue gives the item's progress within it.
TEST(PlanBodyEntryTest, TheStaggerOfRailItems) {
    // {entry, index, count, value}
    struct Case {
        double entry;
        int index, count;
        double value;
    } cases[] = {
        {0, 0, 5, 0},        // nothing shows at the start
        {0.08, 0, 5, 0},     // the hero starts at 0.08
        {0.48, 0, 5, 1},     // and ends 0.4 later
        {1, 30, 40, 1},      // every item has ended at 1
        {0.5, 16, 20, 0},    // the count is capped at 16: item 16 starts at 0.58
        {0.85, 40, 40, 0},   // starts are capped at 0.85
    };
    // An item that starts at 0.85 would need until 1.25 for a full slot of 0.4, so its slot has to
    // be cut short for it to reach 1 with the others.
    for (const Case& c : cases) EXPECT_NEAR(PlanBody::slotValue(c.entry, c.index, c.count), c.value, 1e-9) << c.entry << " " << c.index;
    // In between the curve is ease-out: past halfway at half the slot.
    EXPECT_GT(PlanBody::slotValue(0.28, 0, 5), 0.5);
}

TEST_F(PathScreenTest, TheHeroCountsUpAndReducedMotionShowsTheEnd) {
    follow(custom(7, {1, 2}));
    learnedRoots({topicRoot(1, 0), topicRoot(1, 1), topicRoot(1, 2)});
    // Installed before the screen opens, so that its animations start in virtual time and move
    // when the test advances it.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    LearningPathScreen* s = open(899);
    PlanBody* b = body(s);
    ASSERT_TRUE(b);
    const double target = s->controller()->coverageFraction();
    // Three learned roots out of two stages of 3 plus 5 remaining: 3 / 11, which the hero shows as
    // 27%.
    EXPECT_NEAR(target, 3.0 / 11, 1e-9);
    EXPECT_LT(b->hero()->shownFraction(), target);
    clock.advance(400);
    settle();
    EXPECT_GT(b->hero()->shownFraction(), 0);
    clock.advance(450);
    settle();
    // Compared as equal, not near: after 850 ms the count must have landed on the target itself.
    EXPECT_DOUBLE_EQ(b->hero()->shownFraction(), target);
    clock.advance(200);  // the entry animation began a frame after the first one
    settle();
    EXPECT_EQ(b->hero()->percentText(), "27%");
    EXPECT_DOUBLE_EQ(b->entry(), 1);
    nav().pop();
    pump();

    // Must be set before the screen opens. This time no clock is advanced, so the end values have
    // to be there from the start.
    AppTheme::instance().reduceMotion = true;
    LearningPathScreen* r = open(899);
    pump();
    ASSERT_TRUE(body(r));
    EXPECT_DOUBLE_EQ(body(r)->entry(), 1);
    EXPECT_DOUBLE_EQ(body(r)->hero()->shownFraction(), target);
    // The theme is one object shared by all tests and the base TearDown puts back just its mode,
    // so the test resets this itself.
    AppTheme::instance().reduceMotion = false;
}

// While the hero's percentage counts up, its figures keep their cells: the "%" stays where it is
// from 10 % on, whatever digits stand before it.
TEST_F(PathScreenTest, TheHeroPercentageKeepsItsWidthWhileItCounts) {
    // The same 3 of 11 as in the count-up test, so the figure climbs to 27% and passes many
    // two-digit values on its way.
    follow(custom(7, {1, 2}));
    learnedRoots({topicRoot(1, 0), topicRoot(1, 1), topicRoot(1, 2)});
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    LearningPathScreen* s = open(899);
    PlanBody* b = body(s);
    ASSERT_TRUE(b);
    auto* percent = b->hero()->findChild<QWidget*>(QStringLiteral("heroPercent"));
    ASSERT_TRUE(percent);
    // The last inked column of the big line (the percentage's upper half).
    const auto lastInk = [&] {
        const QImage img = percent->grab().toImage();
        // The corner pixel stands for the background, so the measure works whatever colour the
        // theme puts there.
        const QColor back = img.pixelColor(0, 0);
        int last = -1;
        for (int y = 0; y < img.height() / 2; ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                // A difference in lightness of more than 60 counts as ink; the faint edges of
                // smoothed glyphs stay out.
                if (std::abs(c.lightness() - back.lightness()) > 60) last = std::max(last, x);
            }
        return last;
    };
    // Keyed by the text, so a value that stays for several frames is kept once, with its latest
    // measure.
    QMap<QString, int> ends;
    // Steps of 16 ms, about one frame, until six values are collected or 1200 ms have passed.
    for (int t = 0; t < 1200 && ends.size() < 6; t += 16) {
        clock.advance(16);
        settle();
        const QString text = b->hero()->percentText();
        // Two digits and the sign make three characters; "9%" is narrower by a digit and is left
        // out.
        if (text.size() == 3) ends.insert(text, lastInk());
    }
    ASSERT_GE(ends.size(), 3) << "the count passes several two-digit values";
    const int first = ends.first();
    // lastInk() gives -1 when it finds no ink, and equal values of -1 would pass the comparison
    // below.
    EXPECT_GT(first, 0);
    for (auto it = ends.cbegin(); it != ends.cend(); ++it) EXPECT_EQ(it.value(), first) << it.key().toStdString();
}

// Draws the text and looks for its dark pixels, once for a label of one line and once for two, as
// each must start at the right edge.
TEST(PathTextTest, ItsTextStartsAtTheRightRightToLeftOnOneLineAndOnSeveral) {
    for (int lines : {1, 2}) {
        QWidget host;
        host.setLayoutDirection(Qt::RightToLeft);
        host.resize(400, 80);
        auto* text = new PathText(QStringLiteral("رحلة الأساس"), 18, 800, {}, lines, &host);
        // A label may have no height of its own for a width; 40 is then used so that there is
        // something to draw.
        text->setGeometry(0, 0, 400, text->heightForWidth(400) > 0 ? text->heightForWidth(400) : 40);
        const QImage image = text->grab().toImage();
        // Both start outside the image on the wrong side, so the first dark pixel sets them and a
        // blank image leaves inkRight at -1.
        int inkLeft = image.width(), inkRight = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qAlpha(image.pixel(x, y)) > 128 && qGray(image.pixel(x, y)) < 128) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
        ASSERT_GE(inkRight, 0) << lines;
        // In a width of 400 all the ink must lie in the right half, and the check below wants it
        // to come within 20 pixels of the edge.
        EXPECT_GT(inkLeft, 200) << lines << " line(s): the text should hug the right edge";
        EXPECT_GT(inkRight, 380) << lines;
    }
}

TEST_F(PathScreenTest, APathTextIsAsTallAsTheLineItsArabicTakes) {
    // The theme's family list leads with a Latin face; the Arabic face reaches higher and lower.
    for (int lines : {1, 2}) {
        QWidget host;
        host.setLayoutDirection(Qt::RightToLeft);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        auto* text = new PathText(QStringLiteral("2 من 3 جذراً · بقي 1"), 12, 500, {}, lines);
        column->addWidget(text);
        // The stretch takes up the rest of the 200 pixels, so the label gets the height it asks
        // for and not the whole column.
        column->addStretch(1);
        host.resize(400, 200);
        host.show();
        // The layout has to run before the label's height means anything.
        QCoreApplication::processEvents();
        QTextLayout layout(text->text(), pathFont(text, 12, 500));
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        // The line was given no width, so ending the layout puts the whole text on it; its ascent
        // and descent are read after that. They cover the fonts really used for the text,
        // fallbacks included.
        layout.endLayout();
        // A widget's height is a whole number while the line's metrics are fractions; the half
        // pixel allows for rounding.
        EXPECT_GE(text->height() + 0.5, line.ascent() + line.descent()) << lines << " line(s): the dots under the last letter are cut";
    }
}

// Resizes one open screen across the limit and back. The cards are taken once at the start and
// used throughout, which works as long as the rail is not rebuilt.
TEST_F(PathScreenTest, CrossingNineHundredKeepsTheRailAndItsTapsFollowTheWidth) {
    follow(custom(7, {1, 2, 3}));
    LearningPathScreen* s = open(899);
    PlanBody* b = body(s);
    ASSERT_TRUE(b);
    const int builds = b->rebuildCount();
    const QList<StageCard*> cards = b->stageCards();
    ASSERT_EQ(cards.size(), 3);
    root->resize(1400, 900);
    pump();
    ASSERT_TRUE(b->layoutNow().twoPane);
    // The same cards, now marked as the pane shows them; a tap selects.
    EXPECT_EQ(b->rebuildCount(), builds);
    // Compares pointers: these must be the same widgets, not new cards with the same content.
    EXPECT_EQ(b->stageCards(), cards);
    EXPECT_TRUE(cards[0]->isSelected());
    ASSERT_TRUE(b->sidePane());
    tap(cards[2]);
    pump();
    EXPECT_EQ(top().name, "/learning-path");
    EXPECT_TRUE(cards[2]->isSelected());
    EXPECT_FALSE(cards[0]->isSelected());
    ASSERT_TRUE(b->sidePane()->detail());
    EXPECT_EQ(b->sidePane()->detail()->titleText(), "سورة 3");
    // Narrow again: no selection shows, and a tap starts the stage.
    root->resize(899, 900);
    pump();
    ASSERT_FALSE(b->layoutNow().twoPane);
    EXPECT_EQ(b->rebuildCount(), builds);
    EXPECT_FALSE(cards[2]->isSelected());
    // Stage 2 is neither the current stage nor the one chosen in the wide layout, yet below 900 a
    // tap on it starts the journey.
    tap(cards[1]);
    pump();
    EXPECT_EQ(top().name, "/learning-journey");
}
