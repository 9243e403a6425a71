// The lazy list: rows are made as they come near the view, kept by key, measured when no height
// is given, and what the reader sees stays put when rows above it are measured.

#include "platform/views/lazy_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <memory>

using namespace platform;

namespace {

// A row that is as tall as it was asked to be.
class Row : public QWidget {
public:
    explicit Row(int height) : height_(height) {}
    QSize sizeHint() const override { return {100, height_}; }
    int height_;
};

struct Fixture {
    std::unique_ptr<LazyList> list = std::make_unique<LazyList>();
    QList<int> made;
    explicit Fixture(bool exact, int rowHeight = 50) {
        list->setOverscan(0);
        list->setSpacing(10);
        list->setMake([this, rowHeight](int key) {
            made << key;
            auto* w = new Row(rowHeight);
            w->setObjectName(QStringLiteral("row-%1").arg(key));
            return w;
        });
        if (exact) list->setHeight([rowHeight](int, int) { return rowHeight; });
        list->resize(300, 400);
        list->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }
    QList<int> placed() const {
        QList<int> out;
        for (int key : list->rows())
            if (QWidget* w = list->widgetFor(key); w && !w->isHidden()) out << key;
        return out;
    }
};

QList<int> range(int from, int to) {
    QList<int> out;
    for (int i = from; i < to; ++i) out << i;
    return out;
}

}  // namespace

TEST(LazyListTest, MakesOnlyTheRowsInViewAndTheOnesScrolledTo) {
    Fixture f(true);
    f.list->setRows(range(0, 1000));
    // 400 high, rows of 50 and 10 apart: rows 0 to 6 meet the view.
    EXPECT_EQ(f.made, range(0, 7));
    EXPECT_EQ(f.placed(), range(0, 7));
    EXPECT_EQ(f.list->content()->height(), 1000 * 50 + 999 * 10);
    EXPECT_EQ(f.list->rowRect(3), QRect(0, 180, f.list->viewport()->width(), 50));
    f.list->verticalScrollBar()->setValue(600 * 60);
    EXPECT_TRUE(f.list->widgetFor(600));
    EXPECT_FALSE(f.list->widgetFor(500));
    EXPECT_EQ(f.list->widgetFor(600)->geometry().top(), 600 * 60);
    EXPECT_EQ(f.list->rowsInView().first, 600);
    // The rows that left the view are hidden, not made again when they come back.
    EXPECT_TRUE(f.list->widgetFor(0)->isHidden());
    const int before = int(f.made.size());
    f.list->verticalScrollBar()->setValue(0);
    EXPECT_EQ(f.made.size(), before);
    EXPECT_FALSE(f.list->widgetFor(0)->isHidden());
}

TEST(LazyListTest, NewRowsKeepTheWidgetsOfTheirKeys) {
    Fixture f(true);
    f.list->setRows(range(0, 100));
    QWidget* five = f.list->widgetFor(5);
    f.list->setRows({5, 50, 51});
    EXPECT_EQ(f.list->widgetFor(5), five);
    EXPECT_EQ(five->geometry().top(), 0);
    EXPECT_EQ(f.placed(), (QList<int>{5, 50, 51}));
    EXPECT_TRUE(f.list->widgetFor(0)->isHidden());
    f.list->setRows(range(0, 100));
    EXPECT_EQ(f.list->widgetFor(5), five);
    EXPECT_EQ(five->geometry().top(), 5 * 60);
    // A reset starts a new content: every widget goes with the old one.
    const QPointer<QWidget> kept = five;
    f.list->reset(range(0, 3));
    EXPECT_FALSE(kept);
    EXPECT_EQ(f.placed(), range(0, 3));
}

TEST(LazyListTest, RowsWithoutAHeightAreMeasuredOnceMade) {
    Fixture f(false, 80);
    f.list->setEstimate(20);
    f.list->setRows(range(0, 200));
    // Taken for 20 high at first, then measured at 80: the rows that fill the view stand in it.
    EXPECT_EQ(f.placed(), range(0, 5));
    EXPECT_EQ(f.list->rowRect(4).top(), 4 * 90);
    for (int key : f.placed()) EXPECT_EQ(f.list->widgetFor(key)->height(), 80);
    // The rows not yet made are taken for the mean of the measured ones.
    EXPECT_EQ(f.list->content()->height(), 200 * 80 + 199 * 10);
}

TEST(LazyListTest, RowsMeasuredAboveTheViewLeaveItInPlace) {
    Fixture f(false, 80);
    f.list->setEstimate(80);
    f.list->setRows(range(0, 200));
    // Far down, then every row from here up turns out taller than the others.
    f.list->verticalScrollBar()->setValue(100 * 90);
    QWidget* hundred = f.list->widgetFor(100);
    ASSERT_TRUE(hundred);
    const int onScreen = hundred->mapTo(f.list->viewport(), QPoint(0, 0)).y();
    f.list->setMake([](int) { return new Row(200); });
    f.list->setOverscan(300);
    f.list->verticalScrollBar()->setValue(f.list->verticalScrollBar()->value() + 1);
    f.list->verticalScrollBar()->setValue(f.list->verticalScrollBar()->value() - 1);
    // The rows made above it are measured at their own height.
    ASSERT_TRUE(f.list->widgetFor(99));
    EXPECT_EQ(f.list->rowRect(99).height(), 200);
    EXPECT_EQ(f.list->widgetFor(99)->height(), 200);
    EXPECT_EQ(hundred->mapTo(f.list->viewport(), QPoint(0, 0)).y(), onScreen);
}
