#pragma once
// The value rules the competition replies are read by, shared by the competition and the exam
// records: number, text and true/false are strict (a value of another JSON type throws
// TypeError); the text form, dates, objects and lists are lenient and never fail.

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace app::competition_json {

// A JSON number or null; a fraction is cut towards zero. Absent or null gives none.
std::optional<qint64> number(const QJsonObject& o, const QString& key);
// A JSON string or null, trimmed; absent or null gives the empty text.
QString text(const QJsonObject& o, const QString& key);
// A JSON boolean or null; absent or null gives false.
bool flag(const QJsonObject& o, const QString& key);
// Any non-null value as text: a string unchanged, a number in decimal. None when absent or null.
std::optional<QString> textForm(const QJsonValue& v);
// The text form read as an ISO 8601 date or date-time, in local time; none when unreadable.
std::optional<QDateTime> date(const QJsonValue& v);
// The value when it is a JSON object, else none.
std::optional<QJsonObject> object(const QJsonObject& o, const QString& key);

}  // namespace app::competition_json
