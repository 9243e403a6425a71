#pragma once
// The service answers with a bare JSON value or with an envelope {"data": ..., "meta": ...}.
// These helpers give repositories the payload in the shape they expect.

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include <optional>

namespace app {

// The value as an object; otherwise ParsingException "expected a JSON object, got <type>".
QJsonObject asJsonMap(const QJsonValue& value);
// The value as a list; otherwise ParsingException "expected a JSON list, got <type>".
QJsonArray asJsonList(const QJsonValue& value);
// An object's "data" when that is an object, else the object itself; nullopt for a non-object.
std::optional<QJsonObject> unwrapMap(const QJsonValue& value);
// A list, or an object's "data" list, keeping only its objects; empty for anything else.
QList<QJsonObject> unwrapList(const QJsonValue& value);

struct ListResponseMeta {
    std::optional<qint64> total;  // truncated toward zero
    bool limited = false;         // only the boolean true counts

    // From an object whose "meta" is an object; nullopt otherwise. A "total" or "returned" that
    // is present but not a number throws TypeError.
    static std::optional<ListResponseMeta> fromResponse(const QJsonValue& body);
};

}  // namespace app
