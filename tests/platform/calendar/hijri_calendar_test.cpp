// The Umm al-Qura conversion against known dates, month lengths, the round trip over the whole
// range, and the errors at both ends.
#include "platform/calendar/hijri_calendar.h"
#include "platform/time/clock.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(HijriCalendarTest, KnownDatesBothWays) {
    struct Case {
        HijriDate hijri;
        QDate gregorian;
        int weekday;  // Qt: Monday 1 … Sunday 7
    };
    const Case cases[] = {
        {{1446, 9, 1}, QDate(2025, 3, 1), 6},   // 1 Ramadan 1446, a Saturday
        {{1447, 1, 1}, QDate(2025, 6, 26), 4},
        {{1452, 1, 1}, QDate(2030, 5, 3), 5},   // ICU's Umm al-Qura calendar says 4 May
        {{1356, 1, 1}, QDate(1937, 3, 14), 7},  // the first day of the range
        {{1445, 10, 1}, QDate(2024, 4, 10), 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HijriCalendar::toGregorian(c.hijri), c.gregorian) << c.hijri.year << "/" << c.hijri.month;
        EXPECT_EQ(c.gregorian.dayOfWeek(), c.weekday);
        EXPECT_EQ(HijriCalendar::fromGregorian(c.gregorian), c.hijri) << c.gregorian.toString(Qt::ISODate).toStdString();
    }
}

TEST(HijriCalendarTest, MonthsHave29Or30DaysAndFollowEachOther) {
    int days = 0;
    for (int y = HijriCalendar::kFirstYear; y <= HijriCalendar::kLastYear; ++y) {
        for (int m = 1; m <= 12; ++m) {
            const int n = HijriCalendar::daysInMonth(y, m);
            // The published table has one 28-day month, Sha'ban 1364; the table is followed as it is.
            if (y == 1364 && m == 8) ASSERT_EQ(n, 28);
            else ASSERT_TRUE(n == 29 || n == 30) << y << "/" << m;
            const QDate first = HijriCalendar::toGregorian(y, m, 1);
            const QDate last = HijriCalendar::toGregorian(y, m, n);
            ASSERT_EQ(first.daysTo(last), n - 1);
            ASSERT_EQ(HijriCalendar::fromGregorian(last), (HijriDate{y, m, n}));
            if (y < HijriCalendar::kLastYear || m < 12) {
                const int ny = m == 12 ? y + 1 : y, nm = m == 12 ? 1 : m + 1;
                ASSERT_EQ(HijriCalendar::toGregorian(ny, nm, 1), last.addDays(1));
            }
            days += n;
        }
    }
    EXPECT_EQ(HijriCalendar::firstGregorianDay().daysTo(HijriCalendar::lastGregorianDay()) + 1, days);
    EXPECT_EQ(HijriCalendar::lastGregorianDay(), QDate(2077, 11, 16));
    EXPECT_EQ(HijriCalendar::daysInMonth(1446, 9), 29);  // Ramadan 1446: 1 March to 29 March 2025
}

TEST(HijriCalendarTest, OutsideTheRangeIsAnError) {
    EXPECT_THROW(HijriCalendar::daysInMonth(1355, 12), HijriRangeError);
    EXPECT_THROW(HijriCalendar::daysInMonth(1501, 1), HijriRangeError);
    EXPECT_THROW(HijriCalendar::daysInMonth(1446, 0), HijriRangeError);
    EXPECT_THROW(HijriCalendar::daysInMonth(1446, 13), HijriRangeError);
    EXPECT_THROW(HijriCalendar::toGregorian(1446, 9, 30), HijriRangeError);  // a 29-day month
    EXPECT_THROW(HijriCalendar::toGregorian(1446, 9, 0), HijriRangeError);
    EXPECT_THROW(HijriCalendar::fromGregorian(QDate(1937, 3, 13)), HijriRangeError);
    EXPECT_THROW(HijriCalendar::fromGregorian(QDate(2077, 11, 17)), HijriRangeError);
    EXPECT_THROW(HijriCalendar::fromGregorian(QDate()), HijriRangeError);
    EXPECT_TRUE(HijriCalendar::hasMonth(1356, 1));
    EXPECT_TRUE(HijriCalendar::hasMonth(1500, 12));
    EXPECT_FALSE(HijriCalendar::hasMonth(1355, 12));
    EXPECT_FALSE(HijriCalendar::hasMonth(1501, 1));
    EXPECT_NO_THROW(HijriCalendar::fromGregorian(QDate(1937, 3, 14)));
    EXPECT_NO_THROW(HijriCalendar::fromGregorian(QDate(2077, 11, 16)));
}

TEST(HijriCalendarTest, TodayFollowsTheProcessClock) {
    // Noon UTC keeps the local date the same in every zone between UTC−11 and UTC+11.
    VirtualClock clock(QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
    ScopedClock scoped(clock);
    const HijriDate today = HijriCalendar::today();
    EXPECT_EQ(today, (HijriDate{1446, 9, 1}));
}
