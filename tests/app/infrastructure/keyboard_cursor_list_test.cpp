/*
 * Drives a keyboard-steered list inside a shown window and checks where its cursor and scroll
 * offset end up. The harness builds the rows, hands the list a config with callbacks, then sends
 * key presses straight to the list. The list moves the shared cursor, and the builder callback
 * records the value it is given and marks the matching row. A cursor of -1 stands for no row.
 * Tests scroll or set the cursor first, press keys, then read the cursor, the offset and the
 * recorded calls.
 */
#include "app/infrastructure/widgets/keyboard_cursor_list.h"
#include "support.h"
#include "tests/platform/navigation/nav_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace app;

namespace {

struct Harness {
    platform::Rx<int> cursor{-1};
    QScrollArea* area = nullptr;
    KeyboardCursorList* list = nullptr;
    QList<KeyboardCursorMarker*> markers;
    QList<int> activated;
    QList<bool> hops;
    // Starts at -2, a value distinct from the cursor's own -1, so a builder that has not run yet
    // can be told from one that ran with no row chosen.
    int shown = -2;
    QWidget window;  // goes first, while everything its rows call back into still exists

    Harness(int rows, int viewport, std::function<int(int)> heightOf, bool fixed) {
        window.setLayoutDirection(Qt::RightToLeft);
        area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* content = new QWidget;
        auto* col = new QVBoxLayout(content);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        for (int i = 0; i < rows; ++i) {
            auto* label = new QLabel(QString("صف %1").arg(i));
            label->setFixedHeight(heightOf(i));
            auto* marker = new KeyboardCursorMarker(label);
            markers << marker;
            col->addWidget(new KeyboardCursorItem(i, marker));
        }
        area->setWidget(content);
        KeyboardCursorList::Config c;
        c.itemCount = rows;
        c.cursor = &cursor;
        // The extent stays unset for rows of unequal height, which leaves the list to measure
        // them. When it is set, row 0 speaks for all rows, so pass fixed only with a constant
        // heightOf.
        if (fixed) c.itemExtent = heightOf(0);
        c.onActivate = [this](int i) { activated << i; };
        c.onHop = [this](bool f) { hops << f; };
        c.builder = [this](int shownCursor) {
            shown = shownCursor;
            // Compares against each marker instead of indexing, so -1 clears them all and an index
            // past the end touches nothing.
            for (int i = 0; i < markers.size(); ++i) markers[i]->setActive(i == shownCursor);
        };
        c.semanticsLabel = "نتائج البحث";
        c.semanticsHint = "تنقّل بالأسهم، و«Enter» يفتح";
        list = new KeyboardCursorList(area, c, &window);
        list->setGeometry(0, 0, 300, viewport);
        window.resize(300, viewport);
        window.show();
        QApplication::setActiveWindow(&window);
        list->setFocus();
        QApplication::processEvents();
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(list, Qt::Key(k), m); }
    int offset() const { return area->verticalScrollBar()->value(); }
    void scrollTo(int v) { area->verticalScrollBar()->setValue(v); }
};

}  // namespace

TEST(KeyboardCursorListTest, FirstKeyLandsOnTheFirstFullyVisibleRow) {
    Harness h(50, 400, [](int) { return 40; }, true);
    h.scrollTo(50);  // row 1 is cut at the top, row 2 is the first whole one
    h.key(Qt::Key_Down);
    EXPECT_EQ(h.cursor.peek(), 2);
    EXPECT_EQ(h.shown, 2);
    EXPECT_TRUE(h.markers[2]->isActive());
    h.cursor = -1;
    // Still at offset 50 the viewport spans 50 to 450: row 10 covers 400 to 440 and fits, row 11
    // covers 440 to 480 and is cut.
    h.key(Qt::Key_Up);
    EXPECT_EQ(h.cursor.peek(), 10);  // the last row whose bottom is inside (410..450 is not)
}

