#pragma once
// The roots half of a group's information: the header row (count, learn, and for the user's own
// group of free roots the pencil that selects rows to remove and the plus that adds roots), the
// add-roots sheet, the removal confirmation and the list of roots with the level square.

#include <QListView>
#include <QMargins>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace app {

class GroupInfoController;
class RootPickList;

class GroupRootsHeader : public QWidget {
    Q_OBJECT
public:
    explicit GroupRootsHeader(QString tag = {}, QWidget* parent = nullptr);
    GroupInfoController* controller() const;
    // The add-roots sheet: a draggable bottom sheet below 840, an end panel from 840.
    void showAddRootsSheet();
    void showDeleteConfirmationSheet();

private:
    QWidget* build();
    QString tag_;
};

// The content of the add-roots sheet (no scroll controller in the end panel).
class AddRootsBody : public QWidget {
    Q_OBJECT
public:
    AddRootsBody(QString tag, bool endPanel, QWidget* parent = nullptr);
    RootPickList* results() const { return results_; }
    QWidget* addButton() const { return add_; }

private:
    QString tag_;
    RootPickList* results_ = nullptr;
    QWidget* add_ = nullptr;
};

class GroupRootsList : public QListView {
    Q_OBJECT
public:
    // The rows
    static constexpr int kRowGap = 8;
    static constexpr double kRowRadius = 8;
    static constexpr int kRowSide = 12;
    static constexpr int kRowPadSelect = 4;
    static constexpr int kRowPad = 10;
    static constexpr int kRowContent = 28;
    static constexpr double kEvenTint = 0.08;
    static constexpr double kTickedTint = 0.10;
    // The level square
    static constexpr int kSquare = 16;
    static constexpr double kSquareRadius = 4;
    static constexpr double kLevelOpacityPerStep = 1.0 / 5.0;

    GroupRootsList(QString tag, QMargins insets, bool aligned, QWidget* parent = nullptr);
    GroupInfoController* controller() const;
    void setInsets(QMargins insets);
    void setAligned(bool aligned);
    bool isAligned() const { return aligned_; }
    QMargins insets() const { return insets_; }
    // The square's opacity for a level (none: invisible).
    static double squareOpacity(std::optional<double> level);
    // The row that holds a point of the viewport, or -1.
    int rowAt(const QPoint& viewportPos) const;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void activate(int row);
    QString tag_;
    QMargins insets_;
    bool aligned_;
};

}  // namespace app
