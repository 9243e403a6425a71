/*
 * Drives the app's main shell through real widgets with synthetic keys, wheel turns, clicks and
 * drags, then reads back the selected tab, the route stack, the calls the tabs recorded and the
 * layout. The fixture tests open the shell at a chosen width first, because that width decides
 * between the bottom bar and the rail and there is no screen to look up before then. Animated
 * steps need the virtual clock moved on before a resting position is read. Two plain tests check
 * the rail and drag arithmetic without opening a shell.
 */
#include "tests/support/semantics_audit.h"
#include "tests/support/shots.h"
#include "tests/support/user_input.h"
#include "shell_fixture.h"

#include "app/infrastructure/layout/physical_keys.h"
#include "app/presentation/main/widgets/main_bottom_navigation_bar.widget.h"
#include "app/presentation/main/widgets/main_navigation_rail.widget.h"
#include "app/presentation/main/widgets/shell_shortcuts.h"
#include "app/presentation/roots/roots.tab.h"
#include "app/infrastructure/widgets/shared_controls.h"

#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QStackedWidget>
#include <QTest>

using namespace app;
using shelltest::settle;

namespace {

class MainScreenTest : public shelltest::ShellFixture {
protected:
    // Sends a key press and tells whether something took it.
    bool press(int key, Qt::KeyboardModifiers mods = Qt::ControlModifier, bool repeat = false) {
        // Keys start at the focused widget, as real typing does, or at the screen when nothing has
        // focus. Qt passes an unaccepted key event up the parent widgets, so the result tells
        // whether the target or one of its ancestors took it.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : screen();
        QKeyEvent e(QEvent::KeyPress, key, mods, QString(), repeat);
        QApplication::sendEvent(target, &e);
        settle();
        return e.isAccepted();
    }
};

// The expected widths without an override fit the window width less 1000, held between 80 and 240:
// 1150 gives 150, while 840 is held up to 80 and 2000 down to 240. The labels extend from 1200 on,
// so 1199 is still collapsed at 199. An override ignores the window: true gives 240 even at 900,
// and false gives 80 even at 1600.
TEST(MainNavigationRailGeometry, FollowsTheWidthUntilOverridden) {
    const struct {
        std::optional<bool> override;
        double width;
        bool extended;
        double railWidth;
    } cases[] = {
        {std::nullopt, 840, false, 80},  {std::nullopt, 1080, false, 80}, {std::nullopt, 1150, false, 150},
        {std::nullopt, 1199, false, 199}, {std::nullopt, 1200, true, 200}, {std::nullopt, 1240, true, 240},
        {std::nullopt, 2000, true, 240}, {true, 900, true, 240},           {false, 1600, false, 80},
    };
    for (const auto& k : cases) {
        const RailGeometry g = MainNavigationRail::geometryFor(k.override, k.width);
        EXPECT_EQ(g.extended, k.extended) << k.width;
        EXPECT_EQ(g.width, k.railWidth) << k.width;
    }
}

// 839 and 840 sit on either side of the switch from bar to rail. The page pointers taken before
// resizing must still match afterwards, which shows that the pages are kept rather than rebuilt,
// so whatever state they hold survives the change of chrome.
TEST_F(MainScreenTest, BarBelow840RailFrom840AndTheTabPagesStay) {
    openShell(839);
    MainScreen* s = screen();
    ASSERT_TRUE(s);
    QWidget* rootsPage = s->tabs()->widget(0);
    QWidget* toolsPage = s->tabs()->widget(1);
    EXPECT_TRUE(s->bottomBar()->isVisible());
    EXPECT_FALSE(s->rail()->isVisible());
    controller().changeTab(ShellTab::tools);
    settle();
    EXPECT_EQ(s->tabs()->currentWidget(), toolsPage);

    resizeTo(840);
    EXPECT_FALSE(s->bottomBar()->isVisible());
    ASSERT_TRUE(s->rail()->isVisible());
    EXPECT_EQ(s->rail()->width(), 80);
    EXPECT_FALSE(s->rail()->isExtended());
    EXPECT_EQ(s->tabs()->currentWidget(), toolsPage);
    EXPECT_EQ(s->tabs()->widget(0), rootsPage);

    resizeTo(1400);
    EXPECT_TRUE(s->rail()->isExtended());
    EXPECT_EQ(s->rail()->width(), 240);
    // The toggle collapses it whatever the width, until pressed again.
    QTest::mouseClick(s->rail()->findChild<QAbstractButton*>("shell.rail.toggle"), Qt::LeftButton);
    settle();
    EXPECT_FALSE(s->rail()->isExtended());
    EXPECT_EQ(s->rail()->width(), 80);
    // The content widens with the rail's collapse; the bar stays away beside a rail.
    EXPECT_FALSE(s->bottomBar()->isVisible());
    // Growing the window would extend the rail if the width still decided, so staying collapsed
    // here shows that the toggle's choice outlasts a resize.
    resizeTo(1600);
    EXPECT_FALSE(s->rail()->isExtended());
    QTest::mouseClick(s->rail()->findChild<QAbstractButton*>("shell.rail.toggle"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(s->rail()->isExtended());
}

TEST_F(MainScreenTest, AScreenReaderNamesEveryControlOfTheBarAndTheRail) {
    // 900 gives the collapsed rail, whose rows show no label, and 1400 the extended one. Each pass
    // opens the shell afresh on the same root.
    for (const int width : {900, 1400}) {
        openShell(width);
        for (const ShellTab tab : {ShellTab::roots, ShellTab::tools}) {
            controller().changeTab(tab);
            settle();
            testing_support::expectReadableScreen(
                root.get(), QStringLiteral("shell %1 tab %2").arg(width).arg(tab == ShellTab::roots ? "roots" : "tools"));
        }
    }
}

TEST_F(MainScreenTest, RailRowsSelectTabsAndCarryTheirHints) {
    openShell(1400);
    // Opened wide: the rail alone, never the bar beside it.
    EXPECT_FALSE(screen()->bottomBar()->isVisible());
    MainNavigationRail* rail = screen()->rail();
    RailItem* roots = rail->item("shell.rail.roots");
    RailItem* tools = rail->item("shell.rail.tools");
    ASSERT_TRUE(roots && tools);
    EXPECT_TRUE(roots->isSelected());
    EXPECT_EQ(roots->toolTip(), QString::fromUtf8("الجذور · Ctrl+1"));
    EXPECT_TRUE(rail->item("shell.rail.roots.home")->toolTip().isEmpty());  // extended, no hint
    EXPECT_EQ(rail->item("shell.rail.tools.learning")->spec().label, QString::fromUtf8("مجموعات التعلّم"));
    // The competition row exists only once the tools tab reports its competition data as loaded.
    // The recording tab starts with false, so the lookup gives null here and finds the row after
    // the flag is set below.
    EXPECT_FALSE(rail->item("shell.rail.tools.competition"));
    QTest::mouseClick(tools, Qt::LeftButton);
    settle();
    EXPECT_EQ(controller().currentTab.peek(), ShellTab::tools);
    EXPECT_TRUE(rail->item("shell.rail.tools")->isSelected());
    // The local RailItem named tools hides the fixture's recording tab, hence the explicit this.
    this->tools->competition = true;
    settle();
    EXPECT_TRUE(rail->item("shell.rail.tools.competition"));
    // Collapsed rows name themselves in a tooltip.
    resizeTo(1000);
    EXPECT_EQ(rail->item("shell.rail.roots.home")->toolTip(), QString::fromUtf8("الصفحة الرئيسية"));
}

// In a short window the destinations scroll between the header and the footer: they are cut at
// the header's lower edge, never drawn under its buttons, and once scrolled a line marks the cut.
TEST_F(MainScreenTest, TheRailsScrolledRowsClipBelowTheHeaderButtons) {
    const struct {
        int width, height;
        bool dark;
    } cases[] = {{1400, 600, false}, {1400, 600, true}, {1000, 600, false}, {1400, 380, false}, {1000, 380, true}};
    // The sizes cover extended and collapsed rails, and the 380 height leaves the rows even less
    // room. The theme is set before the shell opens, so the rail is built in the mode under test.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.dark ? " dark" : " light"));
        AppTheme::instance().mode = c.dark ? ThemeMode::dark : ThemeMode::light;
        openShell(c.width, c.height);
        MainNavigationRail* rail = screen()->rail();
        ASSERT_TRUE(rail && rail->isVisible());
        auto* scroll = rail->findChild<QScrollArea*>(QStringLiteral("shell.rail.scroll"));
        ASSERT_TRUE(scroll);
        QWidget* view = scroll->viewport();
        const int viewTop = view->mapTo(rail, QPoint()).y();
        // Maps the point just past the widget's last pixel row into rail coordinates. A button
        // that ends exactly where the viewport begins therefore gives a value equal to viewTop,
        // which is why the checks allow equality.
        const auto bottomOf = [&](QWidget* w) { return w->mapTo(rail, QPoint(0, w->height())).y(); };
        for (auto* b : rail->findChildren<ThemeModeButton*>())
            if (b->isVisible()) { EXPECT_LE(bottomOf(b), viewTop); }
        auto* toggle = rail->findChild<QWidget*>(QStringLiteral("shell.rail.toggle"));
        ASSERT_TRUE(toggle);
        EXPECT_LE(bottomOf(toggle), viewTop);
        QWidget* edge = rail->findChild<QWidget*>(QStringLiteral("shell.rail.scrolledEdge"));
        ASSERT_TRUE(edge);
        EXPECT_FALSE(edge->isVisible());
        // The wheel turns the rows up under the header.
        const QPoint at = view->rect().center();
        QWheelEvent wheel(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // An angle delta of -120 is one ordinary wheel notch downwards. It is sent to the
        // viewport, where a scroll area receives its wheel events.
        QApplication::sendEvent(view, &wheel);
        settle();
        // If the rows fitted the window nothing would scroll and the checks on the edge line would
        // prove nothing, so the test stops here in that case.
        ASSERT_GT(scroll->verticalScrollBar()->value(), 0);
        EXPECT_TRUE(edge->isVisible());
        EXPECT_EQ(edge->mapTo(rail, QPoint()).y(), viewTop);
        EXPECT_EQ(edge->width(), view->width());
        // Back at the top the line goes.
        QWheelEvent up(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), QPoint(0, 1200), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        // Ten notches up outweigh the single notch down, and the scroll bar stops at its minimum,
        // so the value ends at exactly 0.
        QApplication::sendEvent(view, &up);
        settle();
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
        EXPECT_FALSE(edge->isVisible());
    }
    // A failed ASSERT above returns before this line; the fixture's TearDown and the next SetUp
    // set the mode in that case.
    AppTheme::instance().mode = ThemeMode::light;
}

TEST_F(MainScreenTest, CtrlChordsSelectTabsAndOpenTheReader) {
    openShell(700);
    auto& c = controller();
    EXPECT_TRUE(press(Qt::Key_2));
    EXPECT_EQ(c.currentTab.peek(), ShellTab::tools);
    // Tools is selected at this point, so if any of these three presses were taken as Ctrl+1 the
    // tab would turn to roots and the check after them would fail. Shift, Alt and auto-repeat must
    // each disqualify the chord, while the keypad modifier further down must not.
    press(Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    press(Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
    press(Qt::Key_1, Qt::ControlModifier, true);  // a held key repeats
    EXPECT_EQ(c.currentTab.peek(), ShellTab::tools);
    EXPECT_TRUE(press(Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier));
    EXPECT_EQ(c.currentTab.peek(), ShellTab::roots);
    EXPECT_TRUE(press(Qt::Key_K));
    EXPECT_TRUE(roots->calls.contains("suggestions"));
    EXPECT_TRUE(press(Qt::Key_3));
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/mushaf"}));
    // The reader is opened with keepsPlace set in its arguments, so the route name alone is not
    // enough to check.
    EXPECT_TRUE(nav().current().argument.value<MushafScreenArgs>().keepsPlace);
    // With the reader on top the chords are not the shell's.
    press(Qt::Key_2);
    EXPECT_EQ(c.currentTab.peek(), ShellTab::roots);
}

// An Arabic layout types its own letters and digits on the chords' keys: the chords go by the
// keys' places.
TEST_F(MainScreenTest, ChordsGoByTheKeysPlaceUnderAnArabicLayout) {
    openShell(700);
    auto& c = controller();
    // The keyboard is the shell's, as it is from its first frame.
    QApplication::setActiveWindow(root.get());
    screen()->tabs()->setFocusPolicy(Qt::StrongFocus);
    // The event carries the Arabic character as both its key and its text, and the Latin place
    // only as a native code. A shell that compared Qt key values with Key_1 or Key_2 would miss
    // these chords. The stack takes the focus first if nothing holds it.
    const auto chord = [&](int arabic, PhysicalKey place, Qt::KeyboardModifiers mods = Qt::ControlModifier) {
        if (!QApplication::focusWidget()) screen()->tabs()->setFocus();
        testing_support::userKey(screen()->tabs(), Qt::Key(arabic), mods, QString(QChar(arabic)), nativeCodeOf(place));
        settle();
    };
    const struct {
        int arabic;  // what the layout types on that key
        PhysicalKey place;
        ShellTab tab;
    } tabs[] = {
        {0x0662, PhysicalKey::digit2, ShellTab::tools},  // "٢"
        {0x0661, PhysicalKey::digit1, ShellTab::roots},  // "١"
        {0x0662, PhysicalKey::keypad2, ShellTab::tools},
        {0x0661, PhysicalKey::keypad1, ShellTab::roots},
    };
    // The rows alternate between tools and roots, starting from the roots tab, so each chord has
    // to change the tab. A chord that was ignored would leave the previous row's tab and fail.
    for (const auto& k : tabs) {
        // Keypad places also carry the keypad modifier, as Qt reports it for those keys.
        chord(k.arabic, k.place, Qt::ControlModifier | (k.place == PhysicalKey::keypad1 || k.place == PhysicalKey::keypad2
                                                             ? Qt::KeypadModifier
                                                             : Qt::NoModifier));
        EXPECT_EQ(c.currentTab.peek(), k.tab) << int(k.place);
    }
    chord(0x0662, PhysicalKey::digit2, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(c.currentTab.peek(), ShellTab::roots);
    chord(0x0646, PhysicalKey::k);  // "ن"
    EXPECT_TRUE(roots->calls.contains("suggestions"));
    chord(0x0663, PhysicalKey::digit3);  // "٣"
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/mushaf"}));
}

// The mouse's Back button over the shell is the shell's back step; on the bare roots home there
// is nowhere to go.
TEST_F(MainScreenTest, TheMouseBackButtonStepsBackInsideTheShell) {
    openShell(700);
    auto& c = controller();
    QWidget* content = screen()->tabs();
    c.changeTab(ShellTab::tools);
    settle();
    testing_support::userClick(content, {}, Qt::BackButton);
    EXPECT_EQ(c.currentTab.peek(), ShellTab::roots);
    // The recording tab drops this flag when it goes back, so it stands for exactly one step of
    // history. The next click uses it up, and the one after must leave the list of calls
    // unchanged.
    roots->history = true;
    testing_support::userClick(content, {}, Qt::BackButton);
    EXPECT_EQ(roots->calls, QStringList{"goBack"});
    testing_support::userClick(content, {}, Qt::BackButton);  // the bare home: nothing more
    EXPECT_EQ(roots->calls, QStringList{"goBack"});
    EXPECT_EQ(routeNames(), QStringList{"/main"});
}

TEST_F(MainScreenTest, ChordsWaitWhileTextIsEdited) {
    openShell(700);
    auto* field = new QLineEdit(screen()->tabs()->widget(0));
    // A child added to a parent that is already visible stays hidden until it is shown, and a
    // hidden widget cannot hold the focus.
    field->show();
    field->setFocus();
    settle();
    press(Qt::Key_2);
    // Ctrl+2 would have selected tools, so the unchanged tab shows that the shell left the chord
    // alone while the line edit had the focus.
    EXPECT_EQ(controller().currentTab.peek(), ShellTab::roots);
}

// Escape has an order: it leaves the tools tab for roots first, and only then steps back through
// the roots history. The final list holds a single goBack, so neither of the earlier presses asked
// the roots tab to go back.
TEST_F(MainScreenTest, EscapeStepsBackOnlyWhenThereIsSomewhereToGo) {
    openShell(700);
    press(Qt::Key_Escape, Qt::NoModifier);  // the empty roots home: not the shell's key
    EXPECT_TRUE(roots->calls.isEmpty());
    controller().changeTab(ShellTab::tools);
    press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(controller().currentTab.peek(), ShellTab::roots);
    roots->history = true;
    press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(roots->calls, QStringList{"goBack"});
}

TEST_F(MainScreenTest, BubbleDragsSwitchTabsByProjection) {
    openShell(700);
    BubbleDragLayer* bubble = screen()->bottomBar()->bubbleLayer();
    const double slot = bubble->slotWidth();
    // The later figures rest on this width: with 100 pixels to a slot, velocities in pixels
    // convert directly. Positions count slots, with roots at 1 and tools at 2.
    EXPECT_EQ(slot, 100);
    // A slow drag released past the middle settles on the nearer slot.
    bubble->dragStart();
    // Moves the bubble from 1 to 1.6. With no velocity at release nothing is added, and the
    // nearest slot is 2, tools.
    bubble->dragUpdate(slot * 0.6);
    bubble->dragEnd(0);
    EXPECT_EQ(controller().currentTab.peek(), ShellTab::tools);
    advance(1000);
    EXPECT_NEAR(bubble->position(), 2, 1e-3);
    // A quick flick back switches though released before the middle.
    bubble->dragStart();
    bubble->dragUpdate(-slot * 0.2);
    // The bubble is let go at 1.8, which alone would settle back on 2. The velocity of -150 is
    // -1.5 slots a second, and the projection adds about 0.499 of that, so the landing point is
    // near 1.05 and roots is chosen.
    bubble->dragEnd(-150);
    EXPECT_EQ(controller().currentTab.peek(), ShellTab::roots);
    advance(1000);
    // Pulled far beyond tools it shows at most 0.22 of a slot past it.
    controller().changeTab(ShellTab::tools);
    advance(1000);
    bubble->dragStart();
    // The raw position would be 7, five slots past tools. Damping leaves the bubble just short of
    // 2.22, and the lower bound shows that it still gives way under the pull.
    bubble->dragUpdate(slot * 5);
    EXPECT_LT(bubble->position(), 2.22);
    EXPECT_GT(bubble->position(), 2.1);
    // Cancelling selects nothing, so the bubble returns to the slot of the current tab.
    bubble->dragCancel();
    advance(1000);
    EXPECT_NEAR(bubble->position(), 2, 1e-3);
}

TEST_F(MainScreenTest, AFlickTowardsTheQuranOpensTheReaderAndKeepsTheTab) {
    openShell(700);
    BubbleDragLayer* bubble = screen()->bottomBar()->bubbleLayer();
    bubble->dragStart();
    bubble->dragUpdate(-bubble->slotWidth() * 0.3);
    // Released at 0.7 with -8 slots a second, the projection falls far below 0, so the first slot
    // is the target. That slot opens the reader as a route instead of selecting a tab, which is
    // why the current tab must stay roots.
    bubble->dragEnd(-800);
    advance(600);  // the pill contracts, then the reader opens
    EXPECT_EQ(controller().currentTab.peek(), ShellTab::roots);
    EXPECT_EQ(routeNames(), (QStringList{"/main", "/mushaf"}));
    EXPECT_EQ(readerPushes, 1);
}

// The positions from 0 to 2 pass unchanged. The expected values fit 0.22 * x / (x + 0.6) for an
// overshoot x: 0.6 gives 0.11 on either side, and a longer pull approaches 0.22 without reaching
// it. The projection sums a decaying velocity of one slot a second to 0.499 of a slot, so 1
// becomes 1.499.
TEST(BubbleRubberBand, ValuesInsideStayAndOutsideAreDamped) {
    EXPECT_EQ(BubbleDragLayer::rubber(1.3), 1.3);
    EXPECT_NEAR(BubbleDragLayer::rubber(2.6), 2 + 0.22 * 0.6 / 1.2, 1e-9);
    EXPECT_NEAR(BubbleDragLayer::rubber(-0.6), -0.11, 1e-9);
    EXPECT_NEAR(BubbleDragLayer::projection(1, 100, 100), 1 + 0.001 * 0.998 / 0.002, 1e-9);
}

TEST_F(MainScreenTest, ScreenshotsAtThreeWidthsLightAndDark) {
    // The tabs as the app ships them today: their stand-ins.
    auto& r = platform::Registry::instance();
    // The recording tabs from SetUp have to be replaced before the shell opens, because the pages
    // are made by whichever tabs are registered then.
    r.remove<ShellRootsTab>({}, true);
    r.remove<ShellToolsTab>({}, true);
    r.put<ShellRootsTab>(std::make_shared<PendingRootsTab>());
    r.put<ShellToolsTab>(std::make_shared<PendingToolsTab>());
    AppTheme::loadFonts();
    openShell(700);
    for (const char* mode : {"light", "dark"}) {
        AppTheme::instance().mode = QString(mode) == "dark" ? ThemeMode::dark : ThemeMode::light;
        for (int width : {700, 1000, 1400}) {
            resizeTo(width, 760);
            advance(300);
            const QImage shot = root->grab().toImage();
            // A grab is measured in device pixels, so this equality holds at a device pixel ratio
            // of 1.
            EXPECT_EQ(shot.width(), width);
            const QString name = QStringLiteral("shell-%1-%2.png").arg(width).arg(mode);
            EXPECT_TRUE(testing_support::saveShot(shot, name));
            // The page behind the chrome is the theme's surface, not a baked colour.
            const QColor corner = shot.pixelColor(width / 2, 20);
            // The sampled point is near the top and halfway across, clear of the bottom bar and of
            // a rail at most 240 wide. A lightness under 128 counts as dark.
            EXPECT_EQ(corner.lightness() < 128, QString(mode) == "dark") << name.toStdString();
        }
    }
}

}  // namespace
