/*
 * Converts between Hijri and Gregorian dates by table lookup, with no calendar arithmetic beyond
 * counting days. The table holds the first day of each month as an offset from a fixed Julian day.
 * indexOf turns a year and month into a position in it, and fromGregorian searches the same table
 * for the way back.
 */
#include "platform/calendar/hijri_calendar.h"

#include "platform/time/clock.h"

#include <algorithm>
#include <iterator>

namespace platform::HijriCalendar {

namespace {

#include "platform/calendar/ummalqura_table.inc"

// The table ends with one entry more than it has months, because a month's length is the next
// start minus its own.
constexpr int kTableMonths = int(std::size(kUmmAlQuraMonthStarts)) - 1;
constexpr qint64 kReducedJulianBase = 2400000;
// Months from the table's first month to 1356/1, and past 1500/12.
constexpr int kFirstIndex = (kFirstYear - kUmmAlQuraTableFirstYear) * 12;
// One past the last month in use: 1356 to 1500 is 145 years, so kEndIndex lies 1740 entries after
// kFirstIndex. It may equal kTableMonths, as that entry still exists.
constexpr int kEndIndex = (kLastYear - kUmmAlQuraTableFirstYear + 1) * 12;
static_assert(kFirstIndex >= 0 && kEndIndex <= kTableMonths, "the table must cover 1356 to 1500");

int indexOf(int year, int month) {
    if (!hasMonth(year, month))
        throw HijriRangeError("Hijri month outside 1356/1 to 1500/12: " + std::to_string(year) + "/" + std::to_string(month));
    // 1357/3 lands 12 + 2 = 14 entries after kFirstIndex.
    return (year - kUmmAlQuraTableFirstYear) * 12 + (month - 1);
}

QDate fromReduced(int reduced) { return QDate::fromJulianDay(kReducedJulianBase + reduced); }

}  // namespace

bool hasMonth(int year, int month) { return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12; }

int daysInMonth(int year, int month) {
    const int i = indexOf(year, month);
    return kUmmAlQuraMonthStarts[i + 1] - kUmmAlQuraMonthStarts[i];
}

QDate toGregorian(int year, int month, int day) {
    const int days = daysInMonth(year, month);
    if (day < 1 || day > days)
        throw HijriRangeError("no day " + std::to_string(day) + " in Hijri month " + std::to_string(year) + "/" +
                              std::to_string(month));
    return fromReduced(kUmmAlQuraMonthStarts[indexOf(year, month)] + day - 1);
}

QDate toGregorian(const HijriDate& date) { return toGregorian(date.year, date.month, date.day); }

HijriDate fromGregorian(QDate date) {
    if (!date.isValid()) throw HijriRangeError("invalid Gregorian date");
    const qint64 reduced = date.toJulianDay() - kReducedJulianBase;
    const int* first = kUmmAlQuraMonthStarts + kFirstIndex;
    const int* end = kUmmAlQuraMonthStarts + kEndIndex;  // the start of the month after the range
    // Compared as qint64, so the narrowing to int below happens only for values within the table.
    if (reduced < *first || reduced >= *end)
        throw HijriRangeError("Gregorian date outside the Hijri years 1356 to 1500: " + date.toString(Qt::ISODate).toStdString());
    // The last month that starts on or before the day.
    const int* month = std::upper_bound(first, end, int(reduced)) - 1;
    const int index = int(month - kUmmAlQuraMonthStarts);
    return {kUmmAlQuraTableFirstYear + index / 12, index % 12 + 1, int(reduced - *month) + 1};
}

HijriDate today() { return fromGregorian(Clock::current().now().toLocalTime().date()); }

QDate firstGregorianDay() { return fromReduced(kUmmAlQuraMonthStarts[kFirstIndex]); }
// The entry at kEndIndex starts the month after 1500/12, so one day less is the last day covered.
QDate lastGregorianDay() { return fromReduced(kUmmAlQuraMonthStarts[kEndIndex] - 1); }

}  // namespace platform::HijriCalendar
