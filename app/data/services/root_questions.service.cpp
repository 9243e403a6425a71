/*
 * Wraps the repository's two question calls in safeCall, so a caller awaits a Result instead of
 * guarding against exceptions.
 */
#include "app/data/services/root_questions.service.h"

#include "app/data/repositories/root_questions.repository.h"
#include "app/infrastructure/utils/safe_call.h"

namespace app {

QCoro::Task<Result<RootQuestionNextResponse>> RootQuestionsService::fetchNextQuestion(std::optional<qint64> topicId) {
    // The lambda copies the shared pointer, so the call needs nothing from this service once it
    // has started, and the repository lives at least as long as the lambda.
    return safeCall([repository = repository_, topicId] { return repository->fetchNextQuestion(topicId); });
}

QCoro::Task<Result<RootQuestionAnswerResponse>> RootQuestionsService::submitAnswer(qint64 questionId,
                                                                                   QString selectedChoiceId,
                                                                                   std::optional<qint64> topicId) {
    return safeCall([repository = repository_, questionId, selectedChoiceId, topicId] {
        return repository->submitAnswer(questionId, selectedChoiceId, topicId);
    });
}

}  // namespace app
