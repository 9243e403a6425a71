// The index keys in a small host widget offscreen: Ctrl+F, the Escape order, F5 passed to the
// search field, Alt+Down on the last group, the column hops and the focus ring's keyboard mode.
#include "tests/app/presentation/root_index/root_index_fixture.h"

#include "app/infrastructure/layout/keyboard_mode.h"
#include "app/presentation/root_index/index_cursor.h"
#include "app/infrastructure/layout/physical_keys.h"
#include "tests/support/user_input.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

using namespace root_index_testing;

namespace {

// The index inside a window beside a field of another screen.
struct Host {
    // The window is held by value and owns its child widgets through Qt parenting, so the pointers
    // below are valid only while the Host lives and must not be deleted by hand.
    QWidget window;
    QLineEdit* other;
    QLineEdit* search;
    QWidget* table;
    QWidget* desk;
    QWidget* groups;
    IndexShortcuts* shortcuts;
    IndexCursorColumns columns;

    explicit Host(std::shared_ptr<RootIndexController> controller) {
        auto* outer = new QVBoxLayout(&window);
        // This field sits in the outer layout, outside the shortcuts widget. That lets it play the
        // field of another screen and, later, a widget that finds no cursor scope.
        other = new QLineEdit(&window);
        outer->addWidget(other);
        auto* content = new QWidget;
        auto* inner = new QVBoxLayout(content);
        search = new QLineEdit(content);
        groups = new QWidget(content);
        table = new QWidget(content);
        desk = new QWidget(content);
        // A bare QWidget defaults to Qt::NoFocus and has no size hint, so each column gets a focus
        // policy and a height that makes the layout leave it room.
        for (QWidget* w : {groups, table, desk}) {
            w->setFocusPolicy(Qt::StrongFocus);
            w->setMinimumHeight(20);
        }
        inner->addWidget(search);
        inner->addWidget(groups);
        inner->addWidget(table);
        inner->addWidget(desk);
        // The constructor took its own shared_ptr by value, so moving it here leaves the fixture's
        // controller untouched.
        shortcuts = new IndexShortcuts(std::move(controller), search, content);
        outer->addWidget(shortcuts);
        IndexCursorScope::install(shortcuts, &columns);
        window.resize(400, 300);
        window.show();
        // hasFocus() is true only inside the active window, so the window is shown and activated
        // before a test sets the focus.
        QApplication::setActiveWindow(&window);
        // The keys go to the focused widget, which only a shown window has.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Sends the key to whatever holds the focus.
    static void press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        // An ASSERT returns from this helper alone. With no focused widget no key is sent, and the
        // calling test runs on with a recorded failure.
        ASSERT_TRUE(target);
        QTest::keyClick(target, Qt::Key(key), mods);
    }
};

}  // namespace

class IndexKeysTest : public RootIndexControllerTest {
protected:
    void SetUp() override {
        RootIndexControllerTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked again
        // before the rest runs.
        if (IsSkipped()) return;
        // The answers are registered before start(), so they are in place when the controller asks
        // for them. The two topics are the groups that Alt+Down later walks as topic_1 and
        // topic_2.
        serveCatalogue({catalogueEntry(4, "الفهرس الأبجدي")});
        serveIndex(4, flatIndex(4, {topic(1, "حرف ب", {{"بحر", 3}}), topic(2, "حرف ك", {{"كتب", 9}})}));
        start();
    }
};

