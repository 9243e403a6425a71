/*
 * Reads topics and their roots from several JSON shapes and writes two of the records back with a
 * fixed key order. A whole index is read from the top down: the index reads its types, each type
 * its topics, and each topic its roots from positional lists. A wrong type deep inside therefore
 * ends the read of the whole index, while root entries that can't be used are skipped.
 * RootTopicGroup is more lenient with its root list and keeps just the texts. The last step for
 * names and letters is to derive a category from the metadata and filter the roots by it.
 */
#include "app/data/models/offline/topic.model.h"

#include "app/infrastructure/helpers/offline_json.h"

namespace app {

namespace {
// `what` only names the value in the error message. An absent key fails as well, since an
// undefined value is no object.
QJsonObject requireObject(const QJsonValue& v, const char* what) {
    if (!v.isObject()) throw OfflineTypeError(QStringLiteral("%1 is not an object").arg(QLatin1String(what)));
    return v.toObject();
}
}  // namespace

// An integer as it is; a text parsed as a decimal integer; anything else (a fraction, a boolean)
// counts as unknown.
qint64 countFrom(const QJsonValue& v) {
    // A fraction such as 4.5 gives 0 rather than being cut to 4.
    if (v.isDouble()) return json::isInteger(v) ? json::boundedInt(v.toDouble(), QStringLiteral("count")) : 0;
    if (v.isString()) {
        bool ok = false;
        // The whole trimmed text has to be a number that fits: " 12 " gives 12, while "12.5", "12
        // x" and an overflowing number leave ok false and give 0.
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

RootModel RootModel::fromJson(const QJsonObject& o) {
    RootModel m;
    m.root = offline_json::optString(o, QStringLiteral("root"));
    m.form = offline_json::optString(o, QStringLiteral("form"));
    m.count = countFrom(o.value(QStringLiteral("count")));
    return m;
}

std::optional<RootModel> RootModel::fromPositional(const QJsonValue& json) {
    if (!json.isArray()) return std::nullopt;
    const QJsonArray a = json.toArray();
    // An entry without a root has nothing to list, so it is skipped. The form and count are
    // optional: ["x", null, "12"] gives root x, no form and a count of 12.
    if (a.isEmpty() || a.at(0).isNull()) return std::nullopt;
    RootModel m;
    m.root = offline_json::textOf(a.at(0));
    if (a.size() > 1 && !a.at(1).isNull()) m.form = offline_json::textOf(a.at(1));
    if (a.size() > 2) m.count = countFrom(a.at(2));
    return m;
}

TopicIndexModel TopicIndexModel::fromJson(const QJsonObject& o) {
    return TopicIndexModel{offline_json::reqInt(o, QStringLiteral("id")), offline_json::reqString(o, QStringLiteral("name")),
                           offline_json::optString(o, QStringLiteral("description"))};
}

OrderedJsonMembers TopicIndexModel::toJson() const {
    // A JSON number given as a double holds integers exactly up to 2^53. Unlike
    // DefinitionSource::toJson, an absent description is written as null, so the key is present
    // either way.
    return {{QStringLiteral("id"), double(id)},
            {QStringLiteral("name"), name},
            {QStringLiteral("description"), description ? QJsonValue(*description) : QJsonValue()}};
}

TopicModel TopicModel::fromJson(const QJsonObject& o) {
    TopicModel m;
    m.id = offline_json::reqInt(o, QStringLiteral("id"));
    m.topic = offline_json::reqString(o, QStringLiteral("topic"));
    // The value isn't kept; the call only puts the description through optString's type check.
    offline_json::optString(o, QStringLiteral("description"));
    const QJsonValue roots = o.value(QStringLiteral("roots"));
    // The list is required here: a missing key fails like a wrong type, and one root that isn't
    // text rejects the topic.
    if (!roots.isArray()) throw OfflineTypeError(QStringLiteral("roots is not a list"));
    for (const QJsonValue& r : roots.toArray()) {
        if (!r.isString()) throw OfflineTypeError(QStringLiteral("roots: expected text, got ") + json::typeName(r));
        m.roots << r.toString();
    }
    return m;
}

RootTopicGroup RootTopicGroup::fromJson(const QJsonObject& o) {
    RootTopicGroup g;
    g.id = offline_json::optTruncated(o, QStringLiteral("id")).value_or(0);
    g.name = offline_json::optString(o, QStringLiteral("name")).value_or(QString());
    g.typeId = offline_json::optTruncated(o, QStringLiteral("typeId")).value_or(0);
    g.typeName = offline_json::optString(o, QStringLiteral("typeName")).value_or(QString());
    g.indexId = offline_json::optTruncated(o, QStringLiteral("indexId")).value_or(0);
    // toArray() gives an empty list for a missing or different value, so this step can't fail.
    for (const QJsonValue& r : o.value(QStringLiteral("roots")).toArray())
        if (r.isString()) g.roots << r.toString();
    return g;
}

OrderedJsonMembers RootTopicGroup::toJson() const {
    return {{QStringLiteral("id"), double(id)},           {QStringLiteral("name"), name},
            {QStringLiteral("typeId"), double(typeId)},   {QStringLiteral("typeName"), typeName},
            {QStringLiteral("indexId"), double(indexId)}, {QStringLiteral("roots"), QJsonArray::fromStringList(roots)}};
}

WordCategory wordCategoryForTopicMetadata(const std::optional<QJsonObject>& metadata) {
    // toString() gives an empty text when the key is missing or isn't text, so metadata without a
    // usable source falls under roots too.
    if (!metadata || metadata->value(QStringLiteral("source")).toString() != QLatin1String("asma_horof"))
        return WordCategory::root;
    // Upper-casing lets "harf" and "HARF" match alike; any other category of this source, or none,
    // means names.
    const QString category = metadata->value(QStringLiteral("category")).toString().toUpper();
    return category == QLatin1String("HARF") ? WordCategory::harf : WordCategory::name;
}

QList<RootModel> filterRootsForAsmaHorofTopicIndex(const QList<RootModel>& roots, WordCategory category) {
    if (category != WordCategory::name) return roots;
    QList<RootModel> out;
    // The root is trimmed before the comparison, so surrounding spaces don't let the hidden name
    // through. An entry without a root compares as empty and stays.
    for (const RootModel& r : roots)
        if (!isAsmaHorofNameHiddenFromIndex(r.root.value_or(QString()).trimmed())) out << r;
    return out;
}

RootTopicItemModel RootTopicItemModel::fromJson(const QJsonObject& o) {
    RootTopicItemModel m;
    m.id = offline_json::reqInt(o, QStringLiteral("id"));
    m.topic = offline_json::reqString(o, QStringLiteral("topic"));
    // Entries that fromPositional turns down are left out. rootsCount is read from its own key
    // below and isn't adjusted, so it can differ from roots.size().
    if (auto roots = offline_json::optArray(o, QStringLiteral("roots")))
        for (const auto& r : *roots)
            if (auto root = RootModel::fromPositional(r)) m.roots << *root;
    m.rootsCount = offline_json::optInt(o, QStringLiteral("roots_count")).value_or(0);
    m.description = offline_json::optString(o, QStringLiteral("description"));
    m.typeId = offline_json::optInt(o, QStringLiteral("type_id")).value_or(0);
    m.metadata = offline_json::optObject(o, QStringLiteral("metadata"));
    // Neither this value nor the next is stored; both are read only for the type check.
    offline_json::optInt(o, QStringLiteral("index_id"));
    offline_json::optBool(o, QStringLiteral("with_favorite_words"));
    return m;
}

RootTopicTypeModel RootTopicTypeModel::fromJson(const QJsonObject& o) {
    RootTopicTypeModel m;
    m.typeId = offline_json::reqInt(o, QStringLiteral("typeId"));
    // The name sits in a nested "type" object that must be present, while the id stands beside it
    // as "typeId".
    const QJsonObject type = requireObject(o.value(QStringLiteral("type")), "type");
    m.typeName = offline_json::reqString(type, QStringLiteral("name"));
    // This is the stated count, which may differ from the number of topics read below;
    // topicCount() doesn't use it.
    m.count = offline_json::optInt(o, QStringLiteral("count")).value_or(0);
    if (auto topics = offline_json::optArray(o, QStringLiteral("topics")))
        for (const auto& t : *topics) m.topics << RootTopicItemModel::fromJson(requireObject(t, "topic"));
    return m;
}

RootTopicsByIndexModel RootTopicsByIndexModel::fromJson(const QJsonObject& o) {
    RootTopicsByIndexModel m;
    m.id = offline_json::reqInt(o, QStringLiteral("id"));
    m.name = offline_json::reqString(o, QStringLiteral("name"));
    offline_json::optString(o, QStringLiteral("description"));
    // Grouped types and flat topics are read independently, so an index may fill both lists, one
    // or neither.
    if (auto types = offline_json::optArray(o, QStringLiteral("types")))
        for (const auto& t : *types) m.types << RootTopicTypeModel::fromJson(requireObject(t, "type"));
    if (auto topics = offline_json::optObject(o, QStringLiteral("topics"))) {
        offline_json::optInt(*topics, QStringLiteral("count"));
        if (auto items = offline_json::optArray(*topics, QStringLiteral("items")))
            for (const auto& t : *items) m.topicItems << RootTopicItemModel::fromJson(requireObject(t, "topic"));
    }
    return m;
}

// Adds the flat topics to those inside each type: 2 flat topics and types with 3 and 4 give 9. A
// topic present in both places counts twice.
int RootTopicsByIndexModel::topicCount() const {
    int n = static_cast<int>(topicItems.size());
    for (const auto& t : types) n += static_cast<int>(t.topics.size());
    return n;
}

}  // namespace app
