/*
 * Checks a calendar view that can show a month or a single week, driven through its public calls
 * and through synthetic mouse, paint and accessibility events. A shared fixture builds the view
 * with a range, a focused day and Saturday as the first weekday; the tests then change format,
 * direction or page and compare dates, cell rectangles and signals. The date list from
 * visibleDays() is the common ground: index i stands for row i / 7 and column i % 7 in either
 * reading direction. Animation is off except in the last test, which moves time by hand on a
 * virtual clock.
 */
#include "platform/time/clock.h"
#include "platform/views/month_calendar.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace platform;

namespace {

// Builds a view whose "today" is the last day of the range, not the date of the machine, so
// results don't change with the day the tests run. The focused day is also the selected one, and
// it decides which month or week shows at first.
struct Calendar {
    MonthCalendarView view;
    Calendar(QDate first, QDate last, QDate focused) {
        view.setStartingDayOfWeek(Qt::Saturday);
        view.setRange(first, last);
        view.setCurrentDay(last);
        view.setFocusedDay(focused);
        view.setSelectedDay(focused);
        view.setAnimated(false);
        // Seven columns over 350 pixels make each cell 50 wide. The height is asked for last,
        // after the range and the focused day are set.
        view.resize(7 * 50, view.sizeHint().height());
    }
};

}  // namespace

// The view starts in month format, which the fixture leaves as it is. Three days from November
// lead in (28th to 30th), then 31 of December and one of January: 35 days, so 5 rows.
TEST(MonthCalendarTest, MonthPagesStartOnSaturdayWithNeighbouringDays) {
    // December 2026 begins on a Tuesday and ends on a Thursday.
    Calendar c(QDate(2026, 1, 1), QDate(2026, 12, 16), QDate(2026, 12, 16));
    const QList<QDate> days = c.view.visibleDays();
    ASSERT_EQ(days.size() % 7, 0);
    EXPECT_EQ(days.first(), QDate(2026, 11, 28));  // the Saturday before
    EXPECT_EQ(days.first().dayOfWeek(), Qt::Saturday);
    EXPECT_EQ(days.last(), QDate(2027, 1, 1));  // the Friday after
    EXPECT_EQ(c.view.rowCount(), 5);

    // The week shown is the one that holds the focused day: from Wednesday the 16th back to
    // Saturday the 12th.
    c.view.setFormat(MonthCalendarView::Format::week);
    EXPECT_EQ(c.view.visibleDays().first(), QDate(2026, 12, 12));
    EXPECT_EQ(c.view.visibleDays().size(), 7);
    EXPECT_EQ(c.view.rowCount(), 1);
}

// Saturday is column 0 in both directions; the direction decides the side it is drawn on. At 350
// wide it spans 300 to 350 right to left and starts at 0 left to right. Looking up the day at the
// cell's centre shows that hit testing is mirrored along with the layout.
TEST(MonthCalendarTest, RightToLeftPutsSaturdayAtTheRight) {
    Calendar c(QDate(2026, 1, 1), QDate(2026, 12, 16), QDate(2026, 12, 16));
    c.view.setLayoutDirection(Qt::RightToLeft);
    const QRectF saturday = c.view.cellRect(QDate(2026, 12, 12));
    const QRectF friday = c.view.cellRect(QDate(2026, 12, 18));
    EXPECT_GT(saturday.left(), friday.left());
    EXPECT_DOUBLE_EQ(saturday.right(), c.view.width());
    EXPECT_EQ(c.view.dayAt(saturday.center()), QDate(2026, 12, 12));
    c.view.setLayoutDirection(Qt::LeftToRight);
    EXPECT_DOUBLE_EQ(c.view.cellRect(QDate(2026, 12, 12)).left(), 0);
}

