#pragma once
// The root-question calls of the maker's service: the next question (optionally within one topic)
// and the answer to one. Replies are read whole; it throws and never catches.

#include "app/data/models/root_question.model.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace app {

class HttpHelper;

class RootQuestionsRepository {
public:
    explicit RootQuestionsRepository(HttpHelper* http) : http_(http) {}
    virtual ~RootQuestionsRepository() = default;

    virtual QCoro::Task<RootQuestionNextResponse> fetchNextQuestion(std::optional<qint64> topicId);
    virtual QCoro::Task<RootQuestionAnswerResponse> submitAnswer(qint64 questionId, QString selectedChoiceId,
                                                                 std::optional<qint64> topicId);

private:
    HttpHelper* http_;
};

}  // namespace app
