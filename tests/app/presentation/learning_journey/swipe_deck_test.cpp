// The swipe deck: the release decision as a table, the release speed from the last samples, and
// synthetic drags on the virtual clock with the callbacks in their order; keys act once per press.
#include "app/presentation/shared/journey/swipe_deck.h"

#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/support/learning_session.h"
#include "tests/support/semantics_audit.h"
#include "tests/platform/navigation/nav_test_support.h"

#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

using namespace app;

namespace {

// The limits scale with this area. A width of 400 puts the horizontal limit at 100, and at a
// height of 600 the vertical one lies between 108, which still snaps back, and 109, which commits.
const QSizeF kArea(400, 600);

TEST(SwipeDeckDecision, ReleaseTable) {
    // Length and speed each suffice alone, and both limits are strict: 100 and 700 snap back, 101
    // and 701 commit. A flick wins over the offset, so a card 10 down but thrown upwards at 701 is
    // a revision. The diagonal of 101 shows that ties are horizontal, since 101 is past the
    // horizontal limit but short of the vertical one.
    const struct {
        QPointF offset, velocity;
        bool vertical;
        SwipeRelease release;
    } cases[] = {
        {{100, 0}, {}, true, SwipeRelease::snapBack},       // exactly a quarter of the width
        {{101, 0}, {}, true, SwipeRelease::next},
        {{-101, 0}, {}, true, SwipeRelease::backAttempt},
        {{10, 0}, {701, 0}, true, SwipeRelease::next},      // a flick
        {{10, 0}, {700, 0}, true, SwipeRelease::snapBack},  // strict
        {{-10, 0}, {-701, 0}, true, SwipeRelease::backAttempt},
        {{60, 60}, {}, true, SwipeRelease::snapBack},       // |x| = |y| is horizontal
        {{101, 101}, {}, true, SwipeRelease::next},
        {{0, -109}, {}, true, SwipeRelease::revision},
        {{0, -108}, {}, true, SwipeRelease::snapBack},
        {{0, 109}, {}, true, SwipeRelease::skip},
        {{0, 10}, {0, -701}, true, SwipeRelease::revision},
        {{0, -10}, {0, 701}, true, SwipeRelease::skip},
        {{0, -300}, {}, false, SwipeRelease::snapBack},
        {{0, 10}, {0, 2000}, false, SwipeRelease::snapBack},
    };
    for (const auto& c : cases)
        EXPECT_EQ(swipeDeckRelease(c.offset, c.velocity, kArea, c.vertical), c.release)
            << c.offset.x() << "," << c.offset.y() << " v " << c.velocity.x() << "," << c.velocity.y();
}

TEST(SwipeDeckDecision, ArmedTable) {
    // The limits match the release table, but speed plays no part here. A leftward drag arms
    // nothing even at 300, because it ends as a mere attempt.
    const struct {
        QPointF offset;
        bool vertical;
        std::optional<SwipeDeckAction> armed;
    } cases[] = {
        {{101, 0}, true, SwipeDeckAction::next}, {{100, 0}, true, std::nullopt},
        {{-300, 0}, true, std::nullopt},          {{0, -109}, true, SwipeDeckAction::revision},
        {{0, 109}, true, SwipeDeckAction::skip},  {{0, 109}, false, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(swipeDeckArmedAction(c.offset, kArea, c.vertical), c.armed);
}

// The last sample is at 200, so the window reaches back to 100 and keeps the samples at 150 and
// 200: 50 pixels in 50 ms make 1000 a second. Taking in all four samples would give 750. A lone
// sample has no time span and gives zero speed.
TEST(SwipeDeckDecision, SpeedComesFromTheLastHundredMilliseconds) {
    SwipeVelocityTracker t;
    t.add(0, {0, 0});
    t.add(50, {10, 0});
    t.add(150, {100, 0});
    t.add(200, {150, 0});
    EXPECT_NEAR(t.velocity().x(), 1000, 1e-6);
    SwipeVelocityTracker one;
    one.add(0, {5, 5});
    EXPECT_EQ(one.velocity(), QPointF());
}

// Runs a deck on a virtual clock and writes its callbacks into one log, so that a test can check
// their order and not just that they happened. Offsets are kept apart, as a drag or an animation
// would flood the log.
class SwipeDeckTest : public ::testing::Test {
protected:
    void SetUp() override { make(3); }
    // May be called again for another deck. The new one is built while the old one still exists
    // and both get the same controller, so destroying the old deck must leave the controller
    // working for the new. The log isn't cleared here.
    void make(int count, bool vertical = true) {
        deck = std::make_unique<SwipeDeck>(
            count, [](int i) { return new QLabel(QString::number(i)); },
            SwipeDeck::Callbacks{
                [this](int i, SwipeDeckAction a) { log << QStringLiteral("action %1 %2").arg(i).arg(swipeDeckActionName(a)); },
                [this] { log << QStringLiteral("completed"); },
                [this](int i) { log << QStringLiteral("index %1").arg(i); },
                [this] { log << QStringLiteral("backAttempt"); },
                [this](QPointF o) { lastOffset = o; },
                [this](std::optional<SwipeDeckAction> a) {
                    log << QStringLiteral("armed %1").arg(a ? swipeDeckActionName(*a) : QStringLiteral("none"));
                }},
            0, vertical, &controller);
        deck->resize(400, 600);
        deck->show();
        navtest::settle();
    }
    // Plays a press in the centre, one move and a release. The time goes only into the samples and
    // the virtual clock stands still, so when this returns an animation has started but not yet
    // moved on.
    void drag(QPointF to, qint64 ms) {
        deck->beginDrag({200, 300}, clock.elapsedMs());
        deck->moveDrag(QPointF(200, 300) + to, clock.elapsedMs() + ms);
        deck->endDrag();
    }
    // Has to exceed the longest deck animation, since the tests expect the deck at rest
    // afterwards. Raise it if an animation is made longer.
    void finish() { clock.advance(400); }

    // Members are destroyed in reverse order, so the deck goes before its controller, and both go
    // before the clock they run on.
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    SwipeDeckController controller;
    std::unique_ptr<SwipeDeck> deck;
    QStringList log;
    QPointF lastOffset;
};

TEST_F(SwipeDeckTest, ADragPastAQuarterCommitsAndReportsInOrder) {
    // At most 375 a second, under the flick limit of 700, while 150 is past the limit of 100.
    drag({150, 0}, 400);  // slow: the length decides
    EXPECT_EQ(log, QStringList{"armed next"});
    EXPECT_TRUE(deck->isAnimating());
    finish();
    // The commit is reported when the fly-out ends, not at the release. The action still carries
    // the old index, then the arming is cleared, and the new index comes last.
    EXPECT_EQ(log, (QStringList{"armed next", "action 0 next", "armed none", "index 1"}));
    EXPECT_EQ(lastOffset, QPointF());
    EXPECT_EQ(deck->index(), 1);
}

TEST_F(SwipeDeckTest, AScreenReaderReadsThePlaceAndStepsByItsActions) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(deck.get());
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::List);
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8("بطاقات الجذور"));
    EXPECT_EQ(iface->text(QAccessible::Value), QString::fromUtf8("بطاقة 1 من 3"));
    const QString increase = QAccessibleActionInterface::increaseAction();
    const QString decrease = QAccessibleActionInterface::decreaseAction();
    EXPECT_EQ(testing_support::actionsOf(iface), QStringList{increase});  // nothing before the first card
    iface->actionInterface()->doAction(increase);
    finish();
    EXPECT_TRUE(log.contains("action 0 next"));
    EXPECT_EQ(deck->index(), 1);
    EXPECT_EQ(iface->text(QAccessible::Value), QString::fromUtf8("بطاقة 2 من 3"));
    EXPECT_EQ(testing_support::actionsOf(iface), (QStringList{increase, decrease}));
    iface->actionInterface()->doAction(decrease);
    finish();
    // Going back names the card that is returned to, so this is index 0 although the step started
    // from card 1.
    EXPECT_TRUE(log.contains("action 0 back"));
    EXPECT_EQ(deck->index(), 0);
    ASSERT_TRUE(iface->valueInterface());
    // The numeric value counts from zero, so three cards end at 2, while the spoken text counts
    // from one.
    EXPECT_EQ(iface->valueInterface()->maximumValue().toInt(), 2);
}

