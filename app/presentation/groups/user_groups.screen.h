#pragma once
// The learner's own root groups ("/user-groups"): how many there are and how many are goals,
// one card per group, and a new group from hand-picked roots. From 840 wide the list and the
// chosen group's information stand side by side.

#include "app/infrastructure/widgets/painted_button.widget.h"
#include "app/presentation/groups/groups.tab.h"
#include "app/data/models/group.model.h"
#include "platform/navigation/nav.h"
#include "platform/registry/controller.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QScrollArea;

namespace app {

class GroupInfoPane;

inline constexpr const char kUserGroupsRoute[] = "/user-groups";

platform::Page userGroupsPage();

class UserGroupsController : public platform::Controller {
    Q_OBJECT
public:
    static std::shared_ptr<platform::Binding> binding();
};

class GroupCard : public PaintedButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;
    static constexpr double kRadius = 12;
    static constexpr double kSelectedTint = 0.12;
    static constexpr int kGoalIcon = 16;
    GroupCard(GroupModel group, int position, bool selected, QWidget* parent = nullptr);
    const GroupModel& group() const { return group_; }
    bool isSelectedCard() const { return selected_; }
    QSize sizeHint() const override { return {320, kHeight}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    GroupModel group_;
    int position_;
    bool selected_;
};

class EmptyGroupWidget : public QWidget {
    Q_OBJECT
public:
    explicit EmptyGroupWidget(QWidget* parent = nullptr);
};

class UserGroupsView : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWideFrom = 840;
    static constexpr int kListWidth = 360;
    static constexpr double kMaxListWidth = 648;

    explicit UserGroupsView(QWidget* parent = nullptr);
    // The group shown in the side pane: the selected one, else the first, else none.
    static std::optional<GroupModel> openGroup(const QList<GroupModel>& groups, std::optional<qint64> selectedId);

    std::optional<qint64> selectedId() const { return selectedId_; }
    bool isSideBySide() const { return sideBySide_; }
    GroupInfoPane* pane() const { return pane_; }
    QList<GroupCard*> cards() const;
    QLabel* summaryLabel() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuild();
    QWidget* groupsList(const QList<GroupModel>& groups, bool wide, std::optional<qint64> selected);
    void tapped(const GroupModel& group);

    std::optional<qint64> selectedId_;
    bool sideBySide_ = false;
    QScrollArea* listScroll_ = nullptr;
    QWidget* divider_ = nullptr;
    QWidget* paneHost_ = nullptr;
    QPointer<GroupInfoPane> pane_;
    std::optional<qint64> paneGroupId_;
};

class UserGroupsScreen : public QWidget {
    Q_OBJECT
public:
    explicit UserGroupsScreen(QWidget* parent = nullptr);
    UserGroupsView* view() const { return view_; }
    QAbstractButton* plusButton() const { return plus_; }

protected:
    // Ctrl+N starts a new group, by the key's place.
    void keyPressEvent(QKeyEvent* event) override;

private:
    UserGroupsView* view_;
    QAbstractButton* plus_;
};

}  // namespace app
