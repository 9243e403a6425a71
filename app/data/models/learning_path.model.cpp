/*
 * Reads learning plans, their resolved structure and root batches from the service's JSON, and
 * writes stage selectors back. The readers share small helpers that treat null like an absent
 * member and let a wrong type end the whole reading with an exception. Some members are read only
 * for that check and their result is dropped. A stage read by PlanBlock::fromJson() becomes a
 * PlanBlockSelector through selector(), and selectorsJson() turns a list of those into text.
 */
#include "app/data/models/learning_path.model.h"

#include "app/data/models/json_records.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"

#include <QJsonArray>

#include <algorithm>

namespace app {

namespace {

// Marked noreturn because callers carry on as if the type were right, with no return after the
// call.
[[noreturn]] void wrongType(const QString& key, const QString& expected, const QJsonValue& got) {
    throw ParsingException(key + QStringLiteral(": expected ") + expected + QStringLiteral(", got ") + json::typeName(got));
}

bool missing(const QJsonValue& v) { return v.isNull() || v.isUndefined(); }

// Numbers of these records: an integer or a real, truncated toward zero.
std::optional<qint64> number(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (missing(v)) return std::nullopt;
    if (!v.isDouble()) wrongType(key, QStringLiteral("number"), v);
    return json::boundedInt(v.toDouble(), key);
}

// The fallback covers only an absent or null member; a wrong type still throws.
qint64 numberOr(const QJsonObject& o, const QString& key, qint64 fallback = 0) { return number(o, key).value_or(fallback); }

std::optional<QString> text(const QJsonObject& o, const QString& key) { return json::optionalString(o, key); }

std::optional<bool> flag(const QJsonObject& o, const QString& key) { return json::optionalBool(o, key); }

// A list or missing; anything else fails.
QJsonArray listOrEmpty(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (missing(v)) return {};
    if (!v.isArray()) wrongType(key, QStringLiteral("list"), v);
    return v.toArray();
}

// More lenient than flag(): a value that is not a boolean, such as the text "true" or the number
// 1, counts as false and does not throw.
bool isTrue(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    return v.isBool() && v.toBool();
}

}  // namespace

LearningPathPurpose LearningPathPurposes::fromApi(const std::optional<QString>& text) {
    if (text && text->toUpper() == QLatin1String("REVIEW")) return LearningPathPurpose::review;
    return LearningPathPurpose::learn;
}

QString LearningPathPurposes::toApi(LearningPathPurpose purpose) {
    return purpose == LearningPathPurpose::review ? QStringLiteral("REVIEW") : QStringLiteral("LEARN");
}

BlockSourceType BlockSourceTypes::fromApi(const std::optional<QString>& text) {
    if (text && text->toUpper() == QLatin1String("TOPIC_TYPE")) return BlockSourceType::topicType;
    return BlockSourceType::topic;
}

QString BlockSourceTypes::toApi(BlockSourceType type) {
    return type == BlockSourceType::topicType ? QStringLiteral("TOPIC_TYPE") : QStringLiteral("TOPIC");
}

// Unlike the purpose and source type readers, an unknown text gives none here instead of a
// default.
std::optional<PlanEnrollmentStatus> PlanEnrollmentStatuses::fromApi(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    const QString t = text->toUpper();
    if (t == QLatin1String("ACTIVE")) return PlanEnrollmentStatus::active;
    if (t == QLatin1String("PAUSED")) return PlanEnrollmentStatus::paused;
    if (t == QLatin1String("COMPLETED")) return PlanEnrollmentStatus::completed;
    if (t == QLatin1String("ABANDONED")) return PlanEnrollmentStatus::abandoned;
    return std::nullopt;
}

QString PlanEnrollmentStatuses::toApi(PlanEnrollmentStatus status) {
    switch (status) {
    case PlanEnrollmentStatus::active: return QStringLiteral("ACTIVE");
    case PlanEnrollmentStatus::paused: return QStringLiteral("PAUSED");
    case PlanEnrollmentStatus::completed: return QStringLiteral("COMPLETED");
    case PlanEnrollmentStatus::abandoned: return QStringLiteral("ABANDONED");
    }
    return {};
}

LearningPlan LearningPlan::fromJson(const QJsonObject& outer) {
    const QJsonValue planValue = outer.value(QStringLiteral("plan"));
    // Either sign is enough for an enrolment. With "enrollmentId" but no plan object, the plan's
    // fields are read from the outer object.
    const bool enrolment = planValue.isObject() || outer.contains(QStringLiteral("enrollmentId"));
    const QJsonObject plan = planValue.isObject() ? planValue.toObject() : outer;

    LearningPlan p;
    p.id = numberOr(plan, QStringLiteral("id"));
    p.name = text(plan, QStringLiteral("name")).value_or(QString());
    p.description = text(plan, QStringLiteral("description"));
    p.type = text(plan, QStringLiteral("type")).value_or(QStringLiteral("DEFAULT"));
    p.order = numberOr(plan, QStringLiteral("order"));
    // Looked up on the outer object under three spellings; one that is true is enough.
    p.isPrimary = isTrue(outer, QStringLiteral("isPrimary")) || isTrue(outer, QStringLiteral("is_primary")) ||
                  isTrue(outer, QStringLiteral("primary"));
    p.purpose = LearningPathPurposes::fromApi(text(plan, QStringLiteral("purpose")));
    // Kept optional, so a count that was not sent stays distinct from 0.
    p.dueCount = number(outer, QStringLiteral("dueCount"));

    // Read under the type rule, not kept.
    text(plan, QStringLiteral("status"));
    flag(plan, QStringLiteral("include_remaining"));
    text(plan, QStringLiteral("updated_at"));
    // In the plan form "status" belongs to the plan itself, so the enrolment's state is looked for
    // under another key.
    PlanEnrollmentStatuses::fromApi(text(outer, enrolment ? QStringLiteral("status") : QStringLiteral("enrollment_status")));
    number(outer, QStringLiteral("nextDueInDays"));
    return p;
}

bool LearningPlan::isCustom() const { return type.toUpper() == QLatin1String("CUSTOM"); }

// At most one of rootTopicId() and topicTypeId() has a value, because both read the same refId and
// the source type decides which applies.
std::optional<qint64> PlanBlockSelector::rootTopicId() const {
    return sourceType == BlockSourceType::topic ? std::optional<qint64>(refId) : std::nullopt;
}

std::optional<qint64> PlanBlockSelector::topicTypeId() const {
    return sourceType == BlockSourceType::topicType ? std::optional<qint64>(refId) : std::nullopt;
}

OrderedJsonMembers PlanBlockSelector::toJson() const {
    // Topic 7 gives "TOPIC", 7 and null; topic type 7 gives "TOPIC_TYPE", null and 7.
    return {{QStringLiteral("sourceType"), BlockSourceTypes::toApi(sourceType)},
            {QStringLiteral("rootTopicId"), orNull<double>(rootTopicId())},
            {QStringLiteral("topicTypeId"), orNull<double>(topicTypeId())}};
}

// Mixes the same two fields that equality compares, so equal selectors hash alike while topic 5
// and topic type 5 remain different keys.
size_t qHash(const PlanBlockSelector& selector, size_t seed) noexcept {
    return qHashMulti(seed, int(selector.sourceType), selector.refId);
}

QString selectorsJson(const QList<PlanBlockSelector>& selectors) {
    QList<OrderedJsonMembers> objects;
    objects.reserve(selectors.size());
    for (const PlanBlockSelector& s : selectors) objects.append(s.toJson());
    return writeOrderedJsonArray(objects);
}

PlanBlock PlanBlock::fromJson(const QJsonObject& o) {
    PlanBlock b;
    b.id = number(o, QStringLiteral("id"));
    b.sourceType = BlockSourceTypes::fromApi(text(o, QStringLiteral("sourceType")));
    b.rootTopicId = number(o, QStringLiteral("rootTopicId"));
    b.topicTypeId = number(o, QStringLiteral("topicTypeId"));
    b.title = text(o, QStringLiteral("title")).value_or(QString());
    b.position = numberOr(o, QStringLiteral("position"));
    b.originalRootsCount = numberOr(o, QStringLiteral("originalRootsCount"));
    b.excludedRootsCount = numberOr(o, QStringLiteral("excludedRootsCount"));
    b.effectiveRootsCount = numberOr(o, QStringLiteral("effectiveRootsCount"));
    // A stage is shown unless the service says otherwise.
    b.visibleInJourney = flag(o, QStringLiteral("visibleInJourney")).value_or(true);
    return b;
}

// Id 12 gives "b12"; without an id, topic 4 gives "TOPIC-4", and a stage with no ids at position 3
// gives "TOPIC-p3". The last form changes when the stage moves.
QString PlanBlock::key() const {
    if (id) return QStringLiteral("b") + QString::number(*id);
    const QString wire = BlockSourceTypes::toApi(sourceType);
    if (rootTopicId) return wire + QStringLiteral("-") + QString::number(*rootTopicId);
    if (topicTypeId) return wire + QStringLiteral("-") + QString::number(*topicTypeId);
    return wire + QStringLiteral("-p") + QString::number(position);
}

// None when the id matching the source type is absent, even if the other id is set, so callers
// must handle a stage that cannot be sent back.
std::optional<PlanBlockSelector> PlanBlock::selector() const {
    if (sourceType == BlockSourceType::topicType) {
        if (!topicTypeId) return std::nullopt;
        return PlanBlockSelector::topicType(*topicTypeId);
    }
    if (!rootTopicId) return std::nullopt;
    return PlanBlockSelector::topic(*rootTopicId);
}

PlanRemainingBlock PlanRemainingBlock::fromJson(const QJsonObject& o) {
    PlanRemainingBlock r;
    r.effectiveRootsCount = numberOr(o, QStringLiteral("effectiveRootsCount"));
    // Title and position are read for their type check only.
    text(o, QStringLiteral("title"));
    number(o, QStringLiteral("position"));
    return r;
}

PlanResolvedStructure PlanResolvedStructure::fromJson(const QJsonObject& o) {
    PlanResolvedStructure s;
    s.totalAvailableRoots = numberOr(o, QStringLiteral("totalAvailableRoots"));
    for (const QJsonValue& v : listOrEmpty(o, QStringLiteral("blocks")))
        if (v.isObject()) s.blocks.append(PlanBlock::fromJson(v.toObject()));
    // The stable sort keeps the received order for equal positions, which includes stages sent
    // without one, as they all read as 0.
    std::stable_sort(s.blocks.begin(), s.blocks.end(),
                     [](const PlanBlock& a, const PlanBlock& b) { return a.position < b.position; });
    const QJsonValue remaining = o.value(QStringLiteral("remaining"));
    // A value that is not an object leaves remaining empty without throwing, unlike "blocks",
    // where anything but a list or null fails.
    if (remaining.isObject()) s.remaining = PlanRemainingBlock::fromJson(remaining.toObject());
    s.coveredRootsCount = numberOr(o, QStringLiteral("coveredRootsCount"));
    s.remainingRootsCount = numberOr(o, QStringLiteral("remainingRootsCount"));
    return s;
}

NextRootsBatch NextRootsBatch::fromJson(const QJsonObject& o) {
    NextRootsBatch batch;
    // Entries may be objects with a "root" text or plain texts, mixed freely. Blank or other
    // entries are skipped, and repeated roots are kept.
    for (const QJsonValue& v : listOrEmpty(o, QStringLiteral("roots"))) {
        if (v.isObject()) {
            const QJsonValue root = v.toObject().value(QStringLiteral("root"));
            if (root.isString() && !root.toString().trimmed().isEmpty()) {
                batch.roots.append(root.toString().trimmed());
                continue;
            }
        }
        // An object without a usable root also arrives here and is dropped, since it is not a
        // string.
        if (v.isString() && !v.toString().trimmed().isEmpty()) batch.roots.append(v.toString().trimmed());
    }
    text(o, QStringLiteral("mode"));
    number(o, QStringLiteral("take"));
    const QJsonValue plan = o.value(QStringLiteral("plan"));
    // The plan's members are checked only when it is an object; other values are ignored.
    if (plan.isObject()) {
        number(plan.toObject(), QStringLiteral("id"));
        text(plan.toObject(), QStringLiteral("name"));
    }
    return batch;
}

}  // namespace app