TEST_F(SwipeDeckTest, ALeftSwipeReportsAnAttemptAndSnapsBack) {
    // Twice the limit, yet there is no armed entry and no index entry in the log: a swipe can't go
    // back, it just reports the attempt.
    drag({-200, 0}, 400);
    finish();
    EXPECT_EQ(log, QStringList{"backAttempt"});
    EXPECT_EQ(deck->index(), 0);
    EXPECT_EQ(deck->offset(), QPointF());
}

TEST_F(SwipeDeckTest, AGrabDuringAFlyOutDropsItsCommit) {
    controller.next();
    // After 100 ms the card is still in flight and its action isn't reported yet, which is the
    // moment a grab can take it back.
    clock.advance(100);
    EXPECT_TRUE(deck->isAnimating());
    const QPointF flying = deck->offset();
    ASSERT_GT(flying.x(), 0);
    // The grab continues from the offset the card has reached, so moving by its negative lands on
    // zero. If the drag started from the centre instead, it would end to the left.
    drag({-flying.x(), 0}, 400);  // brought back to the centre: the new drag alone decides, a snap back
    finish();
    EXPECT_FALSE(log.contains("action 0 next"));
    EXPECT_EQ(deck->index(), 0);
}

TEST_F(SwipeDeckTest, TriggersDuringAnAnimationAreIgnored) {
    // The first trigger wins and the other two are dropped, not queued: a queue would leave more
    // than one action in the log after the wait.
    controller.next();
    controller.skip();
    controller.back();
    finish();
    EXPECT_EQ(log.filter("action").size(), 1);
    EXPECT_EQ(deck->index(), 1);
}

