#pragma once
// One definition source of the server's catalogue, as the download manager offers it and the
// definitions panel names it offline.

#include "app/infrastructure/utils/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace app {

struct DefinitionSourceLite {
    qint64 id = 0;
    QString name;
    QString slug;
    std::optional<QString> info;
    std::optional<QString> version;
    std::optional<qint64> size;  // bytes; the service gives kibibytes
    std::optional<qint64> order;
    std::optional<QString> category;

    // "id" any number (required, truncated); "version" any value as its text; "size" KiB to
    // bytes, rounded half away from zero. Throws TypeError on a value of the wrong type.
    static DefinitionSourceLite fromJson(const QJsonObject& json);
    // The keys in the order of the fields; "size" back in KiB.
    OrderedJsonMembers toJson() const;
    bool operator==(const DefinitionSourceLite&) const = default;
};

}  // namespace app
