#include "platform/async/frame.h"

#include "platform/time/clock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <QCoro/QCoroSignal>

#include <vector>

namespace platform {

namespace {

// Callbacks waiting for the next frame, flushed together.
struct FrameQueue {
    std::vector<std::function<void()>> pending;
    bool scheduled = false;
};

FrameQueue& frameQueue() {
    static FrameQueue queue;
    return queue;
}

void flushFrame() {
    auto& q = frameQueue();
    q.scheduled = false;
    auto batch = std::move(q.pending);
    q.pending.clear();
    for (auto& fn : batch) fn();
}

// Waits for one widget's first paint on screen; runs its callback once, then goes.
class OnScreenPaintWatch final : public QObject {
public:
    OnScreenPaintWatch(QWidget* widget, std::function<void()> fn, int fallbackMs)
        : QObject(qApp), widget_(widget), fn_(std::move(fn)) {
        widget->installEventFilter(this);
        connect(widget, &QObject::destroyed, this, [this] { fire(); });
        // The system clock, not the process one: it waits for the window system, which a test
        // clock does not move, and a start waiting on an unmoved clock would never end.
        Clock::system().singleShot(fallbackMs, this, [this] { fire(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == widget_ && onScreen()) {
            // Runs once this paint, and the flush that ends it, are done.
            widget_->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { fire(); });
        }
        return false;
    }

private:
    bool onScreen() const {
        const QWindow* window = widget_->window()->windowHandle();
        return window && window->isExposed() && widget_->isVisible();
    }
    void fire() {
        if (!fn_) return;
        if (widget_) widget_->removeEventFilter(this);
        auto fn = std::move(fn_);
        fn_ = nullptr;
        deleteLater();
        fn();
    }

    QPointer<QWidget> widget_;
    std::function<void()> fn_;
};

struct FirstFrameGate {
    bool held = false;
    std::vector<QPointer<QTimer>> waiting;
    // Asked for after the next frame while the start's first frame is still to come.
    std::vector<std::function<void()>> afterFrame;
};

FirstFrameGate& firstFrameGate() {
    static FirstFrameGate gate;
    return gate;
}

void afterAFrame(std::function<void()> fn) {
    auto& q = frameQueue();
    q.pending.push_back(std::move(fn));
    if (q.scheduled) return;
    q.scheduled = true;
    // Two hops: the first lets the paints posted in this turn run, the second follows them.
    QTimer::singleShot(0, qApp, [] { QTimer::singleShot(0, qApp, flushFrame); });
}

}  // namespace

void endOfTurn(std::function<void()> fn) {
    QTimer::singleShot(0, qApp, std::move(fn));
}

void endOfTurn(QObject* context, std::function<void()> fn) {
    QTimer::singleShot(0, context, std::move(fn));
}

void afterNextFrame(std::function<void()> fn) {
    // During the start, the next frame is its first: what waits for it follows the start's own
    // first-frame work, which releases the gate.
    auto& gate = firstFrameGate();
    if (gate.held) {
        gate.afterFrame.push_back(std::move(fn));
        return;
    }
    afterAFrame(std::move(fn));
}

void afterNextFrame(QObject* context, std::function<void()> fn) {
    QPointer<QObject> guard(context);
    afterNextFrame([guard, fn = std::move(fn)] {
        if (guard) fn();
    });
}

void afterPaintedOnScreen(QWidget* widget, std::function<void()> fn, int fallbackMs) {
    if (!widget || !qApp) {
        afterAFrame(std::move(fn));
        return;
    }
    new OnScreenPaintWatch(widget, std::move(fn), fallbackMs);
}

QCoro::Task<> nextFrame() {
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    afterNextFrame(timer.get(), [t = timer.get()] { t->start(0); });
    co_await qCoro(timer.get(), &QTimer::timeout);
}

QCoro::Task<> yieldTurn() {
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    timer->start(0);
    co_await qCoro(timer.get(), &QTimer::timeout);
}

void holdUntilFirstFrame() { firstFrameGate().held = true; }

void releaseFirstFrame() {
    auto& gate = firstFrameGate();
    gate.held = false;
    auto waiting = std::move(gate.waiting);
    gate.waiting.clear();
    for (const QPointer<QTimer>& t : waiting)
        if (t) t->start(0);
    auto afterFrame = std::move(gate.afterFrame);
    gate.afterFrame.clear();
    for (auto& fn : afterFrame) afterAFrame(std::move(fn));
}

bool firstFrameHeld() { return firstFrameGate().held; }

QCoro::Task<> afterFirstFrame() {
    if (!firstFrameGate().held) co_return;
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    firstFrameGate().waiting.emplace_back(timer.get());
    co_await qCoro(timer.get(), &QTimer::timeout);
}

}  // namespace platform
