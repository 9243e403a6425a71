#include "platform/time/clock.h"
#include "platform/views/reorderable.h"
#include "platform/views/swipe_dismiss.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace platform;

namespace {

constexpr int kRow = 50;

// A row 50 high with a handle at its end and a button in its middle.
QWidget* makeRow(const QString& name) {
    auto* row = new QWidget;
    row->setObjectName(name);
    row->setFixedHeight(kRow);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = new QPushButton(name, row);
    button->setObjectName(name + "-button");
    layout->addWidget(button, 1);
    auto* handle = new QLabel(QStringLiteral("≡"), row);
    handle->setObjectName(name + "-handle");
    handle->setFixedWidth(30);
    layout->addWidget(handle);
    return row;
}

struct Column {
    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ReorderableColumn* column = new ReorderableColumn(window.get());
    QStringList clicks;

    explicit Column(int n) {
        window->resize(300, 400);
        column->setGeometry(0, 0, 300, n * kRow);
        for (int i = 0; i < n; ++i) {
            QWidget* row = makeRow(QString(QChar('A' + i)));
            column->addItem(row);
            column->setDragHandle(row, row->findChild<QLabel*>());
            QObject::connect(row->findChild<QPushButton*>(), &QPushButton::clicked, column,
                             [this, name = row->objectName()] { clicks << name; });
        }
        window->show();
        QCoreApplication::processEvents();
    }
    QStringList order() const {
        QStringList names;
        for (int i = 0; i < column->count(); ++i) names << column->item(i)->objectName();
        return names;
    }
    // A drag of the pointer from `from` (inside `pressed`) by dy, the moves and the release going
    // to the column, which holds the pointer once a drag runs.
    void moveAndRelease(QWidget* pressed, QPoint from, int dy) {
        const QPoint inColumn = pressed->mapTo(column, from);
        // The first move reaches the pressed widget, which holds the pointer until a drag runs.
        QTest::mouseMove(pressed, from + QPoint(0, dy < 0 ? -8 : 8));
        for (int step = 1; step <= 4; ++step) {
            QTest::mouseMove(column, inColumn + QPoint(0, dy * step / 4));
            clock.advance(16);
        }
        QTest::mouseRelease(column, Qt::LeftButton, {}, inColumn + QPoint(0, dy));
        clock.advance(400);
    }
};

}  // namespace

TEST(ReorderableColumnTest, DragFromHandleReportsTheFinalIndexAfterRemoval) {
    // {which row, how far, expected (old, final), resulting order}
    struct Case {
        int row;
        int dy;
        int from, to;
        QString order;
    } cases[] = {
        {0, 30, 0, 1, "BAC"},   // the first of three below the second
        {0, 110, 0, 2, "BCA"},  // to the end
        {2, -80, 2, 0, "CAB"},  // from the end to the top
        {1, 10, 1, 1, "ABC"},   // not far enough to pass a neighbour
        {0, 400, 0, 2, "BCA"},  // beyond the column's end stays at the end
    };
    for (const Case& c : cases) {
        Column col(3);
        QSignalSpy started(col.column, &ReorderableColumn::dragStarted);
        QSignalSpy reordered(col.column, &ReorderableColumn::reordered);
        QWidget* handle = col.column->item(c.row)->findChild<QLabel*>();
        QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(15, 25));
        col.moveAndRelease(handle, QPoint(15, 25), c.dy);
        ASSERT_EQ(started.count(), 1) << c.order.toStdString();
        ASSERT_EQ(reordered.count(), 1) << c.order.toStdString();
        EXPECT_EQ(reordered[0][0].toInt(), c.from) << c.order.toStdString();
        EXPECT_EQ(reordered[0][1].toInt(), c.to) << c.order.toStdString();
        EXPECT_EQ(col.order().join(""), c.order);
        EXPECT_FALSE(col.column->isDragging());
        // Every row back in its slot, none left parked outside.
        for (int i = 0; i < col.column->count(); ++i) EXPECT_EQ(col.column->item(i)->geometry(), QRect(0, i * kRow, 300, kRow));
        EXPECT_TRUE(col.clicks.isEmpty());
    }
}

TEST(ReorderableColumnTest, LongPressLiftsARowAndMovingItReorders) {
    Column col(3);
    QSignalSpy started(col.column, &ReorderableColumn::dragStarted);
    QSignalSpy reordered(col.column, &ReorderableColumn::reordered);
    QPushButton* body = col.column->item(0)->findChild<QPushButton*>();
    QTest::mousePress(body, Qt::LeftButton, {}, body->rect().center());
    col.clock.advance(ReorderableColumn::kLongPressMs - 10);
    EXPECT_EQ(started.count(), 0);  // not yet
    col.clock.advance(20);
    ASSERT_EQ(started.count(), 1);
    EXPECT_EQ(started[0][0].toInt(), 0);
    EXPECT_TRUE(col.column->isDragging());
    EXPECT_FALSE(body->isDown());  // the lifted row's button lets go
    col.moveAndRelease(body, body->rect().center(), 30);
    ASSERT_EQ(reordered.count(), 1);
    EXPECT_EQ(reordered[0][0].toInt(), 0);
    EXPECT_EQ(reordered[0][1].toInt(), 1);
    EXPECT_EQ(col.order().join(""), "BAC");
    EXPECT_TRUE(col.clicks.isEmpty());  // the release of a drag taps nothing
}

