#include "app/data/models/offline/topic.model.h"

#include "app/infrastructure/helpers/offline_json.h"

namespace app {
using namespace offline_json;

namespace {
QJsonObject requireObject(const QJsonValue& v, const char* what) {
    if (!v.isObject()) throw OfflineTypeError(QStringLiteral("%1 is not an object").arg(QLatin1String(what)));
    return v.toObject();
}
}  // namespace

RootModel RootModel::fromJson(const QJsonValue& json) {
    RootModel m;
    if (json.isArray()) {
        // Positional form: [root, form, count].
        const QJsonArray a = json.toArray();
        if (a.size() > 0 && a.at(0).isString()) m.root = a.at(0).toString();
        if (a.size() > 1 && a.at(1).isString()) m.form = a.at(1).toString();
        if (a.size() > 2) m.count = intFrom(a.at(2)).value_or(0);
        return m;
    }
    const QJsonObject o = requireObject(json, "root");
    m.root = optString(o, QStringLiteral("root"));
    m.form = optString(o, QStringLiteral("form"));
    if (present(o, QStringLiteral("count"))) m.count = intFrom(o.value(QStringLiteral("count"))).value_or(0);
    return m;
}

RootTopicItemModel RootTopicItemModel::fromJson(const QJsonObject& o) {
    RootTopicItemModel m;
    m.id = reqInt(o, QStringLiteral("id"));
    m.topic = reqString(o, QStringLiteral("topic"));
    if (auto roots = optArray(o, QStringLiteral("roots")))
        for (const auto& r : *roots) m.roots << RootModel::fromJson(r);
    m.rootsCount = optInt(o, QStringLiteral("roots_count")).value_or(0);
    m.description = optString(o, QStringLiteral("description"));
    m.typeId = optInt(o, QStringLiteral("type_id")).value_or(0);
    m.metadata = optObject(o, QStringLiteral("metadata"));
    optInt(o, QStringLiteral("index_id"));
    optBool(o, QStringLiteral("with_favorite_words"));
    return m;
}

RootTopicTypeModel RootTopicTypeModel::fromJson(const QJsonObject& o) {
    RootTopicTypeModel m;
    m.typeId = reqInt(o, QStringLiteral("typeId"));
    const QJsonObject type = requireObject(o.value(QStringLiteral("type")), "type");
    m.typeName = reqString(type, QStringLiteral("name"));
    m.count = optInt(o, QStringLiteral("count")).value_or(0);
    if (auto topics = optArray(o, QStringLiteral("topics")))
        for (const auto& t : *topics) m.topics << RootTopicItemModel::fromJson(requireObject(t, "topic"));
    return m;
}

RootTopicsByIndexModel RootTopicsByIndexModel::fromJson(const QJsonObject& o) {
    RootTopicsByIndexModel m;
    m.id = reqInt(o, QStringLiteral("id"));
    m.name = reqString(o, QStringLiteral("name"));
    optString(o, QStringLiteral("description"));
    if (auto types = optArray(o, QStringLiteral("types")))
        for (const auto& t : *types) m.types << RootTopicTypeModel::fromJson(requireObject(t, "type"));
    if (auto topics = optObject(o, QStringLiteral("topics"))) {
        optInt(*topics, QStringLiteral("count"));
        if (auto items = optArray(*topics, QStringLiteral("items")))
            for (const auto& t : *items) m.topicItems << RootTopicItemModel::fromJson(requireObject(t, "topic"));
    }
    return m;
}

int RootTopicsByIndexModel::topicCount() const {
    int n = static_cast<int>(topicItems.size());
    for (const auto& t : types) n += static_cast<int>(t.topics.size());
    return n;
}

}  // namespace app
