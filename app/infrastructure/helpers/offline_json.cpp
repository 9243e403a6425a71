/*
 * Decodes JSON texts and picks typed fields out of objects, in two styles. The strict readers
 * share one presence and type check: a missing or null key gives none, a wrong type throws
 * OfflineTypeError, and the req forms refuse a missing key too. The tolerant pickers try several
 * key names in order and convert what they find. Both styles send numbers meant as integers
 * through the same bound check, which throws ParsingException.
 */
#include "app/infrastructure/helpers/offline_json.h"

#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/utils/ordered_json.h"

#include <cmath>

namespace app::offline_json {
namespace {
[[noreturn]] void wrongType(const QString& key, const char* wanted) {
    throw OfflineTypeError(QStringLiteral("\"%1\" is not %2").arg(key, QLatin1String(wanted)));
}
}  // namespace

QJsonValue decode(const QString& text) {
    // Wrapped in a list so that scalars decode too.
    QJsonParseError error{};
    const QByteArray wrapped = "[" + text.toUtf8() + "]";
    const QJsonDocument doc = QJsonDocument::fromJson(wrapped, &error);
    // The text 5 was parsed as [5]. The size test refuses what the brackets alone would let
    // through: "1,2" gives two elements and an empty text gives none.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        throw OfflineFormatError(error.error != QJsonParseError::NoError ? error.errorString()
                                                                          : QStringLiteral("not one JSON value"));
    return doc.array().at(0);
}

std::optional<QJsonValue> tryDecode(const QString& text) {
    try {
        return decode(text);
    } catch (const OfflineFormatError&) {
        return std::nullopt;
    }
}

QString encode(const QJsonValue& value) { return compactJsonText(value); }

bool present(const QJsonObject& o, const QString& key) {
    auto it = o.constFind(key);
    return it != o.constEnd() && !it->isNull() && !it->isUndefined();
}

namespace {

// The value of a present key, which must pass `is`; none when absent or null.
std::optional<QJsonValue> presentOf(const QJsonObject& o, const QString& key, bool (QJsonValue::*is)() const, const char* wanted) {
    if (!present(o, key)) return std::nullopt;
    QJsonValue v = o.value(key);
    // Must come before the callers convert, since Qt's conversions return a default for a wrong
    // type.
    if (!(v.*is)()) wrongType(key, wanted);
    return v;
}

}  // namespace

std::optional<qint64> optInt(const QJsonObject& o, const QString& key) {
    const auto v = presentOf(o, key, &QJsonValue::isDouble, "an integer");
    if (!v) return std::nullopt;
    const double d = v->toDouble();
    // 2.5 is refused here as a wrong type. 1e300 has no fraction, so it gets past this line and
    // boundedInt throws instead.
    if (std::trunc(d) != d) wrongType(key, "an integer");
    return json::boundedInt(d, key);
}

std::optional<qint64> optTruncated(const QJsonObject& o, const QString& key) {
    return presentOf(o, key, &QJsonValue::isDouble, "a number").transform([&](const QJsonValue& v) {
        return json::boundedInt(v.toDouble(), key);
    });
}

std::optional<double> optNumber(const QJsonObject& o, const QString& key) {
    return presentOf(o, key, &QJsonValue::isDouble, "a number").transform([](const QJsonValue& v) { return v.toDouble(); });
}

std::optional<QString> optString(const QJsonObject& o, const QString& key) {
    return presentOf(o, key, &QJsonValue::isString, "a text").transform([](const QJsonValue& v) { return v.toString(); });
}

std::optional<bool> optBool(const QJsonObject& o, const QString& key) {
    return presentOf(o, key, &QJsonValue::isBool, "a boolean").transform([](const QJsonValue& v) { return v.toBool(); });
}

std::optional<QJsonArray> optArray(const QJsonObject& o, const QString& key) {
    return presentOf(o, key, &QJsonValue::isArray, "a list").transform([](const QJsonValue& v) { return v.toArray(); });
}

std::optional<QJsonObject> optObject(const QJsonObject& o, const QString& key) {
    return presentOf(o, key, &QJsonValue::isObject, "an object").transform([](const QJsonValue& v) { return v.toObject(); });
}

qint64 reqInt(const QJsonObject& o, const QString& key) {
    auto v = optInt(o, key);
    // A wrong type has already thrown inside optInt, so only an absent or null key gets here.
    if (!v) wrongType(key, "an integer");
    return *v;
}

QString reqString(const QJsonObject& o, const QString& key) {
    auto v = optString(o, key);
    if (!v) wrongType(key, "a text");
    return *v;
}

std::optional<QJsonValue> field(const QJsonObject& o, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        const QString k = QString::fromLatin1(key);
        // The order of the keys is their priority, and a null does not end the search: with keys a
        // and b, {"a": null, "b": 7} gives 7.
        if (present(o, k)) return o.value(k);
    }
    return std::nullopt;
}

std::optional<QString> stringField(const QJsonObject& o, std::initializer_list<const char*> keys) {
    auto v = field(o, keys);
    if (!v) return std::nullopt;
    return textOf(*v);
}

std::optional<qint64> intFrom(const QJsonValue& v) {
    // Numbers and texts differ: 2.7 gives 2, but "2.7" does not parse and gives none. A number
    // outside the exact bound throws, while a text may use the whole qint64 range.
    if (v.isDouble()) return json::boundedInt(v.toDouble(), QStringLiteral("number"));
    if (v.isString()) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok) return n;
    }
    return std::nullopt;
}

std::optional<qint64> intField(const QJsonObject& o, std::initializer_list<const char*> keys) {
    auto v = field(o, keys);
    if (!v) return std::nullopt;
    // Only the first present key counts: with keys a and b, {"a": "x", "b": 3} gives none, not 3.
    return intFrom(*v);
}

}  // namespace app::offline_json
