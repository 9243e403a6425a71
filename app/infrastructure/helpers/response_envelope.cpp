/*
 * Checks the shape of a parsed JSON answer and takes the payload or the list metadata out of its
 * envelope. The two strict converters throw on a wrong type, while the two unwrap functions answer
 * with an empty result. No state is shared, so they can be called in any order.
 */
#include "app/infrastructure/helpers/response_envelope.h"

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"

#include <cmath>

namespace app {

QJsonObject asJsonMap(const QJsonValue& value) {
    if (!value.isObject()) throw ParsingException(QStringLiteral("expected a JSON object, got ") + json::typeName(value));
    return value.toObject();
}

QJsonArray asJsonList(const QJsonValue& value) {
    if (!value.isArray()) throw ParsingException(QStringLiteral("expected a JSON list, got ") + json::typeName(value));
    return value.toArray();
}

std::optional<QJsonObject> unwrapMap(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue data = object.value(QStringLiteral("data"));
    // A "data" that is a list, a scalar or missing does not count as an envelope: {"data": [1]}
    // comes back whole, "data" included.
    if (data.isObject()) return data.toObject();
    return object;
}

QList<QJsonObject> unwrapList(const QJsonValue& value) {
    QJsonValue taken;
    if (value.isArray()) taken = value;
    else if (value.isObject()) taken = value.toObject().value(QStringLiteral("data"));
    QList<QJsonObject> out;
    if (!taken.isArray()) return out;
    // Other items are skipped without an error, so [1, {"a": 2}] gives one entry and positions may
    // shift.
    for (const QJsonValue& item : taken.toArray())
        if (item.isObject()) out << item.toObject();
    return out;
}

std::optional<ListResponseMeta> ListResponseMeta::fromResponse(const QJsonValue& body) {
    if (!body.isObject()) return std::nullopt;
    const QJsonValue metaValue = body.toObject().value(QStringLiteral("meta"));
    if (!metaValue.isObject()) return std::nullopt;
    const QJsonObject meta = metaValue.toObject();
    ListResponseMeta out;
    const QJsonValue total = meta.value(QStringLiteral("total"));
    // An explicit null counts as absent and leaves total empty, which differs from a total of 0.
    if (!total.isUndefined() && !total.isNull()) {
        if (!total.isDouble()) throw TypeError(QStringLiteral("meta.total: expected a number, got ") + json::typeName(total));
        out.total = json::boundedInt(total.toDouble(), QStringLiteral("meta.total"));
    }
    const QJsonValue returned = meta.value(QStringLiteral("returned"));
    // Checked for its type but not stored.
    if (!returned.isUndefined() && !returned.isNull() && !returned.isDouble())
        throw TypeError(QStringLiteral("meta.returned: expected a number, got ") + json::typeName(returned));
    const QJsonValue limited = meta.value(QStringLiteral("limited"));
    // Unlike the two numbers above, a wrong type here does not throw: 1 or "true" gives false.
    out.limited = limited.isBool() && limited.toBool();
    return out;
}

}  // namespace app
