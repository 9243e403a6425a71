// The reader's keys on real widgets offscreen: page keys, the find shortcut by the F key's
// position under any layout, Escape, docked panels keeping their keys, the focus coming back;
// and the pointer layer's presses, taps, long presses and right clicks.
#include "app/presentation/mushaf/controllers/mushaf_find_key_helper.h"
#include "app/presentation/mushaf/controllers/mushaf_gesture_host.h"
#include "app/presentation/mushaf/controllers/mushaf_search.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_shortcuts_host.h"
#include "tests/app/presentation/mushaf/mushaf_controllers_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace app;
using namespace mushaf_testing;

namespace {

// Sends Qt key and mouse events to MushafShortcuts and MushafGestureHost and checks what reaches
// the reader, the search, the docked panel or the recorded callbacks. Key tests build a small
// widget tree around a reader on page 10, and which widget has the focus decides whether a key
// turns the page, edits text or scrolls the panel. Gesture tests need no database, just a plain
// widget with a word on its left half. Edge scrolling and long presses run on the manual clock, so
// those tests advance it. Find events are built with an explicit scan code, because the shortcut
// goes by key position.
QKeyEvent findKey(Qt::KeyboardModifiers mods, int key = Qt::Key_F, quint32 scanCode = physicalFKeyScanCode(),
                  bool repeat = false, QEvent::Type type = QEvent::KeyPress) {
    return QKeyEvent(type, key, mods, scanCode, scanCode, 0, QString(), repeat);
}

// The registry holds the controllers and the tests keep plain pointers to them, valid until
// TearDown removes them. The field, button and scroll bar belong to the widget tree under
// shortcuts.
class ShortcutsTest : public ReaderControllersTest {
protected:
    void SetUp() override {
        ReaderControllersTest::SetUp();
        auto& registry = platform::Registry::instance();
        // Page 10 is the starting point that the page numbers in the tests count from.
        reader = std::make_shared<MushafController>(shipped->pages, quran.get(),
                                                    QVariant::fromValue(MushafScreenArgs{.target = PageTarget{10}}));
        registry.put(reader);
        attach();
        search = registry.put(std::make_shared<MushafSearchController>(quran.get(), shipped->pages));
        selection = registry.put(std::make_shared<MushafSelectionController>());

        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        field = new QLineEdit;
        layout->addWidget(field);
        auto* area = new QScrollArea;
        auto* list = new QWidget;
        // A list of 3000 pixels in an area 200 high gives the scroll bar a range to move through.
        list->setFixedSize(200, 3000);
        button = new QPushButton(QStringLiteral("row"), list);
        area->setWidget(list);
        area->setFixedHeight(200);
        scrollBar = area->verticalScrollBar();
        panel = new MushafPanel(area);
        layout->addWidget(panel);
        // The first two callbacks report and close the drawer through drawerOpen; the third is
        // left empty.
        shortcuts = std::make_unique<MushafShortcuts>(
            content, MushafShortcutsScaffold{[this] { return drawerOpen; }, [this] { drawerOpen = false; }, {}});
        shortcuts->resize(400, 600);
        shortcuts->show();
        // Focus goes to widgets of the active window, and the tests rely on hasFocus.
        shortcuts->activateWindow();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The widgets go first, while the controllers they work with are still registered.
        shortcuts.reset();
        auto& registry = platform::Registry::instance();
        registry.remove<MushafSelectionController>({}, true);
        registry.remove<MushafSearchController>({}, true);
        registry.remove<MushafController>({}, true);
        ReaderControllersTest::TearDown();
    }
    // sendEvent delivers before it returns, so the accepted flag already tells whether some widget
    // took the key.
    bool send(QWidget* to, QKeyEvent event) {
        QApplication::sendEvent(to, &event);
        return event.isAccepted();
    }
    int page() const { return reader->currentPage().peek(); }