TEST_F(SwipeDeckTest, BackReportsTheIndexFirstAndNothingOnTheFirstCard) {
    controller.back();
    finish();
    EXPECT_TRUE(log.isEmpty());
    controller.next();
    finish();
    log.clear();
    controller.back();
    // Checked before the clock moves: going back reports at once, with the index ahead of the
    // action. That is the reverse of a forward step, which reports after its animation and puts
    // the action first.
    EXPECT_EQ(log, (QStringList{"index 0", "action 0 back"}));
    finish();
    EXPECT_EQ(deck->index(), 0);
}

TEST_F(SwipeDeckTest, TheLastCardCompletesAfterItsIndexAndVerticalMovesWorkFromTheController) {
    make(1, false);
    drag({0, -400}, 400);  // vertical swipes off: a snap back
    finish();
    EXPECT_TRUE(log.isEmpty());
    // The vertical flag limits drags alone. The same move asked for through the controller still
    // goes ahead, and without an armed entry, since nothing was dragged.
    controller.revision();
    finish();
    // Index 1 equals the number of cards, so it stands for the place past the last card. Listeners
    // must accept it, and it comes before the completion.
    EXPECT_EQ(log, (QStringList{"action 0 revision", "index 1", "completed"}));
    log.clear();
    controller.back();  // flies in from where it left
    // The revision left upwards, so the card starts its return above the deck, by the full height
    // plus the extra distance. The offset is read before the clock moves and is therefore the
    // exact starting point.
    EXPECT_EQ(deck->offset().y(), -(600 + SwipeDeck::kFlyBeyond));
    finish();
    EXPECT_EQ(deck->index(), 0);
}

TEST_F(SwipeDeckTest, HapticsClickOnArmingAndBackAndTapOnACommit) {
    auto haptics = std::make_shared<testing_support::RecordingHaptics>();
    // The registry outlives this test, so the recorder is taken out again at the end. Otherwise
    // later tests would go on sending their haptics to it.
    platform::Registry::instance().put<HapticBackend>(std::static_pointer_cast<HapticBackend>(haptics));
    using I = HapticImpact;
    // Armed on the way out, nothing when it falls back to none, a click when armed again.
    deck->beginDrag({200, 300}, clock.elapsedMs());
    // The moves put the card at 120 to the right, then 20, then 130 straight down. The first arms
    // next, the second is below the limit and disarms, and the third arms skip, which makes two
    // clicks for three moves.
    deck->moveDrag({320, 300}, clock.elapsedMs() + 100);
    deck->moveDrag({220, 300}, clock.elapsedMs() + 200);
    deck->moveDrag({200, 430}, clock.elapsedMs() + 300);
    EXPECT_EQ(haptics->impacts, (QList<I>{I::selectionClick, I::selectionClick}));
    deck->endDrag();  // commits skip
    EXPECT_EQ(haptics->impacts.last(), I::light);
    finish();
    haptics->impacts.clear();
    controller.back();
    finish();
    EXPECT_EQ(haptics->impacts, QList<I>{I::selectionClick});  // the animations click nothing more
    haptics->impacts.clear();
    controller.back();  // on the first card: a snap back, no click
    finish();
    EXPECT_TRUE(haptics->impacts.isEmpty());
    platform::Registry::instance().remove<HapticBackend>({}, true);
}

// The return value says whether the key was consumed. Repeats of a held key are consumed without
// acting, so they can't reach another handler, while a release or a press with Ctrl is passed on.
TEST(SwipeDeckKeysTest, AHeldKeyActsOnceAndModifiersPassItOn) {
    int right = 0, left = 0;
    SwipeDeckKeys keys;
    keys.onRight = [&] { ++right; };
    keys.onLeft = [&] { ++left; };
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
    QKeyEvent withCtrl(QEvent::KeyPress, Qt::Key_Right, Qt::ControlModifier);
    QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    EXPECT_TRUE(keys.handle(&press));
    EXPECT_TRUE(keys.handle(&repeat));
    EXPECT_TRUE(keys.handle(&repeat));
    EXPECT_FALSE(keys.handle(&release));
    EXPECT_FALSE(keys.handle(&withCtrl));
    EXPECT_EQ(right, 1);
    EXPECT_FALSE(keys.handle(&backspace));
    // Backspace is left to others until this is switched on, after which it acts exactly like the
    // left key.
    keys.backspaceAsLeft = true;
    EXPECT_TRUE(keys.handle(&backspace));
    EXPECT_EQ(left, 1);
}

}  // namespace
