/*
 * Reads a group from the service, makes copies with other roots, and builds the body sent from the
 * group sheet. A group's list of roots is the one key that must be there; the others are optional.
 * The body is built once as an ordered list, and the plain object is derived from it, so both
 * carry the same keys.
 */
#include "app/data/models/group.model.h"

#include "app/data/models/json_records.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/json_values.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/app_utils.h"

#include <QJsonArray>

namespace app {

GroupModel GroupModel::fromJson(const QJsonObject& json) {
    GroupModel g;
    g.id = json::optionalInt(json, QStringLiteral("id"));
    g.userId = json::optionalInt(json, QStringLiteral("user_id"));
    g.name = json::optionalString(json, QStringLiteral("name"));
    g.description = json::optionalString(json, QStringLiteral("description"));
    g.icon = json::optionalString(json, QStringLiteral("icon"));
    // The theme's primary colour is looked up while parsing, so the result can depend on the theme
    // at that moment and not on the JSON alone.
    g.color = AppUtils::tryParseHexColor(json::optionalString(json, QStringLiteral("color")),
                                         AppTheme::instance().target().appColors.primary);
    g.type = json::optionalString(json, QStringLiteral("type"));
    g.typeId = json::optionalInt(json, QStringLiteral("type_id"));
    g.isSystem = json::optionalBool(json, QStringLiteral("is_system"));
    g.isPublic = json::optionalBool(json, QStringLiteral("public"));
    g.isGoal = json::optionalBool(json, QStringLiteral("is_goal"));
    const QJsonValue roots = json.value(QStringLiteral("roots"));
    // Needed before the loop: toArray on another type gives an empty array, and a missing list
    // would pass for a group without roots.
    if (!roots.isArray()) throw TypeError(QStringLiteral("group: \"roots\" must be a list, got ") + json::typeName(roots));
    QStringList list;
    for (const QJsonValue& r : roots.toArray()) list << json::toString(r, QStringLiteral("group root"));
    g.roots = list;
    // Starts equal to roots, but copyWith replaces roots alone, so this one keeps the list as it
    // was read.
    g.rootList = list;
    // Taken from the reply and not compared with the length of the list.
    g.rootsCount = json::optionalInt(json, QStringLiteral("roots_count"));
    g.userProgressCount = json::optionalInt(json, QStringLiteral("user_progress_count"));
    return g;
}

// The count is the caller's to supply; it is not worked out from the new roots.
GroupModel GroupModel::copyWith(QStringList newRoots, qint64 newRootsCount) const {
    GroupModel g = *this;
    g.roots = std::move(newRoots);
    g.rootsCount = newRootsCount;
    return g;
}

std::optional<QString> groupTypeWire(GroupType type) {
    switch (type) {
    case GroupType::surah: return QStringLiteral("surah");
    case GroupType::juz: return QStringLiteral("juz");
    case GroupType::topic: return QStringLiteral("topic");
    // Specific roots have no name on the wire, so the caller gets none.
    case GroupType::specificRoots: break;
    }
    return std::nullopt;
}

// Name, description and icon are always written; the other keys appear when they are set. A set
// but empty list of roots goes out as [], while an empty colour is left out.
QList<std::pair<QString, QJsonValue>> GroupSheetEntities::toOrderedJson() const {
    QList<std::pair<QString, QJsonValue>> out;
    out.append({QStringLiteral("name"), orNull(name)});
    out.append({QStringLiteral("description"), orNull(description)});
    if (type) out.append({QStringLiteral("type"), *type});
    if (typeId) out.append({QStringLiteral("type_id"), *typeId});
    out.append({QStringLiteral("icon"), orNull(icon)});
    if (roots) out.append({QStringLiteral("roots"), QJsonArray::fromStringList(*roots)});
    if (color && !color->isEmpty()) out.append({QStringLiteral("color"), *color});
    if (isGoal) out.append({QStringLiteral("is_goal"), *isGoal});
    return out;
}

// QJsonObject keeps its keys sorted, so the order built above is lost here; use toOrderedJson
// where order matters.
QJsonObject GroupSheetEntities::toJson() const {
    QJsonObject o;
    for (const auto& [k, v] : toOrderedJson()) o.insert(k, v);
    return o;
}

}  // namespace app
