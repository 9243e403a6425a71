// The boards' trace: which nodes a drag, taps and touches report, when the trace is cleared, and
// that a trace inside a scroll view never scrolls it.
#include "app/presentation/games/shared/trace_gesture.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace app;

namespace {

// Three nodes in a row, 40 wide, 60 apart, centred at x = 30, 90, 150 on y = 30.
std::optional<int> hitRow(QPointF p) {
    // Each node answers within 20 of its centre. With centres 60 apart, that leaves a strip 20
    // wide between neighbours that belongs to none. (60, 30) is 30 from both node 0 and node 1, so
    // it returns nullopt, and the cases below use it as their point in a gap.
    for (int i = 0; i < 3; ++i)
        if (std::hypot(p.x() - (30 + 60 * i), p.y() - 30) <= 20) return i;
    return std::nullopt;
}

// Both callbacks capture this, so a Board has to stay where it was built; a copy or move would
// leave them writing to the old object.
struct Board {
    QWidget widget;
    QList<int> entered;
    int clears = 0;
    TraceGesture* trace;
    Board() {
        widget.resize(200, 60);
        trace = new TraceGesture(&widget, hitRow, [this](int n) { entered << n; }, [this] { ++clears; });
    }
};

// These centres have to match the ones in hitRow, or the cases would press beside the nodes.
QPointF node(int i) { return {30.0 + 60 * i, 30}; }

}  // namespace

TEST(TraceGesture, StepsReportNodesAndClearAsTheBoardsExpect) {
    struct Case {
        const char* name;
        QList<QPointF> points;  // down at the first, moves through the rest, then the end
        QList<int> entered;
        int clears;
    };
    // The expected lists show that a node is reported again when a later point hits it. The wobble
    // by (12, 12) is about 16.97 long, under 18 and inside node 1's radius of 20, so it gives {1,
    // 1} and stays a tap. In the last case (60, 60) is about 42 from node 0, and coming back to
    // the start does not turn the drag into a tap again.
    const QList<Case> cases = {
        {"a drag across the row", {node(0), {60, 30}, node(1), node(2)}, {0, 1, 2}, 1},
        {"a tap on a node keeps the trace", {node(1)}, {1}, 0},
        {"a wobble of 18 or less is still a tap", {node(1), node(1) + QPointF(12, 12)}, {1, 1}, 0},
        {"a press between nodes clears", {{60, 30}}, {}, 1},
        {"a press in a gap dragged onto a node clears at the end", {{60, 30}, node(2)}, {2}, 1},
        {"moving off a node and back still clears", {node(0), {60, 60}, node(0)}, {0, 0}, 1},
    };
    for (const Case& c : cases) {
        Board b;
        b.trace->handleDown(c.points.first());
        EXPECT_TRUE(b.trace->isTracing()) << c.name;
        // The first point already went to handleDown, so a case with one point goes straight to
        // handleEnd.
        for (qsizetype i = 1; i < c.points.size(); ++i) b.trace->handlePoint(c.points.at(i));
        // Read before handleEnd, while the trace is still running; a last point in a gap counts as
        // the pointer too.
        EXPECT_EQ(b.trace->pointer(), c.points.last()) << c.name;
        b.trace->handleEnd();
        EXPECT_FALSE(b.trace->isTracing()) << c.name;
        EXPECT_EQ(b.entered, c.entered) << c.name;
        EXPECT_EQ(b.clears, c.clears) << c.name;
    }
}

TEST(TraceGesture, MouseAndTouchDriveTheSameTrace) {
    {
        Board b;
        b.widget.show();
        QTest::mousePress(&b.widget, Qt::LeftButton, {}, node(0).toPoint());
        EXPECT_TRUE(b.trace->isTracing());
        QTest::mouseMove(&b.widget, node(1).toPoint());
        QTest::mouseMove(&b.widget, node(2).toPoint());
        QTest::mouseRelease(&b.widget, Qt::LeftButton, {}, node(2).toPoint());
        // The release lands where the last move did and adds no second 2.
        EXPECT_EQ(b.entered, (QList<int>{0, 1, 2}));
        EXPECT_EQ(b.clears, 1);
        // The right button traces nothing.
        QTest::mousePress(&b.widget, Qt::RightButton, {}, node(1).toPoint());
        EXPECT_FALSE(b.trace->isTracing());
        // The hand lets go: no button stays held for the tests after this one.
        QTest::mouseRelease(&b.widget, Qt::RightButton, {}, node(1).toPoint());
    }
    {
        Board b;
        b.widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&b.widget));
        // Each touchEvent call below returns a temporary sequence that sends its event when it is
        // destroyed at the end of the statement, so press, move and release arrive as three
        // events. Point id 0 ties them to one finger.
        QPointingDevice* screen = QTest::createTouchDevice();
        QTest::touchEvent(&b.widget, screen).press(0, node(0).toPoint(), &b.widget);
        QTest::touchEvent(&b.widget, screen).move(0, node(1).toPoint(), &b.widget);
        QTest::touchEvent(&b.widget, screen).release(0, node(1).toPoint(), &b.widget);
        EXPECT_EQ(b.entered, (QList<int>{0, 1}));
        EXPECT_EQ(b.clears, 1);
    }
}

TEST(TraceGesture, MappedPointsAndABoardThatHidesMidTrace) {
    Board b;
    // A board drawn 100 to the right of its widget's origin.
    b.trace->toBoard = [](QPointF p) { return p - QPointF(100, 0); };
    b.widget.resize(320, 60);
    b.widget.show();
    QTest::mousePress(&b.widget, Qt::LeftButton, {}, QPoint(130, 30));
    EXPECT_EQ(b.entered, (QList<int>{0}));
    EXPECT_EQ(b.trace->downPosition(), QPointF(30, 30));
    // Hiding ends the trace without a release, and the end is judged as usual: the pointer never
    // left node 0, so it counts as a tap.
    b.widget.hide();
    EXPECT_FALSE(b.trace->isTracing());
    EXPECT_EQ(b.clears, 0);  // a tap on a node that went away keeps its path
    QTest::mouseRelease(&b.widget, Qt::LeftButton, {}, QPoint(130, 30));
}

TEST(TraceGesture, AnEnclosingScrollViewDoesNotTakeTheDrag) {
    QScrollArea scroll;
    auto* content = new QWidget;
    // Content 1200 tall in a view 300 tall gives the scroll bar room to move. Without it the bar
    // would stay at 0 whatever happened to the drag.
    content->setMinimumSize(200, 1200);
    auto* board = new QWidget(content);
    board->setGeometry(0, 0, 200, 60);
    QList<int> entered;
    new TraceGesture(board, hitRow, [&](int n) { entered << n; }, [] {});
    scroll.setWidget(content);
    scroll.resize(220, 300);
    scroll.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll));
    QPointingDevice* screen = QTest::createTouchDevice();
    QTest::touchEvent(&scroll, screen).press(0, node(0).toPoint(), board);
    // Straight down is the direction a scroll view would follow. The point (30, 70) hits no node
    // and lies below the board's 60, yet the trace has to go on so that the next move can report
    // node 1.
    QTest::touchEvent(&scroll, screen).move(0, node(0).toPoint() + QPoint(0, 40), board);
    QTest::touchEvent(&scroll, screen).move(0, node(1).toPoint(), board);
    QTest::touchEvent(&scroll, screen).release(0, node(1).toPoint(), board);
    EXPECT_EQ(entered, (QList<int>{0, 1}));
    EXPECT_EQ(scroll.verticalScrollBar()->value(), 0);
}
