#pragma once
// The multiple-choice questions about roots that the service deals one at a time, the next-
// question reply and the answer reply. The competition exams reuse the question record.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace app {

struct RootQuestionChoice {
    QString id;  // what an answer sends back
    QString text;
    static RootQuestionChoice fromJson(const QJsonObject& json);
    bool operator==(const RootQuestionChoice&) const = default;
};

struct RootQuestion {
    qint64 id = 0;
    std::optional<qint64> rootId;
    QString questionText;
    QList<RootQuestionChoice> choices;
    // "id" required (a number, truncated); "rootId" else "root_id"; choices that are not
    // objects are skipped. Throws TypeError on a value of the wrong type.
    static RootQuestion fromJson(const QJsonObject& json);
    bool operator==(const RootQuestion&) const = default;
};

struct RootQuestionNextResponse {
    std::optional<RootQuestion> question;  // none: no question is available
    static RootQuestionNextResponse fromJson(const QJsonObject& json);
    bool operator==(const RootQuestionNextResponse&) const = default;
};

struct RootQuestionAnswerResponse {
    bool isCorrect = false;
    std::optional<QString> correctChoice;
    std::optional<RootQuestion> nextQuestion;
    static RootQuestionAnswerResponse fromJson(const QJsonObject& json);
    bool operator==(const RootQuestionAnswerResponse&) const = default;
};

}  // namespace app
