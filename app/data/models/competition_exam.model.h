#pragma once
// One run of a competition topic's exam: the reply that opens an attempt, the reply to each
// answer, the verdict the exam shows for an answer and where the run stands. The replies are read
// by the competition value rules (competition_json.h); an absent "mark" is none, never 0.

#include "app/data/models/root_question.model.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace app {

struct CompetitionExamStart {
    qint64 attemptId = 0;
    std::optional<RootQuestion> question;  // the first question to ask
    qint64 answeredCount = 0;
    qint64 totalQuestions = 0;
    std::optional<QString> message;  // the server's explanation when there is no question
    static CompetitionExamStart fromJson(const QJsonObject& json);
    bool operator==(const CompetitionExamStart&) const = default;
};

struct CompetitionExamAnswer {
    bool isCorrect = false;
    std::optional<QString> correctChoice;
    std::optional<RootQuestion> nextQuestion;  // none: the exam is over
    qint64 answeredCount = 0;
    qint64 totalQuestions = 0;
    std::optional<qint64> mark;  // the server's final mark for the attempt, percent
    static CompetitionExamAnswer fromJson(const QJsonObject& json);
    bool operator==(const CompetitionExamAnswer&) const = default;
};

// Built by the exam from an answer, never parsed.
struct ExamAnswerReveal {
    bool isCorrect = false;
    QString correctChoice;  // empty when the answer named no right choice
    bool operator==(const ExamAnswerReveal&) const = default;
};

enum class CompetitionExamPhase { loading, questioning, revealingResult, summary, error };

// "CompetitionExamPhase." followed by the value's name.
QString toString(CompetitionExamPhase phase);

namespace competition_exam_detail {
// A question when the value is a JSON object (read by RootQuestion::fromJson, which may throw),
// else none.
std::optional<RootQuestion> questionFromJson(const QJsonValue& value);
}  // namespace competition_exam_detail

}  // namespace app