TEST(ReorderableColumnTest, ShortPressesStayTapsAndAMoveCancelsTheLongPress) {
    Column col(3);
    QSignalSpy started(col.column, &ReorderableColumn::dragStarted);
    QPushButton* body = col.column->item(1)->findChild<QPushButton*>();
    QTest::mouseClick(body, Qt::LeftButton, {}, body->rect().center());
    col.clock.advance(1000);
    EXPECT_EQ(col.clicks, QStringList{"B"});
    // A press that travels (a scroll) before the long press fires never lifts the row.
    QTest::mousePress(body, Qt::LeftButton, {}, body->rect().center());
    QTest::mouseMove(body, body->rect().center() + QPoint(0, 20));
    col.clock.advance(1000);
    QTest::mouseRelease(body, Qt::LeftButton, {}, body->rect().center() + QPoint(0, 20));
    EXPECT_EQ(started.count(), 0);
    EXPECT_EQ(col.order().join(""), "ABC");
}

TEST(ReorderableColumnTest, ALongPressOnARowThatMayNotMoveIsReportedAndTapsNothing) {
    Column col(2);
    col.column->setLongPressDrag(false);
    QSignalSpy started(col.column, &ReorderableColumn::dragStarted);
    QSignalSpy longPressed(col.column, &ReorderableColumn::longPressed);
    QPushButton* body = col.column->item(1)->findChild<QPushButton*>();
    QTest::mousePress(body, Qt::LeftButton, {}, body->rect().center());
    col.clock.advance(ReorderableColumn::kLongPressMs + 10);
    QTest::mouseRelease(body, Qt::LeftButton, {}, body->rect().center());
    ASSERT_EQ(longPressed.count(), 1);
    EXPECT_EQ(longPressed[0][0].toInt(), 1);
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(col.clicks.isEmpty());
    // A single row never lifts, even from its handle.
    Column one(1);
    QSignalSpy oneStarted(one.column, &ReorderableColumn::dragStarted);
    QWidget* handle = one.column->item(0)->findChild<QLabel*>();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(15, 25));
    one.moveAndRelease(handle, QPoint(15, 25), 40);
    EXPECT_EQ(oneStarted.count(), 0);
}

TEST(ReorderableColumnTest, OtherRowsMakeRoomWhileARowIsLifted) {
    Column col(3);
    QWidget* handle = col.column->item(0)->findChild<QLabel*>();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(15, 25));
    const QPoint at = handle->mapTo(col.column, QPoint(15, 25));
    QTest::mouseMove(handle, QPoint(15, 35));
    QTest::mouseMove(col.column, at + QPoint(0, 60));
    col.clock.advance(600);
    EXPECT_EQ(col.column->dropIndex(), 1);
    // B moved up into the first slot, C kept the third one; the lifted row is out of the way.
    EXPECT_EQ(col.column->item(1)->y(), 0);
    EXPECT_EQ(col.column->item(2)->y(), 2 * kRow);
    EXPECT_LT(col.column->item(0)->x(), 0);
    QTest::mouseRelease(col.column, Qt::LeftButton, {}, at + QPoint(0, 60));
    col.clock.advance(600);
    EXPECT_EQ(col.order().join(""), "BAC");
}

namespace {

struct Swipe {
    VirtualClock clock;
    ScopedClock scoped{clock};
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPushButton* button = new QPushButton(QStringLiteral("row"));
    SwipeDismissRow* row = new SwipeDismissRow(button, window.get());
    int taps = 0;

    Swipe() {
        window->setLayoutDirection(Qt::RightToLeft);
        window->resize(300, 60);
        row->setGeometry(0, 0, 300, 60);
        QObject::connect(button, &QPushButton::clicked, row, [this] { ++taps; });
        window->show();
        QCoreApplication::processEvents();
    }
    void swipe(int dx) {
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(150, 30));
        for (int step = 1; step <= 4; ++step) QTest::mouseMove(row, QPoint(150 + dx * step / 4, 30));
        QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(150 + dx, 30));
    }
    void run(int ms) {
        for (int t = 0; t < ms; t += 16) {
            clock.advance(16);
            QCoreApplication::processEvents();
        }
    }
};

}  // namespace

