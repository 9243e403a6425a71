#pragma once
// JSON objects whose member order is kept: QJsonObject sorts its keys, and a user's colourings
// (groups, occurrence ranges) are stored as objects whose order is the order they were added.

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace app {

using OrderedJsonMembers = QList<std::pair<QString, QJsonValue>>;

// The members of a JSON object text in the order the text gives them; none when the text is not
// a JSON object. A repeated key keeps its first place and its last value, as QJsonObject does.
std::optional<OrderedJsonMembers> parseOrderedJsonObject(const QString& text);
// The compact JSON text of one value, scalars included (QJsonDocument writes only arrays and
// objects): "12", "\"name\"", "true", "null".
QString compactJsonText(const QJsonValue& value);
// An object whose members are given as JSON texts, written in the order given.
using JsonTextMembers = QList<std::pair<QString, QString>>;
QString jsonObjectText(const JsonTextMembers& members);
// The compact text of an object with its members in the given order.
QString writeOrderedJsonObject(const OrderedJsonMembers& members);
// The compact text of an array of such objects.
QString writeOrderedJsonArray(const QList<OrderedJsonMembers>& objects);

}  // namespace app
