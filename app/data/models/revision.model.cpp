/*
 * Converts revision events and the ingest answer between their C++ and JSON forms. An event is
 * created by now, sent through toWire and stored through toJson, which adds the user and the
 * queued time; fromJson restores the stored form. Enumerations pass through fixed text tables and
 * times through one pair of UTC functions, so the wire and stored forms share their spellings and
 * their millisecond precision. Gaps in a stored event become defaults, some of which isSendable
 * then refuses.
 */
#include "app/data/models/revision.model.h"

#include "app/data/models/json_records.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"
#include "platform/time/clock.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUuid>

#include <array>

namespace app {

namespace {

// Pairs an enumeration with its wire texts by position: the enumerator's value is the index. The
// texts must therefore stand in the order in which the enumerators are declared, and N must equal
// their number. Lookup by text is exact, including case.
template <typename E, size_t N>
struct WireTable {
    std::array<const char*, N> texts;
    QString of(E e) const { return QString::fromLatin1(texts[size_t(e)]); }
    std::optional<E> find(const QString& text) const {
        for (size_t i = 0; i < N; ++i)
            if (text == QLatin1String(texts[i])) return E(i);
        return std::nullopt;
    }
};

// For example probeReceptive has the value 2, and the text at index 2 is "probe_receptive".
constexpr WireTable<RevisionEventKind, 8> kKinds{
    {"seed", "exposure", "probe_receptive", "probe_productive", "quiz", "game", "known_check", "undo"}};
constexpr WireTable<RevisionModality, 6> kModalities{{"flip", "typed", "mcq", "game", "swipe", "none"}};
constexpr WireTable<RevisionProbe, 3> kProbes{{"receptive", "productive", "known_check"}};
constexpr WireTable<RevisionLane, 2> kLanes{{"NORMAL", "KNOWN"}};

// A value that is not a string gives none here, the same as text that does not parse, so the
// caller can supply its own default.
std::optional<QDateTime> utcText(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    return parseRevisionUtc(v.toString());
}

// A missing member, null, 1 or "true" all give false; only a JSON true passes.
bool exactlyTrue(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    return v.isBool() && v.toBool();
}

}  // namespace

QString toApi(RevisionEventKind kind) { return kKinds.of(kind); }
QString toApi(RevisionModality modality) { return kModalities.of(modality); }
QString toApi(RevisionProbe probe) { return kProbes.of(probe); }
QString toApi(RevisionLane lane) { return kLanes.of(lane); }

RevisionEventKind revisionEventKindFromApi(const QString& text) {
    return kKinds.find(text).value_or(RevisionEventKind::exposure);
}
RevisionModality revisionModalityFromApi(const QString& text) {
    return kModalities.find(text).value_or(RevisionModality::none);
}
RevisionProbe revisionProbeFromApi(const QString& text) { return kProbes.find(text).value_or(RevisionProbe::receptive); }
RevisionLane revisionLaneFromApi(const std::optional<QString>& text) {
    // An absent lane and an unknown one both end as normal.
    if (!text) return RevisionLane::normal;
    return kLanes.find(text->toUpper()).value_or(RevisionLane::normal);
}

QDateTime revisionUtcMs(std::chrono::system_clock::time_point at) {
    // Floor rather than a plain cast, which would round toward zero: 1.5 ms before the epoch
    // becomes -2, not -1.
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(at).time_since_epoch().count();
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

// A QDateTime already holds whole milliseconds, so this keeps the instant and changes only its
// zone to UTC.
QDateTime revisionUtcMs(const QDateTime& at) { return QDateTime::fromMSecsSinceEpoch(at.toMSecsSinceEpoch(), Qt::UTC); }

// The conversion to UTC is what makes the text end in "Z" whatever zone the argument carries.
QString revisionIsoUtc(const QDateTime& at) { return at.toUTC().toString(Qt::ISODateWithMs); }

std::optional<QDateTime> parseRevisionUtc(const QString& text) {
    // Qt rounds a longer fraction; the stored times are cut to whole milliseconds.
    static const QRegularExpression fraction(QStringLiteral("(\\.\\d{3})\\d+"));
    QString t = text.trimmed();
    // Matches only four or more digits: ".1239" becomes ".123", while ".12" stays as it is.
    t.replace(fraction, QStringLiteral("\\1"));
    // Qt takes text with neither "Z" nor an offset as local time, so such text is shifted when it
    // is converted to UTC below.
    const QDateTime parsed = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!parsed.isValid()) return std::nullopt;
    return revisionUtcMs(parsed);
}

RevisionEvent RevisionEvent::now(RevisionEventKind kind, RevisionModality modality, qint64 rootId,
                                 std::optional<qint64> userId, Options options) {
    // A time given in the options wins over the clock. This one value then serves as the occurred
    // time, the queued time and the moment of the offset, so the three cannot disagree.
    const QDateTime at = revisionUtcMs(options.at ? *options.at : platform::Clock::current().now());
    RevisionEvent e;
    e.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    e.rootId = rootId;
    e.kind = kind;
    e.modality = modality;
    e.grade = options.grade;
    e.targetEventId = options.targetEventId;
    e.occurredAt = at;
    e.queuedAt = at;
    // Uses the device's offset at the event's own moment, so daylight saving follows that date;
    // +05:30 is 19800 seconds and gives 330.
    e.tzOffsetMin = at.toLocalTime().offsetFromUtc() / 60;  // truncated toward zero
    e.userId = userId;
    return e;
}

// A missing grade or target is left out rather than sent as null. The user id and queued time stay
// out because they belong to storage only.
OrderedJsonMembers RevisionEvent::toWire() const {
    OrderedJsonMembers m{{QStringLiteral("id"), id},
                         {QStringLiteral("root_id"), double(rootId)},
                         {QStringLiteral("kind"), toApi(kind)},
                         {QStringLiteral("modality"), toApi(modality)}};
    if (grade) m.append({QStringLiteral("grade"), double(*grade)});
    if (targetEventId) m.append({QStringLiteral("target_event_id"), *targetEventId});
    m.append({QStringLiteral("occurred_at"), revisionIsoUtc(occurredAt)});
    m.append({QStringLiteral("tz_offset_min"), double(tzOffsetMin)});
    return m;
}

// Extends the wire form, so a member added there is stored as well; fromJson must then read it
// too. Unlike the grade, a missing user id is written as null.
OrderedJsonMembers RevisionEvent::toJson() const {
    OrderedJsonMembers m = toWire();
    m.append({QStringLiteral("user_id"), orNull<double>(userId)});
    m.append({QStringLiteral("queued_at"), revisionIsoUtc(queuedAt)});
    return m;
}

RevisionEvent RevisionEvent::fromJson(const QJsonObject& json) {
    RevisionEvent e;
    const QJsonValue occurred = json.value(QStringLiteral("occurred_at"));
    const QJsonValue queued = json.value(QStringLiteral("queued_at"));
    // A missing or unreadable time becomes the epoch itself, which isSendable refuses because it
    // asks for more than 0 ms.
    e.occurredAt = utcText(occurred).value_or(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    // Must follow the occurred time, which stands in when no queued time can be read.
    e.queuedAt = utcText(queued).value_or(e.occurredAt);
    // The empty id, like the root id of 0 below, marks the event as not sendable instead of
    // failing the read.
    e.id = json::optionalString(json, QStringLiteral("id")).value_or(QString());
    e.rootId = optionalTruncated(json, QStringLiteral("root_id")).value_or(0);
    e.kind = revisionEventKindFromApi(json::optionalString(json, QStringLiteral("kind")).value_or(QString()));
    e.modality = revisionModalityFromApi(json::optionalString(json, QStringLiteral("modality")).value_or(QString()));
    e.grade = optionalTruncated(json, QStringLiteral("grade"));
    e.targetEventId = json::optionalString(json, QStringLiteral("target_event_id"));
    e.tzOffsetMin = optionalTruncated(json, QStringLiteral("tz_offset_min")).value_or(0);
    e.userId = optionalTruncated(json, QStringLiteral("user_id"));
    return e;
}

// Turns away what fromJson fills in for a missing id, root id or occurred time. The validity check
// comes before the milliseconds are read, as they mean nothing for an invalid time.
bool RevisionEvent::isSendable() const {
    return !id.isEmpty() && rootId > 0 && occurredAt.isValid() && occurredAt.toMSecsSinceEpoch() > 0;
}

// Id, root id, reason and seq stay unset when absent, but applied and duplicate become false, so
// an outcome that does not say it was applied counts as not applied.
RevisionEventOutcome RevisionEventOutcome::fromJson(const QJsonObject& json) {
    RevisionEventOutcome o;
    o.id = json::optionalString(json, QStringLiteral("id"));
    o.rootId = optionalTruncated(json, QStringLiteral("root_id"));
    o.applied = exactlyTrue(json, QStringLiteral("applied"));
    o.reason = json::optionalString(json, QStringLiteral("reason"));
    o.seq = optionalTruncated(json, QStringLiteral("seq"));
    o.duplicate = exactlyTrue(json, QStringLiteral("duplicate"));
    return o;
}

RevisionCardState RevisionCardState::fromJson(const QJsonObject& json) {
    RevisionCardState c;
    c.rootId = optionalTruncated(json, QStringLiteral("root_id"));
    c.stability = json::optionalDouble(json, QStringLiteral("stability"));
    c.difficulty = json::optionalDouble(json, QStringLiteral("difficulty"));
    // The text is read first and parsed second; if either step gives nothing, the time stays
    // unset.
    if (auto t = json::optionalString(json, QStringLiteral("due_at"))) c.dueAt = parseRevisionUtc(*t);
    if (auto t = json::optionalString(json, QStringLiteral("last_review_at"))) c.lastReviewAt = parseRevisionUtc(*t);
    c.lastGrade = optionalTruncated(json, QStringLiteral("last_grade"));
    // Reps and lapses stay unset when absent, whereas RevisionRoot turns them into 0.
    c.reps = optionalTruncated(json, QStringLiteral("reps"));
    c.lapses = optionalTruncated(json, QStringLiteral("lapses"));
    c.lane = revisionLaneFromApi(json::optionalString(json, QStringLiteral("lane")));
    c.verifiedLevel = json::optionalDouble(json, QStringLiteral("verified_level"));
    c.needsReconfirm = exactlyTrue(json, QStringLiteral("needs_reconfirm"));
    c.deleted = exactlyTrue(json, QStringLiteral("deleted"));
    c.seq = optionalTruncated(json, QStringLiteral("seq"));
    return c;
}

// The two counts are taken as sent and are not derived from the lists, so an absent count stays
// unset even when results are present.
RevisionIngestResponse RevisionIngestResponse::fromJson(const QJsonObject& json) {
    RevisionIngestResponse r;
    r.accepted = optionalTruncated(json, QStringLiteral("accepted"));
    r.duplicates = optionalTruncated(json, QStringLiteral("duplicates"));
    r.results = objectsOf<RevisionEventOutcome>(json.value(QStringLiteral("results")), &RevisionEventOutcome::fromJson);
    r.cards = objectsOf<RevisionCardState>(json.value(QStringLiteral("cards")), &RevisionCardState::fromJson);
    return r;
}

}  // namespace app
