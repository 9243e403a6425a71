/*
 * Checks how the layout helpers answer to width, shell, focus and pointer kind. Widths are tried
 * first as bare numbers and then on real widgets, whose geometry shows whether the same rules
 * reach the screen. The shell, focus and scrolling tests change a state and ask the helpers again
 * after each step, so the order of their lines matters. The view padding outlives the call that
 * sets it and has to be put back.
 */
#include "app/infrastructure/layout/focus.h"
#include "app/infrastructure/layout/scroll_behavior.h"
#include "app/infrastructure/layout/shell_insets.h"
#include "app/infrastructure/layout/window_class.h"

#include <gtest/gtest.h>

#include <QScroller>
#include <QScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using namespace app;

TEST(WindowClassTest, SwitchesAt600And840And1200) {
    // Each bound belongs to the class above it: 599.9 is compact, 600 is medium. NaN, which
    // compares false with every number, has to come out as large.
    const std::pair<double, WindowClass> cases[] = {
        {0, WindowClass::compact},        {599.9, WindowClass::compact},    {600, WindowClass::medium},
        {839.9, WindowClass::medium},     {840, WindowClass::expanded},     {1199.9, WindowClass::expanded},
        {1200, WindowClass::large},       {4000, WindowClass::large},
        {std::numeric_limits<double>::quiet_NaN(), WindowClass::large},
    };
    for (auto [w, c] : cases) EXPECT_EQ(WindowClasses::fromWidth(w), c) << w;
    EXPECT_FALSE(WindowClasses::isWide(WindowClass::medium));
    EXPECT_TRUE(WindowClasses::isWide(WindowClass::expanded));
}

TEST(WindowClassTest, BuilderFollowsItsOwnWidthNotTheWindow) {
    QWidget window;
    window.resize(1400, 800);
    // Starts as a class that the 500 wide pane cannot have, so compact can only come from the
    // builder's call.
    WindowClass seen = WindowClass::large;
    auto* builder = new WindowClassBuilder(
        [&](QWidget*, WindowClass c, QSize) {
            seen = c;
            return new QLabel(WindowClasses::name(c));
        },
        &window);
    builder->setGeometry(0, 0, 500, 800);  // a side pane of a wide window
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(seen, WindowClass::compact);
    EXPECT_EQ(WindowClasses::ofWindow(builder), WindowClass::large);
    // Counted from here, since showing the window may already have built more than once.
    const int builds = builder->buildCount();
    builder->resize(550, 800);  // same class: no rebuild
    EXPECT_EQ(builder->buildCount(), builds);
    // 900 lies between 840 and 1200, so one bound is crossed and exactly one build follows. The
    // widget is visible, so the resize reaches it at once, without running the event loop.
    builder->resize(900, 800);
    EXPECT_EQ(seen, WindowClass::expanded);
    EXPECT_EQ(builder->buildCount(), builds + 1);
}

TEST(WidthLimiterTest, GutterAndScrollPadding) {
    EXPECT_EQ(WidthLimiter::gutter(std::numeric_limits<double>::infinity()), 0);
    // Half of what the width leaves beyond the cap, which is 600 unless given: (1000 - 600) / 2 =
    // 200, and with a cap of 800 it is 100. A width below the cap or without bound leaves no
    // gutter.
    EXPECT_EQ(WidthLimiter::gutter(1000), 200);
    EXPECT_EQ(WidthLimiter::gutter(500), 0);
    EXPECT_EQ(WidthLimiter::gutter(1000, 800), 100);
    const QMarginsF insets(8, 4, 8, 4);
    EXPECT_EQ(WidthLimiter::scrollPadding(std::numeric_limits<double>::infinity(), insets), insets);
    // The gutter is added to the side insets only: 200 + 8 = 208, while top and bottom stay 4.
    EXPECT_EQ(WidthLimiter::scrollPadding(1000, insets), QMarginsF(208, 4, 208, 4));
}

TEST(WidthLimiterTest, CentresAndCapsItsChild) {
    auto* child = new QLabel("نص");
    // Expanding lets the child take the full cap rather than stop at the width of its short text.
    child->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    WidthLimiter limiter(child);
    limiter.show();
    limiter.resize(1000, 100);
    EXPECT_EQ(child->geometry(), QRect(200, 0, 600, 100));
    limiter.resize(400, 100);
    EXPECT_EQ(child->geometry(), QRect(0, 0, 400, 100));
}

