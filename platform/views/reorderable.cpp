/*
 * Keeps a vertical stack of widgets, positions them by hand without a layout, and lets the pointer
 * lift one and drop it in another slot. An event filter on the rows and their descendants turns a
 * press into a tap, a reported long press or a drag; once a drag grabs the mouse, moves and the
 * release arrive through event(). During a drag the real row is parked far to the left while a
 * proxy paints its picture, and the order changes at the drop. A frame ticker drives the lift, the
 * scrolling at the edges, the glide into the slot and the easing of the other rows, all through
 * place(). The press, drag and settle states are optionals, and their presence decides which
 * branch runs.
 */
#include "platform/views/reorderable.h"

#include "platform/time/clock.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// The default lifted look: a soft shadow under the row's picture.
constexpr double kShadowAlpha = 0.16;
// Reach of the widest shadow layer beyond the row's edge, in pixels.
constexpr double kShadowBlur = 14;
constexpr double kShadowDrop = 4;
constexpr double kShadowRadius = 16;
// Where a lifted row waits while its picture is dragged: outside the column, still shown, so that
// the pointer grab of the press that lifted it holds.
constexpr int kParked = -100000;

}  // namespace

// Draws the lifted row over the column; lets the pointer through.
class ReorderableColumn::Proxy : public QWidget {
public:
    // Starts hidden; beginDrag() shows it, and it is raised whenever rows are added because a new
    // child would otherwise stack above it.
    explicit Proxy(ReorderableColumn* column) : QWidget(column), column_(column) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    QPixmap picture;
    // In column coordinates, which are also the proxy's own because place() keeps it as large as
    // the column.
    QRectF at;

protected:
    void paintEvent(QPaintEvent*) override {
        if (picture.isNull()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (column_->decorator_)
            column_->decorator_(p, picture, at, column_->lift_);
        else
            defaultDecorator(p, picture, at, column_->lift_);
    }

private:
    ReorderableColumn* column_;
};

// Sets up the frame handler that advances the animations. Lift and settle are updated before
// place(true), so the rows are laid out from this frame's state.
ReorderableColumn::ReorderableColumn(QWidget* parent) : QWidget(parent) {
    proxy_ = new Proxy(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&frames_, &Ticker::tick, this, [this](qint64 elapsed) {
        const qint64 dt = std::max<qint64>(1, elapsed - lastFrame_);
        lastFrame_ = elapsed;
        if (drag_) {
            // A full lift takes kLiftMs: a frame of 15 ms adds 0.1.
            lift_ = std::min(1.0, lift_ + double(dt) / kLiftMs);
            // Runs on every frame, not on moves, so the view goes on scrolling while the pointer
            // rests near an edge.
            autoScroll();
        }
        if (settleFrom_) {
            const double t = std::min(1.0, double(elapsed - settleStart_) / kSettleMs);
            const int index = proxy_->property("settleIndex").toInt();
            // The target is looked up anew each frame, so the glide follows a slot that moves
            // meanwhile; an index past the end leaves the picture where it is.
            const QList<int> tops = targetTops();
            const double target = index < tops.size() ? tops[index] : proxy_->at.top();
            // Cubic ease-out: halfway through the time, t = 0.5 gives 0.875 of the way, and the
            // lift has dropped to 0.125.
            const double eased = 1 - std::pow(1 - t, 3);
            proxy_->at.moveTop(*settleFrom_ + (target - *settleFrom_) * eased);
            lift_ = 1 - eased;
            proxy_->update();
            if (t >= 1) {
                // Cleared before place(true) below, which then brings the real row back from its
                // parking place in the same frame that hides the picture.
                settleFrom_.reset();
                proxy_->hide();
                proxy_->picture = {};
            }
        }
        place(true);
        // Rows may still be easing after the settle ends, so the ticker runs until shownTop_ is
        // empty too.
        if (!drag_ && !settleFrom_ && shownTop_.isEmpty()) frames_.stop();
    });
}

// The pending long-press callback uses this column, so it is cancelled along with it.
ReorderableColumn::~ReorderableColumn() {
    if (press_ && press_->timer) Clock::current().cancel(press_->timer);
}

void ReorderableColumn::setSpacing(int spacing) {
    spacing_ = spacing;
    updateGeometry();
    place(false);
}

// Ignores null and clamps the index: -3 inserts at the front, anything past the end appends. Rows
// take their places at once, without easing.
void ReorderableColumn::insertItem(int index, QWidget* item) {
    if (!item) return;
    index = std::clamp(index, 0, count());
    adopt(index, item);
    proxy_->raise();
    updateGeometry();
    place(false);
}

void ReorderableColumn::addItems(const QList<QWidget*>& items) {
    for (QWidget* item : items)
        if (item) adopt(count(), item);
    proxy_->raise();
    updateGeometry();
    place(false);
}

// Expects a non-null item and an index within 0..count(). Callers raise the proxy and place the
// rows afterwards, which lets addItems() do that once for a whole batch.
void ReorderableColumn::adopt(int index, QWidget* item) {
    // A reparenting restyles the whole subtree: an item made inside the column keeps its place.
    if (item->parentWidget() != this) item->setParent(this);
    items_.insert(index, item);
    watch(item);
    item->show();
}

// Returns null for an index out of range. Taking the row being dragged ends the drag without
// emitting reordered(). The returned widget is hidden, as Qt does on a change of parent, and
// belongs to the caller.
QWidget* ReorderableColumn::takeItem(int index) {
    if (index < 0 || index >= count()) return nullptr;
    QWidget* item = items_.takeAt(index);
    if (drag_ && drag_->item == item) {
        releaseMouse();
        drag_.reset();
        proxy_->hide();
    }
    handles_.remove(item);
    fixed_.remove(item);
    shownTop_.remove(item);
    item->setParent(nullptr);
    updateGeometry();
    place(false);
    return item;
}

void ReorderableColumn::clear() {
    cancelPress();
    if (drag_) {
        releaseMouse();
        drag_.reset();
    }
    settleFrom_.reset();
    proxy_->hide();
    // The rows are deleted from a copy after the members are emptied, so nothing that runs during
    // the deletions finds a dying row in them.
    const QList<QWidget*> items = items_;
    items_.clear();
    handles_.clear();
    fixed_.clear();
    shownTop_.clear();
    qDeleteAll(items);
    updateGeometry();
}

int ReorderableColumn::indexOf(const QWidget* item) const {
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i] == item) return i;
    return -1;
}

