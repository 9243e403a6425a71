#pragma once
// "أرقامك": the system root groups with the user's progress in each (icon, name, learned out of
// total and a thin bar), read from the group service's list; a tap opens the group's
// information. Absent when there is no system group.

#include "app/data/models/group.model.h"
#include "app/infrastructure/widgets/islamic_icon_set.h"
#include "platform/views/ticker.h"

#include <QWidget>

#include <optional>

namespace app {

// The icon drawn for a group's stored icon name (a book for a name the set does not know).
OutlineIcon numbersCardIcon(const std::optional<QString>& iconName);

class NumbersCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarMs = 700;

    // columns: a fixed number of columns; none follows the width.
    explicit NumbersCard(std::optional<int> columns = std::nullopt, QWidget* parent = nullptr);

    static int columnsFor(double innerWidth);
    void setFixedColumns(std::optional<int> columns);
    int columns() const;
    const QList<GroupModel>& shown() const { return shown_; }
    // The palette entry (light, deep) of the cell at a position of the shown list.
    static std::pair<QColor, QColor> paletteAt(int index);
    static double fractionOf(const GroupModel& group);
    QRectF cellRect(int index) const;
    double barGrowth() const { return growth_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void reload();
    int columnsAt(int width) const;
    int cellAt(QPointF pos) const;

    std::optional<int> fixedColumns_;
    QList<GroupModel> shown_;
    double growth_ = 0;
    bool grown_ = false;
    platform::TweenRunner runner_;
};

}  // namespace app
