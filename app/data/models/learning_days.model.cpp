/*
 * Derives learning figures from timestamps by reducing each one to its calendar day. The two free
 * counters work on progress entries alone, while LearningDays merges history and progress into one
 * count of distinct roots per day, from which its other figures are read.
 */
#include "app/data/models/learning_days.model.h"

#include "platform/time/clock.h"

#include <QSet>

#include <algorithm>

namespace app {

namespace {

QDate todayOr(std::optional<QDate> today) {
    return today ? *today : platform::Clock::current().now().toLocalTime().date();
}

}  // namespace

int countProgressLearnedToday(const std::optional<QList<ProgressLevel>>& progress, std::optional<QDate> today) {
    if (!progress) return 0;
    const QDate day = todayOr(today);
    int n = 0;
    for (const ProgressLevel& p : *progress)
        if (isLearnedProgressLevel(p.level) && p.updatedAt && p.updatedAt->date() == day) ++n;
    // Counts entries, not distinct roots: two learned entries of one root on this day give 2.
    return n;
}

bool isSameLocalCalendarDay(const QDateTime& a, const QDateTime& b) { return a.date() == b.date(); }

int countConsecutiveLearningDays(const QList<ProgressLevel>& progress, std::optional<QDate> today) {
    QSet<QDate> days;
    for (const ProgressLevel& p : progress)
        if (p.updatedAt && isLearnedProgressLevel(p.level)) days.insert(p.updatedAt->date());
    if (days.isEmpty()) return 0;
    QDate day = todayOr(today);
    // A day still without learning does not break the streak. With learning on the 8th and 9th and
    // today the 10th, counting starts at the 9th and gives 2; with only the 8th it gives 0.
    if (!days.contains(day)) day = day.addDays(-1);
    int streak = 0;
    while (days.contains(day)) {
        ++streak;
        day = day.addDays(-1);
    }
    return streak;
}

int LearningDays::dayKey(const QDateTime& dateTime) {
    const QDate d = dateTime.date();
    // Year 2025, month 3, day 7 gives 20250307, so keys sort by date.
    return d.year() * 10000 + d.month() * 100 + d.day();
}

LearningDays LearningDays::from(const std::optional<QList<ProgressHistoryItem>>& history, const QList<ProgressLevel>& progress) {
    QHash<int, QSet<QString>> roots;
    auto add = [&](const std::optional<QString>& root, const std::optional<QDateTime>& at, LearningLevel level) {
        const QString r = root.value_or(QString()).trimmed();
        if (r.isEmpty() || !at || !isLearnedProgressLevel(level)) return;
        // The set drops a root that history and progress both report for one day; on another day
        // it counts again.
        roots[dayKey(*at)].insert(r);
    };
    if (history)
        for (const ProgressHistoryItem& h : *history) add(h.root, h.learnedAt, h.level);
    for (const ProgressLevel& p : progress) add(p.root, p.updatedAt, p.level);
    LearningDays out;
    for (auto it = roots.cbegin(); it != roots.cend(); ++it) out.countByDay_.insert(it.key(), int(it->size()));
    return out;
}

int LearningDays::bestDay() const {
    int best = 0;
    for (int n : countByDay_) best = std::max(best, n);
    return best;
}

int LearningDays::goalDays() const {
    return int(std::count_if(countByDay_.cbegin(), countByDay_.cend(), [](int n) { return n >= kDailyGoal; }));
}

}  // namespace app
