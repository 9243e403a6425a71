#pragma once
// One group's information in its two frames: the "/group-info" screen and the pane beside the
// user's groups on wide windows. Both show GroupInfoBody (goal progress, system badge, roots
// header, hint, source card, roots list) over a GroupInfoController found by tag.

#include "app/data/models/group.model.h"
#include "app/infrastructure/widgets/shared_controls.h"
#include "platform/navigation/nav.h"

#include <QList>
#include <QWidget>

#include <functional>

class QLabel;

namespace app {

class GroupInfoController;
class GroupRootsList;

inline constexpr const char kGroupInfoScreenRoute[] = "/group-info";

// The route table's entry for "/group-info" (argument: the GroupModel to show).
platform::Page groupInfoPage();

// The edit and delete controls for the user's own group; none otherwise. onDeleted runs after
// the service deleted the group (the delete sheet is still open then).
QList<QWidget*> groupInfoActions(QWidget* context, GroupInfoController* controller, std::function<void()> onDeleted);

class GroupInfoBody : public QWidget {
    Q_OBJECT
public:
    // The body
    static constexpr int kScrollInset = 24;
    static constexpr double kMaxContentWidth = 768;
    static constexpr int kGapAfterHeader = 16;
    static constexpr int kGapAfterRootsHeader = 8;
    static constexpr int kGapBeforeSource = 8;
    static constexpr int kGapAfterSystemInfo = 16;
    static constexpr int kGapBeforeList = 16;

    explicit GroupInfoBody(QString tag = {}, QWidget* parent = nullptr);
    GroupInfoController* controller() const;
    GroupRootsList* rootsList() const { return list_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void place();
    QString tag_;
    QWidget* top_ = nullptr;
    GroupRootsList* list_ = nullptr;
};

class GroupInfoScreen : public QWidget {
    Q_OBJECT
public:
    explicit GroupInfoScreen(QWidget* parent = nullptr);
    GroupInfoBody* body() const { return body_; }
    QLabel* titleLabel() const { return title_; }
    QList<QWidget*> actions() const { return actions_; }

private:
    GroupInfoBody* body_ = nullptr;
    QLabel* title_ = nullptr;
    QList<QWidget*> actions_;
};

class GroupInfoPane : public QWidget {
    Q_OBJECT
public:
    GroupInfoPane(GroupModel group, std::function<void()> onDeleted, QWidget* parent = nullptr);
    ~GroupInfoPane() override;
    const QString& tag() const { return controller_.tag(); }
    GroupInfoController* controller();
    qint64 groupId() const { return groupId_; }
    GroupInfoBody* body() const { return body_; }
    QList<QWidget*> actions() const { return actions_; }

private:
    OwnedControllerState<GroupInfoController> controller_;
    qint64 groupId_ = 0;
    GroupInfoBody* body_ = nullptr;
    QList<QWidget*> actions_;
};

}  // namespace app
