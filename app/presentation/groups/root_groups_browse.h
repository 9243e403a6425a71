#pragma once
// What other features hand to the root groups' pages: one browse row per group of roots, the rows
// of a family of difference groups, and the two pages themselves (the groups learning hub and the
// browse page), which the groups feature registers when it is part of the app.

#include "app/data/models/difference_learning_group.model.h"
#include "app/data/models/learning_group_ref.model.h"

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
    std::optional<QString> title;
    QStringList roots;
    std::optional<QHash<QString, QList<DifferenceItem>>> itemsByRoot;
    std::optional<LearningGroupRef> group;
    bool operator==(const RootGroupBrowseEntry&) const = default;
};

// One row per group: the trimmed domain as title (none when blank), the trimmed roots without the
// blank ones, each root's items, and a difference reference when there is a title.
QList<RootGroupBrowseEntry> browseEntriesFromDifferenceGroups(const QList<DifferenceLearningGroup>& groups, DifferenceType type);

struct RootGroupsPages {
    std::function<QWidget*()> learningHub;
    std::function<QWidget*(QString title, QList<RootGroupBrowseEntry> entries, QColor accent, std::optional<DifferenceType> type)>
        browse;
};
// Empty until the groups feature registers its pages.
RootGroupsPages& rootGroupsPages();

}  // namespace app
