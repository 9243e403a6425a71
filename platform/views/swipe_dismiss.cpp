/*
 * Lets a row's content be dragged sideways and, past a threshold, slid out and reported as
 * dismissed. An event filter on the content's widgets feeds press, move and release; once a swipe
 * begins the row grabs the mouse and gets the events itself. The offset lives in motion_, whose
 * changes move the content and repaint what is revealed. A release either springs back or slides
 * out, and the end of the slide leads to confirmAndFinish, which may still send the row back.
 */
#include "platform/views/swipe_dismiss.h"

#include <QAbstractButton>
#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform {

SwipeDismissRow::SwipeDismissRow(QWidget* content, QWidget* parent) : QWidget(parent), content_(content) {
    content_->setParent(this);
    watch(content_);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&motion_, &SpringMotion::valueChanged, this, [this] {
        place();
        update();
    });
    // settled also follows a spring back or an interrupted motion; only a set outward_ marks the
    // end of a slide out. It is cleared first so that a refused dismissal, which springs back and
    // settles again, does not ask twice.
    connect(&motion_, &SpringMotion::settled, this, [this] {
        if (!outward_) return;
        const Direction d = *outward_;
        outward_.reset();
        confirmAndFinish(d);
    });
}

QSize SwipeDismissRow::sizeHint() const { return content_->sizeHint(); }
QSize SwipeDismissRow::minimumSizeHint() const { return content_->minimumSizeHint(); }

int SwipeDismissRow::heightForWidth(int width) const {
    return content_->hasHeightForWidth() ? content_->heightForWidth(width) : content_->sizeHint().height();
}

// Covers the whole widget tree, since a press goes to the deepest child; children added later are
// picked up through ChildAdded.
void SwipeDismissRow::watch(QObject* object) {
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType()) watch(child);
}

SwipeDismissRow::Direction SwipeDismissRow::directionOf(double offset) const {
    const bool towardsRight = offset > 0;
    // Reading order: in a right-to-left layout the start is the right edge.
    return (towardsRight != isRightToLeft()) ? Direction::startToEnd : Direction::endToStart;
}

void SwipeDismissRow::place() {
    content_->setGeometry(int(std::round(motion_.value())), 0, width(), height());
}

void SwipeDismissRow::resizeEvent(QResizeEvent*) { place(); }

void SwipeDismissRow::paintEvent(QPaintEvent*) {
    const double x = motion_.value();
    if (!background_ || std::abs(x) < 0.5) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At x = -60 in a row 300 wide, the strip runs from 240 to 300 and the progress passed on is
    // 0.2.
    const QRectF revealed = x > 0 ? QRectF(0, 0, x, height()) : QRectF(width() + x, 0, -x, height());
    background_(p, revealed, directionOf(x), std::min(1.0, std::abs(x) / std::max(1, width())));
}

bool SwipeDismissRow::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType()) watch(child);
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A press that a child ignores travels on to its parents, which are watched as well; the
        // first sighting wins and keeps the deepest widget as target.
        if (e->button() == Qt::LeftButton && !pressAt_) press(e->globalPosition(), qobject_cast<QWidget*>(watched));
        break;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if ((e->buttons() & Qt::LeftButton) && move(e->globalPosition())) return true;
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && release()) return true;
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

bool SwipeDismissRow::event(QEvent* e) {
    // While swiping the row holds the pointer: moves and the release come here.
    if (pressAt_ && e->type() == QEvent::MouseMove && move(static_cast<QMouseEvent*>(e)->globalPosition())) return true;
    if (swiping_ && e->type() == QEvent::MouseButtonRelease) {
        release();
        return true;
    }
    // The row has no layout of its own, so a change in the content's size hint has to be passed on
    // to the row's parent here.
    if (e->type() == QEvent::LayoutRequest) updateGeometry();
    return QWidget::event(e);
}

void SwipeDismissRow::press(QPointF global, QWidget* target) {
    if (!enabled_ || confirming_ || dismissed_ || outward_) return;
    pressAt_ = global;
    pressTarget_ = target;
    // A row caught while springing back continues from where it is instead of jumping.
    startOffset_ = motion_.value();
}

bool SwipeDismissRow::move(QPointF global) {
    if (!pressAt_) return false;
    const QPointF d = global - *pressAt_;
    if (!swiping_) {
        // Mostly vertical movement is left to the other widgets. pressAt_ stays set, so a later
        // move can still begin a swipe.
        if (std::abs(d.x()) < kSlop || std::abs(d.x()) < std::abs(d.y())) return false;
        swiping_ = true;
        // The release will go to the row, so the pressed button has to be let up here.
        if (auto* button = qobject_cast<QAbstractButton*>(pressTarget_.data())) button->setDown(false);
        grabMouse();
    }
    const double x = startOffset_ + d.x();
    motion_.jumpTo(std::clamp(x, -double(width()), double(width())));
    const bool armed = std::abs(motion_.value()) >= kThreshold * width();
    if (armed != armed_) {
        armed_ = armed;
        emit armedChanged(armed);
    }
    return true;
}

bool SwipeDismissRow::release() {
    if (!pressAt_) return false;
    pressAt_.reset();
    // Without a swipe the release is not consumed, and a button under the pointer gets its click.
    if (!swiping_) return false;
    swiping_ = false;
    releaseMouse();
    armed_ = false;
    const double x = motion_.value();
    if (std::abs(x) >= kThreshold * width()) {
        swipeOut(directionOf(x));
    } else {
        settleBack();
    }
    return true;
}

void SwipeDismissRow::swipeOut(Direction direction) {
    if (confirming_ || dismissed_) return;
    const bool towardsRight = (direction == Direction::startToEnd) != isRightToLeft();
    const double target = towardsRight ? width() : -width();
    // Dragged all the way already, so there is no slide to wait for.
    if (std::abs(motion_.value() - target) < 0.5) {
        motion_.jumpTo(target);
        confirmAndFinish(direction);
        return;
    }
    outward_ = direction;
    motion_.tweenTo(target, kOutMs, Curves::easeOutCubic);
}

void SwipeDismissRow::settleBack() {
    motion_.springTo(0, motion_.velocity(), SpringDescription::withDampingRatio(1, kBackStiffness, 0.85));
}

QCoro::Task<> SwipeDismissRow::confirmAndFinish(Direction direction) {
    // The row may be destroyed while the answer is awaited, so no member may be touched after that
    // until self has been checked.
    QPointer<SwipeDismissRow> self(this);
    bool yes = true;
    if (confirm_) {
        confirming_ = true;
        // The copy lives in this coroutine, keeping the callback's captures alive during the wait
        // even if confirm_ is replaced.
        Confirm confirm = confirm_;
        QCoro::Task<bool> asking = confirm(direction);
        yes = co_await std::move(asking);
        if (!self) co_return;
        confirming_ = false;
    }
    if (!yes) {
        settleBack();
        co_return;
    }
    // Set before the signal and not reset here, so press and swipeOut ignore the row from now on.
    // The row does not remove itself; that is left to whoever handles dismissed.
    dismissed_ = true;
    emit dismissed(direction);
}

}  // namespace platform
