#include "app/data/models/root_photo.model.h"

#include "app/infrastructure/helpers/json_values.h"

namespace app {

RootPhoto RootPhoto::fromJson(const QJsonObject& json) {
    RootPhoto p;
    p.names = json.value(QStringLiteral("names"));
    p.id = json::optionalInt(json, QStringLiteral("id"));
    p.rootId = json::optionalInt(json, QStringLiteral("rootId"));
    p.word = json::optionalString(json, QStringLiteral("word"));
    p.root = json::optionalString(json, QStringLiteral("root"));
    const QJsonValue ayah = json.value(QStringLiteral("ayah"));
    if (ayah.isDouble()) p.ayah = QString::number(json::toInt(ayah, QStringLiteral("ayah")));
    else p.ayah = json::optionalString(json, QStringLiteral("ayah"));
    p.description = json::optionalString(json, QStringLiteral("description"));
    p.photo = json::optionalString(json, QStringLiteral("photo"));
    return p;
}

}  // namespace app