// The item must already be in the column, or the call does nothing. A null handle leaves the row
// without one, so a long press is then the way to lift it.
void ReorderableColumn::setDragHandle(QWidget* item, QWidget* handle) {
    if (indexOf(item) < 0) return;
    handles_.insert(item, handle);
    if (handle) watch(handle);
}

// Only the exceptions are stored, which is what makes a row movable by default.
void ReorderableColumn::setItemMovable(QWidget* item, bool on) {
    if (on)
        fixed_.remove(item);
    else
        fixed_.insert(item);
}

void ReorderableColumn::setLongPressDrag(bool on) { longPressDrag_ = on; }

// Paints four nested layers, each at a quarter of the shadow's strength, reaching 14, 10.5, 7 and
// 3.5 pixels outward. They overlap near the row, so the shadow is darkest there and fades outward.
// Strength and drop grow with the lift; at 0 just the picture is drawn.
void ReorderableColumn::defaultDecorator(QPainter& p, const QPixmap& row, const QRectF& at, double lift) {
    if (lift > 0) {
        QPainterPath shape;
        shape.addRoundedRect(at, kShadowRadius, kShadowRadius);
        for (int i = 4; i >= 1; --i) {
            QPainterPathStroker stroker;
            stroker.setWidth(kShadowBlur * i / 4 * 2);
            QColor c(0, 0, 0);
            c.setAlphaF(float(kShadowAlpha * lift / 4));
            p.fillPath(stroker.createStroke(shape).united(shape).translated(0, kShadowDrop * lift), c);
        }
    }
    // The source rectangle is in the pixmap's own pixels, so a picture grabbed at a higher device
    // pixel ratio still fills the row's rectangle exactly.
    p.drawPixmap(at, row, QRectF(row.rect()));
}

// --- Pointer -------------------------------------------------------------------------------

void ReorderableColumn::watch(QObject* object) {
    // Filters the whole widget subtree, since a press goes to the innermost child and the row
    // itself may not see it. Installing the filter twice on an object is harmless: Qt keeps one
    // entry.
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType()) watch(child);
}

// Climbs the parents to the row holding the object; null for the column itself or anything outside
// its rows.
QWidget* ReorderableColumn::itemOf(QObject* object) const {
    for (QObject* o = object; o && o != this; o = o->parent())
        if (o->isWidgetType() && items_.contains(static_cast<QWidget*>(o))) return static_cast<QWidget*>(o);
    return nullptr;
}

