#pragma once
// The groups column of the root index: the type chips when a lens has several types, the meta
// bar with its order switch, and the painted list of the chosen type's groups (64 high) walked
// by the keyboard cursor, which opens the group the cursor rests on. Also the views shown when a
// lens has no groups or its index could not be loaded.

#include "app/presentation/root_index/index_arrangement.h"
#include "app/presentation/root_index/index_cursor.h"
#include "app/presentation/root_index/models/root_index_models.h"
#include "app/presentation/root_index/widgets/pulse_spine.h"

#include "platform/views/ticker.h"

#include <QHash>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QWidget>

#include <memory>

class QScrollArea;

namespace app {

class RootIndexController;
class IndexRows;

class IndexPulseSpineHost;

// The user's levels held by the learning service, as the spine reads them.
QHash<QString, double> indexLevelsMap();
// The type's title trimmed, "الكل" when empty.
QString drillTypeLabel(const DrillType& type);

class IndexGroupsList : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 64;
    IndexGroupsList(std::shared_ptr<RootIndexController> controller, QList<DrillGroup> groups, bool searching, bool inDrill,
                    std::optional<QString> openKey, IndexLayout layout, bool standalone, QString storageId = {},
                    QWidget* parent = nullptr);
    ~IndexGroupsList() override;
    const QString& storageId() const { return storageId_; }
    IndexRows* rows() const { return rows_; }
    IndexPulseSpineHost* spine() const { return spine_; }

private:
    void paintRow(QPainter& p, const QRectF& rect, int i, bool cursor);
    void openGroup(int i, bool fromKeyboard);
    IndexCursorColumn column() const { return inDrill_ ? IndexCursorColumn::middle : IndexCursorColumn::start; }

    std::shared_ptr<RootIndexController> controller_;
    QList<DrillGroup> groups_;
    bool searching_, inDrill_;
    std::optional<QString> openKey_;
    IndexLayout layout_;
    QString storageId_;
    QHash<QString, double> levels_;
    IndexRows* rows_;
    IndexPulseSpineHost* spine_ = nullptr;
    IndexCursorIdle idle_;
    QPointer<IndexCursorColumns> columns_;
};

// The chips, the meta bar and the list of one type's groups.
class IndexGroupsColumn : public QWidget {
    Q_OBJECT
public:
    IndexGroupsColumn(std::shared_ptr<RootIndexController> controller, const DrillResolution& drill, IndexLayout layout,
                      bool standalone, bool inDrill = false, QWidget* parent = nullptr);
    IndexGroupsList* list() const { return list_; }

private:
    IndexGroupsList* list_ = nullptr;
};

// "ri_groups_" + the lens's storage id + "_" + the type id, and the search while one runs.
QString indexGroupsStorageId(const RootIndexController& controller, const DrillType& type, bool searching);

class IndexTypesMenu;

// One chip per type; the chosen one filled with the lens colour. Wide (split and desk) the row
// scrolls sideways under the wheel, brings the chosen chip to its centre and ends in the types
// menu; narrow it is the chips alone, capped at 600.
class IndexTypeChips : public QWidget {
    Q_OBJECT
public:
    IndexTypeChips(std::shared_ptr<RootIndexController> controller, const QList<DrillType>& types, qint64 selected,
                   QColor lens, IndexLayout layout, QWidget* parent = nullptr);
    QScrollArea* area() const { return area_; }
    IndexTypesMenu* menu() const { return menu_; }
    bool isWide() const { return wide_; }
    // The offset that centres the chosen chip.
    int centredOffset() const;

private:
    void centreSelected(int from);
    QScrollArea* area_;
    IndexTypesMenu* menu_ = nullptr;
    QPointer<QWidget> selectedChip_;
    QString storageKey_;
    bool wide_;
    platform::TweenRunner centring_{this};
};

// "الأنواع": a menu of every type with a radio mark, and the number of groups of named types.
class IndexTypesMenu : public QWidget {
    Q_OBJECT
public:
    IndexTypesMenu(std::shared_ptr<RootIndexController> controller, QList<DrillType> types, qint64 selected, QColor lens,
                   QWidget* parent = nullptr);
    QStringList itemLabels() const;
    QMenu* popup() const { return menu_; }
    void toggle();
    void choose(qint64 id);

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QIcon radioMark(bool on) const;
    std::shared_ptr<RootIndexController> controller_;
    QList<DrillType> types_;
    qint64 selected_;
    QColor lens_;
    QPointer<QMenu> menu_;
};

QWidget* indexNoGroupsView(std::shared_ptr<RootIndexController> controller, bool searching, QWidget* parent = nullptr);
QWidget* topicIndexLoadError(std::function<void()> retry, QWidget* parent = nullptr);

}  // namespace app
