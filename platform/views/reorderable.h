#pragma once
// A column of rows the user puts in another order by dragging: a drag starts at once from a row's
// handle, or after a long press anywhere on the row. The lifted row follows the pointer (drawn by
// a decorator over a picture of it), the others make room, and the drop reports the row's old
// index and its final index counted after it was taken out of the column, the way every caller
// removes and inserts (moving the first of three rows below the second reports 0 and 1).

#include "platform/views/ticker.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QPainter;
class QScrollArea;

namespace platform {

class ReorderableColumn : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLongPressMs = 500;
    static constexpr double kSlop = 6;       // pointer travel that makes a press a drag
    static constexpr int kLiftMs = 150;      // the lifted look fades in
    static constexpr int kShiftMs = 180;     // rows moving out of the way
    static constexpr int kSettleMs = 200;    // the dropped row gliding into its slot
    static constexpr int kEdgeScroll = 48;   // near a scroll view's edge the view scrolls
    static constexpr double kEdgeSpeed = 14; // pixels per frame at the very edge

    // Paints the lifted row: its picture at the given place, lift 0..1 as it is picked up.
    using Decorator = std::function<void(QPainter&, const QPixmap& row, const QRectF& at, double lift)>;

    explicit ReorderableColumn(QWidget* parent = nullptr);
    ~ReorderableColumn() override;

    void setSpacing(int spacing);
    int spacing() const { return spacing_; }
    void addItem(QWidget* item) { insertItem(count(), item); }
    void insertItem(int index, QWidget* item);
    // Appends the items in order and places the column once for them all.
    void addItems(const QList<QWidget*>& items);
    // Gives the item back to the caller (unparented).
    QWidget* takeItem(int index);
    // Deletes every item.
    void clear();
    int count() const { return int(items_.size()); }
    QWidget* item(int index) const { return items_.value(index); }
    int indexOf(const QWidget* item) const;

    // Pressing this widget (inside the item) and moving drags the item at once.
    void setDragHandle(QWidget* item, QWidget* handle);
    // Whether an item may be dragged at all (on by default).
    void setItemMovable(QWidget* item, bool movable);
    // On (default): a long press on a movable item lifts it. Off, or on an item that may not move:
    // the long press is reported instead, and the release that ends it taps nothing.
    void setLongPressDrag(bool on);
    void setDecorator(Decorator decorator) { decorator_ = std::move(decorator); }
    static void defaultDecorator(QPainter& p, const QPixmap& row, const QRectF& at, double lift);

    bool isDragging() const { return drag_.has_value(); }
    // While dragging: the row's old index and where it would land now (counted after removal).
    int dragIndex() const { return drag_ ? drag_->from : -1; }
    int dropIndex() const { return drag_ ? drag_->to : -1; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

signals:
    void dragStarted(int index);
    void reordered(int oldIndex, int newIndex);
    void longPressed(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    class Proxy;
    struct Press {
        QPointer<QWidget> item;
        QPointer<QWidget> target;  // the widget that took the press
        QPointF start;             // column coordinates
        bool fromHandle = false;
        quint64 timer = 0;
        bool longPressed = false;  // reported, not dragging: the release is swallowed
    };
    struct Drag {
        QPointer<QWidget> item;
        int from = 0;
        int to = 0;
        double grabOffset = 0;  // pointer y minus the row's top when it was lifted
        double pointerY = 0;    // column coordinates
    };

    void watch(QObject* object);
    void adopt(int index, QWidget* item);
    QWidget* itemOf(QObject* object) const;
    bool isHandle(QWidget* item, QObject* object) const;
    bool movable(QWidget* item) const;
    void onLongPress();
    void beginDrag(QWidget* item, QPointF pointer);
    void moveDrag(QPointF pointer);
    void endDrag();
    void cancelPress();
    int heightOf(QWidget* item, int width) const;
    int slotFor(double centreY) const;
    // Row tops for the current order, with a gap for the lifted row at its drop index.
    QList<int> targetTops() const;
    void place(bool animate);
    void autoScroll();
    QScrollArea* scrollArea() const;

    QList<QWidget*> items_;
    QHash<QWidget*, QPointer<QWidget>> handles_;
    QSet<QWidget*> fixed_;
    QHash<QWidget*, double> shownTop_;  // animated tops while rows move
    int spacing_ = 0;
    bool longPressDrag_ = true;
    Decorator decorator_;
    std::optional<Press> press_;
    std::optional<Drag> drag_;
    Proxy* proxy_ = nullptr;
    Ticker frames_{this};
    qint64 lastFrame_ = 0;
    double lift_ = 0;
    std::optional<double> settleFrom_;  // the dropped row's top when the settle began
    qint64 settleStart_ = 0;
};

}  // namespace platform
