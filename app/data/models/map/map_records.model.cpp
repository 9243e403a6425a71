/*
 * Builds the relation-map records from JSON through a small set of strict readers. Each fromJson
 * asks for its keys in turn, and the first reader that meets a wrong value throws through
 * wrongType, so no half-filled record reaches the caller. Required readers treat a missing key as
 * a wrong type, while the optional ones turn missing or null into none and still reject other
 * types.
 */
#include "app/data/models/map/map_records.model.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"

#include <QJsonArray>

namespace app {

namespace map_json {

namespace {

// Callers rely on this not returning: they go straight on to convert the value, and Qt's
// conversions would quietly give an empty text or 0 for a wrong type.
[[noreturn]] void wrongType(const QString& key, const QString& expected, const QJsonValue& value) {
    throw TypeError(QStringLiteral("\"%1\" should be %2, got %3").arg(key, expected, json::typeName(value)));
}

bool absent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

std::optional<qint64> optionalInteger(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (absent(v)) return std::nullopt;
    // Only null or absence is forgiven; a fraction such as 2.5 throws instead of being cut to 2.
    if (!json::isInteger(v)) wrongType(key, QStringLiteral("an integer"), v);
    return qint64(v.toDouble());
}

std::optional<double> optionalReal(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (absent(v)) return std::nullopt;
    if (!v.isDouble()) wrongType(key, QStringLiteral("a number"), v);
    return v.toDouble();
}

double requireReal(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    // A missing key gives an undefined value, which is not a double, so this one test covers
    // absence, null and wrong types.
    if (!v.isDouble()) wrongType(key, QStringLiteral("a number"), v);
    return v.toDouble();
}

}  // namespace

// An empty text is accepted; only the type is checked.
QString requireText(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) wrongType(key, QStringLiteral("a text"), v);
    return v.toString();
}

QJsonArray requireList(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isArray()) wrongType(key, QStringLiteral("a list"), v);
    return v.toArray();
}

QStringList requireTexts(const QJsonObject& o, const QString& key) {
    QStringList out;
    const QJsonArray list = requireList(o, key);
    out.reserve(list.size());
    for (const QJsonValue& v : list) {
        // The brackets in the reported key show that an element, not the list itself, has the
        // wrong type.
        if (!v.isString()) wrongType(key + QStringLiteral("[]"), QStringLiteral("a text"), v);
        out << v.toString();
    }
    return out;
}

// The index goes into the error, for example "relations[2]". QJsonArray::at gives undefined beyond
// the end, so a bad index also ends in TypeError.
QJsonObject objectAt(const QJsonArray& list, qsizetype i, const QString& what) {
    const QJsonValue v = list.at(i);
    if (!v.isObject()) wrongType(QStringLiteral("%1[%2]").arg(what).arg(i), QStringLiteral("an object"), v);
    return v.toObject();
}

}  // namespace map_json


CooccurrenceRoot CooccurrenceRoot::fromJson(const QJsonObject& json) {
    CooccurrenceRoot r;
    r.root = map_json::requireText(json, QStringLiteral("root"));
    r.coAyahs = map_json::optionalInteger(json, QStringLiteral("co_ayahs"));
    r.jaccard = map_json::optionalReal(json, QStringLiteral("jaccard"));
    // Called only for the check: the results are dropped, but a wrong type still throws.
    map_json::optionalInteger(json, QStringLiteral("root_ayahs"));
    map_json::optionalInteger(json, QStringLiteral("neighbor_ayahs"));
    return r;
}

SimilarRoot SimilarRoot::fromJson(const QJsonObject& json) {
    SimilarRoot r;
    r.root = map_json::requireText(json, QStringLiteral("root"));
    r.score = map_json::requireReal(json, QStringLiteral("score"));
    return r;
}

WordnetRelation WordnetRelation::fromJson(const QJsonObject& json) {
    WordnetRelation r;
    r.relationType = map_json::requireText(json, QStringLiteral("relation_type"));
    r.relatedWords = map_json::requireTexts(json, QStringLiteral("related_words"));
    return r;
}

WordnetRelations WordnetRelations::fromJson(const QJsonObject& json) {
    WordnetRelations r;
    map_json::requireText(json, QStringLiteral("word"));
    r.meaning = map_json::requireText(json, QStringLiteral("meaning"));
    const QJsonArray relations = map_json::requireList(json, QStringLiteral("relations"));
    // Runs by index so that objectAt can name the position of a bad element. One bad relation
    // throws out of the loop and the whole record is lost.
    for (qsizetype i = 0; i < relations.size(); ++i)
        r.relations << WordnetRelation::fromJson(map_json::objectAt(relations, i, QStringLiteral("relations")));
    return r;
}

TaxonomyResponse TaxonomyResponse::fromJson(const QJsonObject& json) {
    TaxonomyResponse r;
    r.level = map_json::requireText(json, QStringLiteral("level"));
    r.items = map_json::requireTexts(json, QStringLiteral("items"));
    return r;
}

}  // namespace app
