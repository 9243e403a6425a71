// The actions fan on a virtual clock over a real navigator offscreen: the stagger of its stones,
// their places in right-to-left text, Escape and the focus, a resize, reduced motion, a stone
// tapped while opening, and pictures of the open fan blurred and opaque.
#include "app/presentation/roots/widgets/root_actions_flow.h"
#include "app/presentation/roots/widgets/root_actions_fan.widget.h"
#include "app/presentation/roots/widgets/root_header.widget.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/roots/root_header_fixture.h"
#include "tests/support/user_input.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

using namespace app;

namespace {

// Six numbered actions and a text field stand on a host laid over the base fixture's navigator.
// Time moves only through advance(), so a test can stop the animation at a chosen point and read
// half-way values.
class RootFanTest : public roots_testing::RootHeaderTest {
protected:
    void SetUp() override {
        RootHeaderTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so the derived one has
        // to check for it before it touches nav.
        if (IsSkipped()) return;
        // The clock is swapped before the fan is built or opened, so no test here depends on real
        // time.
        clockGuard = std::make_unique<platform::ScopedClock>(clock);
        host = new QWidget(nav.get());
        host->setGeometry(40, 120, 400, 120);
        field = new QLineEdit(host);
        field->setGeometry(0, 0, 200, 30);
        QList<RootFanAction> actions;
        // Each action appends its own index to ran, which lets a test check which stones ran, in
        // what order and how often.
        for (int i = 0; i < 6; ++i)
            actions.append({QStringLiteral("إجراء %1").arg(i + 1), QColor(0x1F, 0x9E, 0x96), {}, [this, i] { ran << i; }});
        fan = new RootActionsFan(actions, host, host);
        fan->move(180, 60);
        host->show();
        navtest::settle();
        // The field holds the focus before the fan opens, so the Escape test can tell that closing
        // gives it back.
        field->setFocus();
        navtest::settle();
    }
    void TearDown() override {
        // The guard is dropped before the base teardown, and resetting it is harmless when a
        // skipped SetUp never made one.
        clockGuard.reset();
        RootHeaderTest::TearDown();
    }
    // Time passes in whole steps of 16 ms, rounded up: advance(96) is 6 steps, but advance(100) is
    // 7 steps or 112 ms, and advance(450) is 29 steps or 464 ms. Queued events are handled once,
    // after the last step.
    void advance(int ms) {
        for (int t = 0; t < ms; t += 16) clock.advance(16);
        navtest::settle();
    }

    // Declared before its guard, so it is destroyed after it and the guard never outlives the
    // clock it refers to.
    platform::VirtualClock clock;
    std::unique_ptr<platform::ScopedClock> clockGuard;
    // Owned by nav through Qt's parent link; the raw pointers here are only for reach.
    QWidget* host = nullptr;
    QLineEdit* field = nullptr;
    RootActionsFan* fan = nullptr;
    QList<int> ran;
};

}  // namespace

TEST_F(RootFanTest, StonesLeaveInOrderAndTheFirstStandsAtTheRightEnd) {
    fan->open();
    ASSERT_TRUE(fan->isOpen());
    // The middle of the host in the navigator's coordinates: 40 + 400 / 2 = 240.
    EXPECT_DOUBLE_EQ(fan->centerX(), 240);
    EXPECT_DOUBLE_EQ(fan->spacing(), 96);
    advance(96);
    EXPECT_GT(fan->stoneProgress(0), 0);
    EXPECT_GT(fan->stoneProgress(0), fan->stoneProgress(2));
    // The stagger still holds the last stone at its start after 96 ms, while the first is already
    // on its way.
    EXPECT_DOUBLE_EQ(fan->stoneProgress(5), 0);
    advance(400);
    EXPECT_DOUBLE_EQ(fan->value(), 1);
    const QPointF a = fan->anchorPoint();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(fan->stoneCenter(i), a + fan->stoneTarget(i)) << i;
    // Targets run from right to left around 240: stone 0 at 336, stone 1 at 240, stone 2 at 144.
    // Stone 3 begins the second row, 86 below the first.
    EXPECT_NEAR(fan->stoneCenter(0).x(), 240 + 96, 1e-6);  // right end of the first row
    EXPECT_NEAR(fan->stoneCenter(1).x(), 240, 1e-6);
    EXPECT_NEAR(fan->stoneCenter(2).x(), 240 - 96, 1e-6);
    EXPECT_NEAR(fan->stoneCenter(3).y() - fan->stoneCenter(0).y(), 86, 1e-6);
    EXPECT_NEAR(fan->stoneCenter(0).y() - a.y(), 80, 1e-6);
}

TEST_F(RootFanTest, EscapeClosesAndTheFocusComesBack) {
    fan->open();
    advance(450);
    ASSERT_TRUE(fan->overlay());
    EXPECT_TRUE(fan->overlay()->hasFocus());
    QTest::keyClick(fan->overlay(), Qt::Key_Escape);
    EXPECT_TRUE(fan->isClosing());
    // The focus is back as soon as closing starts, before any time has passed for the folding.
    EXPECT_TRUE(field->hasFocus());
    advance(100);
    EXPECT_TRUE(fan->isOpen());  // the later stones fold back first
    EXPECT_LT(fan->stoneProgress(5), fan->stoneProgress(0));
    // 112 ms and now 160 ms make 272 ms, enough for the whole fold.
    advance(150);
    EXPECT_FALSE(fan->isOpen());
}