// A page can be turned to when it holds at least one day of the range, even if its first day lies
// outside. From the week of 17 October the one before, 10th to 16th, still holds the 14th to the
// 16th, so going back is allowed; from the week of the 14th the page before ends on the 9th and is
// refused.
TEST(MonthCalendarTest, PagingStopsAtTheRange) {
    struct Case {
        MonthCalendarView::Format format;
        QDate focused;
        bool back, forward;
    };
    const QDate first(2026, 10, 14), last(2026, 12, 16);  // a Wednesday, a Wednesday
    const Case cases[] = {
        {MonthCalendarView::Format::month, QDate(2026, 12, 16), true, false},
        {MonthCalendarView::Format::month, QDate(2026, 11, 3), true, true},
        {MonthCalendarView::Format::month, QDate(2026, 10, 20), false, true},
        {MonthCalendarView::Format::week, QDate(2026, 12, 16), true, false},  // week of Sat 12th holds today
        {MonthCalendarView::Format::week, QDate(2026, 12, 9), true, true},
        {MonthCalendarView::Format::week, QDate(2026, 10, 14), false, true},  // week starts Sat 10th, before first
        {MonthCalendarView::Format::week, QDate(2026, 10, 17), true, true},
    };
    for (const Case& k : cases) {
        // A new view for each case, so that no format or focus carries over from the one before.
        Calendar c(first, last, k.focused);
        c.view.setFormat(k.format);
        EXPECT_EQ(c.view.canPage(-1), k.back) << k.focused.toString().toStdString();
        EXPECT_EQ(c.view.canPage(1), k.forward) << k.focused.toString().toStdString();
    }
    // Paging back into the first month lands on the first day, not on the 1st.
    Calendar c(first, last, QDate(2026, 11, 20));
    // page() tells whether it turned. At the edge it returns false and the focused day stays where
    // it was.
    EXPECT_TRUE(c.view.page(-1));
    EXPECT_EQ(c.view.focusedDay(), first);
    EXPECT_FALSE(c.view.page(-1));
    EXPECT_EQ(c.view.focusedDay(), first);
}

// The range starts on 3 December while the page shows the whole month, so the days on both sides
// of the range are visible and can be hit, but are disabled.
TEST(MonthCalendarTest, TapsSelectEnabledDaysOnly) {
    Calendar c(QDate(2026, 12, 3), QDate(2026, 12, 16), QDate(2026, 12, 16));
    c.view.show();
    QSignalSpy selected(&c.view, &MonthCalendarView::daySelected);
    // Cell rectangles are in the view's own coordinates, so their centre can be used directly as
    // the click position.
    const auto tap = [&](QDate d) { QTest::mouseClick(&c.view, Qt::LeftButton, {}, c.view.cellRect(d).center().toPoint()); };
    tap(QDate(2026, 12, 2));   // before the first day
    tap(QDate(2026, 12, 17));  // after the last
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(c.view.selectedDay(), QDate(2026, 12, 16));
    // An enabled day moves the selection and the focus together and is reported once.
    tap(QDate(2026, 12, 10));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0][0].toDate(), QDate(2026, 12, 10));
    EXPECT_EQ(c.view.selectedDay(), QDate(2026, 12, 10));
    EXPECT_EQ(c.view.focusedDay(), QDate(2026, 12, 10));
}

TEST(MonthCalendarTest, AScreenReaderReadsTheDaysAsATableAWeekARow) {
    Calendar c(QDate(2026, 12, 3), QDate(2026, 12, 16), QDate(2026, 12, 16));
    c.view.setLayoutDirection(Qt::RightToLeft);
    c.view.show();
    QSignalSpy selected(&c.view, &MonthCalendarView::daySelected);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(&c.view);
    // The interfaces are asserted before use, since the lines after this one dereference them.
    ASSERT_TRUE(table && table->tableInterface());
    EXPECT_EQ(table->role(), QAccessible::Table);
    EXPECT_EQ(table->text(QAccessible::Name), QString::fromUtf8("التقويم"));
    EXPECT_EQ(table->tableInterface()->columnCount(), 7);
    EXPECT_EQ(table->tableInterface()->rowCount(), c.view.rowCount());
    const QList<QDate> days = c.view.visibleDays();
    const struct {
        QDate day;
        bool enabled, selected;
    } cases[] = {
        {QDate(2026, 11, 28), false, false},  // the Saturday before: first cell, outside the range
        {QDate(2026, 12, 10), true, false},
        {QDate(2026, 12, 16), true, true},
        {QDate(2026, 12, 17), false, false},
    };
    for (const auto& k : cases) {
        // 28 November is index 0, so 10 December is index 12, row 1 and column 5. These are
        // logical positions: right to left, column 0 is still Saturday, although it is drawn at
        // the right.
        const int i = int(days.indexOf(k.day));
        // indexOf() gives -1 for a day not on the page, which would turn into a negative column
        // below.
        ASSERT_GE(i, 0);
        QAccessibleInterface* cell = table->tableInterface()->cellAt(i / 7, i % 7);
        ASSERT_TRUE(cell && cell->tableCellInterface());
        EXPECT_EQ(cell->role(), QAccessible::Cell);
        EXPECT_EQ(cell->tableCellInterface()->rowIndex(), i / 7);
        EXPECT_EQ(cell->tableCellInterface()->columnIndex(), i % 7);
        EXPECT_EQ(cell->text(QAccessible::Name),
                  QLocale(QLocale::Arabic).toString(k.day, QStringLiteral("dddd d MMMM yyyy")));
        EXPECT_EQ(cell->state().disabled, !k.enabled);
        EXPECT_EQ(cell->state().selected, k.selected);
        // Accessible rectangles are in screen coordinates, so the cell's centre is mapped to
        // global before it is compared.
        EXPECT_TRUE(cell->rect().contains(c.view.mapToGlobal(c.view.cellRect(k.day).center().toPoint())));
        // A disabled day offers no action at all, so assistive tools have nothing to press.
        EXPECT_EQ(cell->actionInterface()->actionNames().isEmpty(), !k.enabled);
    }
    // Pressed, a day is picked as a tap picks it.
    const int tenth = int(days.indexOf(QDate(2026, 12, 10)));
    table->tableInterface()->cellAt(tenth / 7, tenth % 7)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(c.view.selectedDay(), QDate(2026, 12, 10));
    EXPECT_TRUE(table->tableInterface()->cellAt(tenth / 7, tenth % 7)->state().selected);
}

