/*
 * Converts the user record between its JSON object and the struct, key by key. Reading goes
 * through two typed readers that turn missing and null into none and share one error for a wrong
 * type. Writing puts null where a member is none, which reads back as none again.
 */
#include "app/data/models/user.model.h"

#include "app/data/models/json_records.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"

#include <QJsonValue>

#include <cmath>

namespace app {

namespace {

// A missing key reads as null, as the stored form never distinguishes them.
QString _typeName(const QJsonValue& v) { return v.isUndefined() ? QStringLiteral("null") : json::typeName(v); }

// Does not return, so the readers can use the value right after their check.
[[noreturn]] void _wrongType(const QString& key, const QJsonValue& v, const char* wanted) {
    throw TypeError(QStringLiteral("type '%1' is not a subtype of type '%2' of '%3'")
                        .arg(_typeName(v), QString::fromLatin1(wanted), key));
}

std::optional<QString> _text(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString()) _wrongType(key, v, "String?");
    return v.toString();
}

std::optional<qint64> _integer(const QJsonObject& json, const QString& key) {
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    // An integral double passes where an integer is required.
    if (!v.isDouble() || std::floor(v.toDouble()) != v.toDouble() || !std::isfinite(v.toDouble()))
        _wrongType(key, v, "int?");
    // Reached only with a finite whole number: 5.0 passes as 5, 5.5 differs from its floor, and an
    // infinity, which equals its own floor, is stopped by the isfinite test.
    return json::boundedInt(v.toDouble(), key);
}

}  // namespace

User User::fromJson(const QJsonObject& json) {
    User user;
    user.id = _integer(json, QStringLiteral("id"));
    user.firstName = _text(json, QStringLiteral("first_name"));
    user.lastName = _text(json, QStringLiteral("last_name"));
    user.email = _text(json, QStringLiteral("email"));
    user.mobile = _text(json, QStringLiteral("mobile"));
    user.role = _text(json, QStringLiteral("role"));
    // Unlike the other members, a value of the wrong type does not throw here; it counts as false.
    // The role must be exactly "ADMIN", and a missing role does not equal it.
    const QJsonValue beta = json.value(QStringLiteral("beta_user"));
    user.isBetaUser = (beta.isBool() && beta.toBool()) || user.role == QStringLiteral("ADMIN");
    return user;
}

// An "ADMIN" is written with "beta_user" true even when the service sent false.
QJsonObject User::toJson() const {
    return QJsonObject{
        {QStringLiteral("id"), orNull<double>(id)},
        {QStringLiteral("first_name"), orNull(firstName)},
        {QStringLiteral("last_name"), orNull(lastName)},
        {QStringLiteral("email"), orNull(email)},
        {QStringLiteral("mobile"), orNull(mobile)},
        {QStringLiteral("role"), orNull(role)},
        {QStringLiteral("beta_user"), isBetaUser},
    };
}

QString User::name() const {
    // With only a last name the joined text starts with the space, which the trim removes; with
    // neither name the result is empty.
    return (firstName.value_or(QString()) + QLatin1Char(' ') + lastName.value_or(QString())).trimmed();
}

}  // namespace app
