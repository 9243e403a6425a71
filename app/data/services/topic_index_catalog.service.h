#pragma once
// The catalogue of topic indexes ("/v2/topic-index", inside the service's envelope), kept under
// "topic_index_catalog_cache", so that the root index lists its indexes without waiting for the
// network.

#include "app/data/models/offline/topic.model.h"
#include "app/data/services/cached_catalog.service.h"

namespace app {

class TopicIndexCatalogService : public CachedCatalogService<TopicIndexModel> {
public:
    static constexpr const char* kStorageKey = "topic_index_catalog_cache";

    using CachedCatalogService::CachedCatalogService;

    // The envelope's list; a non-empty one replaces the catalogue. Returned either way.
    QCoro::Task<QList<TopicIndexModel>> fetchFromServer() override;
    // A non-empty list replaces the catalogue; an empty one changes nothing.
    void mergeFromIndexes(const QList<TopicIndexModel>& indexes);

    QString logName() const override { return QStringLiteral("TopicIndexCatalogService"); }

protected:
    QString storageKey() const override { return QString::fromLatin1(kStorageKey); }
    QStringList catalogPath() const override { return {QStringLiteral("v2"), QStringLiteral("topic-index")}; }
    TopicIndexModel itemFromJson(const QJsonObject& json) const override { return TopicIndexModel::fromJson(json); }
    OrderedJsonMembers itemToJson(const TopicIndexModel& item) const override { return item.toJson(); }
};

}  // namespace app