// A press on a child of the handle, such as its icon, counts as well. The climb stops before the
// item, so a row cannot be its own handle.
bool ReorderableColumn::isHandle(QWidget* item, QObject* object) const {
    const QWidget* handle = handles_.value(item);
    if (!handle) return false;
    for (QObject* o = object; o && o != item; o = o->parent())
        if (o == handle) return true;
    return false;
}

// A lone row has nowhere to go, so it does not lift and its long press is reported instead.
bool ReorderableColumn::movable(QWidget* item) const { return item && !fixed_.contains(item) && count() > 1; }

// Returning true keeps an event from the row's widgets: this is done for moves and releases that
// belong to a drag, and for the release after a reported long press. Presses pass through, so
// buttons inside rows still work.
bool ReorderableColumn::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        // Catches widgets added to a row later. A widget whose row has been taken out no longer
        // finds an item here, so its new children are left alone.
        if (child->isWidgetType() && itemOf(watched)) watch(child);
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        QWidget* item = itemOf(watched);
        // A new press is not tracked until the dropped row has finished settling, because there is
        // one proxy for both.
        if (!item || e->button() != Qt::LeftButton || drag_ || settleFrom_) break;
        // Parents see the press too when a child ignores it; the innermost one counts.
        if (press_ && press_->item == item) break;
        cancelPress();
        Press p;
        p.item = item;
        p.target = qobject_cast<QWidget*>(watched);
        // Watched widgets have their own coordinates, so the position goes through global ones
        // into the column's.
        p.start = mapFromGlobal(e->globalPosition());
        p.fromHandle = isHandle(item, watched);
        p.timer = Clock::current().singleShot(kLongPressMs, this, [this] { onLongPress(); });
        press_ = p;
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (drag_) {
            moveDrag(mapFromGlobal(e->globalPosition()));
            return true;
        }
        if (!press_ || !(e->buttons() & Qt::LeftButton)) break;
        const QPointF at = mapFromGlobal(e->globalPosition());
        // Straight-line distance: 3 across and 4 down is 5, still a press.
        if (QLineF(at, press_->start).length() < kSlop) break;
        if (press_->fromHandle && movable(press_->item)) {
            // The drag begins at the press point and then moves to the present one; starting it
            // here would leave the row trailing the pointer by the distance already travelled.
            beginDrag(press_->item, press_->start);
            moveDrag(at);
            return true;
        }
        if (!press_->longPressed) cancelPress();  // a scroll or a stray move, not a long press
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) break;
        if (drag_) {
            endDrag();
            return true;
        }
        if (press_) {
            // Read before cancelPress() clears the press.
            const bool swallow = press_->longPressed;
            cancelPress();
            if (swallow) return true;
        }
        break;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

bool ReorderableColumn::event(QEvent* e) {
    // With the pointer grabbed during a drag, moves and the release come here.
    if (drag_ && e->type() == QEvent::MouseMove) {
        moveDrag(mapFromGlobal(static_cast<QMouseEvent*>(e)->globalPosition()));
        return true;
    }
    if (drag_ && e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        endDrag();
        return true;
    }
    // Qt sends this when a child's size hint changes. With no layout installed, the column has to
    // measure and place its rows again itself.
    if (e->type() == QEvent::LayoutRequest) {
        updateGeometry();
        place(false);
    }
    return QWidget::event(e);
}

void ReorderableColumn::cancelPress() {
    if (press_ && press_->timer) Clock::current().cancel(press_->timer);
    press_.reset();
}

// Either starts a drag or reports the press. A reported press stays recorded, so that its release
// can be recognised and swallowed.
void ReorderableColumn::onLongPress() {
    if (!press_) return;
    // The timer has fired, so there is nothing left to cancel.
    press_->timer = 0;
    QWidget* item = press_->item;
    if (!item) return cancelPress();
    if (longPressDrag_ && movable(item)) {
        const QPointF start = press_->start;
        beginDrag(item, start);
        return;
    }
    press_->longPressed = true;
    // The button will not get its release, so it is let up here; otherwise it would stay drawn as
    // pressed.
    if (auto* button = qobject_cast<QAbstractButton*>(press_->target.data())) button->setDown(false);
    emit longPressed(indexOf(item));
}

