/*
 * Fetches the topic indexes and replaces the cached catalogue with them, unless the list is empty.
 */
#include "app/data/services/topic_index_catalog.service.h"

#include "app/infrastructure/helpers/response_envelope.h"

namespace app {

QCoro::Task<QList<TopicIndexModel>> TopicIndexCatalogService::fetchFromServer() {
    const auto alive = alive_;
    auto request = http_->get(path(catalogPath()));
    const QJsonValue body = co_await std::move(request);
    // The service may be destroyed while the request runs; the local copy of the flag is checked
    // before any member is used again.
    if (!*alive) throw OwnerClosed();
    QList<TopicIndexModel> items;
    for (const QJsonObject& o : unwrapList(body)) items << itemFromJson(o);
    if (!items.isEmpty()) replaceCatalog(items);
    co_return items;
}

void TopicIndexCatalogService::mergeFromIndexes(const QList<TopicIndexModel>& indexes) {
    if (!indexes.isEmpty()) replaceCatalog(indexes);
}

}  // namespace app
