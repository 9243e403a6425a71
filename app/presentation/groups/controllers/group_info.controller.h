#pragma once
// The state behind one open view of a root group (the "/group-info" screen or the pane beside
// the user's groups): the group, its roots with their forms and counts, the learner's level of
// each, the selection for removing roots, the roots picked to add and the name of the group's
// source. Root changes go to the service one after another; a refused change shows its message
// and puts the roots back, here and in the group service's list.

#include "app/data/models/group.model.h"
#include "app/data/models/offline/topic.model.h"
#include "platform/navigation/nav.h"
#include "platform/registry/controller.h"
#include "platform/registry/rx.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace app {

class AuthService;
class GroupService;
class LearningService;

class GroupInfoController : public platform::Controller {
    Q_OBJECT
public:
    GroupInfoController(GroupModel group, std::shared_ptr<GroupService> groups, std::shared_ptr<AuthService> auth,
                        std::shared_ptr<LearningService> learning);
    ~GroupInfoController() override;

    // The binding of "/group-info": a controller for the route's GroupModel argument.
    static std::shared_ptr<platform::Binding> binding();

    platform::Rx<GroupModel> groupRx;
    platform::Rx<bool> isSelectionMode{false};
    platform::RxList<int> selectedIndices;
    platform::RxList<QString> roots;
    platform::RxList<RootModel> rootsModel;
    platform::Rx<QString> searchQuery;
    platform::RxList<QString> rootsToAdd;
    platform::Rx<std::optional<QString>> groupSourceName;

    const GroupModel& group() const { return groupRx.get(); }
    int rootsCount() const { return int(roots.get().size()); }
    // Only a signed-in user with an id owns a group, and only a group that carries that id.
    bool isUserGroup() const;
    bool canEditRoots() const;
    QStringList selectedRoots() const;

    void onInit() override;
    void refreshGroupData(const GroupModel& group);
    QCoro::Task<> deleteGroup(std::function<void()> onDeleted);

    void toggleSelectionMode();
    void exitSelectionMode();
    void toggleSelection(int position);
    QStringList getRemainingRootsAfterDeletion() const;
    QStringList deleteSelectedRoots();

    void toggleRootToAdd(const QString& root);
    void clearRootsToAdd();
    bool isRootInGroup(const QString& root) const { return roots.peek().contains(root); }
    QStringList addSelectedRoots();

    std::optional<double> getProgressForRoot(const QString& root) const;

    // The source name's lookup, awaited by tests (onInit starts it without waiting).
    QCoro::Task<> resolveGroupSourceName();

private:
    void updateRootsModel();
    void updateHeldGroup(const QStringList& newRoots);
    // Sends the new list; a refusal of the newest change shows its message and puts back the
    // roots the service last accepted.
    QCoro::Task<> sendRoots(QStringList next);
    void restoreRoots(const QStringList& accepted);

    std::shared_ptr<GroupService> groups_;
    std::shared_ptr<AuthService> auth_;
    std::shared_ptr<LearningService> learning_;
    quint64 rootsChange_ = 0;
    QStringList acceptedRoots_;
};

}  // namespace app