// Turns a press into a drag. The pressed widget is read first because cancelPress() discards it.
// The pointer is where the press began, in column coordinates.
void ReorderableColumn::beginDrag(QWidget* item, QPointF pointer) {
    QPointer<QWidget> target = press_ ? press_->target : nullptr;
    cancelPress();
    const int from = indexOf(item);
    if (from < 0) return;
    if (auto* button = qobject_cast<QAbstractButton*>(target.data())) button->setDown(false);
    Drag d;
    d.item = item;
    d.from = from;
    d.to = from;
    // A press at y 130 on a row at 100 gives 30, which moveDrag() subtracts to keep the row under
    // the same point of the pointer.
    d.grabOffset = pointer.y() - item->y();
    d.pointerY = pointer.y();
    drag_ = d;
    settleFrom_.reset();
    // Records where the rows stand now, so that place(true) eases them from there instead of
    // jumping.
    for (QWidget* w : items_) shownTop_.insert(w, w->y());
    proxy_->picture = item->grab();
    proxy_->at = QRectF(0, item->y(), width(), item->height());
    proxy_->setGeometry(rect());
    proxy_->show();
    proxy_->raise();
    item->move(kParked, item->y());
    lift_ = 0;
    grabMouse();
    lastFrame_ = 0;
    frames_.start();
    // Emitted last, so that listeners find isDragging() and dragIndex() already set.
    emit dragStarted(from);
}

// Follows the pointer vertically and ignores its x.
void ReorderableColumn::moveDrag(QPointF pointer) {
    if (!drag_) return;
    drag_->pointerY = pointer.y();
    // Keeps the picture inside the column: at height 300 with a row of 50, a top of 280 becomes
    // 250. The inner max keeps the upper bound from falling below 0, which std::clamp does not
    // allow.
    const double top = std::clamp(pointer.y() - drag_->grabOffset, 0.0, std::max(0.0, height() - proxy_->at.height()));
    proxy_->at.moveTop(top);
    drag_->to = slotFor(top);
    proxy_->update();
    if (!frames_.isActive()) {
        lastFrame_ = 0;
        frames_.start();
    }
}

// Commits the new order, reports it, then starts the glide. The drag is cleared before the signal,
// so listeners see the final order and no drag under way. The signal also comes, with equal
// indices, when the row lands back in its own slot.
void ReorderableColumn::endDrag() {
    if (!drag_) return;
    releaseMouse();
    const Drag d = *drag_;
    drag_.reset();
    QWidget* item = d.item;
    if (item && indexOf(item) == d.from) {
        items_.removeAt(d.from);
        // The drop index counts the rows left after removal, so it needs no correction: A from A B
        // C dropped at 1 gives B A C.
        items_.insert(d.to, item);
    }
    const double releasedTop = proxy_->at.top();
    QPointer<ReorderableColumn> self(this);
    emit reordered(d.from, d.to);
    // A listener may delete the column; no member may be touched after that.
    if (!self) return;
    // The caller may have rebuilt the rows: the picture then has nothing to settle onto.
    const int index = item ? indexOf(item) : -1;
    if (index < 0) {
        proxy_->hide();
        proxy_->picture = {};
        place(false);
        return;
    }
    proxy_->setProperty("settleIndex", index);
    settleFrom_ = releasedTop;
    // Measured on the ticker's elapsed time, the same scale the frame handler compares with.
    settleStart_ = lastFrame_;
    if (!frames_.isActive()) {
        lastFrame_ = 0;
        settleStart_ = 0;
        frames_.start();
    }
    place(true);
}

// Scrolls the enclosing area by one frame's step, faster the nearer the pointer is to the edge: 24
// pixels away gives 7 of the 14 pixels, at or beyond the edge all 14.
void ReorderableColumn::autoScroll() {
    if (!drag_) return;
    QScrollArea* area = scrollArea();
    if (!area) return;
    QWidget* viewport = area->viewport();
    const double y = mapTo(viewport, QPointF(0, drag_->pointerY)).y();  // the column lies inside the viewport
    double step = 0;
    if (y < kEdgeScroll)
        step = -kEdgeSpeed * std::clamp(1 - y / kEdgeScroll, 0.0, 1.0);
    else if (y > viewport->height() - kEdgeScroll)
        step = kEdgeSpeed * std::clamp(1 - (viewport->height() - y) / kEdgeScroll, 0.0, 1.0);
    if (step == 0) return;
    QScrollBar* bar = area->verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + int(std::round(step)));
    // The bar limits the value to its range, so the real distance is measured; at the end of the
    // range it is 0 and the drag stays put.
    const int moved = bar->value() - before;
    // The pointer stays where it is on screen, so it moves through the column.
    if (moved != 0) moveDrag(QPointF(0, drag_->pointerY + moved));
}

QScrollArea* ReorderableColumn::scrollArea() const {
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w)) return area;
    return nullptr;
}

// --- Layout --------------------------------------------------------------------------------

