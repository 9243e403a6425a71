/*
 * Turns a competition reply into plain values, and holds the value readers that do the checking.
 * Control runs downwards: the competition reads its topics, and each topic reads its progress,
 * last exam and certificate, all through the same readers. The strict readers throw TypeError on a
 * wrong JSON type, while the lenient ones give none. Some keys are read without being kept, so
 * that a wrong type in them still rejects the reply.
 */
#include "app/data/models/competition.model.h"

#include "app/data/models/competition_json.h"
#include "app/data/models/json_records.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"

#include <QJsonArray>

namespace app {

namespace competition_json {

namespace {

// All three parts go in through one arg call, so a "%2" inside a key is not taken for a
// placeholder.
QString fail(const QString& key, const char* expected, const QJsonValue& v) {
    return QStringLiteral("competition: \"%1\" expected %2, got %3").arg(key, QLatin1String(expected), json::typeName(v));
}

// QJsonObject::value gives undefined for an absent key, so both forms of "no value" are caught
// before the type checks.
bool missing(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

}  // namespace

// A quoted number is refused rather than converted: 80 is read, "80" throws. None lets the caller
// tell an absent number from 0.
std::optional<qint64> number(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (missing(v)) return std::nullopt;
    if (!v.isDouble()) throw TypeError(fail(key, "a number", v));
    return json::boundedInt(v.toDouble(), key);
}

// Absent, null and all-blank text give the same empty result, so a caller cannot tell them apart.
QString text(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (missing(v)) return {};
    if (!v.isString()) throw TypeError(fail(key, "text", v));
    return v.toString().trimmed();
}

bool flag(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (missing(v)) return false;
    if (!v.isBool()) throw TypeError(fail(key, "a boolean", v));
    return v.toBool();
}

std::optional<QString> textForm(const QJsonValue& v) {
    if (missing(v)) return std::nullopt;
    return json::textOf(v);
}

// Tries the form with milliseconds first, then plain ISO, then a bare date taken as local
// midnight. In a zone three hours ahead of UTC, "2024-05-01T22:30:00Z" becomes 01:30 on 2 May.
std::optional<QDateTime> date(const QJsonValue& v) {
    const QString t = textForm(v).value_or(QString()).trimmed();
    if (t.isEmpty()) return std::nullopt;
    QDateTime d = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!d.isValid()) d = QDateTime::fromString(t, Qt::ISODate);
    if (!d.isValid()) {
        const QDate day = QDate::fromString(t, Qt::ISODate);
        if (!day.isValid()) return std::nullopt;
        d = QDateTime(day, QTime(0, 0));
    }
    // A zone designator gives an instant; without one the text is local time already.
    if (d.timeSpec() != Qt::LocalTime) d = d.toLocalTime();
    return d;
}

// A value of another type counts as absent here, unlike in the strict readers.
std::optional<QJsonObject> object(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isObject()) return std::nullopt;
    return v.toObject();
}

}  // namespace competition_json

namespace {


QString rootsFail(const QJsonValue& v) {
    return QStringLiteral("competition: \"roots\" expected text elements, got ") + json::typeName(v);
}

}  // namespace

// The braces fill the fields by position, so the order must stay learned, then total. The two are
// not checked against each other.
CompetitionProgress CompetitionProgress::fromJson(const QJsonObject& json) {
    return {competition_json::number(json, QStringLiteral("learned")).value_or(0), competition_json::number(json, QStringLiteral("total")).value_or(0)};
}

CompetitionLastExam CompetitionLastExam::fromJson(const QJsonObject& json) {
    CompetitionLastExam out;
    out.attemptId = competition_json::number(json, QStringLiteral("attemptId")).value_or(0);
    out.mark = competition_json::number(json, QStringLiteral("mark")).value_or(0);
    competition_json::date(json.value(QStringLiteral("answered_at")));
    return out;
}

CompetitionCertificate CompetitionCertificate::fromJson(const QJsonObject& json) {
    CompetitionCertificate out;
    // Read in its text form because the id may come as a number: 17 is kept as "17".
    out.id = competition_json::textForm(json.value(QStringLiteral("id"))).value_or(QString());
    // Checks the types alone; the numbers are not kept.
    for (const char* key : {"userId", "topicId", "attemptId", "mark"}) competition_json::number(json, QLatin1String(key));
    out.name = competition_json::text(json, QStringLiteral("name"));
    out.date = competition_json::date(json.value(QStringLiteral("date")));
    out.receiveNews = competition_json::flag(json, QStringLiteral("receive_news"));
    out.publishAchievements = competition_json::flag(json, QStringLiteral("publish_achievements"));
    return out;
}

CompetitionTopic CompetitionTopic::fromJson(const QJsonObject& json) {
    CompetitionTopic out;
    out.id = competition_json::number(json, QStringLiteral("id")).value_or(0);
    out.topic = competition_json::text(json, QStringLiteral("topic"));
    competition_json::text(json, QStringLiteral("description"));
    const QJsonValue roots = json.value(QStringLiteral("roots"));
    // Anything but an array leaves the roots empty. Within an array, nulls and blank texts are
    // dropped and other non-text elements throw: [" a ", null, ""] gives just "a".
    if (roots.isArray()) {
        for (const QJsonValue& r : roots.toArray()) {
            if (r.isNull()) continue;
            if (!r.isString()) throw TypeError(rootsFail(r));
            const QString root = r.toString().trimmed();
            if (!root.isEmpty()) out.roots << root;
        }
    }
    // Without an object, progress stays at 0 of 0, while the last exam and the certificate stay
    // none, which keeps "no exam yet" apart from a mark of 0.
    if (auto p = competition_json::object(json, QStringLiteral("progress"))) out.progress = CompetitionProgress::fromJson(*p);
    if (auto e = competition_json::object(json, QStringLiteral("last_exam"))) out.lastExam = CompetitionLastExam::fromJson(*e);
    if (auto c = competition_json::object(json, QStringLiteral("certificate"))) out.certificate = CompetitionCertificate::fromJson(*c);
    return out;
}

CompetitionModel CompetitionModel::fromJson(const QJsonObject& json) {
    CompetitionModel out;
    out.topics = objectsOf<CompetitionTopic>(json.value(QStringLiteral("topics")), &CompetitionTopic::fromJson);
    competition_json::number(json, QStringLiteral("id"));
    out.name = competition_json::text(json, QStringLiteral("name"));
    competition_json::text(json, QStringLiteral("description"));
    return out;
}

}  // namespace app
