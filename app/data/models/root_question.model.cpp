/*
 * Reads the choice, question, next-question and answer records out of the service's JSON. Each
 * fromJson takes its fields through the offline_json helpers. Both replies pass their nested
 * question to questionAt, which hands it to RootQuestion::fromJson, so a bad nested question makes
 * the whole reply throw. Date-times are checked and then dropped.
 */
#include "app/data/models/root_question.model.h"

#include "app/infrastructure/helpers/offline_json.h"

#include <QDateTime>

namespace app {

namespace {

QString textAt(const QJsonObject& o, const char* key) {
    const QString k = QString::fromLatin1(key);
    return offline_json::present(o, k) ? offline_json::textOf(o.value(k)) : QString();
}

// Read to check it and not kept: a present value must be a date-time text.
void checkDateTime(const QJsonObject& o, const char* key) {
    const QString k = QString::fromLatin1(key);
    if (!offline_json::present(o, k)) return;
    const QJsonValue v = o.value(k);
    // The type is tested first, so a number is refused without being parsed; a text that is not an
    // ISO date-time, such as "yesterday", throws too.
    if (!v.isString() || !QDateTime::fromString(v.toString(), Qt::ISODateWithMs).isValid())
        throw OfflineTypeError(k + QStringLiteral(": expected a date-time"));
}

// Gives none for an absent key, null or any other value that is not an object. An object is parsed
// in full, so one without an "id" throws instead of becoming none.
std::optional<RootQuestion> questionAt(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QString::fromLatin1(key));
    return v.isObject() ? std::optional<RootQuestion>(RootQuestion::fromJson(v.toObject())) : std::nullopt;
}

}  // namespace

RootQuestionChoice RootQuestionChoice::fromJson(const QJsonObject& o) { return {textAt(o, "id"), textAt(o, "text")}; }

RootQuestion RootQuestion::fromJson(const QJsonObject& o) {
    RootQuestion q;
    const auto id = offline_json::optTruncated(o, QStringLiteral("id"));
    if (!id) throw OfflineTypeError(QStringLiteral("id is required"));
    q.id = *id;
    // "root_id" is consulted only when "rootId" is not present; if both are there, "rootId" alone
    // counts.
    q.rootId = offline_json::present(o, QStringLiteral("rootId")) ? offline_json::optTruncated(o, QStringLiteral("rootId"))
                                                    : offline_json::optTruncated(o, QStringLiteral("root_id"));
    q.questionText = textAt(o, "questionText");
    if (auto choices = offline_json::optArray(o, QStringLiteral("choices")))
        for (const QJsonValue& c : *choices)
            if (c.isObject()) q.choices << RootQuestionChoice::fromJson(c.toObject());
    checkDateTime(o, "createdAt");
    return q;
}

RootQuestionNextResponse RootQuestionNextResponse::fromJson(const QJsonObject& o) {
    return RootQuestionNextResponse{questionAt(o, "question")};
}

RootQuestionAnswerResponse RootQuestionAnswerResponse::fromJson(const QJsonObject& o) {
    RootQuestionAnswerResponse r;
    // A reply without the flag counts as not correct.
    r.isCorrect = offline_json::optBool(o, QStringLiteral("isCorrect")).value_or(false);
    if (offline_json::present(o, QStringLiteral("correctChoice"))) r.correctChoice = offline_json::textOf(o.value(QStringLiteral("correctChoice")));
    r.nextQuestion = questionAt(o, "nextQuestion");
    // The numbers are read and dropped, because the record has no fields for them.
    for (const char* key : {"id", "userId", "questionId"}) offline_json::optNumber(o, QString::fromLatin1(key));
    checkDateTime(o, "answeredAt");
    return r;
}

}  // namespace app
