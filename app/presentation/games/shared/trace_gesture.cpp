/*
 * Turns the board's mouse and touch events into three steps: a down, a series of points and an
 * end. The event filter maps each position to board coordinates and calls the matching handler. A
 * set pointer_ marks a running trace: every point sets it, the end clears it, and moves and ends
 * from the filter count only while it is set.
 */
#include "app/presentation/games/shared/trace_gesture.h"

#include <QEvent>
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWidget>

#include <cmath>

namespace app {

TraceGesture::TraceGesture(QWidget* board, HitTest hitTest, std::function<void(int)> onNodeEntered, std::function<void()> onClear)
    : QObject(board), board_(board), hitTest_(std::move(hitTest)), onNodeEntered_(std::move(onNodeEntered)), onClear_(std::move(onClear)) {
    // Touches come to the board as touches (not as mouse events Qt would make of them), so the
    // trace begins at the touch and no enclosing scroll view turns it into a scroll.
    board_->setAttribute(Qt::WA_AcceptTouchEvents);
    // The board is also this object's parent, so the filter is destroyed along with the widget it
    // listens to.
    board_->installEventFilter(this);
}

QPointF TraceGesture::mapped(QPointF widgetPoint) const { return toBoard ? toBoard(widgetPoint) : widgetPoint; }

void TraceGesture::changed() {
    if (onChanged) onChanged();
    else board_->update();
}

void TraceGesture::handleDown(QPointF point) {
    // Must be set before handlePoint(), which measures from down_: the press itself is then 0
    // away, and a node under it is reported at once.
    down_ = point;
    movedAway_ = false;
    startedOnNode_ = hitTest_ && hitTest_(point).has_value();
    handlePoint(point);
}

void TraceGesture::handlePoint(QPointF point) {
    pointer_ = point;
    // Stays set for the rest of the trace, even if the pointer returns. From a press at (0, 0), a
    // point at (18, 0) has not moved away, while (12, 14), about 18.4 off, has.
    if (std::hypot(point.x() - down_.x(), point.y() - down_.y()) > kMoveAway) movedAway_ = true;
    if (hitTest_ && onNodeEntered_)
        if (const std::optional<int> node = hitTest_(point)) onNodeEntered_(*node);
    changed();
}

void TraceGesture::handleEnd() {
    // Reset first, so onClear_ and the repaint already find no trace running.
    pointer_.reset();
    if ((movedAway_ || !startedOnNode_) && onClear_) onClear_();
    changed();
}

bool TraceGesture::eventFilter(QObject* watched, QEvent* e) {
    if (watched != board_) return false;
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) return false;
        handleDown(mapped(m->position()));
        m->accept();
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (!pointer_ || !(m->buttons() & Qt::LeftButton)) return false;
        handlePoint(mapped(m->position()));
        m->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton || !pointer_) return false;
        handleEnd();
        m->accept();
        return true;
    }
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel: {
        auto* touch = static_cast<QTouchEvent*>(e);
        e->accept();
        if (touch->points().isEmpty()) return true;
        const QPointF point = mapped(touch->points().first().position());
        if (e->type() == QEvent::TouchBegin) handleDown(point);
        else if (e->type() == QEvent::TouchUpdate) {
            if (pointer_) handlePoint(point);
        } else if (pointer_) handleEnd();
        return true;
    }
    case QEvent::Hide:
    case QEvent::UngrabMouse:
        // A board that goes away (or loses the pointer) mid-trace ends the trace as a cancel.
        if (pointer_) handleEnd();
        return false;
    default: return false;
    }
}

}  // namespace app