    MushafSearchController* search = nullptr;
    MushafSelectionController* selection = nullptr;
    std::unique_ptr<MushafShortcuts> shortcuts;
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
    QScrollBar* scrollBar = nullptr;
    MushafPanel* panel = nullptr;
    bool drawerOpen = false;
};

}  // namespace

TEST_F(ShortcutsTest, PageKeysMoveTheReaderRightToLeft) {
    EXPECT_TRUE(shortcuts->hasFocus());
    const struct {
        Qt::Key key;
        int want;
    } cases[] = {{Qt::Key_Left, 11}, {Qt::Key_Right, 10}, {Qt::Key_PageDown, 11}, {Qt::Key_PageUp, 10},
                 {Qt::Key_End, 49}, {Qt::Key_Home, 2}};
    // The cases form one sequence, each starting where the last one ended: Left goes from 10 to 11
    // and Right back to 10. End and Home then lead to 49 and 2, the last and first pages of the
    // surah that page 10 lies in.
    for (const auto& c : cases) {
        QTest::keyClick(shortcuts.get(), c.key);
        settle([&] { return page() == c.want; });  // a verse's page is looked up first
        EXPECT_EQ(page(), c.want) << c.key;
    }
    QTest::keyClick(shortcuts.get(), Qt::Key_Left, Qt::ShiftModifier);  // single keys take no modifier
    // Still on 2, where Home left it; a Left that ignored Shift would have given 3.
    EXPECT_EQ(page(), 2);
}

TEST_F(ShortcutsTest, HoldingArrowLeftStopsAtTheLastPage) {
    reader->onPageChanged(603);
    // The first press moves from 603 to 604. The four after it are marked as auto-repeats, as when
    // the key is held, and must not go past the end.
    for (int i = 0; i < 5; ++i)
        send(shortcuts.get(), QKeyEvent(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, QString(), /*autorep=*/i > 0));
    EXPECT_EQ(page(), 604);
}

TEST_F(ShortcutsTest, TheFindKeyIsThePhysicalFUnderAnyLayout) {
    const struct {
        Qt::KeyboardModifiers mods;
        int key;
        bool repeat;
        bool opens;
    } cases[] = {
        {Qt::ControlModifier, Qt::Key_F, false, true},
        {Qt::MetaModifier, Qt::Key_F, false, true},
        {Qt::ControlModifier, 0x0628, false, true},  // an Arabic layout types "ب" there
        {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F, false, false},
        {Qt::ControlModifier | Qt::AltModifier, Qt::Key_F, false, false},
        {Qt::NoModifier, Qt::Key_F, false, false},
        {Qt::ControlModifier, Qt::Key_F, true, false},  // held: opens once, not per repeat
    };
    for (const auto& c : cases) {
        // An earlier case may have left the search open, which would hide whether this one opens
        // it.
        search->close();
        send(shortcuts.get(), findKey(c.mods, c.key, physicalFKeyScanCode(), c.repeat));
        EXPECT_EQ(search->isOpen.peek(), c.opens) << c.key << " " << int(c.mods);
    }
    // Another key's position typing "f" (a French layout's) is not the find key.
    EXPECT_FALSE(isFindShortcut(findKey(Qt::ControlModifier, Qt::Key_F, physicalFKeyScanCode() + 1)));
    // The same event with the right key, modifier and position, but as a release: only the press
    // counts.
    EXPECT_FALSE(isFindShortcut(findKey(Qt::ControlModifier, Qt::Key_F, physicalFKeyScanCode(), false,
                                        QEvent::KeyRelease)));
    // A synthesized event has no scan code: its key decides.
    EXPECT_TRUE(isFindShortcut(findKey(Qt::ControlModifier, Qt::Key_F, 0)));
}

