#include "app/data/models/offline/offline_records.model.h"

#include "app/infrastructure/helpers/offline_json.h"

#include <QJsonArray>

namespace app {
using namespace offline_json;

DefinitionSource DefinitionSource::fromJson(const QJsonObject& json) {
    DefinitionSource s;
    s.id = reqInt(json, QStringLiteral("id"));
    s.name = reqString(json, QStringLiteral("name"));
    s.slug = reqString(json, QStringLiteral("slug"));
    s.info = optString(json, QStringLiteral("info"));
    s.category = optString(json, QStringLiteral("category"));
    s.order = optTruncated(json, QStringLiteral("order"));
    return s;
}

QJsonObject DefinitionSource::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("slug"), slug}};
    if (info) o.insert(QStringLiteral("info"), *info);
    if (category) o.insert(QStringLiteral("category"), *category);
    if (order) o.insert(QStringLiteral("order"), *order);
    return o;
}

RootDefinitionModel RootDefinitionModel::fromJson(const QJsonObject& json) {
    RootDefinitionModel d;
    d.id = optInt(json, QStringLiteral("id"));
    d.root = optString(json, QStringLiteral("root"));
    d.def = optString(json, QStringLiteral("def")).value_or(QString());
    const QJsonValue source = json.value(QStringLiteral("source"));
    if (!source.isObject()) throw OfflineTypeError(QStringLiteral("source is not an object"));
    d.source = DefinitionSource::fromJson(source.toObject());
    return d;
}

QList<RootDefinitionModel> RootDefinitionModel::v3SearchItem(const QJsonObject& item) {
    const QJsonValue rootValue = item.value(QStringLiteral("root"));
    const std::optional<QString> root =
        rootValue.isUndefined() || rootValue.isNull() ? std::nullopt : std::optional<QString>(textOf(rootValue));
    QList<DefinitionSource> sources;
    for (const auto& v : optArray(item, QStringLiteral("sources")).value_or(QJsonArray()))
        if (v.isObject()) sources << DefinitionSource::fromJson(v.toObject());
    QHash<qint64, QString> texts;
    for (const auto& v : optArray(item, QStringLiteral("def")).value_or(QJsonArray())) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        const QJsonValue id = o.value(QStringLiteral("sourceId"));
        if (!json::isInteger(id)) continue;
        const QJsonValue def = o.value(QStringLiteral("def"));
        texts.insert(qint64(id.toDouble()), def.isUndefined() || def.isNull() ? QString() : textOf(def));
    }
    QList<RootDefinitionModel> out;
    for (const DefinitionSource& s : sources) out << RootDefinitionModel{std::nullopt, root, texts.value(s.id), s};
    return out;
}

}  // namespace app
