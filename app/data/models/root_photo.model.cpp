/*
 * Reads a root's photo record leniently: texts are trimmed, the picture address gets a scheme if
 * it has none, and the verse may be a number or numeric text.
 */
#include "app/data/models/root_photo.model.h"

#include "app/infrastructure/helpers/json_values.h"

#include <cmath>

namespace app {

namespace {

QString trimmedText(const QJsonObject& json, const char* key) {
    return json::optionalString(json, QString::fromLatin1(key)).value_or(QString()).trimmed();
}

// Any number truncated, else a numeric text, else none.
std::optional<qint64> looseInt(const QJsonValue& v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        // The bound is checked before the cast, which is undefined for a double outside the range
        // of qint64; 12.9 gives 12.
        return json::withinIntegerBound(d) ? std::optional<qint64>(qint64(std::trunc(d))) : std::nullopt;
    }
    bool ok = false;
    // A value that is not a string reads as empty text and fails, as does "12.5".
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

}  // namespace

RootPhoto RootPhoto::fromJson(const QJsonObject& json) {
    RootPhoto p;
    p.word = trimmedText(json, "word");
    p.root = trimmedText(json, "root");
    p.photo = trimmedText(json, "photo");
    // The service sends some pictures as a bare host and path.
    if (!p.photo.isEmpty() && !p.photo.contains(QLatin1String("://"))) p.photo.prepend(QLatin1String("https://"));
    // An unreadable verse becomes 0, which is no verse's number.
    p.ayah = looseInt(json.value(QStringLiteral("ayah"))).value_or(0);
    const QJsonValue description = json.value(QStringLiteral("description"));
    if (description.isString()) p.description = description.toString().trimmed();
    return p;
}

}  // namespace app
