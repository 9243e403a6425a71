#pragma once
// The signed-in user as the service describes them.

#include <QJsonObject>
#include <QString>

#include <optional>

namespace app {

struct User {
    std::optional<qint64> id;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> email;
    std::optional<QString> mobile;  // international form
    std::optional<QString> role;
    // "beta_user" true, or the "ADMIN" role.
    bool isBetaUser = false;

    // A member of the wrong JSON type throws TypeError; missing and null members are none.
    static User fromJson(const QJsonObject& json);
    // All seven keys; "beta_user" holds isBetaUser.
    QJsonObject toJson() const;
    // First and family name joined by a space, trimmed.
    QString name() const;

    bool operator==(const User&) const = default;
};

}  // namespace app
