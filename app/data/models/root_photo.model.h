#pragma once
// A picture card of a root, as the root-photo list answers it.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace app {

struct RootPhoto {
    QJsonValue names;  // kept as the service sends it
    std::optional<qint64> id;
    std::optional<qint64> rootId;
    std::optional<QString> word;
    std::optional<QString> root;
    std::optional<QString> ayah;
    std::optional<QString> description;
    std::optional<QString> photo;

    // Numbers for the ids, texts for the rest (a number in "ayah" is taken as its text).
    static RootPhoto fromJson(const QJsonObject& json);
    bool operator==(const RootPhoto&) const = default;
};

}  // namespace app
