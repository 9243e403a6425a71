/*
 * Fetches relation data for roots and taxonomy levels with one GET per call under v1, then
 * converts the answer into typed records. The two mindmap reads share one template for their
 * lists, the word-net read handles its list itself, and both taxonomy reads run through one
 * private method. The client is held by a plain pointer and never deleted here, so it must outlive
 * the calls.
 */
#include "app/data/repositories/map.repository.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/helpers/response_envelope.h"

#include <QJsonArray>

namespace app {

namespace {

// The neighbours list of an answer object; a missing list or a non-object element throws.
template <typename R>
QList<R> neighbours(const QJsonValue& body) {
    // R is chosen by the caller and must offer a static fromJson for one element. Records gather
    // in a local list, so an exception midway hands over none of those already read.
    const QJsonObject object = asJsonMap(body);
    const QJsonArray list = map_json::requireList(object, QStringLiteral("neighbors"));
    QList<R> out;
    out.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        out << R::fromJson(map_json::objectAt(list, i, QStringLiteral("neighbors")));
    return out;
}

}  // namespace

// The root is one path segment, encoded by the path builder ("/" and "?" included).
QCoro::Task<QList<CooccurrenceRoot>> MapRepository::getCooccurrenceRoots(QString root) {
    auto request = http_->get(path({QStringLiteral("v1"), QStringLiteral("mindmap"), QStringLiteral("cooccurrence"), root}));
    const QJsonValue body = co_await std::move(request);
    co_return neighbours<CooccurrenceRoot>(body);
}

QCoro::Task<QList<SimilarRoot>> MapRepository::getSimilaritiesForRoot(QString root) {
    auto request =
        http_->get(path({QStringLiteral("v1"), QStringLiteral("mindmap"), QStringLiteral("vector_similarity"), root}));
    const QJsonValue body = co_await std::move(request);
    co_return neighbours<SimilarRoot>(body);
}

QCoro::Task<QList<WordnetRelations>> MapRepository::getWordnetRelationsForRoot(QString root) {
    auto request = http_->get(path({QStringLiteral("v1"), QStringLiteral("wordnet"), root}));
    const QJsonValue body = co_await std::move(request);
    // A bare list: an envelope or an empty body fails as a value of the wrong type.
    if (!body.isArray()) throw TypeError(QStringLiteral("the word-net answer should be a list, got ") + json::typeName(body));
    // An empty list passes the type test above and gives an empty result, not an error.
    const QJsonArray list = body.toArray();
    QList<WordnetRelations> out;
    out.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i) out << WordnetRelations::fromJson(map_json::objectAt(list, i, QStringLiteral("wordnet")));
    co_return out;
}

QCoro::Task<TaxonomyResponse> MapRepository::taxonomy(QString endpoint, std::optional<QString> category,
                                                      std::optional<QString> subcategory) {
    HttpOptions options;
    // Only presence is tested, so a given but empty text is still added as an item. The two
    // filters are independent: category "food" with no subcategory sends category=food alone, and
    // a subcategory without a category is sent as it is.
    if (category) options.queryParameters.insert(QStringLiteral("category"), *category);
    if (subcategory) options.queryParameters.insert(QStringLiteral("subcategory"), *subcategory);
    auto request = http_->get(path({QStringLiteral("v1"), endpoint}), options);
    const QJsonValue body = co_await std::move(request);
    co_return TaxonomyResponse::fromJson(asJsonMap(body));
}

QCoro::Task<TaxonomyResponse> MapRepository::getTaxonomyGpt(std::optional<QString> category,
                                                            std::optional<QString> subcategory) {
    // This is no coroutine itself; it returns the task of taxonomy. That method takes its
    // parameters by value, so they live in its own coroutine frame and nothing refers to this
    // call's arguments after the return.
    return taxonomy(QStringLiteral("taxonomy_gpt"), std::move(category), std::move(subcategory));
}

QCoro::Task<TaxonomyResponse> MapRepository::getTaxonomyVector(std::optional<QString> category,
                                                               std::optional<QString> subcategory) {
    return taxonomy(QStringLiteral("taxonomy_vector"), std::move(category), std::move(subcategory));
}

}  // namespace app
