#include "platform/async/frame.h"

#include <QCoreApplication>
#include <QTimer>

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

struct FirstFrameGate {
    bool held = false;
    std::vector<QPointer<QTimer>> waiting;
};

FirstFrameGate& firstFrameGate() {
    static FirstFrameGate gate;
    return gate;
}

}  // namespace

void endOfTurn(std::function<void()> fn) {
    QTimer::singleShot(0, qApp, std::move(fn));
}

void endOfTurn(QObject* context, std::function<void()> fn) {
    QTimer::singleShot(0, context, std::move(fn));
}

void afterNextFrame(std::function<void()> fn) {
    auto& q = frameQueue();
    q.pending.push_back(std::move(fn));
    if (q.scheduled) return;
    q.scheduled = true;
    // Two hops: the first lets the paints posted in this turn run, the second follows them.
    QTimer::singleShot(0, qApp, [] { QTimer::singleShot(0, qApp, flushFrame); });
}

void afterNextFrame(QObject* context, std::function<void()> fn) {
    QPointer<QObject> guard(context);
    afterNextFrame([guard, fn = std::move(fn)] {
        if (guard) fn();
    });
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