TEST_F(ShortcutsTest, WithTheQueryFieldFocusedArrowsEditAndEscapeClosesTheSearch) {
    search->open();
    field->setText(QStringLiteral("abc"));
    field->setFocus();
    EXPECT_FALSE(shortcuts->canNavigate());
    QTest::keyClick(field, Qt::Key_Left);
    EXPECT_EQ(page(), 10);
    // setText leaves the cursor at the end, position 3, so one Left in the field gives 2.
    EXPECT_EQ(field->cursorPosition(), 2);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(search->isOpen.peek());
    // The field keeps the focus: arrows still edit it.
    QTest::keyClick(field, Qt::Key_Left);
    // Closing the search does not give the arrows back to the reader; the focus has to leave the
    // field for that.
    EXPECT_EQ(page(), 10);
}

TEST_F(ShortcutsTest, EscapeClosesTheDrawerFirstAndDoesNothingWhenNothingIsOpen) {
    // With nothing to close, Escape stays unaccepted, so others may still handle it.
    EXPECT_FALSE(send(shortcuts.get(), QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier)));
    drawerOpen = true;
    search->open();
    // One press closes one layer: the drawer now, the search with the next press.
    EXPECT_TRUE(send(shortcuts.get(), QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier)));
    EXPECT_FALSE(drawerOpen);
    EXPECT_TRUE(search->isOpen.peek());
    EXPECT_TRUE(send(shortcuts.get(), QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier)));
    EXPECT_FALSE(search->isOpen.peek());
    QTest::keyClick(shortcuts.get(), Qt::Key_Left);  // the reader kept the focus
    EXPECT_EQ(page(), 11);
}

TEST_F(ShortcutsTest, ADockedPanelKeepsThePageKeysAndScrollsToItsEnds) {
    // Starting from the bottom makes the scroll caused by Home visible.
    scrollBar->setValue(scrollBar->maximum());
    button->setFocus();
    // The button sits inside the panel, and focus on such a descendant counts as the panel's.
    EXPECT_TRUE(MushafPanel::holdsFocus());
    QTest::keyClick(button, Qt::Key_Left);
    EXPECT_EQ(page(), 10);
    QTest::keyClick(button, Qt::Key_Home);
    EXPECT_EQ(page(), 10);
    clock.advance(MushafPanel::kEdgeScrollMs / 2);
    // Halfway through the duration the bar is still above 0, so the panel glides to its end and
    // does not jump.
    EXPECT_GT(scrollBar->value(), 0);
    // One and a half durations have now passed, more than the scroll needs, so it must have
    // arrived.
    clock.advance(MushafPanel::kEdgeScrollMs);
    EXPECT_EQ(scrollBar->value(), 0);
    QTest::keyClick(button, Qt::Key_End);
    // The extra 32 ms leave room for a last animation step that falls just after the duration.
    clock.advance(MushafPanel::kEdgeScrollMs + 32);
    EXPECT_EQ(scrollBar->value(), scrollBar->maximum());
}

TEST_F(ShortcutsTest, TheReaderTakesTheFocusBackWhenItFallsToNothing) {
    field->setFocus();
    EXPECT_TRUE(field->hasFocus());
    field->clearFocus();
    // Lets queued events run before looking at where the focus went.
    QApplication::processEvents();
    EXPECT_TRUE(shortcuts->hasFocus());
    const int panels = MushafPanel::count();
    // Deleting a child widget also takes it out of its parent, so the tree can still be destroyed
    // later. The panel pointer must not be used after this.
    delete panel;
    EXPECT_EQ(MushafPanel::count(), panels - 1);
}

namespace {

// The callbacks write into the members: presses gets a word key for each press and nullopt when it
// is cleared, words gets the opened words, and taps counts the taps that hit no word.
struct GestureFixture : ::testing::Test {
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    QWidget area;
    QList<std::optional<QString>> presses;
    int taps = 0;
    QStringList words;
    std::unique_ptr<MushafGestureHost> host;

