/*
 * Reads single fields from a JSON object and checks their type before converting them. The require
 * readers treat an absent key as an error, the optional readers turn absent or null into nullopt,
 * and both report a wrong type through the same wrongType helper.
 */
#include "app/data/models/quran/json_fields.h"

#include "app/infrastructure/errors/exceptions.h"

#include <cmath>

namespace app::json_fields {

namespace {

QString typeName(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("bool");
    case QJsonValue::Double: return QStringLiteral("number");
    case QJsonValue::String: return QStringLiteral("String");
    case QJsonValue::Array: return QStringLiteral("List");
    case QJsonValue::Object: return QStringLiteral("Map");
    // Kept apart from null, so the message tells a missing key from one that holds null.
    case QJsonValue::Undefined: return QStringLiteral("absent");
    }
    return QStringLiteral("unknown");
}

// The noreturn attribute tells the compiler that a reader goes on past a failed check only with a
// valid value.
[[noreturn]] void wrongType(const QString& key, const char* expected, const QJsonValue& v) {
    throw ParsingException(QStringLiteral("field \"%1\": expected %2, got %3")
                               .arg(key, QLatin1String(expected), typeName(v)));
}

}  // namespace

bool isIntegral(const QJsonValue& v) {
    if (!v.isDouble()) return false;
    const double d = v.toDouble();
    // 3.0 passes and 3.5 does not. Infinity equals its own floor, so the finite test is needed to
    // refuse it.
    return std::isfinite(d) && std::floor(d) == d;
}

qint64 requireInt(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!isIntegral(v)) wrongType(key, "int", v);
    return v.toInteger();
}

QString requireString(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isString()) wrongType(key, "String", v);
    return v.toString();
}

std::optional<qint64> optionalInt(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!isIntegral(v)) wrongType(key, "int", v);
    return v.toInteger();
}

std::optional<QString> optionalString(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString()) wrongType(key, "String", v);
    return v.toString();
}

std::optional<double> optionalReal(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    // Whole numbers pass as well, since JSON has one number type.
    if (!v.isDouble()) wrongType(key, "double", v);
    return v.toDouble();
}

}  // namespace app::json_fields
