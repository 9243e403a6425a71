#include "app/data/repositories/topic.repository.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/helpers/response_envelope.h"

namespace app {

QCoro::Task<QList<TopicIndexModel>> TopicRepository::fetchTopicIndexes() {
    auto request = http_->get(path({QStringLiteral("v2"), QStringLiteral("topic-index")}));
    const QJsonValue body = co_await std::move(request);
    QList<TopicIndexModel> out;
    for (const QJsonObject& o : unwrapList(body)) out << TopicIndexModel::fromJson(o);
    co_return out;
}

QCoro::Task<RootTopicsByIndexModel> TopicRepository::fetchRootTopicsByIndex(qint64 indexId) {
    auto request = http_->get(
        path({QStringLiteral("v2"), QStringLiteral("root-topics"), QStringLiteral("by-index"), QString::number(indexId)}));
    const QJsonValue body = co_await std::move(request);
    const std::optional<QJsonObject> index = unwrapMap(asJsonMap(body));
    if (!index) throw TypeError(QStringLiteral("root topics: expected an object"));
    co_return RootTopicsByIndexModel::fromJson(*index);
}

QCoro::Task<QList<TopicModel>> TopicRepository::fetchTopics() {
    HttpOptions options;
    options.queryParameters.insert(QStringLiteral("limit"), QString::number(kTopicsLimit));
    auto request = http_->get(path({QStringLiteral("v2"), QStringLiteral("root-topics")}), options);
    const QJsonValue body = co_await std::move(request);
    const QJsonValue data = asJsonMap(body).value(QStringLiteral("data"));
    if (!data.isArray()) throw TypeError(QStringLiteral("topics: expected a list, got ") + json::typeName(data));
    QList<TopicModel> out;
    for (const QJsonValue& e : data.toArray()) {
        if (!e.isObject()) throw TypeError(QStringLiteral("topics: expected objects, got ") + json::typeName(e));
        out << TopicModel::fromJson(e.toObject());
    }
    co_return out;
}

QCoro::Task<CompetitionModel> TopicRepository::fetchCompetitions() {
    auto request = http_->get(path({QStringLiteral("v2"), QStringLiteral("competitions")}));
    const QJsonValue body = co_await std::move(request);
    const std::optional<QJsonObject> competition = unwrapMap(asJsonMap(body));
    if (!competition) throw TypeError(QStringLiteral("competitions: expected an object"));
    co_return CompetitionModel::fromJson(*competition);
}

}  // namespace app
