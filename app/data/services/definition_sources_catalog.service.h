#pragma once
// The catalogue of definition sources ("/v2/source"), kept under
// "definition_sources_catalog_cache", and the merge of sources met elsewhere (a root's
// definitions) so that they can be named offline.

#include "app/data/models/definitions/definition_sources_catalog.model.h"
#include "app/data/services/cached_catalog.service.h"

namespace app {

class DefinitionSourcesCatalogService : public CachedCatalogService<DefinitionSourceLite> {
public:
    static constexpr const char* kStorageKey = "definition_sources_catalog_cache";

    using CachedCatalogService::CachedCatalogService;

    // Unknown ids are appended; a known source only gains a category it lacks. Stored when
    // something changed.
    void mergeFromSources(const QList<DefinitionSourceLite>& sources);

    QString logName() const override { return QStringLiteral("DefinitionSourcesCatalogService"); }

protected:
    QString storageKey() const override { return QString::fromLatin1(kStorageKey); }
    QStringList catalogPath() const override { return {QStringLiteral("v2"), QStringLiteral("source")}; }
    DefinitionSourceLite itemFromJson(const QJsonObject& json) const override {
        return DefinitionSourceLite::fromJson(json);
    }
    OrderedJsonMembers itemToJson(const DefinitionSourceLite& item) const override { return item.toJson(); }
};

}  // namespace app