int ReorderableColumn::heightOf(QWidget* item, int width) const {
    const int hinted = item->hasHeightForWidth() ? item->heightForWidth(width) : item->sizeHint().height();
    return std::clamp(std::max(hinted, item->minimumSizeHint().height()), item->minimumHeight(), item->maximumHeight());
}

// Spacing goes between rows: three of 50 with spacing 8 need 166. A lifted row still counts, so
// the column keeps its height during a drag.
int ReorderableColumn::heightForWidth(int width) const {
    int h = 0;
    for (int i = 0; i < items_.size(); ++i) h += heightOf(items_[i], width) + (i > 0 ? spacing_ : 0);
    return h;
}

QSize ReorderableColumn::sizeHint() const {
    const int w = std::max(200, width());
    return {w, heightForWidth(w)};
}

// Width 0 lets a parent narrow the column freely; the height is what the rows need at the present
// width.
QSize ReorderableColumn::minimumSizeHint() const { return {0, heightForWidth(std::max(1, width()))}; }

// With two rows of 50 left behind and spacing 10, the slots lie at 0, 60 and 120: a top of 35
// gives slot 1, 100 gives slot 2. A tie, such as 30, keeps the earlier slot. The result ranges
// from 0 to the number of rows left behind.
int ReorderableColumn::slotFor(double top) const {
    // The slot whose top lies nearest the lifted row's top, among the rows left behind.
    int best = 0;
    double bestDistance = std::abs(top);
    double y = 0;
    int slot = 0;
    for (QWidget* w : items_) {
        if (drag_ && w == drag_->item) continue;
        y += heightOf(w, width()) + spacing_;
        ++slot;
        if (std::abs(top - y) < bestDistance) {
            bestDistance = std::abs(top - y);
            best = slot;
        }
    }
    return best;
}

// One entry per row, in the order of items_. With heights 50, 30, 40, spacing 10, the first row
// lifted and drop index 1, the second row goes to 0 and the third to 100, leaving the gap from 40
// to 100.
QList<int> ReorderableColumn::targetTops() const {
    QList<int> tops;
    tops.reserve(items_.size());
    const int w = width();
    int y = 0;
    if (!drag_) {
        for (QWidget* item : items_) {
            tops.append(y);
            y += heightOf(item, w) + spacing_;
        }
        return tops;
    }
    const int lifted = heightOf(drag_->item, w) + spacing_;
    int slot = 0;
    for (QWidget* item : items_) {
        if (item == drag_->item) {
            tops.append(0);  // unused: the lifted row is parked
            continue;
        }
        // A drop after the last row opens no gap here; the free space is then at the column's end.
        if (slot == drag_->to) y += lifted;
        tops.append(y);
        y += heightOf(item, w) + spacing_;
        ++slot;
    }
    return tops;
}

// Moves the rows to their target tops, at once or by one easing step. shownTop_ holds the
// fractional tops between frames, since widget positions are whole pixels.
void ReorderableColumn::place(bool animate) {
    const QList<int> tops = targetTops();
    const int w = width();
    const qint64 frameMs = Ticker::kFrameMs;
    // The share of the remaining distance covered per frame. With a time constant of 45 ms, about
    // 2 % is left after kShiftMs.
    const double follow = 1 - std::exp(-double(frameMs) / (kShiftMs / 4.0));
    for (int i = 0; i < items_.size(); ++i) {
        QWidget* item = items_[i];
        const int h = heightOf(item, w);
        if (drag_ && item == drag_->item) {
            item->setGeometry(kParked, tops[i], w, h);
            continue;
        }
        const bool settling = settleFrom_ && proxy_->property("settleIndex").toInt() == i;
        double top = tops[i];
        if (animate && shownTop_.contains(item)) {
            const double shown = shownTop_.value(item);
            top = std::abs(tops[i] - shown) <= 0.5 ? tops[i] : shown + (tops[i] - shown) * follow;
        }
        // Entries are kept through a drag or settle so that the next shift starts from the current
        // place; otherwise a row that has arrived is dropped, which lets the ticker stop.
        if (drag_ || settleFrom_ || (animate && std::abs(top - tops[i]) > 0.5))
            shownTop_.insert(item, top);
        else
            shownTop_.remove(item);
        // The settling row stays parked while its picture glides, or it would show twice.
        item->setGeometry(settling ? kParked : 0, int(std::round(top)), w, h);
    }
    proxy_->setGeometry(rect());
}

// New widths can change row heights, so the rows jump to their new places without easing.
void ReorderableColumn::resizeEvent(QResizeEvent*) { place(false); }

}  // namespace platform
