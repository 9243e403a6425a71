// What the scheduler answers: the statistics, the next batch of roots and one due root.
#include "app/data/models/revision.model.h"

#include "app/data/models/json_records.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"

#include <QJsonArray>

namespace app {

namespace {

// An object member that is not an object reads as empty.
QJsonObject objectOrEmpty(const QJsonObject& json, const QString& key) { return json.value(key).toObject(); }

// Reads each member through optionalDouble and drops the value, so the call matters only for the
// check that this read makes.
void checkNumbers(const QJsonObject& json, std::initializer_list<const char*> keys) {
    for (const char* key : keys) (void)json::optionalDouble(json, QLatin1String(key));
}

}  // namespace

// Walks through the whole answer to check its numbers, then keeps just the two due counts. The
// checks come first, so an answer that fails one yields no statistics at all.
RevisionStats RevisionStats::fromJson(const QJsonObject& json) {
    // Read for their types, not kept.
    const QJsonObject plan = objectOrEmpty(json, QStringLiteral("plan"));
    checkNumbers(plan, {"id"});
    (void)json::optionalString(plan, QStringLiteral("name"));
    checkNumbers(json, {"tzOffsetMin", "cardsInScope", "dueToday", "overdue", "nextDueInDays"});
    checkNumbers(objectOrEmpty(json, QStringLiteral("verified")), {"level2", "level3", "needsReconfirm"});
    const QJsonObject retention = objectOrEmpty(json, QStringLiteral("retention30d"));
    // A missing bucket, or a missing retention object, reads as an empty object, so its three
    // numbers are simply absent.
    for (const char* bucket : {"young", "mature"})
        checkNumbers(objectOrEmpty(retention, QLatin1String(bucket)), {"n", "successes", "rate"});
    // A missing load7d, or one that is not an array, becomes an empty array and skips the loop; in
    // a real array each element is checked.
    for (const QJsonValue& v : json.value(QStringLiteral("load7d")).toArray()) (void)json::toDouble(v, QStringLiteral("load7d"));
    RevisionStats s;
    s.dueNow = optionalTruncated(json, QStringLiteral("dueNow")).value_or(0);
    s.knownDueNow = optionalTruncated(json, QStringLiteral("knownDueNow")).value_or(0);
    return s;
}

// Fills gaps in two ways: id, root, reps and lapses fall back to 0 or empty text, while the other
// numbers and texts stay unset, so a caller can tell an absent stability from a stability of 0.
RevisionRoot RevisionRoot::fromJson(const QJsonObject& json) {
    RevisionRoot r;
    r.id = optionalTruncated(json, QStringLiteral("id")).value_or(0);
    r.root = json::optionalString(json, QStringLiteral("root")).value_or(QString());
    r.occurrencesCount = optionalTruncated(json, QStringLiteral("occurrences_count"));
    r.difficultyIndex = optionalTruncated(json, QStringLiteral("difficulty_index"));
    r.dueOn = json::optionalString(json, QStringLiteral("due_on"));
    const QJsonValue dueAt = json.value(QStringLiteral("due_at"));
    // A due_at that is not a string is passed over, and text that does not parse also leaves the
    // time unset. The due_on above is kept as text and never parsed.
    if (dueAt.isString()) r.dueAt = parseRevisionUtc(dueAt.toString());
    r.lane = revisionLaneFromApi(json::optionalString(json, QStringLiteral("lane")));
    // The lane reader takes an absent value itself, but the probe reader needs a string; the empty
    // one matches no wire text and so gives receptive.
    r.probe = revisionProbeFromApi(json::optionalString(json, QStringLiteral("probe")).value_or(QString()));
    r.stability = json::optionalDouble(json, QStringLiteral("stability"));
    r.difficulty = json::optionalDouble(json, QStringLiteral("difficulty"));
    r.retrievability = json::optionalDouble(json, QStringLiteral("retrievability"));
    r.reps = optionalTruncated(json, QStringLiteral("reps")).value_or(0);
    r.lapses = optionalTruncated(json, QStringLiteral("lapses")).value_or(0);
    r.verifiedLevel = json::optionalDouble(json, QStringLiteral("verified_level"));
    const QJsonValue reconfirm = json.value(QStringLiteral("needs_reconfirm"));
    // Only a JSON true counts; 1 or "true" gives false.
    r.needsReconfirm = reconfirm.isBool() && reconfirm.toBool();
    r.lastSuccessKind = json::optionalString(json, QStringLiteral("last_success_kind"));
    return r;
}

// Returns a list because a QJsonObject sorts its keys and would lose this order. Integers go out
// as doubles, which hold whole numbers exactly up to 2^53. The key names match those fromJson
// reads, so a key changed here must change there too.
OrderedJsonMembers RevisionRoot::toJsonMembers() const {
    return {{QStringLiteral("id"), double(id)},
            {QStringLiteral("root"), root},
            {QStringLiteral("occurrences_count"), orNull<double>(occurrencesCount)},
            {QStringLiteral("difficulty_index"), orNull<double>(difficultyIndex)},
            {QStringLiteral("due_on"), orNull(dueOn)},
            {QStringLiteral("due_at"), dueAt ? QJsonValue(revisionIsoUtc(*dueAt)) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("lane"), toApi(lane)},
            {QStringLiteral("probe"), toApi(probe)},
            {QStringLiteral("stability"), orNull(stability)},
            {QStringLiteral("difficulty"), orNull(difficulty)},
            {QStringLiteral("retrievability"), orNull(retrievability)},
            {QStringLiteral("reps"), double(reps)},
            {QStringLiteral("lapses"), double(lapses)},
            {QStringLiteral("verified_level"), orNull(verifiedLevel)},
            {QStringLiteral("needs_reconfirm"), needsReconfirm},
            {QStringLiteral("last_success_kind"), orNull(lastSuccessKind)}};
}

// Built from the ordered list so that both forms carry the same keys and values; the order itself
// is lost in the QJsonObject.
QJsonObject RevisionRoot::toJson() const {
    QJsonObject out;
    for (const auto& [key, value] : toJsonMembers()) out.insert(key, value);
    return out;
}

// Reads the plan, the roots and then the counts. The roots must come before take and rootsCount,
// whose defaults are the size of that list.
RevisionBatch RevisionBatch::fromJson(const QJsonObject& json) {
    RevisionBatch b;
    const QJsonObject plan = objectOrEmpty(json, QStringLiteral("plan"));
    // Without a plan object both the id and the name stay unset.
    b.planId = optionalTruncated(plan, QStringLiteral("id"));
    b.planName = json::optionalString(plan, QStringLiteral("name"));
    (void)json::optionalString(json, QStringLiteral("mode"));
    checkNumbers(json, {"tzOffsetMin"});
    b.roots = objectsOf<RevisionRoot>(json.value(QStringLiteral("roots")), &RevisionRoot::fromJson);
    // An answer with three roots and no take gives a take of 3; a take that is sent wins, even
    // when it differs from the list.
    b.take = optionalTruncated(json, QStringLiteral("take")).value_or(b.roots.size());
    const QJsonValue backlog = json.value(QStringLiteral("backlog"));
    b.backlog = backlog.isBool() && backlog.toBool();
    b.rootsCount = optionalTruncated(json, QStringLiteral("rootsCount")).value_or(b.roots.size());
    // Unlike rootsCount, the due counts are not derived from the list when absent; they become 0.
    b.dueCount = optionalTruncated(json, QStringLiteral("dueCount")).value_or(0);
    b.overdueCount = optionalTruncated(json, QStringLiteral("overdueCount")).value_or(0);
    b.knownDueCount = optionalTruncated(json, QStringLiteral("knownDueCount")).value_or(0);
    // Stays unset when absent, so that it is not mistaken for 0 days.
    b.nextDueInDays = optionalTruncated(json, QStringLiteral("nextDueInDays"));
    return b;
}

}  // namespace app
