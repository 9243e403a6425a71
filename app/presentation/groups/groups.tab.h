#pragma once
// The learner's own groups as others host them: the list (the settings' detail column shows it)
// and the new group its plus button makes.
#include <QCoro/QCoroTask>

class QWidget;

namespace app {

QWidget* makeUserGroupsView(QWidget* parent = nullptr);
// Opens the sheet for a plain group; reloads the group service's groups after a save.
QCoro::Task<> createUserGroup();

}  // namespace app
