/*
 * Turns decoded JSON values into typed C++ values and throws ParsingException where Qt's own
 * conversions would quietly return a default. The readers of a single value do the checking. Most
 * field readers look up a key and pass the result to them, the optional ones through a shared
 * template that first filters out absent and null. The functions share no state, so they can be
 * called in any order.
 */
#include "app/infrastructure/helpers/json_values.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/utils/ordered_json.h"

#include <cmath>

namespace app::json {

namespace {

// Never returns, so callers can convert the value right after their test. A text under "age" where
// an integer is wanted gives "age: expected integer, got string".
[[noreturn]] void wrongType(const QString& what, const QString& expected, const QJsonValue& got) {
    throw ParsingException(what + QStringLiteral(": expected ") + expected + QStringLiteral(", got ") + typeName(got));
}

bool missing(const QJsonValue& v) { return v.isNull() || v.isUndefined(); }

// The key's value read by `to`; none when it is absent or null.
template <typename T>
std::optional<T> unlessMissing(const QJsonObject& o, const QString& key, T (*to)(const QJsonValue&, const QString&)) {
    const QJsonValue v = o.value(key);
    if (missing(v)) return std::nullopt;
    return to(v, key);
}

bool toBool(const QJsonValue& value, const QString& what) {
    if (!value.isBool()) wrongType(what, QStringLiteral("boolean"), value);
    return value.toBool();
}

}  // namespace

QString typeName(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Array: return QStringLiteral("list");
    case QJsonValue::Object: return QStringLiteral("object");
    case QJsonValue::String: return QStringLiteral("string");
    case QJsonValue::Double: return QStringLiteral("number");
    case QJsonValue::Bool: return QStringLiteral("boolean");
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Undefined: return QStringLiteral("undefined");
    }
    return QStringLiteral("unknown");
}

bool withinIntegerBound(double value) { return std::isfinite(value) && std::fabs(value) <= kMaxExactInteger; }

// Unlike toInt, this accepts a fraction: -2.7 gives -2. The bound is tested before the cast, which
// would be undefined for a double that qint64 cannot hold.
qint64 boundedInt(double value, const QString& what) {
    if (!withinIntegerBound(value))
        throw ParsingException(what + QStringLiteral(": number out of the integer range"));
    return qint64(std::trunc(value));
}

bool isInteger(const QJsonValue& value) {
    if (!value.isDouble()) return false;
    const double d = value.toDouble();
    // 1e300 has no fraction but fails the bound, so the casts in toInt and textOf see only values
    // that qint64 holds exactly.
    return withinIntegerBound(d) && d == std::trunc(d);
}

qint64 toInt(const QJsonValue& value, const QString& what) {
    // 2.5 fails as "expected integer, got number", because typeName knows only the JSON types.
    if (!isInteger(value)) wrongType(what, QStringLiteral("integer"), value);
    return qint64(value.toDouble());
}

double toDouble(const QJsonValue& value, const QString& what) {
    if (!value.isDouble()) wrongType(what, QStringLiteral("number"), value);
    return value.toDouble();
}

QString toString(const QJsonValue& value, const QString& what) {
    if (!value.isString()) wrongType(what, QStringLiteral("string"), value);
    return value.toString();
}

QString textOf(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    if (isInteger(v)) return QString::number(static_cast<qint64>(v.toDouble()));
    // Seventeen significant digits are enough to read the same double back, so 0.1 becomes
    // "0.10000000000000001". Whole numbers beyond the exact bound also end up here.
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return compactJsonText(v);
}

// An absent key needs no test of its own: value() gives Undefined, which fails the type check.
qint64 requireInt(const QJsonObject& o, const QString& key) { return toInt(o.value(key), key); }
double requireDouble(const QJsonObject& o, const QString& key) { return toDouble(o.value(key), key); }
QString requireString(const QJsonObject& o, const QString& key) { return toString(o.value(key), key); }

bool requireBool(const QJsonObject& o, const QString& key) { return toBool(o.value(key), key); }

QJsonObject requireObject(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    // toObject() returns an empty object for a wrong type, so without this test bad data would
    // pass as a valid empty object.
    if (!v.isObject()) wrongType(key, QStringLiteral("object"), v);
    return v.toObject();
}

QJsonArray requireArray(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (!v.isArray()) wrongType(key, QStringLiteral("list"), v);
    return v.toArray();
}

std::optional<qint64> optionalInt(const QJsonObject& o, const QString& key) { return unlessMissing(o, key, toInt); }
std::optional<double> optionalDouble(const QJsonObject& o, const QString& key) { return unlessMissing(o, key, toDouble); }
std::optional<QString> optionalString(const QJsonObject& o, const QString& key) { return unlessMissing(o, key, toString); }
std::optional<bool> optionalBool(const QJsonObject& o, const QString& key) { return unlessMissing(o, key, toBool); }

}  // namespace app::json
