#pragma once
// The Hijri calendar of the Umm al-Qura tables, years 1356 to 1500: month lengths and the
// conversions both ways. It is the app's one source of Hijri dates (ICU's own Umm al-Qura
// calendar differs from the published tables outside 1420–1450 by up to two days). Every date
// outside the range throws HijriRangeError.

#include <QDate>

#include <stdexcept>

namespace platform {

struct HijriDate {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 30
    bool operator==(const HijriDate&) const = default;
};

class HijriRangeError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

namespace HijriCalendar {

inline constexpr int kFirstYear = 1356;
inline constexpr int kLastYear = 1500;

// Whether the month lies inside the table (month 1 to 12, year in range).
bool hasMonth(int year, int month);
// 29 or 30 (the table has one month of 28 days, Sha'ban 1364).
int daysInMonth(int year, int month);
// The Gregorian date of a Hijri date (its weekday is QDate::dayOfWeek).
QDate toGregorian(int year, int month, int day);
QDate toGregorian(const HijriDate& date);
HijriDate fromGregorian(QDate date);
// Today's local date on the process clock, in Hijri.
HijriDate today();
// The first and the last Gregorian day the range covers.
QDate firstGregorianDay();
QDate lastGregorianDay();

}  // namespace HijriCalendar

}  // namespace platform
