#pragma once
// The twelve learned-roots levels in three stages, and where a count of learned roots stands
// among them. The last level ends at the number of Quranic roots the app's data holds.

#include <QList>
#include <QString>

namespace app {

// The Quranic roots of the built-in roots package (checked against the shipped seed by a test).
inline constexpr int kQuranicRootCount = 1642;

struct LearningLevelEntry {
    int stage = 1;
    int level = 1;
    int size = 0;
    int cumulative = 0;
    bool operator==(const LearningLevelEntry&) const = default;
};

struct LevelProgressInfo {
    int level = 1;
    int rootsNeeded = 0;
    double fraction = 0;
    QString name;
    bool isTop = false;
};

class LearningLevelProgression {
public:
    // The fixed table; its last row holds the roots left up to rootCount.
    static QList<LearningLevelEntry> levels(int rootCount = kQuranicRootCount);
    // "الأول" .. "الثاني عشر"
    static QString levelName(int level);
    static LevelProgressInfo getProgressInfo(int learnedCount, int rootCount = kQuranicRootCount);
};

}  // namespace app
