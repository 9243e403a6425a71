#pragma once
// Typed reads of decoded JSON for records' fromJson. Qt keeps every JSON number as one double:
// an integer field accepts a number with no fraction (2.0 reads as 2), a real field any number.
// A wrong type throws ParsingException naming the key; null and absent count as missing.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace app::json {

// "list", "object", "string", "number", "boolean", "null", "undefined"
QString typeName(const QJsonValue& value);

bool isInteger(const QJsonValue& value);

// Doubles hold every integer up to 2^53 exactly; beyond it (and for inf or NaN) a conversion to
// qint64 is wrong or undefined.
inline constexpr double kMaxExactInteger = 9007199254740992.0;
bool withinIntegerBound(double value);
// The value truncated towards zero; throws ParsingException naming `what` outside the bound.
qint64 boundedInt(double value, const QString& what);

// Required fields: missing or of the wrong type throws.
qint64 requireInt(const QJsonObject& object, const QString& key);
double requireDouble(const QJsonObject& object, const QString& key);
QString requireString(const QJsonObject& object, const QString& key);
bool requireBool(const QJsonObject& object, const QString& key);
QJsonObject requireObject(const QJsonObject& object, const QString& key);
QJsonArray requireArray(const QJsonObject& object, const QString& key);

// Optional fields: missing or null gives nullopt; present with the wrong type throws.
std::optional<qint64> optionalInt(const QJsonObject& object, const QString& key);
std::optional<double> optionalDouble(const QJsonObject& object, const QString& key);
std::optional<QString> optionalString(const QJsonObject& object, const QString& key);
std::optional<bool> optionalBool(const QJsonObject& object, const QString& key);

// Text form of a value: a text as it is, a number in decimal without a needless fraction, true or
// false, anything else its compact JSON ("null", a list, an object).
QString textOf(const QJsonValue& v);

// A single value (list elements).
qint64 toInt(const QJsonValue& value, const QString& what);
double toDouble(const QJsonValue& value, const QString& what);
QString toString(const QJsonValue& value, const QString& what);

}  // namespace app::json
