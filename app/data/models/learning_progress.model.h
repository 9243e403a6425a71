#pragma once
// The learning level of a root and the records in which the service reports progress, history,
// suggestions, overall statistics and heat-map sections, with the small pure functions every
// feature uses to read a level (the ladder, the learned test, the level written when a root is
// opened). No input or output here: LearningService fetches and holds these records.

#include "app/infrastructure/utils/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace app {

// A level: absent (nothing recorded), 0 to 4, or 0.5 (familiar: learned, at the top of the ladder).
using LearningLevel = std::optional<double>;

inline constexpr double kFamiliarLevel = 0.5;

// 0.5 counts as 4; absent as 0; anything else as it is.
double effectiveLadderLevel(LearningLevel level);
// 0 to 3 of the effective level: below 2, below 3, below 4, the rest.
int ladderBucket(LearningLevel level);
// 2 or more, or exactly 0.5.
bool isLearnedProgressLevel(LearningLevel level);
// The level to record when a root is opened: 1.0 for nothing below 1; a learned level (0.5
// included) and any level of 1 or more are kept, since no write may lower a stored level.
double openedRootProgressLevel(LearningLevel currentLevel);
// Text form of the value, "Z" appended when it carries no zone; parsed as ISO-8601 and given in
// local time. Absent, blank or unparsable gives none.
std::optional<QDateTime> parseProgressUtcDateTime(const QJsonValue& value);

struct ProgressSuggestedGroup {
    QString name;
    QStringList unlearnedRoots;

    static ProgressSuggestedGroup fromJson(const QJsonObject& json);
    bool operator==(const ProgressSuggestedGroup&) const = default;
};

struct LearningSuggestions {
    QStringList nextRoots;
    QList<ProgressSuggestedGroup> nextGroups;

    // Reads the object's "suggestions" member.
    static LearningSuggestions fromJson(const QJsonObject& json);
    bool isEmpty() const { return nextRoots.isEmpty() && nextGroups.isEmpty(); }
    bool operator==(const LearningSuggestions&) const = default;
};

struct ProgressLevel {
    std::optional<qint64> id;
    LearningLevel level;
    std::optional<QString> root;
    std::optional<QDateTime> updatedAt;  // local time
    QStringList progressNextRoots;
    QList<ProgressSuggestedGroup> progressNextGroups;

    // Flat, or nested under "progress" (the suggestions always from the outer object).
    static ProgressLevel fromJson(const QJsonObject& json);
    bool operator==(const ProgressLevel&) const = default;
};

struct ProgressHistoryItem {
    std::optional<qint64> id;
    LearningLevel level;
    std::optional<QString> root;
    std::optional<QDateTime> learnedAt;  // local time

    static ProgressHistoryItem fromJson(const QJsonObject& json);
    bool operator==(const ProgressHistoryItem&) const = default;
};

struct ProgressStatsModel {
    double percentage = 0;
    qint64 occurrencesCount = 0;

    static ProgressStatsModel fromJson(const QJsonObject& json);
    bool operator==(const ProgressStatsModel&) const = default;
};

struct RootsHeatmapSectionModel {
    std::optional<qint64> equal;
    std::optional<qint64> greaterThan;
    std::optional<qint64> smallerThan;
    std::optional<bool> isRange;
    std::optional<qint64> rootsCount;
    std::optional<qint64> occurrencesSum;

    static RootsHeatmapSectionModel fromJson(const QJsonObject& json);
    // A request item: the band's bounds, no counts yet.
    static RootsHeatmapSectionModel request(std::optional<qint64> equal, std::optional<qint64> greaterThan,
                                            std::optional<qint64> smallerThan, std::optional<bool> isRange);
    // The bounds that are set, in the order "equal", "greater_than", "smaller_than", "is_range".
    OrderedJsonMembers toRequestJson() const;
    bool operator==(const RootsHeatmapSectionModel&) const = default;
};

// (learned, total) of a group's unlearned roots against any progress entry of the same root.
std::pair<int, int> suggestionProgressCounts(const ProgressSuggestedGroup& group,
                                             const std::optional<QList<ProgressLevel>>& progress);
// learned / total in 0..1; 1.0 for an empty group.
double suggestionProgressRatio(const ProgressSuggestedGroup& group, const std::optional<QList<ProgressLevel>>& progress);
// The recent page (items with an id) first, then held items not among its ids.
QList<ProgressHistoryItem> mergeRecentHistory(const QList<ProgressHistoryItem>& held,
                                              const QList<ProgressHistoryItem>& recent);

}  // namespace app
