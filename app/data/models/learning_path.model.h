#pragma once
// Learning plans as the service sends them: a plan or the user's enrolment in one, a plan
// resolved into its ordered stages and the closing stage of remaining roots, what a stage takes
// its roots from (also sent back when a plan is created, edited or previewed), and the batch of
// roots to learn next. Readers are strict: a present member of the wrong JSON type fails the
// whole reading, also for members that are read and not kept.

#include "app/infrastructure/utils/ordered_json.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

enum class LearningPathPurpose { learn, review };
enum class BlockSourceType { topic, topicType };
enum class PlanEnrollmentStatus { active, paused, completed, abandoned };

namespace LearningPathPurposes {
// Upper-cased, then compared exactly; anything else (or none) is learn.
LearningPathPurpose fromApi(const std::optional<QString>& text);
// "LEARN" or "REVIEW"
QString toApi(LearningPathPurpose purpose);
}  // namespace LearningPathPurposes

namespace BlockSourceTypes {
BlockSourceType fromApi(const std::optional<QString>& text);
// "TOPIC" or "TOPIC_TYPE"
QString toApi(BlockSourceType type);
}  // namespace BlockSourceTypes

namespace PlanEnrollmentStatuses {
std::optional<PlanEnrollmentStatus> fromApi(const std::optional<QString>& text);
QString toApi(PlanEnrollmentStatus status);
}  // namespace PlanEnrollmentStatuses

struct LearningPlan {
    qint64 id = 0;  // for an enrolment, the plan's id (every operation takes this one)
    QString name;
    std::optional<QString> description;
    QString type = QStringLiteral("DEFAULT");
    qint64 order = 0;
    bool isPrimary = false;
    LearningPathPurpose purpose = LearningPathPurpose::learn;
    std::optional<qint64> dueCount;

    // The plan form, or the enrolment form {"enrollmentId", "status", "plan": {...}, ...}.
    static LearningPlan fromJson(const QJsonObject& json);
    bool isCustom() const;
    bool operator==(const LearningPlan&) const = default;
};

struct PlanBlockSelector {
    BlockSourceType sourceType = BlockSourceType::topic;
    qint64 refId = 0;

    static PlanBlockSelector topic(qint64 rootTopicId) { return {BlockSourceType::topic, rootTopicId}; }
    static PlanBlockSelector topicType(qint64 topicTypeId) { return {BlockSourceType::topicType, topicTypeId}; }
    std::optional<qint64> rootTopicId() const;
    std::optional<qint64> topicTypeId() const;
    // "sourceType", "rootTopicId", "topicTypeId" in this order; the id that does not apply is null.
    OrderedJsonMembers toJson() const;
    bool operator==(const PlanBlockSelector&) const = default;
};
size_t qHash(const PlanBlockSelector& selector, size_t seed = 0) noexcept;
// The wire text of a selector list, in stage order.
QString selectorsJson(const QList<PlanBlockSelector>& selectors);

struct PlanBlock {
    std::optional<qint64> id;
    BlockSourceType sourceType = BlockSourceType::topic;
    std::optional<qint64> rootTopicId;
    std::optional<qint64> topicTypeId;
    QString title;
    qint64 position = 0;
    qint64 originalRootsCount = 0;
    qint64 excludedRootsCount = 0;
    qint64 effectiveRootsCount = 0;  // what every progress figure is measured against
    bool visibleInJourney = true;

    static PlanBlock fromJson(const QJsonObject& json);
    // Stable across reloads: "b<id>", else "<TYPE>-<topic or type id>", else "<TYPE>-p<position>".
    QString key() const;
    // Only the id that matches the source type is consulted.
    std::optional<PlanBlockSelector> selector() const;
    bool operator==(const PlanBlock&) const = default;
};

struct PlanRemainingBlock {
    qint64 effectiveRootsCount = 0;
    static PlanRemainingBlock fromJson(const QJsonObject& json);
    bool operator==(const PlanRemainingBlock&) const = default;
};

struct PlanResolvedStructure {
    qint64 totalAvailableRoots = 0;
    QList<PlanBlock> blocks;  // sorted by position
    std::optional<PlanRemainingBlock> remaining;
    qint64 coveredRootsCount = 0;
    qint64 remainingRootsCount = 0;

    static PlanResolvedStructure fromJson(const QJsonObject& json);
    bool operator==(const PlanResolvedStructure&) const = default;
};

struct NextRootsBatch {
    QStringList roots;  // trimmed, in the order received
    static NextRootsBatch fromJson(const QJsonObject& json);
    bool operator==(const NextRootsBatch&) const = default;
};

}  // namespace app
