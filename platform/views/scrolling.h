#pragma once
// A list that scrolls to an item index (rows of any height), and a sheet whose height follows
// drags between a minimum and a maximum fraction of its parent. The list reports which items are
// in view and when scrolling starts, moves and ends (and whether a drag moves it); a row may grow
// or shrink above the view without moving what the reader sees.

#include "platform/views/ticker.h"

#include <QScrollArea>
#include <QWidget>

class QVBoxLayout;

namespace platform {

class IndexedList : public QScrollArea {
    Q_OBJECT
public:
    enum class Align { start, center, end, nearest };
    // An item in view: its leading and trailing edges as fractions of the viewport's height.
    struct Position {
        int index = 0;
        double leading = 0;
        double trailing = 0;
    };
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
    // Space before the first item and after the last.
    void setEndSpacing(int top, int bottom);
    // A mouse drag scrolls the list, and a quick release flings it.
    void setDragToScroll(bool on) { dragToScroll_ = on; }
    // Moves the scroll offset by px over durationMs.
    void animateBy(double px, int durationMs, CubicBezier curve);
    // The items that overlap the viewport, in order.
    QList<Position> positions() const;
    // The index of the item at a content offset (the last one below the end).
    int indexAtOffset(int y) const;
    // Gives a row a new fixed height; a row wholly above the view moves the offset with it, so the
    // items in view stay where they are.
    void setRowHeight(int index, int height);
    bool scrolling() const { return scrolling_; }

signals:
    void scrollStarted(bool byDrag);
    void scrollUpdated(double deltaPx, bool byDrag);
    void scrollEnded();
    void positionsChanged();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void onValueChanged(int value);
    void runTo(double to, int durationMs, CubicBezier curve);
    void syncContent();
    QWidget* content_;
    QVBoxLayout* column_;
    TweenRunner runner_;
    int lastValue_ = 0;
    bool scrolling_ = false;
    bool animating_ = false;
    bool dragToScroll_ = false;
    bool pressed_ = false;
    bool dragged_ = false;
    bool correcting_ = false;
    double pressY_ = 0, pressValue_ = 0, lastY_ = 0, velocity_ = 0;
    qint64 lastMoveMs_ = 0;
    double animTarget_ = 0;
    qint64 animEndMs_ = 0;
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
    // From now on a change of extent refits the surface that holds this sheet, the ancestor
    // that is a child of root (a bottom sheet's surface in the navigator), anchored to root's
    // bottom edge. Without a root nothing follows.
    void followExtent(QWidget* root);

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
