#pragma once
// Strict readers of record fields: a missing key, a null or a value of another type throws
// ParsingException, so that a broken row never becomes a half-filled record.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace app::json_fields {

qint64 requireInt(const QJsonObject& o, const QString& key);
QString requireString(const QJsonObject& o, const QString& key);
// Absent or null give none; any other type throws.
std::optional<qint64> optionalInt(const QJsonObject& o, const QString& key);
std::optional<QString> optionalString(const QJsonObject& o, const QString& key);
std::optional<double> optionalReal(const QJsonObject& o, const QString& key);

// An integer that was read back from JSON or SQLite as a double: integral values only.
bool isIntegral(const QJsonValue& v);

}  // namespace app::json_fields
