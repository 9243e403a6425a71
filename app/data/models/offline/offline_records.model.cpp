/*
 * Converts definition sources and root definitions between JSON and records. A source can be read
 * and written back, while a root definition is only read, from one of two shapes.
 * RootDefinitionModel::fromJson takes one object with its source nested inside. v3SearchItem takes
 * a search item whose sources and texts stand in two separate lists, and joins them by source id.
 */
#include "app/data/models/offline/offline_records.model.h"

#include "app/infrastructure/helpers/offline_json.h"

#include <QJsonArray>

namespace app {

DefinitionSource DefinitionSource::fromJson(const QJsonObject& json) {
    DefinitionSource s;
    s.id = offline_json::reqInt(json, QStringLiteral("id"));
    s.name = offline_json::reqString(json, QStringLiteral("name"));
    s.slug = offline_json::reqString(json, QStringLiteral("slug"));
    s.info = offline_json::optString(json, QStringLiteral("info"));
    s.category = offline_json::optString(json, QStringLiteral("category"));
    s.order = offline_json::optTruncated(json, QStringLiteral("order"));
    return s;
}

QJsonObject DefinitionSource::toJson() const {
    QJsonObject o{{QStringLiteral("id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("slug"), slug}};
    // An absent optional leaves its key out instead of writing a null.
    if (info) o.insert(QStringLiteral("info"), *info);
    if (category) o.insert(QStringLiteral("category"), *category);
    if (order) o.insert(QStringLiteral("order"), *order);
    return o;
}

RootDefinitionModel RootDefinitionModel::fromJson(const QJsonObject& json) {
    RootDefinitionModel d;
    d.id = offline_json::optInt(json, QStringLiteral("id"));
    d.root = offline_json::optString(json, QStringLiteral("root"));
    // A missing text becomes an empty one, so callers can't tell the two apart.
    d.def = offline_json::optString(json, QStringLiteral("def")).value_or(QString());
    const QJsonValue source = json.value(QStringLiteral("source"));
    if (!source.isObject()) throw OfflineTypeError(QStringLiteral("source is not an object"));
    d.source = DefinitionSource::fromJson(source.toObject());
    return d;
}

QList<RootDefinitionModel> RootDefinitionModel::v3SearchItem(const QJsonObject& item) {
    const QJsonValue rootValue = item.value(QStringLiteral("root"));
    const std::optional<QString> root =
        rootValue.isUndefined() || rootValue.isNull() ? std::nullopt : std::optional<QString>(offline_json::textOf(rootValue));
    QList<DefinitionSource> sources;
    // Elements that aren't objects are skipped, but an object still needs its id, name and slug.
    for (const auto& v : offline_json::optArray(item, QStringLiteral("sources")).value_or(QJsonArray()))
        if (v.isObject()) sources << DefinitionSource::fromJson(v.toObject());
    QHash<qint64, QString> texts;
    for (const auto& v : offline_json::optArray(item, QStringLiteral("def")).value_or(QJsonArray())) {
        if (!v.isObject()) continue;
        const QJsonObject o = v.toObject();
        const QJsonValue id = o.value(QStringLiteral("sourceId"));
        // Without an integer id the text can't be matched to a source, so the entry is dropped.
        if (!json::isInteger(id)) continue;
        const QJsonValue def = o.value(QStringLiteral("def"));
        // When two entries share a sourceId, the later text replaces the earlier one.
        texts.insert(qint64(id.toDouble()), def.isUndefined() || def.isNull() ? QString() : offline_json::textOf(def));
    }
    QList<RootDefinitionModel> out;
    // With sources 3 and 1 and texts for 1 and 9, this gives 3 with an empty text, then 1 with its
    // own; the text for 9 is dropped.
    for (const DefinitionSource& s : sources) out << RootDefinitionModel{std::nullopt, root, texts.value(s.id), s};
    return out;
}

}  // namespace app
