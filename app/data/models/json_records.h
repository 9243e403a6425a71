#pragma once
// Helpers the records' JSON readers and writers share: lists of records read from a JSON array,
// one reader call per element (the lenient form skips what is not an object, the strict one
// throws), optional fields read and written; the text of objects whose member order is part of
// the form (bodies and stored records that peers compare as text) comes with ordered_json.h.

#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/utils/ordered_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <type_traits>
#include <utility>

namespace app {

// The objects of an array, each read by `read`; a value that is no array gives an empty list and
// elements that are no object are skipped.
template <typename T, typename Read>
QList<T> objectsOf(const QJsonValue& value, Read read) {
    QList<T> out;
    if (!value.isArray()) return out;
    for (const QJsonValue& element : value.toArray())
        if (element.isObject()) out.append(read(element.toObject()));
    return out;
}

// Every element of an array read by `read`. A value that is no array throws
// Error(notList + its type name); an element that is no object throws Error(notObject + its type
// name).
template <typename Error, typename T, typename Read>
QList<T> objectsOrThrow(const QJsonValue& value, Read read, const QString& notList, const QString& notObject) {
    if (!value.isArray()) throw Error(notList + json::typeName(value));
    QList<T> out;
    for (const QJsonValue& element : value.toArray()) {
        if (!element.isObject()) throw Error(notObject + json::typeName(element));
        out.append(read(element.toObject()));
    }
    return out;
}

// Any number truncated toward zero; absent or null gives none, another type throws
// ParsingException naming the key, as does a number past the exact integers.
inline std::optional<qint64> optionalTruncated(const QJsonObject& object, const QString& key) {
    const std::optional<double> d = json::optionalDouble(object, key);
    if (!d) return std::nullopt;
    return json::boundedInt(*d, key);
}

// The value, or null when absent. QJsonValue keeps an integer as an integer; orNull<double>
// writes it as a JSON double, as the forms that always did so expect.
template <typename As = void, typename T>
QJsonValue orNull(const std::optional<T>& value) {
    if (!value) return QJsonValue(QJsonValue::Null);
    if constexpr (std::is_void_v<As>) return QJsonValue(*value);
    else return QJsonValue(As(*value));
}

}  // namespace app
