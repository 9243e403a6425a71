/*
 * Asks for the next root question and posts the answer to one, with the optional topic carried the
 * same way in both calls. topicQuery builds the options that hold the topic, and each method then
 * awaits its request and reads the whole answer through asJsonMap.
 */
#include "app/data/repositories/root_questions.repository.h"

#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/response_envelope.h"

namespace app {

namespace {

// The test is for presence, not for a non-zero value: 7 gives topicId=7, 0 still gives topicId=0,
// and nullopt adds no parameter.
HttpOptions topicQuery(const std::optional<qint64>& topicId) {
    HttpOptions options;
    if (topicId) options.queryParameters.insert(QStringLiteral("topicId"), QString::number(*topicId));
    return options;
}

}  // namespace

QCoro::Task<RootQuestionNextResponse> RootQuestionsRepository::fetchNextQuestion(std::optional<qint64> topicId) {
    auto request = http_->get(path({QStringLiteral("v2"), QStringLiteral("root-questions"), QStringLiteral("next")}),
                              topicQuery(topicId));
    const QJsonValue body = co_await std::move(request);
    co_return RootQuestionNextResponse::fromJson(asJsonMap(body));
}

QCoro::Task<RootQuestionAnswerResponse> RootQuestionsRepository::submitAnswer(qint64 questionId, QString selectedChoiceId,
                                                                              std::optional<qint64> topicId) {
    HttpOptions options = topicQuery(topicId);
    // The choice alone goes into the body. The question id is part of the path, so question 42
    // posts to v2/root-questions/42/answers, and the topic stays in the query.
    options.body = QJsonObject{{QStringLiteral("selectedChoice"), selectedChoiceId}};
    auto request = http_->post(
        path({QStringLiteral("v2"), QStringLiteral("root-questions"), QString::number(questionId), QStringLiteral("answers")}),
        options);
    const QJsonValue body = co_await std::move(request);
    co_return RootQuestionAnswerResponse::fromJson(asJsonMap(body));
}

}  // namespace app