TEST(KeyboardCursorListTest, EndStopsAtTheLastRowAndPagesMoveByWholeRows) {
    Harness h(50, 400, [](int) { return 40; }, true);
    h.key(Qt::Key_End);
    EXPECT_EQ(h.cursor.peek(), 49);
    EXPECT_EQ(h.offset(), 50 * 40 - 400);  // scrolled to the bottom edge
    h.key(Qt::Key_Down);
    EXPECT_EQ(h.cursor.peek(), 49);  // no wrap
    h.key(Qt::Key_Home);
    EXPECT_EQ(h.cursor.peek(), 0);
    EXPECT_EQ(h.offset(), 0);
    // A page is the whole rows that fit less one, 400 / 40 - 1 = 9, so one row stays as context:
    // 0, 9, 18, then back the same way.
    h.key(Qt::Key_PageDown);
    EXPECT_EQ(h.cursor.peek(), 9);
    h.key(Qt::Key_Space);
    EXPECT_EQ(h.cursor.peek(), 18);
    h.key(Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_EQ(h.cursor.peek(), 9);
    h.key(Qt::Key_PageUp);
    EXPECT_EQ(h.cursor.peek(), 0);
}

TEST(KeyboardCursorListTest, SmallViewportPagesByOne) {
    Harness h(20, 60, [](int) { return 40; }, true);
    h.cursor = 3;
    // Here 60 / 40 gives one whole row and less one leaves 0, which would pin the cursor; the step
    // is held at 1, so 3 becomes 4.
    h.key(Qt::Key_PageDown);
    EXPECT_EQ(h.cursor.peek(), 4);
}

TEST(KeyboardCursorListTest, EnterActivatesOnlyARealRowAndSidewaysHopsByDirection) {
    Harness h(10, 400, [](int) { return 40; }, true);
    h.key(Qt::Key_Return);
    EXPECT_TRUE(h.activated.isEmpty());
    h.cursor = 4;
    h.key(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(h.activated, QList<int>{4});
    h.key(Qt::Key_Left);  // right to left: left goes forward
    h.key(Qt::Key_Right);
    EXPECT_EQ(h.hops, (QList<bool>{true, false}));
}

TEST(KeyboardCursorListTest, KeysTypedIntoATextFieldAreNotTaken) {
    Harness h(10, 400, [](int) { return 40; }, true);
    // The field is the list's sibling under the window, so a key it leaves unhandled travels up to
    // the window and not through the list.
    auto* field = new QLineEdit(&h.window);
    field->show();
    field->setFocus();
    QApplication::processEvents();
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_End);
    EXPECT_EQ(h.cursor.peek(), -1);
}

TEST(KeyboardCursorListTest, VariableHeightsRevealTheRow) {
    // Heights cycle through 30, 50 and 70, averaging 50, so 60 rows make 3000 pixels and the
    // largest offset is 2700.
    Harness h(60, 300, [](int i) { return 30 + (i % 3) * 20; }, false);
    h.key(Qt::Key_Down);
    EXPECT_EQ(h.cursor.peek(), 0);
    h.key(Qt::Key_End);
    EXPECT_EQ(h.cursor.peek(), 59);
    EXPECT_EQ(h.offset(), h.area->verticalScrollBar()->maximum());
    h.key(Qt::Key_Home);
    EXPECT_EQ(h.offset(), 0);
    // The page step follows the measured extent: an extent of 50, for example, gives 300 / 50 - 1
    // = 5.
    EXPECT_EQ(h.list->pageStep(), int(300 / h.list->measuredExtent().value()) - 1);
}

TEST(KeyboardCursorListTest, ShrinkingMovesTheCursorAfterTheFrame) {
    Harness h(30, 400, [](int) { return 40; }, true);
    h.cursor = 25;
    h.list->setItemCount(10);
    // The cursor still holds the old index right after the call, so code reading it before the
    // next settle must allow for 25 with a count of 10. Afterwards it is the last row, 10 - 1 = 9,
    // and with no rows it is -1.
    EXPECT_EQ(h.cursor.peek(), 25);
    navtest::settle();
    EXPECT_EQ(h.cursor.peek(), 9);
    h.list->setItemCount(0);
    navtest::settle();
    EXPECT_EQ(h.cursor.peek(), -1);
}
