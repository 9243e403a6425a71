/*
 * Turns scroll bar movement into reported scroll activity for a list of rows, and pointer drags
 * into a height for a sheet. In the list, drags, flings, animations and wheel steps end in the
 * scroll bar's value, whose change signal leads to onValueChanged, the place that reports deltas.
 * The flags pressed_, animating_ and correcting_ tell that method who caused a change and so who
 * must close the activity. Lookups by offset read row geometry, so syncContent has to run after
 * heights change and before offsets are trusted. The sheet keeps its height as a fraction and
 * recomputes pixels from the available height.
 */
#include "platform/views/scrolling.h"

#include "platform/time/clock.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace platform {

namespace {

// A drag moves the list after this much movement; a release faster than kFlingSpeed (pixels per
// second) carries on for kFlingSeconds of that speed, easing out over kFlingMs.
constexpr double kDragSlop = 8;
constexpr double kFlingSpeed = 300;
constexpr double kFlingSeconds = 0.3;
constexpr int kFlingMs = 400;

}  // namespace

IndexedList::IndexedList(QWidget* parent) : QScrollArea(parent) {
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content_ = new QWidget;
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    // The stretch takes up spare height when the rows are shorter than the viewport. It must stay
    // the last layout item, because count() subtracts it and insertItem places rows before it.
    column_->addStretch(1);
    setWidget(content_);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &IndexedList::onValueChanged);
}

// Runs synchronously inside setValue, so the flags set around such a call are still in force here.
// lastValue_ is updated even for a correction, otherwise the next real scroll would report the
// correction as part of its delta.
void IndexedList::onValueChanged(int value) {
    const int delta = value - lastValue_;
    lastValue_ = value;
    if (correcting_) {
        emit positionsChanged();
        return;
    }
    // Drags and animations open an activity that their end closes; a wheel step or a moved
    // scroll bar is an activity of its own.
    const bool own = !pressed_ && !animating_;
    if (!scrolling_) {
        scrolling_ = true;
        emit scrollStarted(dragged_);
    }
    if (delta != 0) emit scrollUpdated(delta, dragged_);
    emit positionsChanged();
    if (own) {
        scrolling_ = false;
        emit scrollEnded();
    }
}

void IndexedList::setEndSpacing(int top, int bottom) { column_->setContentsMargins(0, top, 0, bottom); }

// The target is clamped first, so a fling past the end stops at the edge. If the list already
// rests there, nothing starts and animating_ stays false, which mouseReleaseEvent relies on. While
// an animation runs the call goes on even for the current value, since the old target has to be
// replaced.
void IndexedList::runTo(double to, int durationMs, CubicBezier curve) {
    QScrollBar* bar = verticalScrollBar();
    to = std::clamp(to, double(bar->minimum()), double(bar->maximum()));
    if (int(std::lround(to)) == bar->value() && !animating_) return;
    animating_ = true;
    // An animation is scroll activity from its start, before its first step.
    if (!scrolling_) {
        scrolling_ = true;
        emit scrollStarted(false);
    }
    animTarget_ = to;
    animEndMs_ = Clock::current().elapsedMs() + durationMs;
    // The callback leaves the activity open if a press has taken over; the release then closes it.
    runner_.run(Tween{double(bar->value()), to, durationMs, curve}, [bar](double v) { bar->setValue(int(std::lround(v))); },
                [this] {
                    animating_ = false;
                    if (scrolling_ && !pressed_) {
                        scrolling_ = false;
                        emit scrollEnded();
                    }
                });
}

void IndexedList::animateBy(double px, int durationMs, CubicBezier curve) {
    runTo(verticalScrollBar()->value() + px, durationMs, curve);
}

