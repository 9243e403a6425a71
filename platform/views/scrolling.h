#pragma once
// A list that scrolls to an item index (rows of any height), and a sheet whose height follows
// drags between a minimum and a maximum fraction of its parent.

#include "platform/views/ticker.h"

#include <QScrollArea>
#include <QWidget>

class QVBoxLayout;

namespace platform {

class IndexedList : public QScrollArea {
    Q_OBJECT
public:
    enum class Align { start, center, end, nearest };
    explicit IndexedList(QWidget* parent = nullptr);
    void addItem(QWidget* row);
    void insertItem(int index, QWidget* row);
    void clear();
    int count() const;
    QWidget* item(int index) const;
    // Scrolls so that the item sits at the alignment (nearest: the least movement that shows it).
    void scrollToIndex(int index, Align align = Align::start, int durationMs = 0);
    // The offset that scrollToIndex would reach.
    int offsetFor(int index, Align align) const;
    // The first item whose bottom is below the top edge.
    int firstVisibleIndex() const;
    void setSpacing(int px);

private:
    QWidget* content_;
    QVBoxLayout* column_;
    TweenRunner runner_;
};

class DraggableSheet : public QWidget {
    Q_OBJECT
public:
    DraggableSheet(QWidget* content, double initial = 0.5, double minFraction = 0.25, double maxFraction = 0.75,
                   QWidget* parent = nullptr);
    double extent() const { return extent_; }
    void setExtent(double fraction);
    double minExtent() const { return min_; }
    double maxExtent() const { return max_; }
    QSize sizeHint() const override;
    // The height of the space the fractions refer to (the parent's, or the given one).
    void setAvailableHeight(int h);

signals:
    void extentChanged(double fraction);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int available() const;
    double extent_, min_, max_;
    int available_ = 0;
    bool dragging_ = false;
    double startY_ = 0, startExtent_ = 0;
};

}  // namespace platform
