#pragma once
// The deep link to one group: found in the group service's list (fetched first when that list is
// empty) it opens "/group-info"; otherwise "/user-groups".

#include <QCoro/QCoroTask>

namespace app {

QCoro::Task<> openGroupLink(qint64 groupId);

}  // namespace app