TEST(SwipeDismissRowTest, ARefusedConfirmationSpringsTheRowBack) {
    Swipe s;
    QList<SwipeDismissRow::Direction> asked;
    s.row->setConfirm([&asked](SwipeDismissRow::Direction d) -> QCoro::Task<bool> {
        asked << d;
        co_return false;
    });
    QSignalSpy dismissed(s.row, &SwipeDismissRow::dismissed);
    s.swipe(-200);  // leftwards: towards the end in a right-to-left row
    s.run(1500);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], SwipeDismissRow::Direction::startToEnd);
    EXPECT_EQ(dismissed.count(), 0);
    EXPECT_NEAR(s.row->offset(), 0, 0.5);
    EXPECT_EQ(s.button->x(), 0);
    EXPECT_FALSE(s.row->isDismissed());
    EXPECT_EQ(s.taps, 0);
}

TEST(SwipeDismissRowTest, AConfirmedSwipeDismissesInEitherDirection) {
    for (int dx : {200, -200}) {
        Swipe s;
        bool waiting = true;
        s.row->setConfirm([&waiting](SwipeDismissRow::Direction) -> QCoro::Task<bool> {
            // Answers only once the test lets it, as a dialog would.
            while (waiting) co_await Clock::current().delay(16);
            co_return true;
        });
        QSignalSpy dismissed(s.row, &SwipeDismissRow::dismissed);
        s.swipe(dx);
        s.run(400);
        EXPECT_TRUE(s.row->isConfirming());
        EXPECT_NEAR(std::abs(s.row->offset()), 300, 0.5);  // waits outside while asking
        EXPECT_EQ(dismissed.count(), 0);
        waiting = false;
        s.run(100);
        ASSERT_EQ(dismissed.count(), 1) << dx;
        EXPECT_EQ(dismissed[0][0].value<SwipeDismissRow::Direction>(),
                  dx < 0 ? SwipeDismissRow::Direction::startToEnd : SwipeDismissRow::Direction::endToStart);
        EXPECT_TRUE(s.row->isDismissed());
    }
}

TEST(SwipeDismissRowTest, AShortSwipeSpringsBackAndATapStaysATap) {
    Swipe s;
    int asked = 0;
    s.row->setConfirm([&asked](SwipeDismissRow::Direction) -> QCoro::Task<bool> {
        ++asked;
        co_return true;
    });
    s.swipe(-60);  // under the threshold (40 % of 300)
    s.run(1500);
    EXPECT_EQ(asked, 0);
    EXPECT_NEAR(s.row->offset(), 0, 0.5);
    EXPECT_EQ(s.taps, 0);
    QTest::mouseClick(s.button, Qt::LeftButton, {}, QPoint(150, 30));
    EXPECT_EQ(s.taps, 1);
    // A mostly vertical move is a scroll, not a swipe.
    QTest::mousePress(s.button, Qt::LeftButton, {}, QPoint(150, 30));
    QTest::mouseMove(s.button, QPoint(160, 60));
    QTest::mouseRelease(s.button, Qt::LeftButton, {}, QPoint(160, 60));
    EXPECT_FALSE(s.row->isSwiping());
    EXPECT_NEAR(s.row->offset(), 0, 0.5);
}

namespace {

// A row that counts how often the column asks its height.
class CountedRow : public QWidget {
public:
    explicit CountedRow(int height) : height_(height) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override {
        ++asked;
        return height_;
    }
    mutable int asked = 0;

private:
    int height_;
};

}  // namespace

TEST(ReorderableColumnTest, RowsAddedTogetherArePlacedOnceAndAsRowsAddedOneByOne) {
    constexpr int kRows = 30;
    QWidget window;
    window.resize(300, 2000);
    auto* together = new ReorderableColumn(&window);
    auto* oneByOne = new ReorderableColumn(&window);
    together->setGeometry(0, 0, 300, 2000);
    oneByOne->setGeometry(0, 0, 300, 2000);
    together->setSpacing(4);
    oneByOne->setSpacing(4);
    QList<QWidget*> rows;
    for (int i = 0; i < kRows; ++i) {
        // A row made inside the column stays where it was made.
        auto* row = new CountedRow(20 + i);
        row->setParent(together);
        rows << row;
        oneByOne->addItem(new CountedRow(20 + i));
    }
    together->addItems(rows);
    ASSERT_EQ(together->count(), kRows);
    for (int i = 0; i < kRows; ++i) {
        EXPECT_EQ(together->item(i), rows[i]);
        EXPECT_EQ(together->item(i)->parentWidget(), together);
        EXPECT_EQ(together->item(i)->geometry(), oneByOne->item(i)->geometry()) << i;
    }
    // Each row is measured a few times, not once for every row added after it.
    for (QWidget* row : rows) EXPECT_LE(static_cast<CountedRow*>(row)->asked, 4);
    EXPECT_GT(static_cast<CountedRow*>(oneByOne->item(0))->asked, kRows);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(rows.last()->isVisible());
}
