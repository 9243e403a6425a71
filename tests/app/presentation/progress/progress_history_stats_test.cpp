/*
 * Feeds hand-made history items and a fixed "now" to the statistics and checks the six weekly
 * totals, this week's count and the day streak. Weeks run from Saturday to Friday, and the last
 * total belongs to the week of "now". The totals are cumulative and count a root once, from its
 * first date, while this week's count and the streak look at the dates of the items themselves.
 * Days are local days, so one test pins the time zone.
 */
#include "app/presentation/progress/progress_history_stats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

using namespace app;

namespace {

// Wednesday 16 December 2026, mid-morning; its week began on Saturday the 12th.
const QDateTime kNow(QDate(2026, 12, 16), QTime(10, 0));

// The date is local time, like "now" in the tests; the level is the same for all items, as the
// cases differ only in root and day.
ProgressHistoryItem item(const QString& root, QDate day, QTime time = QTime(9, 0)) {
    ProgressHistoryItem i;
    i.root = root;
    i.level = 2;
    i.learnedAt = QDateTime(day, time);
    return i;
}

class ScopedTimeZone {
public:
    // The old value is copied first, as setting the variable may invalidate what getenv returned.
    explicit ScopedTimeZone(const char* tz) {
        if (const char* old = std::getenv("TZ")) previous_ = QByteArray(old);
        qputenv("TZ", tz);
        tzset();
    }
    ~ScopedTimeZone() {
        if (previous_) qputenv("TZ", *previous_);
        else qunsetenv("TZ");
        tzset();
    }

private:
    std::optional<QByteArray> previous_;
};

}  // namespace