TEST(ShellInsetsTest, ZeroOutsideTheShellAndDockValuesInside) {
    QWidget outside;
    EXPECT_FALSE(ShellInsets::maybeOf(&outside).has_value());
    EXPECT_EQ(ShellInsets::of(&outside), ShellInsetsData{});
    EXPECT_FALSE(ShellInsets::of(&outside).hasRail);

    QWidget shell;
    auto* insets = new ShellInsets(&shell);
    // The screen is a child of the shell, not of the insets, so the lookup has to find them
    // through the shell.
    QWidget screen(&shell);
    insets->top = 48;
    insets->phoneDock = true;
    ShellInsetsData d = ShellInsets::of(&screen);
    EXPECT_EQ(d.bottomNav, 84);
    EXPECT_EQ(d.dockBottom, 84);
    EXPECT_EQ(d.navTop(), 84);
    EXPECT_FALSE(d.hasRail);
    // This is a reference to a value shared by later lookups, so it is reset below; otherwise the
    // padding would leak into the checks that follow. With 20 at the bottom navTop goes from 84 to
    // 96, not to 104: the padding is not simply added on top.
    WindowInsets::viewPadding() = QMarginsF(0, 0, 0, 20);
    d = ShellInsets::of(&screen);
    EXPECT_EQ(d.navTop(), 96);
    WindowInsets::viewPadding() = QMarginsF();
    // Inside a shell, no phone dock means a rail, and the bottom values fall to 0. Outside any
    // shell there is neither.
    insets->phoneDock = false;
    d = ShellInsets::of(&screen);
    EXPECT_EQ(d.navTop(), 0);
    EXPECT_TRUE(d.hasRail);
    EXPECT_EQ(d.toString(), QString("ShellInsetsData(top: 48, bottomNav: 0, dockBottom: 0, hasRail: true)"));
}

TEST(FocusTest, PredicatesFollowTheFocusedWidget) {
    QWidget w;
    auto* col = new QVBoxLayout(&w);
    auto* field = new QLineEdit;
    auto* readOnly = new QLineEdit;
    readOnly->setReadOnly(true);
    auto* button = new QPushButton("زر");
    auto* list = new QWidget;
    list->setFocusPolicy(Qt::StrongFocus);
    col->addWidget(field);
    col->addWidget(readOnly);
    col->addWidget(button);
    col->addWidget(list);
    w.show();
    // Focus only takes effect in the active window; without this the hasFocus checks below could
    // fail.
    QApplication::setActiveWindow(&w);
    field->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(isEditingText());
    EXPECT_FALSE(acceptsBareShortcut(Qt::NoModifier));
    // A read-only field holds the focus but takes no typing, so bare shortcuts stay available.
    // Shift counts as a modifier here, just as Control does.
    readOnly->setFocus();
    EXPECT_FALSE(isEditingText());
    EXPECT_TRUE(acceptsBareShortcut(Qt::NoModifier));
    EXPECT_FALSE(acceptsBareShortcut(Qt::ShiftModifier));
    EXPECT_FALSE(acceptsBareShortcut(Qt::ControlModifier));
    // Claiming takes the focus only when it is idle.
    button->clearFocus();
    readOnly->clearFocus();
    EXPECT_TRUE(focusIsIdle());
    claimIdleFocus(list, &w);
    EXPECT_TRUE(list->hasFocus());
    releaseIdleFocus(list);
    EXPECT_FALSE(list->hasFocus());
    // With the field focused, the second claim must leave the focus where it is.
    field->setFocus();
    EXPECT_FALSE(focusIsIdle());
    claimIdleFocus(list, &w);
    EXPECT_TRUE(field->hasFocus());
}

TEST(ScrollBehaviorTest, MouseDoesNotDragButTouchDoes) {
    EXPECT_FALSE(AppScrollBehavior::dragsWith(PointerKind::mouse));
    // What a scroll area really listens to: the touch gesture, and the mouse only where a paged
    // view opts in.
    QScrollArea plain, area, paged;
    AppScrollBehavior::apply(&area);
    AppScrollBehavior::apply(&paged);
    // A scroller reports one grabbed gesture at a time, so touch is read before the mouse opt-in
    // replaces it.
    const Qt::GestureType touch = QScroller::grabbedGesture(paged.viewport());
    MouseDragScrollConfiguration::apply(&paged);
    const Qt::GestureType mouse = QScroller::grabbedGesture(paged.viewport());
    MouseDragScrollConfiguration::apply(&paged);  // once is enough
    // hasScroller only looks for a scroller and does not create one, so it shows that an area
    // without the behaviour stays untouched.
    EXPECT_FALSE(QScroller::hasScroller(plain.viewport()));
    EXPECT_NE(QScroller::grabbedGesture(area.viewport()), Qt::GestureType(0)) << "touch drags";
    EXPECT_FALSE(MouseDragScrollConfiguration::mouseDrags(&area));
    // Zero means that no gesture is grabbed. The other values are handed out at run time, so they
    // can only be compared with zero and with each other.
    EXPECT_NE(touch, Qt::GestureType(0));
    EXPECT_NE(mouse, Qt::GestureType(0));
    EXPECT_NE(mouse, touch) << "the opted-in view grabs the mouse gesture";
    EXPECT_EQ(QScroller::grabbedGesture(paged.viewport()), mouse);
    EXPECT_TRUE(MouseDragScrollConfiguration::mouseDrags(&paged));
}