    void SetUp() override {
        area.resize(400, 300);
        // A word on the left half of the area.
        host = std::make_unique<MushafGestureHost>(
            &area, MushafGestureHost::Actions{
                       [](QPointF p) -> std::optional<MushafWordHit> {
                           // Everything from x = 200 on has no word, so (50, 50) hits one and
                           // (300, 50) misses.
                           if (p.x() >= 200) return std::nullopt;
                           MushafWordHit hit;
                           hit.run.wordKey = QStringLiteral("1:1:1");
                           return hit;
                       },
                       [this](const std::optional<MushafWordHit>& h) {
                           presses << (h ? std::optional<QString>(h->run.wordKey) : std::nullopt);
                       },
                       [this] { ++taps; },
                       [this](const MushafWordHit& h) { words << h.run.wordKey; }});
        area.show();
    }
    // The host is given a pointer to area, so it is destroyed while the widget still exists.
    void TearDown() override { host.reset(); }
};

}  // namespace

TEST_F(GestureFixture, APressTintsAndATapOnAWordOpensItWhileATapElsewhereTogglesTheChrome) {
    // Press and release are sent separately so that the tint can be checked while the button is
    // down.
    QTest::mousePress(&area, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(presses, (QList<std::optional<QString>>{QStringLiteral("1:1:1")}));
    QTest::mouseRelease(&area, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(presses.last(), std::nullopt);
    EXPECT_EQ(words, QStringList{"1:1:1"});
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(&area, Qt::LeftButton, {}, QPoint(300, 50));  // away from the words
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(words.size(), 1);
    // A press that slides into a drag opens nothing.
    QTest::mousePress(&area, Qt::LeftButton, {}, QPoint(50, 50));
    // A move of 70 pixels is far over the 18 that a press may wander, so the release counts
    // neither as a word nor as a tap.
    QTest::mouseMove(&area, QPoint(120, 50));
    QTest::mouseRelease(&area, Qt::LeftButton, {}, QPoint(120, 50));
    EXPECT_EQ(words.size(), 1);
    EXPECT_EQ(taps, 1);
}

TEST_F(GestureFixture, SlidingAwayClearsThePressWithoutOpeningAnything) {
    QTest::mousePress(&area, Qt::LeftButton, {}, QPoint(50, 50));
    // 10 pixels each way is about 14.1 from the press point, so the press holds.
    QTest::mouseMove(&area, QPoint(60, 60));  // within 18 pixels
    EXPECT_TRUE(host->pressed().has_value());
    // This is 20 pixels from where the press began but only about 14.1 from the previous position.
    // The distance is therefore measured from the press point, not from move to move.
    QTest::mouseMove(&area, QPoint(50, 70));
    EXPECT_FALSE(host->pressed().has_value());
    EXPECT_EQ(presses.last(), std::nullopt);
    // The long press time passes with the button still down, and the cancelled press must not open
    // the word.
    clock.advance(MushafGestureHost::kLongPressMs);
    QTest::mouseRelease(&area, Qt::LeftButton, {}, QPoint(50, 70));
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(words.isEmpty());
}

TEST_F(GestureFixture, ALongPressOrARightClickOpensTheWordsActions) {
    QTest::mousePress(&area, Qt::LeftButton, {}, QPoint(50, 50));
    // The word opens as soon as the time is up, without waiting for the release, and the press
    // mark is cleared with it.
    clock.advance(MushafGestureHost::kLongPressMs);
    EXPECT_EQ(words, QStringList{"1:1:1"});
    EXPECT_FALSE(host->pressed().has_value());
    QTest::mouseRelease(&area, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(taps, 0);  // a long press is no tap
    QTest::mouseClick(&area, Qt::RightButton, {}, QPoint(40, 40));
    // One entry from the long press and one from the right click; the release in between added
    // none.
    EXPECT_EQ(words.size(), 2);
    EXPECT_EQ(taps, 0);
    QTest::mouseClick(&area, Qt::RightButton, {}, QPoint(300, 40));  // away from words: nothing
    QTest::mousePress(&area, Qt::LeftButton, {}, QPoint(300, 50));
    // A long press with no word under it opens nothing, so the count is still 2 at the end.
    clock.advance(MushafGestureHost::kLongPressMs);
    QTest::mouseRelease(&area, Qt::LeftButton, {}, QPoint(300, 50));
    EXPECT_EQ(words.size(), 2);
}