// Binary search for the first row whose bottom lies below y; an empty list gives -1. With rows of
// 50, 100 and 50 pixels and y = 50, the middle row ends at 150, so hi becomes 1; row 0 ends at 50,
// which is not below y, so lo becomes 1 and row 1 is returned. A y in the gap between two rows
// gives the later one.
int IndexedList::indexAtOffset(int y) const {
    int lo = 0, hi = count() - 1;
    if (hi < 0) return -1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        QWidget* row = item(mid);
        if (row->y() + row->height() <= y) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

QList<IndexedList::Position> IndexedList::positions() const {
    QList<Position> out;
    const int top = verticalScrollBar()->value();
    const double v = std::max(1, viewport()->height());
    for (int i = std::max(0, indexAtOffset(top)); i < count(); ++i) {
        QWidget* row = item(i);
        if (row->y() >= top + v) break;
        // Needed when the offset is past the last row, where indexAtOffset still returns that row.
        if (row->y() + row->height() <= top) continue;
        // With a viewport of 400 and an offset of 100, a row from 50 to 150 gives -0.125 and
        // 0.125; a negative leading edge means the row is cut off at the top.
        out.append({i, (row->y() - top) / v, (row->y() + row->height() - top) / v});
    }
    return out;
}

// Qt normally lays out later, from a posted event, which would leave row positions and the bar's
// range stale for a caller that has just changed a row. Content 1000 high in a 400 viewport gets
// the range 0 to 600.
void IndexedList::syncContent() {
    // Lays the rows out now and lets the scroll area size its content, so offsets are current.
    column_->activate();
    const int h = std::max(column_->totalMinimumSize().height(), viewport()->height());
    if (content_->height() != h) content_->resize(viewport()->width(), h);
    column_->setGeometry(content_->rect());
    // The scroll area would set the same range once its posted layout request arrives.
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
}

void IndexedList::setRowHeight(int index, int height) {
    QWidget* row = item(index);
    // A row that merely happens to have this height but a different minimum still goes on, so that
    // its height becomes fixed.
    if (!row || (row->height() == height && row->minimumHeight() == height)) return;
    QScrollBar* bar = verticalScrollBar();
    const int value = bar->value();
    // Taken before the height changes, since the test and the saved value must describe the old
    // layout. With an offset of 500, a row above growing from 40 to 80 moves the offset to 540.
    const bool above = row->y() + row->height() <= value && value > 0;
    const int delta = height - row->height();
    row->setFixedHeight(height);
    // The range has to grow before the offset moves, or the scroll bar would clamp the new value
    // to the old maximum.
    syncContent();
    if (above && delta != 0) {
        // Makes onValueChanged report new positions only, without a scroll start, update or end.
        correcting_ = true;
        bar->setValue(value + delta);
        correcting_ = false;
        // A scroll under way keeps heading for the same content.
        if (animating_) runTo(animTarget_ + delta, int(std::max<qint64>(16, animEndMs_ - Clock::current().elapsedMs())),
                              Curves::easeOutCubic);
    }
}

void IndexedList::resizeEvent(QResizeEvent* e) {
    QScrollArea::resizeEvent(e);
    // Positions are fractions of the viewport's height, so they change with it even when the
    // offset does not.
    emit positionsChanged();
}

void IndexedList::mousePressEvent(QMouseEvent* e) {
    if (!dragToScroll_) return QScrollArea::mousePressEvent(e);
    pressed_ = true;
    dragged_ = false;
    // A press catches a moving list: the animation's activity ends here, and a drag that follows
    // opens one of its own.
    if (animating_) {
        runner_.stop();
        animating_ = false;
        if (scrolling_) {
            scrolling_ = false;
            emit scrollEnded();
        }
    }
    pressY_ = lastY_ = e->position().y();
    pressValue_ = verticalScrollBar()->value();
    velocity_ = 0;
    lastMoveMs_ = Clock::current().elapsedMs();
}

void IndexedList::mouseMoveEvent(QMouseEvent* e) {
    if (!dragToScroll_ || !pressed_) return QScrollArea::mouseMoveEvent(e);
    const double y = e->position().y();
    if (!dragged_ && std::abs(y - pressY_) < kDragSlop) return;
    dragged_ = true;
    const qint64 now = Clock::current().elapsedMs();
    // Positive when the pointer moves up, which raises the offset: 10 pixels up in 5 ms gives 2000
    // pixels per second. The minimum of 1 ms avoids dividing by zero for two moves in the same
    // millisecond.
    velocity_ = (lastY_ - y) / (std::max<qint64>(1, now - lastMoveMs_) / 1000.0);
    lastY_ = y;
    lastMoveMs_ = now;
    // Computed from the press position rather than step by step, so rounding errors do not add up.
    verticalScrollBar()->setValue(int(std::lround(pressValue_ + (pressY_ - y))));
}

void IndexedList::mouseReleaseEvent(QMouseEvent* e) {
    if (!dragToScroll_ || !pressed_) return QScrollArea::mouseReleaseEvent(e);
    pressed_ = false;
    const bool was = dragged_;
    dragged_ = false;
    if (!was) return;
    // A pointer held still for more than 100 ms before the release has no fling left. Otherwise
    // 1000 pixels per second carries the list 300 pixels further.
    const double v = Clock::current().elapsedMs() - lastMoveMs_ > 100 ? 0 : velocity_;
    if (std::abs(v) > kFlingSpeed) {
        runTo(verticalScrollBar()->value() + v * kFlingSeconds, kFlingMs, Curves::easeOutCubic);
        // The fling keeps the drag's activity open and closes it when it finishes. At an edge
        // runTo starts nothing, so the activity is closed below.
        if (animating_) return;
    }
    if (scrolling_) {
        scrolling_ = false;
        emit scrollEnded();
    }
}

int IndexedList::count() const { return column_->count() - 1; }  // the stretch is last

QWidget* IndexedList::item(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return column_->itemAt(index)->widget();
}

void IndexedList::addItem(QWidget* row) { insertItem(count(), row); }
// The clamp keeps rows ahead of the stretch; QVBoxLayout would take a negative index as "append"
// and put the row after it.
void IndexedList::insertItem(int index, QWidget* row) { column_->insertWidget(std::clamp(index, 0, count()), row); }

// takeAt hands over the layout item, which does not own its widget, so both are deleted. Pointers
// obtained from item() dangle afterwards.
void IndexedList::clear() {
    while (count() > 0) {
        QLayoutItem* it = column_->takeAt(0);
        delete it->widget();
        delete it;
    }
}

void IndexedList::setSpacing(int px) { column_->setSpacing(px); }

int IndexedList::offsetFor(int index, Align align) const {
    QWidget* row = item(index);
    QScrollBar* bar = verticalScrollBar();
    if (!row) return bar->value();
    // Rows may have been added or resized since the last layout; the current offset is read only
    // after this, as a new range can clamp it.
    const_cast<IndexedList*>(this)->syncContent();
    const int top = row->y(), bottom = row->y() + row->height(), v = viewport()->height(), now = bar->value();
    int to = now;
    switch (align) {
    case Align::start: to = top; break;
    case Align::center: to = top + row->height() / 2 - v / 2; break;
    case Align::end: to = bottom - v; break;
    // With a viewport of 400 at offset 100, a row from 450 to 550 ends below 500, so the offset
    // becomes 150. A row already fully in view leaves it unchanged.
    case Align::nearest:
        if (top < now) to = top;
        else if (bottom > now + v) to = bottom - v;
        break;
    }
    return std::clamp(to, bar->minimum(), bar->maximum());
}

void IndexedList::scrollToIndex(int index, Align align, int durationMs) {
    const int to = offsetFor(index, align);
    if (durationMs <= 0) {
        runner_.stop();
        animating_ = false;
        verticalScrollBar()->setValue(to);
        return;
    }
    runTo(to, durationMs, Curves::easeInOutCubic);
}

int IndexedList::firstVisibleIndex() const {
    const int now = verticalScrollBar()->value();
    const int i = indexAtOffset(now);
    if (i < 0) return -1;
    QWidget* row = item(i);
    // indexAtOffset falls back to the last row, so an offset below that row's bottom is turned
    // into -1 here.
    return row->y() + row->height() > now ? i : -1;
}

DraggableSheet::DraggableSheet(QWidget* content, double initial, double minFraction, double maxFraction,
                               QWidget* parent)
    : QWidget(parent), extent_(initial), min_(minFraction), max_(maxFraction) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (content) l->addWidget(content);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int DraggableSheet::available() const {
    if (available_ > 0) return available_;
    return parentWidget() ? parentWidget()->height() : 600;
}

void DraggableSheet::setAvailableHeight(int h) {
    available_ = h;
    updateGeometry();
}

QSize DraggableSheet::sizeHint() const { return {QWidget::sizeHint().width(), int(available() * extent_)}; }

// The clamped value is compared, so dragging on beyond a limit emits nothing. The height is set
// before the signal because followExtent's handler measures the sheet.
void DraggableSheet::setExtent(double fraction) {
    const double e = std::clamp(fraction, min_, max_);
    if (e == extent_) return;
    extent_ = e;
    setFixedHeight(int(available() * extent_));
    updateGeometry();
    emit extentChanged(extent_);
}

// The handler climbs from the sheet to root's direct child and does nothing if root is gone or is
// no ancestor. Layouts on the way are invalidated so that the size queries do not answer from
// cached hints. A surface 300 high in a root of 800 is placed at y = 500.
void DraggableSheet::followExtent(QWidget* root) {
    connect(this, &DraggableSheet::extentChanged, this, [this, root = QPointer<QWidget>(root)] {
        if (!root) return;
        QWidget* surface = this;
        while (surface->parentWidget() && surface->parentWidget() != root) surface = surface->parentWidget();
        if (surface->parentWidget() != root) return;
        for (QWidget* w = this; w && w != root; w = w->parentWidget())
            if (w->layout()) w->layout()->invalidate();
        const int w = surface->width();
        const int h = surface->hasHeightForWidth() ? surface->heightForWidth(w) : surface->sizeHint().height();
        surface->setGeometry(surface->x(), root->height() - h, w, h);
    });
}

void DraggableSheet::mousePressEvent(QMouseEvent* e) {
    dragging_ = true;
    // Global coordinates, because the sheet's own origin can move while it is resized under the
    // pointer.
    startY_ = e->globalPosition().y();
    startExtent_ = extent_;
}

// Measured from the press: with 800 available, 80 pixels up from an extent of 0.5 gives 0.6.
void DraggableSheet::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_ || available() <= 0) return;
    // Dragging up grows the sheet.
    setExtent(startExtent_ + (startY_ - e->globalPosition().y()) / available());
}

void DraggableSheet::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

}  // namespace platform
