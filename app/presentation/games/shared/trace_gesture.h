#pragma once
// The one-pointer trace of the letter boards (the word wheel, the root grid, the seek board):
// mouse or touch, it starts at the press itself (no drag threshold) and holds the pointer so no
// enclosing scroll view takes the drag. It reports each node (letter, cell) the pointer reaches
// and, at the end, a trace that should be cleared: one that moved more than 18 from its press or
// did not start on a node. A press and release on a node without moving keeps the trace, so a
// path can be traced in one drag or node by node with taps. The board decides what a node is
// (its hit test) and what a path means; the gesture only keeps the pointer's state.
//
//     trace_ = new TraceGesture(this, [this](QPointF p) { return hitCell(p); },
//                               [this](int cell) { onCellEntered(cell); }, [this] { onClearPath(); });
//     // in paintEvent: trace_->pointer() is where the finger is while a trace runs.

#include <QObject>
#include <QPointF>

#include <functional>
#include <optional>

class QWidget;

namespace app {

class TraceGesture : public QObject {
    Q_OBJECT
public:
    static constexpr double kMoveAway = 18;
    using HitTest = std::function<std::optional<int>(QPointF)>;

    // Listens on the board's pointer events (and takes its touches). Points are in the board's
    // own coordinates: the widget's, mapped through toBoard when the board sets it.
    TraceGesture(QWidget* board, HitTest hitTest, std::function<void(int)> onNodeEntered, std::function<void()> onClear);

    // Widget coordinates to board coordinates (a board drawn in a centred square, say).
    std::function<QPointF(QPointF)> toBoard;
    // Called after every step (down, move, end) so the board can repaint; by default it updates.
    std::function<void()> onChanged;

    // The pointer steps in board coordinates (the events come here; tests may call them).
    void handleDown(QPointF point);
    void handlePoint(QPointF point);
    void handleEnd();

    bool isTracing() const { return pointer_.has_value(); }
    // Where the pointer is while a trace runs.
    std::optional<QPointF> pointer() const { return pointer_; }
    QPointF downPosition() const { return down_; }
    bool movedAway() const { return movedAway_; }
    bool startedOnNode() const { return startedOnNode_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointF mapped(QPointF widgetPoint) const;
    void changed();

    QWidget* board_;
    HitTest hitTest_;
    std::function<void(int)> onNodeEntered_;
    std::function<void()> onClear_;
    std::optional<QPointF> pointer_;
    QPointF down_;
    bool movedAway_ = false;
    bool startedOnNode_ = false;
};

}  // namespace app
