/*
 * Places a count of learned roots in a table of twelve levels. The table is rebuilt for the given
 * root count on each call, and getProgressInfo() looks for the first level whose end has not been
 * reached.
 */
#include "app/data/models/learning_level_progression.model.h"

#include <algorithm>

namespace app {

QList<LearningLevelEntry> LearningLevelProgression::levels(int rootCount) {
    // Stage, size: the first eleven rows are fixed; the twelfth takes what is left.
    static constexpr int kRows[11][2] = {{1, 10}, {1, 20}, {1, 40}, {1, 100}, {2, 100}, {2, 100},
                                         {2, 100}, {2, 200}, {3, 200}, {3, 200}, {3, 300}};
    QList<LearningLevelEntry> out;
    int total = 0;
    for (int i = 0; i < 11; ++i) {
        total += kRows[i][1];
        out.append({kRows[i][0], i + 1, kRows[i][1], total});
    }
    // The fixed rows add up to 1370, so 1642 roots leave 272 here. With fewer than 1370 roots the
    // size is 0 and the end stays at 1370, which keeps the ends from falling.
    out.append({3, 12, std::max(0, rootCount - total), std::max(total, rootCount)});
    return out;
}

QString LearningLevelProgression::levelName(int level) {
    static const char* const kNames[] = {"الأول",  "الثاني", "الثالث", "الرابع", "الخامس",    "السادس",
                                         "السابع", "الثامن", "التاسع", "العاشر", "الحادي عشر", "الثاني عشر"};
    return QString::fromUtf8(kNames[std::clamp(level, 1, 12) - 1]);
}

LevelProgressInfo LearningLevelProgression::getProgressInfo(int learnedCount, int rootCount) {
    const QList<LearningLevelEntry> table = levels(rootCount);
    if (learnedCount <= 0) return {1, table.first().cumulative, 0.0, levelName(1), false};
    // Stays on the last row when the count has reached the end of the table.
    qsizetype row = table.size() - 1;
    for (qsizetype i = 0; i < table.size(); ++i) {
        // Strictly greater, so reaching an end moves on: 10 learned roots are level 2 with
        // fraction 0.
        if (table[i].cumulative > learnedCount) {
            row = i;
            break;
        }
    }
    const LearningLevelEntry& entry = table[row];
    const int previous = row == 0 ? 0 : table[row - 1].cumulative;
    const bool top = row == table.size() - 1;
    LevelProgressInfo info;
    info.level = entry.level;
    info.isTop = top;
    info.rootsNeeded = top ? 0 : entry.cumulative - learnedCount;
    // For 50 learned roots the row is level 3 and previous is 30, so 20 of 40 gives 0.5. An empty
    // last row counts as full and avoids a division by zero.
    info.fraction = entry.size < 1 ? 1.0 : std::clamp(double(learnedCount - previous) / entry.size, 0.0, 1.0);
    info.name = levelName(entry.level);
    return info;
}

}  // namespace app
