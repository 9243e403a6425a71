#pragma once
// The groups as others host them: the learner's own groups list (the settings' detail column
// shows it) and the new group its plus button makes; and what other features hand to the root
// groups' pages: one browse row per group of roots, the rows of a family of difference groups,
// the query match and the lowest learned level of a group, and the two pages themselves (the
// groups learning hub and the browse page), which the groups feature registers when it is part
// of the app.

#include "app/data/models/difference_learning_group.model.h"
#include "app/data/models/learning_group_ref.model.h"
#include "app/data/models/learning_progress.model.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

namespace app {

struct RootGroupBrowseEntry {
    std::optional<QString> title;  // a difference group's domain; none for a pair
    QStringList roots;             // trimmed, none empty, in the group's order
    std::optional<QHash<QString, QList<DifferenceItem>>> differenceItems;
    std::optional<LearningGroupRef> groupRef;  // none: saved root by root
    bool operator==(const RootGroupBrowseEntry&) const = default;
};

// An entry with its position in the screen's full list: the position is the row's identity.
struct RootGroupBrowseRow {
    RootGroupBrowseEntry entry;
    int index = 0;
};

// One row per group: the trimmed domain as title (none when blank), the trimmed roots without the
// blank ones, each root's items, and a difference reference when there is a title.
QList<RootGroupBrowseEntry> browseEntriesFromDifferenceGroups(const QList<DifferenceLearningGroup>& groups, DifferenceType type);

// The rows whose title or one of whose roots contains the query, all three passed through the
// search normaliser; a blank query keeps every row. Rows keep their full-list index.
QList<RootGroupBrowseRow> filterBrowseEntries(const QList<RootGroupBrowseEntry>& entries, const QString& query);

// The lowest learned level among the group's roots, rounded; roots without progress or below 2
// are passed over, and the familiar 0.5 counts as 4 (it is learned). None when no root counts.
std::optional<int> groupMinLevel(const QStringList& roots, const std::optional<QList<ProgressLevel>>& progress);

struct RootGroupsPages {
    std::function<QWidget*()> learningHub;
    std::function<QWidget*(QString title, QList<RootGroupBrowseEntry> entries, QColor accent, std::optional<DifferenceType> type)>
        browse;
};
// Empty until the groups feature registers its pages.
RootGroupsPages& rootGroupsPages();

}  // namespace app

#include <QCoro/QCoroTask>

namespace app {

QWidget* makeUserGroupsView(QWidget* parent = nullptr);
// Opens the sheet for a plain group; reloads the group service's groups after a save.
QCoro::Task<> createUserGroup();

}  // namespace app
