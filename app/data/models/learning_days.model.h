#pragma once
// How the user's learning spreads over days, in the device's local calendar: roots learned
// today, the streak, learning days, the best day and the days that reached the daily goal.
// Pure functions over progress entries and history items (their times are already local).

#include "app/data/models/learning_progress.model.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>

#include <optional>

namespace app {

// Learned entries updated on today's local calendar day. today is given for tests; none reads
// the current clock.
int countProgressLearnedToday(const std::optional<QList<ProgressLevel>>& progress, std::optional<QDate> today = std::nullopt);
bool isSameLocalCalendarDay(const QDateTime& a, const QDateTime& b);
// Consecutive days with a learned entry, ending today, or yesterday when today has none yet.
int countConsecutiveLearningDays(const QList<ProgressLevel>& progress, std::optional<QDate> today = std::nullopt);

class LearningDays {
public:
    static constexpr int kDailyGoal = 5;

    // History first, then progress; a root counts once per day.
    static LearningDays from(const std::optional<QList<ProgressHistoryItem>>& history, const QList<ProgressLevel>& progress);
    // year * 10000 + month * 100 + day of the date-time's own calendar fields.
    static int dayKey(const QDateTime& dateTime);

    int days() const { return int(countByDay_.size()); }
    int bestDay() const;
    int goalDays() const;
    const QHash<int, int>& countByDay() const { return countByDay_; }

private:
    QHash<int, int> countByDay_;
};

}  // namespace app