// From the keyboard: Enter on the button opens the fan on its first stone, the arrows walk the
// stones as they stand (rows of three from the right) and Enter or Space runs the one reached;
// a screen reader reads the button as expanded and the stones as a menu, on the stone reached.
TEST_F(RootFanTest, TheKeyboardOpensTheFanWalksItsStonesAndRunsOne) {
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(fan);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("إجراءات الجذر"));
    EXPECT_FALSE(button->state().expanded);
    // Each case starts on stone 0, with 0 1 2 in the upper row and 3 4 5 below, counted from the
    // right. In the last case Right and Up stay on 0, Left goes to 1, Down to 4, and the second
    // Down stays there.
    const struct {
        QList<Qt::Key> keys;
        int reached;
        Qt::Key run;
    } cases[] = {
        {{}, 0, Qt::Key_Return},
        {{Qt::Key_Left, Qt::Key_Left}, 2, Qt::Key_Space},
        {{Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}, 3, Qt::Key_Enter},
        {{Qt::Key_Right, Qt::Key_Up, Qt::Key_Left, Qt::Key_Down, Qt::Key_Down}, 4, Qt::Key_Return},  // no stone past the ends
    };
    QList<int> expected;
    for (const auto& c : cases) {
        // Running a stone closes the fan, so each round puts the focus on the button again before
        // Enter opens it.
        fan->setFocus(Qt::TabFocusReason);
        testing_support::userKey(fan, Qt::Key_Return);
        advance(450);
        ASSERT_TRUE(fan->overlay());
        ASSERT_TRUE(fan->overlay()->hasFocus());
        EXPECT_TRUE(button->state().expanded);
        for (const Qt::Key k : c.keys) testing_support::userKey(fan->overlay(), k);
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(fan->overlay());
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
        ASSERT_EQ(menu->childCount(), 6);
        QAccessibleInterface* on = menu->focusChild();
        ASSERT_TRUE(on) << c.reached;
        // Names count from one: stone 2 is read as action 3.
        EXPECT_EQ(on->text(QAccessible::Name), QStringLiteral("إجراء %1").arg(c.reached + 1));
        EXPECT_EQ(on->role(), QAccessible::MenuItem);
        testing_support::userKey(fan->overlay(), c.run);
        expected << c.reached;
        // ran is never cleared between rounds, so comparing the whole list also catches a stone
        // that ran twice.
        EXPECT_EQ(ran, expected);
        EXPECT_TRUE(fan->isClosing());
        advance(250);
        EXPECT_FALSE(fan->isOpen());
        EXPECT_FALSE(button->state().expanded);
    }
}

TEST_F(RootFanTest, AResizeClosesAndAStoneRunsWhileOpening) {
    fan->open();
    advance(450);
    nav->resize(600, 800);
    navtest::settle();
    EXPECT_TRUE(fan->isClosing());
    advance(250);
    EXPECT_FALSE(fan->isOpen());

    fan->open();
    advance(300);
    // Taken at the moment of the click, since a stone on the move may not yet be at its target.
    const QPointF at = fan->stoneCenter(0);
    QTest::mouseClick(fan->overlay(), Qt::LeftButton, {}, at.toPoint());
    EXPECT_EQ(ran, QList<int>({0}));
    EXPECT_TRUE(fan->isClosing());
    advance(250);
    EXPECT_FALSE(fan->isOpen());
}

TEST_F(RootFanTest, ReducedMotionShowsTheEndStates) {
    AppTheme::instance().reduceMotion = true;
    fan->open();
    // No advance() comes before these checks: with reduced motion, open() and close() reach their
    // end states within the call.
    EXPECT_DOUBLE_EQ(fan->value(), 1);
    EXPECT_DOUBLE_EQ(fan->stoneProgress(5), 1);
    fan->close();
    EXPECT_FALSE(fan->isOpen());
}

TEST_F(RootFanTest, OpenFanBlurredAndOpaqueInBothThemes) {
    // The field goes with its parent, so from here on the test works only with the header's own
    // fan.
    delete host;
    host = nullptr;
    for (int width : {390, 1100}) {
        for (bool dark : {false, true}) {
            for (bool opaque : {false, true}) {
                AppTheme::instance().mode = dark ? ThemeMode::dark : ThemeMode::light;
                AppTheme::instance().removeTransparency = opaque;
                nav->resize(width, 700);
                // The header on a page of its own, as the root page shows it.
                RootDetailsHeader* header = nullptr;
                const RootSearchResult kataba = entry("كتب");
                // True at 1100 and false at 390, so the pictures cover both forms of the header.
                const bool capped = width > 840;
                nav->nav().addRoute(platform::Page{QStringLiteral("/rootHeader"), [&header, kataba, capped] {
                                                       header = new RootDetailsHeader;
                                                       header->setStatsCapped(capped);
                                                       header->setResult(kataba);
                                                       return new roots_testing::Backdrop(header);
                                                   },
                                                   nullptr, std::nullopt});
                navtest::resultOf(nav->nav().push(QStringLiteral("/rootHeader")));
                navtest::settle();
                ASSERT_TRUE(header->fan());
                header->fan()->open();
                advance(450);
                EXPECT_EQ(header->fan()->actions().size(), 6);
                testing_support::saveShot(nav->grab().toImage(),
                                          QStringLiteral("fan_%1_%2_%3.png").arg(width).arg(dark ? "dark" : "light",
                                                                                          opaque ? "opaque" : "blurred"));
                // The fan is folded fully before its page is popped, so the next of the eight
                // combinations starts without an open overlay.
                header->fan()->close();
                advance(250);
                nav->nav().pop();
                navtest::settle();
            }
        }
    }
}
