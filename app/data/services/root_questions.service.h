/*
 * Holds one shared repository and hands out its question calls as awaitable Results; no question,
 * answer or topic is remembered between calls.
 */
#pragma once
// The quizzes' road to root questions: the repository's calls through safeCall, nothing
// added.

#include "app/data/models/root_question.model.h"
#include "app/infrastructure/errors/failures.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace app {

class RootQuestionsRepository;

class RootQuestionsService {
public:
    // The pointer must not be null: both calls go through it without a check.
    explicit RootQuestionsService(std::shared_ptr<RootQuestionsRepository> repository)
        : repository_(std::move(repository)) {}

    // A topicId of nullopt is passed on as it is.
    QCoro::Task<Result<RootQuestionNextResponse>> fetchNextQuestion(std::optional<qint64> topicId);
    QCoro::Task<Result<RootQuestionAnswerResponse>> submitAnswer(qint64 questionId, QString selectedChoiceId,
                                                                 std::optional<qint64> topicId);

private:
    std::shared_ptr<RootQuestionsRepository> repository_;
};

}  // namespace app
