/*
 * Sets up how a scroll area is dragged, in two ways. Touch and opted-in paged views use QScroller
 * gestures, while MouseDragScroll attaches a DragScroller that watches the application's mouse
 * events. That filter notes a left press inside the area and lets it through, then decides on
 * later moves whether it has become a vertical drag. From then on it moves the scroll bar and
 * swallows the moves and the final release. Dynamic properties on the widgets record which areas
 * are set up and which controls keep their own drag.
 */
#include "app/infrastructure/layout/scroll_behavior.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QScroller>

#include <cmath>

namespace app {

const QSet<PointerKind>& AppScrollBehavior::pointerDragDevices() {
    static const QSet<PointerKind> kinds = {PointerKind::touch, PointerKind::stylus, PointerKind::invertedStylus,
                                            PointerKind::trackpad, PointerKind::unknown};
    return kinds;
}

void AppScrollBehavior::apply(QAbstractScrollArea* area) {
    if (!area) return;
    QScroller::grabGesture(area->viewport(), QScroller::TouchGesture);
}

void MouseDragScrollConfiguration::apply(QAbstractScrollArea* area) {
    // The property set below makes a second call do nothing.
    if (!area || mouseDrags(area)) return;
    QScroller::grabGesture(area->viewport(), QScroller::LeftMouseButtonGesture);
    area->setProperty("tavrelMouseDrag", true);
}

bool MouseDragScrollConfiguration::mouseDrags(const QAbstractScrollArea* area) {
    return area && area->property("tavrelMouseDrag").toBool();
}

namespace {

constexpr char kOwnDrag[] = "tavrelOwnDrag";
constexpr char kDragScrolls[] = "tavrelDragScrolls";

// Watches the mouse events of the area's viewport and everything in it (an application filter:
// the events of a child do not pass its parents' filters).
class DragScroller : public QObject {
public:
    // As a child of the area, the filter goes when the area does. Installed on the application, it
    // sees mouse events of every window, hence the inArea check on a press.
    explicit DragScroller(QAbstractScrollArea* area) : QObject(area), area_(area) { qApp->installEventFilter(this); }
    ~DragScroller() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            break;
        default:
            return false;
        }
        // Mouse events also reach QWindow objects, which must not be cast to QWidget. While
        // sending_ is set, the event is the release from letGo, which has to reach the control and
        // must not end the drag.
        if (sending_ || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        auto* e = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            return press(widget, e);
        case QEvent::MouseMove:
            return move(e);
        default:
            return release(e);
        }
    }

private:
    bool inArea(QWidget* w) const {
        QWidget* viewport = area_->viewport();
        return w == viewport || viewport->isAncestorOf(w);
    }
    bool dragsItself(QWidget* w) const {
        // The walk stops below the viewport, so a mark on the viewport itself or on the area has
        // no effect.
        for (QWidget* p = w; p && p != area_->viewport(); p = p->parentWidget())
            if (qobject_cast<QAbstractSlider*>(p) || p->property(kOwnDrag).toBool()) return true;
        return false;
    }
    bool press(QWidget* widget, QMouseEvent* e) {
        if (e->button() != Qt::LeftButton || !inArea(widget)) return false;
        // A press the control under it left unaccepted goes on to its parents: the same press.
        if (target_ && widget->isAncestorOf(target_) && e->timestamp() == pressStamp_) return false;
        // The innermost widget is kept as the target, and the press is only noted, so a plain
        // click works as usual.
        target_ = widget;
        pressStamp_ = e->timestamp();
        ownDrag_ = dragsItself(widget);
        dragging_ = false;
        pressAt_ = e->globalPosition();
        startValue_ = area_->verticalScrollBar()->value();
        return false;
    }
    bool move(QMouseEvent* e) {
        // The target is a guarded pointer: if the pressed widget is deleted, the drag ends here.
        if (!target_ || ownDrag_ || !(e->buttons() & Qt::LeftButton)) return false;
        const QPointF d = e->globalPosition() - pressAt_;
        if (!dragging_) {
            // A move of 8 down and 7 across starts a drag; 8 and 8 does not. Once dragging, the
            // direction no longer matters.
            if (std::abs(d.y()) < MouseDragScroll::kSlop || std::abs(d.y()) <= std::abs(d.x())) return false;
            // With nothing to scroll, the control keeps its press.
            if (area_->verticalScrollBar()->maximum() <= 0) return false;
            dragging_ = true;
            letGo();
        }
        // Measured from the press, not from the last move: pressed at y 300 with the bar at 100, a
        // pointer at y 260 gives 100 + 40 = 140. The scroll bar clamps the value to its range.
        area_->verticalScrollBar()->setValue(int(std::lround(startValue_ - d.y())));
        return true;
    }
    bool release(QMouseEvent* e) {
        if (e->button() != Qt::LeftButton || !target_) return false;
        // The control already got its release from letGo, so the real one is withheld after a
        // drag.
        const bool eat = dragging_;
        target_ = nullptr;
        dragging_ = false;
        return eat;
    }
    // The pressed control's release, far outside it: it lets go without acting on it.
    void letGo() {
        QWidget* holder = QWidget::mouseGrabber() ? QWidget::mouseGrabber() : target_.data();
        if (!holder) return;
        const QPointF away(-1e6, -1e6);
        QMouseEvent up(QEvent::MouseButtonRelease, away, holder->mapToGlobal(away), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        sending_ = true;
        QApplication::sendEvent(holder, &up);
        sending_ = false;
    }

    QAbstractScrollArea* area_;
    QPointer<QWidget> target_;
    bool ownDrag_ = false;
    bool dragging_ = false;
    bool sending_ = false;
    QPointF pressAt_;
    quint64 pressStamp_ = 0;
    int startValue_ = 0;
};

}  // namespace

void MouseDragScroll::apply(QAbstractScrollArea* area) {
    if (!area || applied(area)) return;
    new DragScroller(area);
    area->setProperty(kDragScrolls, true);
}

bool MouseDragScroll::applied(const QAbstractScrollArea* area) { return area && area->property(kDragScrolls).toBool(); }

void MouseDragScroll::keepOwnDrag(QWidget* control) {
    if (control) control->setProperty(kOwnDrag, true);
}

}  // namespace app
