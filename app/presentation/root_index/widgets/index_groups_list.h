#pragma once
// The groups column of the root index: the type chips when a lens has several types, the meta
// bar with its order switch, and the painted list of the chosen type's groups (64 high) walked
// by the keyboard cursor, which opens the group the cursor rests on. Also the views shown when a
// lens has no groups or its index could not be loaded.

#include "app/presentation/root_index/index_arrangement.h"
#include "app/presentation/root_index/index_cursor.h"
#include "app/presentation/root_index/models/root_index_models.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace app {

class RootIndexController;
class IndexRows;

// Root text to level, from the user's progress (a missing level counts 0).
QHash<QString, double> spineLevelsMap(const RootIndexController& controller);
// The mean of level / 3 over the roots, clamped to [0, 1]; 0 for none.
double spineMasteryOf(const QList<RootModel>& roots, const QHash<QString, double>& levels);
// The type's title trimmed, "الكل" when empty.
QString drillTypeLabel(const DrillType& type);

class IndexGroupsList : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 64;
    IndexGroupsList(std::shared_ptr<RootIndexController> controller, QList<DrillGroup> groups, bool searching, bool inDrill,
                    std::optional<QString> openKey, IndexLayout layout, bool standalone, QWidget* parent = nullptr);
    ~IndexGroupsList() override;
    IndexRows* rows() const { return rows_; }

private:
    void paintRow(QPainter& p, const QRectF& rect, int i, bool cursor);
    void openGroup(int i, bool fromKeyboard);
    IndexCursorColumn column() const { return inDrill_ ? IndexCursorColumn::middle : IndexCursorColumn::start; }

    std::shared_ptr<RootIndexController> controller_;
    QList<DrillGroup> groups_;
    bool searching_, inDrill_;
    std::optional<QString> openKey_;
    IndexLayout layout_;
    QHash<QString, double> levels_;
    IndexRows* rows_;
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

// One chip per type; the chosen one filled with the lens colour.
QWidget* indexTypeChips(std::shared_ptr<RootIndexController> controller, const QList<DrillType>& types, qint64 selected,
                        QColor lens, QWidget* parent = nullptr);

QWidget* indexNoGroupsView(std::shared_ptr<RootIndexController> controller, bool searching, QWidget* parent = nullptr);
QWidget* topicIndexLoadError(std::function<void()> retry, QWidget* parent = nullptr);

}  // namespace app