TEST(ProgressHistoryStatsTest, EmptyValueAndEmptyList) {
    // "Not loaded" and "loaded but empty" are different values: only a list that was really
    // processed yields six zero weeks.
    const ProgressHistoryStats none = ProgressHistoryStats::empty();
    EXPECT_FALSE(none.loaded);
    EXPECT_TRUE(none.weeklyTotals.isEmpty());
    EXPECT_TRUE(ProgressHistoryStats::empty(true).loaded);

    const ProgressHistoryStats stats = ProgressHistoryStats::fromItems({}, kNow);
    EXPECT_TRUE(stats.loaded);
    EXPECT_EQ(stats.weeklyTotals, QList<int>({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(stats.thisWeek, 0);
    EXPECT_EQ(stats.streakDays, 0);
}

TEST(ProgressHistoryStatsTest, WeeklyTotalsAreCumulativeAndCountRootsOnce) {
    const QDate today = kNow.date();
    const QList<ProgressHistoryItem> items = {
        item("كتب", today.addDays(-70)),  // ten weeks ago: "earlier"
        item("كتب", today),               // again this week: still once
        item("علم", today.addDays(-21)),  // three weeks back (week index 2)
        item("علم", today.addDays(-20)),
        item("قرأ", today.addDays(-7)),   // last week
        item("قرأ", today.addDays(-7)),
        item("قرا", today.addDays(-7)),   // another spelling: another root
    };
    const ProgressHistoryStats stats = ProgressHistoryStats::fromItems(items, kNow);
    // The root from ten weeks ago lies before the window and is the base of 1 in the first total.
    // "علم" joins in the third week, the two spellings of the last root in the fifth: 1, 1, 2, 2,
    // 4, 4.
    EXPECT_EQ(stats.weeklyTotals, QList<int>({1, 1, 2, 2, 4, 4}));
    // "كتب" was learned long ago and adds nothing to the last total (4 after 4), yet counts here
    // because it came up again this week.
    EXPECT_EQ(stats.thisWeek, 1);
}

TEST(ProgressHistoryStatsTest, FridayAndSaturdayFallInDifferentWeeks) {
    // Saturday 12 December: this week holds only that day's roots.
    const QDateTime saturday(QDate(2026, 12, 12), QTime(20, 0));
    const QList<ProgressHistoryItem> items = {
        item("كتب", QDate(2026, 12, 11), QTime(23, 59)),  // Friday
        item("علم", QDate(2026, 12, 12), QTime(0, 1)),    // Saturday
    };
    const ProgressHistoryStats stats = ProgressHistoryStats::fromItems(items, saturday);
    EXPECT_EQ(stats.thisWeek, 1);
    // Two minutes apart, but in two weeks: Friday's root enters the fifth total and Saturday's the
    // sixth. The streak takes no notice of the week's edge.
    EXPECT_EQ(stats.weeklyTotals, QList<int>({0, 0, 0, 0, 1, 2}));
    EXPECT_EQ(stats.streakDays, 2);
    // A Friday is the last day of its week and goes back six days; a Saturday is its own start.
    EXPECT_EQ(progressWeekStart(QDate(2026, 12, 11)), QDate(2026, 12, 5));
    EXPECT_EQ(progressWeekStart(QDate(2026, 12, 12)), QDate(2026, 12, 12));
}

TEST(ProgressHistoryStatsTest, LaterDatedItems) {
    const QList<ProgressHistoryItem> items = {
        item("كتب", QDate(2026, 12, 18)),  // Friday of this week
        item("علم", QDate(2026, 12, 19)),  // next week
    };
    const ProgressHistoryStats stats = ProgressHistoryStats::fromItems(items, kNow);
    // The 18th is after "now" but inside its week, so it counts; the 19th opens the next week and
    // is left out of everything.
    EXPECT_EQ(stats.thisWeek, 1);
    EXPECT_EQ(stats.weeklyTotals, QList<int>({0, 0, 0, 0, 0, 1}));
    // Neither today nor yesterday has an item, and later days cannot start a streak.
    EXPECT_EQ(stats.streakDays, 0);
}

TEST(ProgressHistoryStatsTest, StreaksFromTodayOrYesterday) {
    const QDate today = kNow.date();
    struct Case {
        QList<int> daysAgo;
        int streak;
    };
    const Case cases[] = {
        {{1, 2, 3}, 3},     // not today: counted from yesterday
        {{0}, 1},
        {{2}, 0},           // only the day before yesterday
        {{0, 1, 2, 4}, 3},  // a gap ends it
        {{0, 0, 1}, 2},
    };
    for (const Case& c : cases) {
        QList<ProgressHistoryItem> items;
        // The same root on each day: the streak counts days, not roots, and two items on one day
        // are one day.
        for (int d : c.daysAgo) items.append(item("كتب", today.addDays(-d)));
        EXPECT_EQ(ProgressHistoryStats::fromItems(items, kNow).streakDays, c.streak);
    }
}

TEST(ProgressHistoryStatsTest, UndatedAndRootlessItemsAreIgnored) {
    ProgressHistoryItem undated;
    undated.root = QStringLiteral("كتب");
    ProgressHistoryItem rootless = item("x", kNow.date());
    rootless.root.reset();
    ProgressHistoryItem blank = item("", kNow.date());
    // Each item lacks one thing: a date, a root, or any text in the root. The last two are dated
    // today, so if they counted the streak would be 1.
    const ProgressHistoryStats stats = ProgressHistoryStats::fromItems({undated, rootless, blank}, kNow);
    EXPECT_EQ(stats.weeklyTotals, QList<int>({0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(stats.streakDays, 0);
}

TEST(ProgressHistoryStatsTest, WeeksAcrossASummerTimeChange) {
    // Set before any local time below is made, so that all of them are Berlin times.
    ScopedTimeZone berlin("Europe/Berlin");
    // Summer time began on Sunday 29 March 2026. Now: Saturday 4 April, just after midnight.
    const QDateTime now(QDate(2026, 4, 4), QTime(0, 30));
    // 23:30 UTC on Friday 27 March is already Saturday 28 March in Berlin.
    ProgressHistoryItem lateFriday;
    lateFriday.root = QStringLiteral("كتب");
    // One hour ahead of UTC in winter time, this becomes 00:30 on Saturday and so falls in the
    // week before "now".
    lateFriday.learnedAt = QDateTime(QDate(2026, 3, 27), QTime(23, 30), Qt::UTC).toLocalTime();
    const QList<ProgressHistoryItem> items = {
        lateFriday,
        item("علم", QDate(2026, 3, 27), QTime(22, 0)),  // local Friday: two weeks back
        item("قرأ", QDate(2026, 4, 3), QTime(23, 0)),   // Friday before now
        item("نصر", QDate(2026, 4, 4), QTime(0, 10)),
    };
    const ProgressHistoryStats stats = ProgressHistoryStats::fromItems(items, now);
    // The week of 28 March is an hour short. Counting back 7 times 24 hours from Saturday midnight
    // would land at 23:00 on Friday the 27th, one week too early. By calendar days the 27th gives
    // 1, "كتب" and "قرأ" make 3, and today's root 4.
    EXPECT_EQ(stats.weeklyTotals, QList<int>({0, 0, 0, 1, 3, 4}));
    EXPECT_EQ(stats.thisWeek, 1);
    EXPECT_EQ(stats.streakDays, 2);
}
