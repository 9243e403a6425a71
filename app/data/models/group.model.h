#pragma once
// A root group of the user (or of the service): its record as the service sends it, the body
// that creates or edits one, and the kinds the group sheet offers.

#include <QColor>
#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace app {

struct GroupModel {
    std::optional<qint64> id;
    std::optional<qint64> userId;
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> icon;
    QColor color;
    // "surah", "juz", "topic", "dynamic" (the client-side progress group); none for hand-picked.
    std::optional<QString> type;
    std::optional<qint64> typeId;
    std::optional<bool> isSystem;
    std::optional<bool> isPublic;
    std::optional<bool> isGoal;
    std::optional<QStringList> roots;
    // The "roots" list as it was parsed; copyWith leaves it alone.
    std::optional<QStringList> rootList;
    std::optional<qint64> rootsCount;
    std::optional<qint64> userProgressCount;

    static constexpr const char* kDynamicType = "dynamic";

    // Throws TypeError for a field of the wrong JSON type or a missing "roots".
    static GroupModel fromJson(const QJsonObject& json);
    GroupModel copyWith(QStringList newRoots, qint64 newRootsCount) const;
    QStringList rootsOrEmpty() const { return roots.value_or(QStringList()); }
    bool operator==(const GroupModel&) const = default;
};

enum class GroupType { surah, juz, topic, specificRoots };
// The "type" text sent for a kind; none for hand-picked roots.
std::optional<QString> groupTypeWire(GroupType type);

enum class GoalSource { surah, juz, topic, myGroups, createGroup };

// The create or update body of a group.
struct GroupSheetEntities {
    std::optional<qint64> id;  // the group being edited; never sent in the body
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> type;
    std::optional<qint64> typeId;
    std::optional<QStringList> roots;
    std::optional<QString> icon;
    std::optional<QString> color;  // "#RRGGBB"
    std::optional<bool> isGoal;

    // Keys in the service's order: name, description, type, type_id, icon, roots, color, is_goal.
    QJsonObject toJson() const;
    // The same members in that order (QJsonObject sorts its keys).
    QList<std::pair<QString, QJsonValue>> toOrderedJson() const;
};

}  // namespace app

// Route arguments ("/group-info") carry a group.
Q_DECLARE_METATYPE(app::GroupModel)
