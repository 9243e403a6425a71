/*
 * Converts a definition source between JSON and its record. Reading insists on the id alone and
 * fills in or leaves open the rest; writing puts out every key in a fixed order. Sizes are bytes
 * in the record and KiB in the JSON, so the two directions must use the same factor.
 */
#include "app/data/models/definitions/definition_sources_catalog.model.h"

#include "app/data/models/json_records.h"
#include "app/infrastructure/helpers/offline_json.h"

#include <cmath>

namespace app {

DefinitionSourceLite DefinitionSourceLite::fromJson(const QJsonObject& o) {
    DefinitionSourceLite s;
    const auto id = offline_json::optTruncated(o, QStringLiteral("id"));
    if (!id) throw OfflineTypeError(QStringLiteral("id is required"));
    s.id = *id;
    s.name = offline_json::optString(o, QStringLiteral("name")).value_or(QString());
    s.slug = offline_json::optString(o, QStringLiteral("slug")).value_or(QString());
    s.info = offline_json::optString(o, QStringLiteral("info"));
    if (offline_json::present(o, QStringLiteral("version"))) s.version = offline_json::textOf(o.value(QStringLiteral("version")));
    // Scaled before rounding, so fractions of a KiB survive: 1.5 gives 1536 bytes, and 0.3 gives
    // 307.2, kept as 307.
    if (const auto kib = offline_json::optNumber(o, QStringLiteral("size"))) {
        // std::round rounds halves away from zero.
        s.size = json::boundedInt(std::round(*kib * 1024.0), QStringLiteral("size"));
    }
    s.order = offline_json::optTruncated(o, QStringLiteral("order"));
    s.category = offline_json::optString(o, QStringLiteral("category"));
    return s;
}

// An absent size or order is written as null, not left out. Dividing by 1024 loses nothing at
// ordinary sizes, so 307 bytes go out as 0.2998046875 and read back as 307.
OrderedJsonMembers DefinitionSourceLite::toJson() const {
    return {{QStringLiteral("id"), double(id)},
            {QStringLiteral("name"), name},
            {QStringLiteral("slug"), slug},
            {QStringLiteral("info"), orNull(info)},
            {QStringLiteral("version"), orNull(version)},
            {QStringLiteral("size"), size ? QJsonValue(double(*size) / 1024.0) : QJsonValue()},
            {QStringLiteral("order"), order ? QJsonValue(double(*order)) : QJsonValue()},
            {QStringLiteral("category"), orNull(category)}};
}

}  // namespace app
