#include "app/data/models/competition_exam.model.h"

#include "app/data/models/competition_json.h"

namespace app {

using namespace competition_json;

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
    if (!value.isObject()) return std::nullopt;
    return RootQuestion::fromJson(value.toObject());
}

}  // namespace competition_exam_detail

CompetitionExamStart CompetitionExamStart::fromJson(const QJsonObject& json) {
    CompetitionExamStart out;
    out.attemptId = number(json, QStringLiteral("attemptId")).value_or(0);
    out.question = competition_exam_detail::questionFromJson(json.value(QStringLiteral("question")));
    out.answeredCount = number(json, QStringLiteral("answeredCount")).value_or(0);
    out.totalQuestions = number(json, QStringLiteral("totalQuestions")).value_or(0);
    out.message = textForm(json.value(QStringLiteral("message")));
    return out;
}

CompetitionExamAnswer CompetitionExamAnswer::fromJson(const QJsonObject& json) {
    const QJsonObject answer = object(json, QStringLiteral("answer")).value_or(QJsonObject());
    CompetitionExamAnswer out;
    number(json, QStringLiteral("attemptId"));
    number(answer, QStringLiteral("questionId"));
    textForm(answer.value(QStringLiteral("selectedChoice")));
    out.isCorrect = flag(answer, QStringLiteral("isCorrect"));
    out.correctChoice = textForm(answer.value(QStringLiteral("correctChoice")));
    out.nextQuestion = competition_exam_detail::questionFromJson(json.value(QStringLiteral("nextQuestion")));
    out.answeredCount = number(json, QStringLiteral("answeredCount")).value_or(0);
    out.totalQuestions = number(json, QStringLiteral("totalQuestions")).value_or(0);
    out.mark = number(json, QStringLiteral("mark"));
    const QJsonValue completed = json.value(QStringLiteral("completedAt"));
    if (!completed.isUndefined() && !completed.isNull()) competition_json::date(completed);
    textForm(json.value(QStringLiteral("message")));
    return out;
}

}  // namespace app
