/*
 * Reads the two replies of an exam run, the one that opens an attempt and the one to each answer,
 * and names the phases of the run. Both replies share one question reader, so a question is
 * treated alike whether it opens the exam or follows an answer. Counts fall back to 0, but a
 * question, a message or a mark that is absent stays none, because its absence carries meaning.
 */
#include "app/data/models/competition_exam.model.h"

#include "app/data/models/competition_json.h"

namespace app {


// The switch has no default, so a new phase needs its own case here; a value outside the
// enumerators gives the empty text.
QString toString(CompetitionExamPhase phase) {
    switch (phase) {
    case CompetitionExamPhase::loading: return QStringLiteral("CompetitionExamPhase.loading");
    case CompetitionExamPhase::questioning: return QStringLiteral("CompetitionExamPhase.questioning");
    case CompetitionExamPhase::revealingResult: return QStringLiteral("CompetitionExamPhase.revealingResult");
    case CompetitionExamPhase::summary: return QStringLiteral("CompetitionExamPhase.summary");
    case CompetitionExamPhase::error: return QStringLiteral("CompetitionExamPhase.error");
    }
    return {};
}

namespace competition_exam_detail {

std::optional<RootQuestion> questionFromJson(const QJsonValue& value) {
    // An empty object still counts as a question and goes to RootQuestion::fromJson; null and
    // absent values stop here.
    if (!value.isObject()) return std::nullopt;
    return RootQuestion::fromJson(value.toObject());
}

}  // namespace competition_exam_detail

CompetitionExamStart CompetitionExamStart::fromJson(const QJsonObject& json) {
    CompetitionExamStart out;
    out.attemptId = competition_json::number(json, QStringLiteral("attemptId")).value_or(0);
    out.question = competition_exam_detail::questionFromJson(json.value(QStringLiteral("question")));
    out.answeredCount = competition_json::number(json, QStringLiteral("answeredCount")).value_or(0);
    out.totalQuestions = competition_json::number(json, QStringLiteral("totalQuestions")).value_or(0);
    // Kept as an optional so that an absent message differs from an empty one.
    out.message = competition_json::textForm(json.value(QStringLiteral("message")));
    return out;
}

CompetitionExamAnswer CompetitionExamAnswer::fromJson(const QJsonObject& json) {
    // A missing "answer" becomes an empty object, so the reads below need no check of their own:
    // isCorrect is then false and correctChoice none.
    const QJsonObject answer = competition_json::object(json, QStringLiteral("answer")).value_or(QJsonObject());
    CompetitionExamAnswer out;
    // The two ids are checked for being numbers and not kept.
    competition_json::number(json, QStringLiteral("attemptId"));
    competition_json::number(answer, QStringLiteral("questionId"));
    competition_json::textForm(answer.value(QStringLiteral("selectedChoice")));
    out.isCorrect = competition_json::flag(answer, QStringLiteral("isCorrect"));
    out.correctChoice = competition_json::textForm(answer.value(QStringLiteral("correctChoice")));
    out.nextQuestion = competition_exam_detail::questionFromJson(json.value(QStringLiteral("nextQuestion")));
    out.answeredCount = competition_json::number(json, QStringLiteral("answeredCount")).value_or(0);
    out.totalQuestions = competition_json::number(json, QStringLiteral("totalQuestions")).value_or(0);
    // No fallback to 0 here: a mark of 0 is a result, none means that the reply gave no mark.
    out.mark = competition_json::number(json, QStringLiteral("mark"));
    const QJsonValue completed = json.value(QStringLiteral("completedAt"));
    if (!completed.isUndefined() && !completed.isNull()) competition_json::date(completed);
    competition_json::textForm(json.value(QStringLiteral("message")));
    return out;
}

}  // namespace app
