/*
 * Condenses learning-history items into weekly running totals, this week's count and a day streak.
 * fromItems() skips items without a date or a root, sorts the roots into six week sets or one set
 * for everything earlier, and then merges the sets from the oldest on.
 */
#include "app/presentation/progress/progress_history_stats.h"

#include "platform/time/clock.h"

#include <QSet>
#include <QString>

#include <array>

namespace app {

namespace {

// Saturday 0 … Friday 6.
int _daysSinceSaturday(QDate date) {
    // Qt counts Monday as 1 and Sunday as 7: Saturday gives 7 % 7 = 0, Sunday 8 % 7 = 1 and Friday
    // 6 % 7 = 6.
    return (date.dayOfWeek() - 6 + 7) % 7;
}

QDate _weekStart(QDate date) {
    return date.addDays(-_daysSinceSaturday(date));
}

// Calendar dates only: a day is never 23 or 25 hours long here.
QDate _dateOnly(const QDateTime& instant) {
    return instant.date();
}

}  // namespace

QDate progressWeekStart(QDate date) {
    return _weekStart(date);
}

ProgressHistoryStats ProgressHistoryStats::empty(bool loaded) {
    ProgressHistoryStats stats;
    stats.loaded = loaded;
    return stats;
}

ProgressHistoryStats ProgressHistoryStats::fromItems(const QList<ProgressHistoryItem>& items) {
    return fromItems(items, platform::Clock::current().now().toLocalTime());
}

ProgressHistoryStats ProgressHistoryStats::fromItems(const QList<ProgressHistoryItem>& items, const QDateTime& now) {
    const QDate today = _dateOnly(now);
    const QDate currentWeekStart = _weekStart(today);
    const QDate windowStart = currentWeekStart.addDays(-7 * (kWeeks - 1));

    std::array<QSet<QString>, kWeeks> weeks;
    QSet<QString> earlier;
    QSet<QDate> learningDays;

    for (const ProgressHistoryItem& item : items) {
        if (!item.learnedAt || !item.root || item.root->isEmpty()) continue;
        const QDate day = _dateOnly(item.learnedAt->toLocalTime());
        learningDays.insert(day);
        const QDate itemWeekStart = _weekStart(day);
        if (itemWeekStart < windowStart) {
            earlier.insert(*item.root);
            continue;
        }
        // Whole days between two Saturdays: always a multiple of seven.
        const qint64 weeksAgo = itemWeekStart.daysTo(currentWeekStart) / 7;
        // The last slot is the current week. A date in a later week gives a negative weeksAgo and
        // enters no total.
        if (weeksAgo >= 0 && weeksAgo < kWeeks) weeks[kWeeks - 1 - weeksAgo].insert(*item.root);
    }

    ProgressHistoryStats stats;
    stats.loaded = true;
    // A union rather than a sum: a root learned in two different weeks counts once.
    QSet<QString> running = earlier;
    for (const QSet<QString>& week : weeks) {
        running.unite(week);
        stats.weeklyTotals.append(int(running.size()));
    }
    stats.thisWeek = int(weeks[kWeeks - 1].size());

    // A day with nothing learned so far does not break the streak; counting then starts from
    // yesterday.
    QDate day = learningDays.contains(today) ? today : today.addDays(-1);
    while (learningDays.contains(day)) {
        ++stats.streakDays;
        day = day.addDays(-1);
    }
    return stats;
}

}  // namespace app
