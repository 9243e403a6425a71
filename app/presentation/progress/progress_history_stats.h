#pragma once
// The three figures the hero card shows beside the learned-words count, condensed from the
// learning history: distinct roots learned by the end of each of the last six weeks, the roots of
// this week, and the run of consecutive learning days. Weeks begin on Saturday. A plain value,
// computed on the UI thread whenever the history changes and kept nowhere.

#include "app/data/models/learning_progress.model.h"

#include <QDate>
#include <QDateTime>
#include <QList>

namespace app {

struct ProgressHistoryStats {
    static constexpr int kWeeks = 6;

    bool loaded = false;
    QList<int> weeklyTotals;  // empty, or kWeeks entries, oldest first, never decreasing
    int thisWeek = 0;
    int streakDays = 0;

    static ProgressHistoryStats empty(bool loaded = false);
    // Reads the local clock once.
    static ProgressHistoryStats fromItems(const QList<ProgressHistoryItem>& items);
    // The same against a given local "now" (for the benchmark and the day index).
    static ProgressHistoryStats fromItems(const QList<ProgressHistoryItem>& items, const QDateTime& now);

    bool operator==(const ProgressHistoryStats&) const = default;
};

// The Saturday on or before the date: weeks run Saturday to Friday.
QDate progressWeekStart(QDate date);

}  // namespace app
