#pragma once
// Spaced revision: the graded events the app sends to the service's scheduler (with their wire
// and storage forms), the shared enumerations, the ingest answer, and what the scheduler answers
// about the roots due for revision (statistics, the next batch, one due root).

#include "app/infrastructure/utils/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace app {

enum class RevisionEventKind { seed, exposure, probeReceptive, probeProductive, quiz, game, knownCheck, undo };
enum class RevisionModality { flip, typed, mcq, game, swipe, none };
enum class RevisionProbe { receptive, productive, knownCheck };
enum class RevisionLane { normal, known };

QString toApi(RevisionEventKind kind);
QString toApi(RevisionModality modality);
QString toApi(RevisionProbe probe);
QString toApi(RevisionLane lane);
// Exact wire text, else exposure / none / receptive; the lane is matched upper-cased, else normal.
RevisionEventKind revisionEventKindFromApi(const QString& text);
RevisionModality revisionModalityFromApi(const QString& text);
RevisionProbe revisionProbeFromApi(const QString& text);
RevisionLane revisionLaneFromApi(const std::optional<QString>& text);

// UTC, whole milliseconds, earlier millisecond for times before 1970.
QDateTime revisionUtcMs(std::chrono::system_clock::time_point at);
QDateTime revisionUtcMs(const QDateTime& at);
// "YYYY-MM-DDTHH:MM:SS.mmmZ"
QString revisionIsoUtc(const QDateTime& at);
// ISO-8601 text in UTC, fraction cut (not rounded) to milliseconds; none when unparsable.
std::optional<QDateTime> parseRevisionUtc(const QString& text);

struct RevisionEvent {
    QString id;
    qint64 rootId = 0;
    RevisionEventKind kind = RevisionEventKind::exposure;
    RevisionModality modality = RevisionModality::none;
    std::optional<qint64> grade;
    std::optional<QString> targetEventId;
    QDateTime occurredAt;  // UTC, ms
    qint64 tzOffsetMin = 0;
    std::optional<qint64> userId;  // stored only
    QDateTime queuedAt;            // stored only; drives expiry

    struct Options {
        std::optional<QDateTime> at;  // default: now on the platform clock
        std::optional<qint64> grade;
        std::optional<QString> targetEventId;
    };
    // A new event: a version-4 UUID, occurred and queued at `at`, with that moment's offset.
    static RevisionEvent now(RevisionEventKind kind, RevisionModality modality, qint64 rootId,
                             std::optional<qint64> userId, Options options = {});

    OrderedJsonMembers toWire() const;
    // The wire form, then "user_id" and "queued_at".
    OrderedJsonMembers toJson() const;
    // A member of the wrong type throws ParsingException.
    static RevisionEvent fromJson(const QJsonObject& json);
    // A non-empty id, a root id above 0, and an occurred time after the epoch.
    bool isSendable() const;
    bool operator==(const RevisionEvent&) const = default;
};

struct RevisionEventOutcome {
    std::optional<QString> id;
    std::optional<qint64> rootId;
    bool applied = false;
    std::optional<QString> reason;
    std::optional<qint64> seq;
    bool duplicate = false;
    static RevisionEventOutcome fromJson(const QJsonObject& json);
};

struct RevisionCardState {
    std::optional<qint64> rootId;
    std::optional<double> stability;
    std::optional<double> difficulty;
    std::optional<QDateTime> dueAt;
    std::optional<QDateTime> lastReviewAt;
    std::optional<qint64> lastGrade;
    std::optional<qint64> reps;
    std::optional<qint64> lapses;
    RevisionLane lane = RevisionLane::normal;
    std::optional<double> verifiedLevel;
    bool needsReconfirm = false;
    bool deleted = false;
    std::optional<qint64> seq;
    static RevisionCardState fromJson(const QJsonObject& json);
};

struct RevisionIngestResponse {
    std::optional<qint64> accepted;
    std::optional<qint64> duplicates;
    QList<RevisionEventOutcome> results;
    QList<RevisionCardState> cards;
    static RevisionIngestResponse fromJson(const QJsonObject& json);
};

struct RevisionStats {
    qint64 dueNow = 0;
    qint64 knownDueNow = 0;
    static RevisionStats fromJson(const QJsonObject& json);
};

struct RevisionRoot {
    qint64 id = 0;
    QString root;
    std::optional<qint64> occurrencesCount;
    std::optional<qint64> difficultyIndex;
    std::optional<QString> dueOn;
    std::optional<QDateTime> dueAt;  // UTC
    RevisionLane lane = RevisionLane::normal;
    RevisionProbe probe = RevisionProbe::receptive;
    std::optional<double> stability;
    std::optional<double> difficulty;
    std::optional<double> retrievability;
    qint64 reps = 0;
    qint64 lapses = 0;
    std::optional<double> verifiedLevel;
    bool needsReconfirm = false;
    std::optional<QString> lastSuccessKind;

    static RevisionRoot fromJson(const QJsonObject& json);
    // The sixteen keys in order, absent values as null.
    OrderedJsonMembers toJsonMembers() const;
    QJsonObject toJson() const;
    bool operator==(const RevisionRoot&) const = default;
};

struct RevisionBatch {
    std::optional<qint64> planId;
    std::optional<QString> planName;
    qint64 take = 0;
    bool backlog = false;
    qint64 rootsCount = 0;
    qint64 dueCount = 0;
    qint64 overdueCount = 0;
    qint64 knownDueCount = 0;
    std::optional<qint64> nextDueInDays;
    QList<RevisionRoot> roots;
    static RevisionBatch fromJson(const QJsonObject& json);
};

}  // namespace app