TEST_F(IndexKeysTest, CtrlFFocusesAndSelectsTheSearchButNotWhileAnotherFieldIsEdited) {
    Host host(controller);
    host.other->setFocus();
    Host::press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(host.other->hasFocus());

    host.table->setFocus();
    Host::press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(host.search->hasFocus());
    // The field is still empty, so there is nothing to select. The second round adds text and
    // clears the selection first, which means a selection afterwards can only come from the key.
    EXPECT_FALSE(host.search->hasSelectedText());
    host.search->setText("كتب");
    host.search->deselect();
    Host::press(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(host.search->selectedText(), "كتب");
}

TEST_F(IndexKeysTest, EscapeClosesTheDeckThenClearsTheSearchThenTheDeskOnlyInDesk) {
    Host host(controller);
    host.search->setFocus();
    host.search->setText("كتب");
    // The field's text and the controller's query are both set by hand, because Escape has to
    // clear both and each is checked on its own.
    controller->setSearchQuery("كتب");
    controller->deckOpen = true;
    // One press undoes one layer: the first closes the deck and leaves the text, the second clears
    // the search.
    Host::press(Qt::Key_Escape);
    EXPECT_FALSE(controller->deckOpen.peek());
    EXPECT_EQ(host.search->text(), "كتب");
    Host::press(Qt::Key_Escape);
    EXPECT_TRUE(host.search->text().isEmpty());
    EXPECT_TRUE(controller->searchQuery.peek().isEmpty());

    host.table->setFocus();
    controller->selectDeskRoot("كتب", WordCategory::root);
    // handleKey is called directly from here on, because its result is the point: true means the
    // key was consumed, false that it goes on to others.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(host.shortcuts->handleKey(&escape));  // split: left to the app
    EXPECT_TRUE(controller->deskRoot.peek());
    host.shortcuts->setDesk(true);
    EXPECT_TRUE(host.shortcuts->handleKey(&escape));
    EXPECT_FALSE(controller->deskRoot.peek());
    EXPECT_FALSE(host.shortcuts->handleKey(&escape));  // nothing on the desk
}

TEST_F(IndexKeysTest, F5ReloadsOnlyOutsideTheSearchFieldAndAltDownStopsOnTheLastGroup) {
    Host host(controller);
    host.search->setFocus();
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    EXPECT_FALSE(host.shortcuts->handleKey(&f5));
    host.table->setFocus();
    // SetUp has already loaded index 4, so the reload is recognised by a count above this one
    // rather than by a fixed number.
    const int before = service.count("GET", "/v2/root-topics/by-index/4");
    EXPECT_TRUE(host.shortcuts->handleKey(&f5));
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/v2/root-topics/by-index/4") > before; }));
    // The reload runs asynchronously. It has to finish before the group keys are tried, since they
    // step through the loaded sections.
    settled();

    // No group is open yet, so the first Alt+Down opens the first one instead of stepping from a
    // current one.
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(host.shortcuts->handleKey(&altDown));
    EXPECT_EQ(controller->openDrillGroupKey.peek(), "topic_1");
    EXPECT_TRUE(host.shortcuts->handleKey(&altDown));
    EXPECT_EQ(controller->openDrillGroupKey.peek(), "topic_2");
    EXPECT_TRUE(host.shortcuts->handleKey(&altDown));  // consumed, nothing to move to
    EXPECT_EQ(controller->openDrillGroupKey.peek(), "topic_2");
    QKeyEvent altUp(QEvent::KeyPress, Qt::Key_Up, Qt::AltModifier);
    EXPECT_TRUE(host.shortcuts->handleKey(&altUp));
    EXPECT_EQ(controller->openDrillGroupKey.peek(), "topic_1");
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(host.shortcuts->handleKey(&plain));
}

TEST_F(IndexKeysTest, HopsPassOverEmptyColumnsAndAnOldPanelNeverUnregistersItsSuccessor) {
    Host host(controller);
    IndexCursorColumns* columns = IndexCursorScope::maybeOf(host.table);
    ASSERT_EQ(columns, &host.columns);
    // Only start and middle are registered at first. The end column stays empty, so a hop forward
    // from the middle returns false and leaves the focus alone.
    columns->registerNode(IndexCursorColumn::start, host.groups);
    columns->registerNode(IndexCursorColumn::middle, host.table);
    host.table->setFocus();
    EXPECT_FALSE(columns->hop(IndexCursorColumn::middle, true));  // no desk
    EXPECT_TRUE(host.table->hasFocus());
    columns->registerNode(IndexCursorColumn::end, host.desk);
    EXPECT_TRUE(columns->hop(IndexCursorColumn::middle, true));
    EXPECT_TRUE(host.desk->hasFocus());

    QWidget successor;
    columns->registerNode(IndexCursorColumn::middle, &successor);
    // Unregistering names the widget as well as the column, and it takes effect only if that
    // widget is still the registered one. Without the check, a late call from the old table would
    // wipe out its successor.
    columns->unregisterNode(IndexCursorColumn::middle, host.table);  // the disposed table, late
    EXPECT_EQ(columns->nodeAt(IndexCursorColumn::middle), &successor);
    columns->unregisterNode(IndexCursorColumn::middle, &successor);
    EXPECT_TRUE(columns->hop(IndexCursorColumn::end, false));  // over the empty middle
    EXPECT_TRUE(host.groups->hasFocus());
    EXPECT_FALSE(IndexCursorScope::maybeOf(host.other));
}

TEST_F(IndexKeysTest, TheFocusRingShowsOnlyInKeyboardMode) {
    Host host(controller);
    int activated = 0;
    auto* tile = new IndexFocusable([&] { ++activated; }, new QLabel("tile"), "tile");
    host.window.layout()->addWidget(tile);
    // One turn of the event loop lets the layout place the new tile before it is clicked.
    QTest::qWait(0);
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(activated, 1);
    tile->setFocus();
    // Focus alone does not draw the ring. The Space press below activates the tile and also
    // switches keyboard mode on, and the last click hides the ring again.
    EXPECT_FALSE(tile->showsRing());
    QTest::keyClick(tile, Qt::Key_Space);
    EXPECT_EQ(activated, 2);
    EXPECT_TRUE(KeyboardMode::active());
    EXPECT_TRUE(tile->showsRing());
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_FALSE(tile->showsRing());
}

// The app's root view holds the keyboard when nothing else does (it wraps every screen): the index
// under the mouse takes it from there, so Ctrl+F works without a click, under an Arabic layout too.
TEST_F(IndexKeysTest, TheMouseOverTheIndexTakesTheKeyboardFromTheViewThatHoldsTheApp) {
    // Host is not used here, because the shortcuts must sit inside a container that itself holds
    // the focus.
    QWidget window;
    auto* outer = new QVBoxLayout(&window);
    auto* elsewhere = new QWidget(&window);
    elsewhere->setMinimumHeight(40);
    outer->addWidget(elsewhere);
    auto* view = new QWidget(&window);  // as the app's root view: a container that takes the focus
    view->setFocusPolicy(Qt::StrongFocus);
    auto* inView = new QVBoxLayout(view);
    auto* content = new QWidget;
    auto* inner = new QVBoxLayout(content);
    auto* search = new QLineEdit(content);
    auto* table = new QWidget(content);
    table->setMinimumHeight(80);
    inner->addWidget(search);
    inner->addWidget(table);
    auto* shortcuts = new IndexShortcuts(controller, search, content);
    inView->addWidget(shortcuts);
    outer->addWidget(view);
    window.resize(400, 300);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->setFocus();
    // The pointer starts over another widget so that the next move really enters the index.
    QTest::mouseMove(elsewhere, elsewhere->rect().center());
    QTest::mouseMove(shortcuts, shortcuts->rect().center());
    QCoreApplication::processEvents();
    ASSERT_TRUE(QApplication::focusWidget());
    // Under an Arabic layout the F key types ب (U+0628), so the event carries that key code and
    // text. Only the native code still says F, and the shortcut has to be recognised by it.
    testing_support::userKey(QApplication::focusWidget(), Qt::Key(0x0628), Qt::ControlModifier, QStringLiteral("ب"),
                             app::nativeCodeOf(app::PhysicalKey::f));
    EXPECT_TRUE(search->hasFocus());
}
