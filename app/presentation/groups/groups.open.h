#pragma once
// The deep link to one group: found in the group service's list (fetched first when that list is
// empty) it opens "/group-info"; otherwise "/user-groups". And the one sheet that makes or
// changes a group, as the competition opens it for a topic's goal.

#include "app/data/models/group.model.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace app {

QCoro::Task<> openGroupLink(qint64 groupId);

struct GroupSheetOptions {
    std::optional<std::pair<qint64, QString>> competitionGoalTopic;
    bool customRootsOnly = false;
    bool hideTypeSection = false;  // the type section is hidden for any edit anyway
    std::optional<GroupSheetEntities> initialData;
    std::optional<QStringList> initialRoots;
    bool isGoal = false;

    // The sheet that changes an existing group, its colour written as colorText.
    static GroupSheetOptions editing(const GroupModel& group, QString colorText);
};

// The one way to make or change a group: true once the sheet closed after a save or a delete;
// false at once while another group sheet is shown.
QCoro::Task<bool> showGroupSheet(GroupSheetOptions options = {});
bool isGroupSheetOpen();

}  // namespace app
