/*
 * Reads topics and the current competition, and carries an exam through its steps: start an
 * attempt, submit answers, request the certificate, download it. The repository remembers nothing
 * between those steps, so the caller must hold the attempt and certificate ids and pass them back.
 * How strictly an answer's envelope is read differs by method, from taking a list wherever it is
 * found to insisting on "data".
 */
#include "app/data/repositories/topic.repository.h"

#include "app/data/models/json_records.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/response_envelope.h"
#include "app/infrastructure/utils/ordered_json.h"

namespace app {

QCoro::Task<QList<TopicIndexModel>> TopicRepository::fetchTopicIndexes() {
    auto request = http_->get(path({QStringLiteral("v2"), QStringLiteral("topic-index")}));
    const QJsonValue body = co_await std::move(request);
    QList<TopicIndexModel> out;
    // unwrapList has already dropped what is not an object, so a malformed answer gives a short or
    // empty list here, where fetchTopics would throw.
    for (const QJsonObject& o : unwrapList(body)) out << TopicIndexModel::fromJson(o);
    co_return out;
}

QCoro::Task<RootTopicsByIndexModel> TopicRepository::fetchRootTopicsByIndex(qint64 indexId) {
    auto request = http_->get(
        path({QStringLiteral("v2"), QStringLiteral("root-topics"), QStringLiteral("by-index"), QString::number(indexId)}));
    const QJsonValue body = co_await std::move(request);
    // Two checks in turn: asJsonMap deals with the body itself, then unwrapMap picks the object to
    // read. Its nullopt is turned into a TypeError, so a default-built model is never returned for
    // a bad answer.
    const std::optional<QJsonObject> index = unwrapMap(asJsonMap(body));
    if (!index) throw TypeError(QStringLiteral("root topics: expected an object"));
    co_return RootTopicsByIndexModel::fromJson(*index);
}

QCoro::Task<QList<TopicModel>> TopicRepository::fetchTopics() {
    HttpOptions options;
    // One request with limit=1000 and no paging, so this constant bounds what the call asks for.
    options.queryParameters.insert(QStringLiteral("limit"), QString::number(kTopicsLimit));
    auto request = http_->get(path({QStringLiteral("v2"), QStringLiteral("root-topics")}), options);
    const QJsonValue body = co_await std::move(request);
    // Only "data" is looked at; a bare list as the body is not accepted, unlike in
    // fetchTopicIndexes.
    const QJsonValue data = asJsonMap(body).value(QStringLiteral("data"));
    co_return objectsOrThrow<TypeError, TopicModel>(data, &TopicModel::fromJson, QStringLiteral("topics: expected a list, got "),
                                                    QStringLiteral("topics: expected objects, got "));
}

QCoro::Task<CompetitionModel> TopicRepository::fetchCompetitions() {
    auto request = http_->get(path({QStringLiteral("v2"), QStringLiteral("competitions")}));
    const QJsonValue body = co_await std::move(request);
    const std::optional<QJsonObject> competition = unwrapMap(asJsonMap(body));
    if (!competition) throw TypeError(QStringLiteral("competitions: expected an object"));
    co_return CompetitionModel::fromJson(*competition);
}

QCoro::Task<CompetitionExamStart> TopicRepository::startCompetitionExam(qint64 topicId) {
    HttpOptions options;
    options.queryParameters.insert(QStringLiteral("topicId"), QString::number(topicId));
    auto request = http_->post(path({QStringLiteral("v2"), QStringLiteral("competitions"), QStringLiteral("start")}), options);
    const QJsonValue body = co_await std::move(request);
    co_return CompetitionExamStart::fromJson(asJsonMap(body));
}

QCoro::Task<CompetitionExamAnswer> TopicRepository::submitCompetitionAnswer(qint64 attemptId, qint64 questionId,
                                                                            QString choiceId, qint64 topicId) {
    HttpOptions options;
    // orderedQuery keeps the pairs as listed. Attempt 5 on topic 9 sends attemptId=5 and then
    // topicId=9, and the attempt id appears in the path too.
    options.orderedQuery = {{QStringLiteral("attemptId"), QString::number(attemptId)},
                            {QStringLiteral("topicId"), QString::number(topicId)}};
    options.rawBody = writeOrderedJsonObject({{QStringLiteral("questionId"), QJsonValue(double(questionId))},
                                              {QStringLiteral("selectedChoice"), QJsonValue(choiceId)}})
                          .toUtf8();
    auto request = http_->post(
        path({QStringLiteral("v2"), QStringLiteral("competitions"), QString::number(attemptId), QStringLiteral("answers")}), options);
    const QJsonValue body = co_await std::move(request);
    co_return CompetitionExamAnswer::fromJson(asJsonMap(body));
}

QCoro::Task<CompetitionCertificate> TopicRepository::requestCertificate(qint64 attemptId, QString name,
                                                                        bool publishAchievements, bool receiveNews) {
    HttpOptions options;
    // The order matters: a QJsonObject would sort its keys and put "publish_achievements" before
    // "receive_news". The two flags also stand in the opposite order to the method's parameters,
    // and since both are bool, the compiler would not notice a swap.
    options.rawBody = writeOrderedJsonObject({{QStringLiteral("attemptId"), QJsonValue(double(attemptId))},
                                              {QStringLiteral("name"), QJsonValue(name)},
                                              {QStringLiteral("receive_news"), QJsonValue(receiveNews)},
                                              {QStringLiteral("publish_achievements"), QJsonValue(publishAchievements)}})
                          .toUtf8();
    auto request = http_->post(path({QStringLiteral("v2"), QStringLiteral("certificates")}), options);
    const QJsonValue body = co_await std::move(request);
    // No TypeError is raised here for a body that is not an object; it becomes an empty object and
    // CompetitionCertificate::fromJson decides what that means.
    const QJsonObject answer = body.isObject() ? body.toObject() : QJsonObject();
    const QJsonValue data = answer.value(QStringLiteral("data"));
    // An object under "data" is preferred; with "data" missing, null or a list, the whole answer
    // is read instead.
    co_return CompetitionCertificate::fromJson(data.isObject() ? data.toObject() : answer);
}

QCoro::Task<QByteArray> TopicRepository::downloadCertificatePng(QString certificateId) {
    // path() refuses an empty, "." or ".." segment and encodes "/" inside the id.
    const QString where = path({QStringLiteral("v2"), QStringLiteral("certificates"), certificateId, QStringLiteral("png")});
    // Reached only once path() has accepted the id. The answer is binary, so it skips the JSON
    // readers and the bytes are returned unchanged.
    auto request = http_->downloadFile(where);
    QByteArray png = co_await std::move(request);
    co_return png;
}

}  // namespace app
