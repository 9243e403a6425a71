/*
 * Turns the raw mouse events of one widget into presses, taps, long presses and right clicks, and
 * reports them through the callbacks in Actions. A left press opens a gesture and starts a timer;
 * a drag, the release, the timer or a Leave, Hide or UngrabMouse event settles it. Each of these
 * clears tapAlive_, so one press yields at most one tap or long press.
 */
#include "app/presentation/mushaf/controllers/mushaf_gesture_host.h"

#include "platform/time/clock.h"

#include <QEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QWidget>

namespace app {

MushafGestureHost::MushafGestureHost(QWidget* area, Actions actions)
    : QObject(area), area_(area), actions_(std::move(actions)) {
    area_->installEventFilter(this);
}

MushafGestureHost::~MushafGestureHost() { cancelLongPress(); }

std::optional<MushafWordHit> MushafGestureHost::hitAt(QPointF at) const {
    return actions_.hitTest ? actions_.hitTest(at) : std::nullopt;
}

// Returns false on every path, so the widget still handles the events itself.
bool MushafGestureHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched != area_) return false;
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) down(mouse->position());
            return false;
        }
        case QEvent::MouseMove:
            move(static_cast<QMouseEvent*>(event)->position());
            return false;
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) rightClick(mouse->position());
            else if (mouse->button() == Qt::LeftButton) up();
            return false;
        }
        case QEvent::Leave:
        case QEvent::Hide:
        case QEvent::UngrabMouse:
            cancelLongPress();
            tapAlive_ = false;
            clearPress();
            return false;
        default: return false;
    }
}

void MushafGestureHost::down(QPointF at) {
    // Resetting the whole gesture here makes the release that follows find tapAlive_ false and do
    // nothing.
    if (actions_.ownsPoint && actions_.ownsPoint(at)) {
        cancelLongPress();
        tapAlive_ = false;
        downPosition_.reset();
        clearPress();
        return;
    }
    downPosition_ = at;
    lastPosition_ = at;
    tapAlive_ = true;
    pressed_ = hitAt(at);
    if (actions_.onPress) actions_.onPress(pressed_);  // tinted at once
    // Must come before the id is overwritten, or an earlier timer could no longer be cancelled.
    cancelLongPress();
    longPressTimer_ = platform::Clock::current().singleShot(kLongPressMs, this, [this] {
        longPressTimer_.reset();
        longPress();
    });
}

void MushafGestureHost::move(QPointF at) {
    lastPosition_ = at;
    // The distance is taken from the press point: a move of (12, 12) is about 17 pixels and still
    // a tap, (15, 10) is just over 18 and a drag. Without a press, only lastPosition_ changes.
    if (!downPosition_ || QLineF(*downPosition_, at).length() <= kSlop) return;
    // A drag: neither a tap nor a long press any more.
    tapAlive_ = false;
    cancelLongPress();
    clearPress();
}

void MushafGestureHost::up() {
    cancelLongPress();
    const bool tap = tapAlive_;
    tapAlive_ = false;
    downPosition_.reset();
    // Copied first, because clearPress empties pressed_.
    const std::optional<MushafWordHit> word = pressed_;
    clearPress();
    if (!tap) return;
    // A tap on a word opens it; elsewhere it shows or hides the chrome.
    if (word && actions_.onWord) actions_.onWord(*word);
    else if (actions_.onTap) actions_.onTap();
}

void MushafGestureHost::longPress() {
    tapAlive_ = false;
    // A press that began off any word can still open the word the pointer has since drifted onto.
    const std::optional<MushafWordHit> word = pressed_ ? pressed_ : hitAt(lastPosition_);
    if (word && actions_.onWord) actions_.onWord(*word);
    clearPress();
}

void MushafGestureHost::rightClick(QPointF at) {
    const std::optional<MushafWordHit> word = hitAt(at);
    clearPress();
    if (word && actions_.onWord) actions_.onWord(*word);
}

void MushafGestureHost::clearPress() {
    // Without a pressed word onPress is not called, so repeated clears stay silent.
    if (!pressed_) return;
    pressed_.reset();
    if (actions_.onPress) actions_.onPress(std::nullopt);
}

void MushafGestureHost::cancelLongPress() {
    if (longPressTimer_) platform::Clock::current().cancel(*std::exchange(longPressTimer_, std::nullopt));
}

}  // namespace app