TEST(MonthCalendarTest, PainterGetsTheDayStates) {
    // The range starts in November so that the 30th is enabled and still outside the month shown:
    // the painter is called for it, with the outside state.
    Calendar c(QDate(2026, 11, 1), QDate(2026, 12, 16), QDate(2026, 12, 10));
    QMap<QDate, MonthCalendarView::DayState> seen;
    c.view.setCellPainter([&](QPainter&, const QRectF&, QDate d, MonthCalendarView::DayState s) { seen[d] = s; });
    QImage image(c.view.size(), QImage::Format_ARGB32);
    // render() paints at once into the image, so the map is filled before the checks without the
    // view being shown.
    c.view.render(&image);
    EXPECT_TRUE(seen[QDate(2026, 12, 16)].today);
    EXPECT_TRUE(seen[QDate(2026, 12, 10)].selected);
    EXPECT_TRUE(seen[QDate(2026, 11, 30)].outside);
    EXPECT_FALSE(seen[QDate(2026, 12, 1)].outside);
    // Asked with contains(), because operator[] on the map would insert a default entry for the
    // missing day.
    EXPECT_FALSE(seen.contains(QDate(2026, 12, 17)));  // disabled: the view paints it itself
}

TEST(MonthCalendarTest, SwipesTurnPagesInTheReadingDirection) {
    Calendar c(QDate(2026, 1, 1), QDate(2026, 12, 16), QDate(2026, 10, 15));
    c.view.setLayoutDirection(Qt::RightToLeft);
    c.view.show();
    QSignalSpy pages(&c.view, &MonthCalendarView::pageChanged);
    const QPoint from(c.view.width() / 2, c.view.height() / 2);
    // Presses at the middle, moves by dx in one step and releases there.
    const auto swipe = [&](int dx) {
        QTest::mousePress(&c.view, Qt::LeftButton, {}, from);
        // The move is built by hand so that it carries the left button as held down, together with
        // its global position.
        QMouseEvent move(QEvent::MouseMove, QPointF(from.x() + dx, from.y()), c.view.mapToGlobal(QPointF(from.x() + dx, from.y())),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&c.view, &move);
        QTest::mouseRelease(&c.view, Qt::LeftButton, {}, QPoint(from.x() + dx, from.y()));
    };
    swipe(120);  // right to left pages: dragging right brings the next month
    ASSERT_EQ(pages.count(), 1);
    EXPECT_EQ(c.view.focusedDay(), QDate(2026, 11, 1));
    // Turning back lands on the first of the month, not on the 15th the test began with.
    swipe(-120);
    EXPECT_EQ(c.view.focusedDay(), QDate(2026, 10, 1));
    swipe(20);  // too short
    EXPECT_EQ(pages.count(), 2);
}

TEST(MonthCalendarTest, FormatChangeAnimatesTheHeightOnTheFrameClock) {
    // The clock is installed before the view exists and outlives it, since locals go in reverse
    // order.
    VirtualClock clock;
    ScopedClock scoped{clock};
    Calendar c(QDate(2026, 1, 1), QDate(2026, 12, 16), QDate(2026, 12, 16));
    c.view.setAnimated(true);
    c.view.show();
    const int month = c.view.sizeHint().height();
    c.view.setFormat(MonthCalendarView::Format::week);
    EXPECT_TRUE(c.view.isAnimating());
    // The size hint starts from the old height at the moment of the change, so the layout around
    // the view doesn't jump.
    EXPECT_EQ(c.view.sizeHint().height(), month);
    // Ten steps of 16 ms, 160 ms in all, leave the height between both ends; the 400 ms after that
    // are enough to finish.
    for (int t = 0; t < 160; t += 16) clock.advance(16);
    const int midway = c.view.sizeHint().height();
    EXPECT_LT(midway, month);
    EXPECT_GT(midway, 32 + 48);
    for (int t = 0; t < 400; t += 16) clock.advance(16);
    EXPECT_FALSE(c.view.isAnimating());
    EXPECT_EQ(c.view.sizeHint().height(), 32 + 48);
}
