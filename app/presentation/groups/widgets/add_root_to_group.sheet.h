#pragma once
// Putting a root into one of the learner's own groups, or into a new group that starts with it:
// the picker sheet (the groups that can take roots, those already holding it disabled, and an
// entry for a new group), the add itself and the local sync that spares the screens a reload.

#include "app/data/models/group.model.h"
#include "app/infrastructure/widgets/painted_button.widget.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

class QVBoxLayout;

namespace platform {
class DraggableSheet;
}

namespace app {

// Saved on the service, not the progress group, and not bound to a topic or index entry.
bool canAddRootToGroup(const GroupModel& group);

// The sign-in dialog for a guest; otherwise loads the groups when none are held and shows the
// picker. Completes when the sheet closes.
QCoro::Task<> showAddRootToGroupPickerSheet(QString root, bool review = false);

// Adds the root on the service and locally, and reports by snack bar. The roots sent are the
// group's roots as the service gives them just before, plus the new one, so that roots added
// on another device since the list was loaded are kept.
QCoro::Task<> addRootToExistingGroup(GroupModel group, QString root);

// One row of the picker: the group's badge, its name and a second line.
class GroupPickRow : public PaintedButton {
    Q_OBJECT
public:
    GroupPickRow(QString title, QString subtitle, QColor badge, QString iconName, bool subtitleOutline,
                 QWidget* parent = nullptr);
    QString title() const { return title_; }
    QString subtitle() const { return subtitle_; }
    QSize sizeHint() const override { return {320, 60}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString title_, subtitle_, icon_;
    QColor badge_;
    bool outline_;
};

class AddRootToGroupSheet : public QWidget {
    Q_OBJECT
public:
    // As a bottom sheet: opens at 45 % of the height, dragged between 30 % and 85 %.
    static constexpr double kInitialExtent = 0.45, kMinExtent = 0.30, kMaxExtent = 0.85;
    explicit AddRootToGroupSheet(QString root, QWidget* parent = nullptr);
    QString root() const { return root_; }
    bool showsSpinner() const;
    QList<GroupPickRow*> rows() const;
    GroupPickRow* createRow() const { return create_; }
    // The draggable sheet it lives in as a bottom sheet (none as a dialog).
    platform::DraggableSheet* draggable() const { return sheet_; }

protected:
    bool event(QEvent* e) override;

private:
    void placeContent();
    void rebuildList();
    void pick(const GroupModel& group);
    void createWithRoot();

    QString root_;
    QWidget* content_ = nullptr;
    platform::DraggableSheet* sheet_ = nullptr;
    bool placed_ = false;
    QWidget* grabber_ = nullptr;
    QVBoxLayout* list_ = nullptr;
    QWidget* spinner_ = nullptr;
    QList<QPointer<GroupPickRow>> rows_;
    QPointer<GroupPickRow> create_;
};

}  // namespace app
