#include "app/presentation/mushaf/modes/mushaf_scroll_gate.h"

#include "platform/time/clock.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

namespace app {

namespace {

using Kind = MushafScrollNotification::Kind;

// Smoothing of the drag speed: each sample moves the smoothed speed this far towards itself.
constexpr double kSmoothing = 0.4;
// Without event times, samples are taken at least a frame (1/120 s) apart.
constexpr double kMinInterval = 1.0 / 120;

}  // namespace

MushafScrollGate::MushafScrollGate(std::function<void()> onIdle, std::function<void()> onActive, QObject* parent)
    : QObject(parent), onIdle_(std::move(onIdle)), onActive_(std::move(onActive)) {
    startedMicros_ = platform::Clock::current().elapsedMs() * 1000;
}

MushafScrollGate::~MushafScrollGate() { dispose(); }

qint64 MushafScrollGate::nowMicros() const {
    return platform::Clock::current().elapsedMs() * 1000 - startedMicros_;
}

void MushafScrollGate::cancelQuiet() {
    if (quietTimer_) platform::Clock::current().cancel(quietTimer_);
    quietTimer_ = 0;
}

void MushafScrollGate::cancelIdle() {
    if (idleTimer_) platform::Clock::current().cancel(idleTimer_);
    idleTimer_ = 0;
}

bool MushafScrollGate::handle(const MushafScrollNotification& n) {
    // A scroll view nested in the watched one (a width-fitted page's own scroll) is not ours.
    if (disposed_ || n.depth != 0) return false;
    switch (n.kind) {
    case Kind::start:
        dragging_ = n.drag;
        velocity_ = 0;
        lastSampleMicros_ = nowMicros();
        lastEventStamp_.reset();
        hold();
        break;
    case Kind::update:
        dragging_ = n.drag;
        sample(n);
        break;
    case Kind::end:
        settle();
        break;
    case Kind::other:
        break;
    }
    return false;
}

void MushafScrollGate::hold() {
    lastActivityMicros_ = nowMicros();
    cancelIdle();
    if (quietTimer_) return;
    quietTimer_ = platform::Clock::current().singleShot(kQuietMicros / 1000, this, [this] { onQuietElapsed(); });
    active = true;
    if (onActive_) onActive_();
}

void MushafScrollGate::onQuietElapsed() {
    quietTimer_ = 0;
    if (disposed_) return;
    const qint64 remaining = lastActivityMicros_ + kQuietMicros - nowMicros();
    if (remaining > 0) {
        // The clock counts milliseconds: a part of one waits a whole one.
        quietTimer_ = platform::Clock::current().singleShot((remaining + 999) / 1000, this, [this] { onQuietElapsed(); });
        return;
    }
    settle();
}

void MushafScrollGate::settle() {
    if (disposed_) return;
    cancelQuiet();
    velocity_ = 0;
    lastSampleMicros_ = nowMicros();
    lastEventStamp_.reset();
    dragging_ = false;
    fast = false;
    active = false;
    cancelIdle();
    idleTimer_ = platform::Clock::current().singleShot(kIdleDelayMs, this, [this] {
        idleTimer_ = 0;
        if (!disposed_ && onIdle_) onIdle_();
    });
}

void MushafScrollGate::sample(const MushafScrollNotification& n) {
    hold();
    // Flings after release and programmatic animations keep the gate active but are not measured.
    if (!n.drag) return;
    if (n.delta == 0 || !(n.viewport > 0)) return;
    const qint64 now = nowMicros();
    const qint64 previous = lastSampleMicros_;
    const std::optional<qint64> stamp = n.stampMicros;
    const std::optional<qint64> previousStamp = lastEventStamp_;
    lastEventStamp_ = stamp;
    lastSampleMicros_ = now;
    double interval = 0;
    if (!stamp || !previousStamp) {
        interval = std::max(double(now - previous) / 1e6, kMinInterval);
    } else {
        if (*stamp - *previousStamp < 1) return;
        interval = double(*stamp - *previousStamp) / 1e6;
    }
    double speed = std::abs(n.delta) / interval;
    if (velocity_ != 0) speed = velocity_ + (speed - velocity_) * kSmoothing;
    velocity_ = speed;
    if (speed > kFastViewports * n.viewport) fast = true;
}

void MushafScrollGate::dispose() {
    if (disposed_) return;
    disposed_ = true;
    cancelQuiet();
    cancelIdle();
}

MushafWheelPageTurner::MushafWheelPageTurner(QWidget* target, std::function<void(bool)> onTurn)
    : QObject(target), onTurn_(std::move(onTurn)) {
    if (target) target->installEventFilter(this);
}

// A notch (120) is three lines of 20 logical pixels, the desktop engines' wheel step, so one
// notch (60) passes the threshold and turns a page; touchpads give pixel deltas, used as they are.
double MushafWheelPageTurner::logicalDeltaOf(int angleDeltaY) { return -angleDeltaY / 120.0 * 3 * 20; }

void MushafWheelPageTurner::watchNested(QAbstractScrollArea* area) {
    if (area) area->viewport()->installEventFilter(this);
}

bool MushafWheelPageTurner::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    const double dy = !wheel->pixelDelta().isNull() ? -double(wheel->pixelDelta().y())
                                                    : logicalDeltaOf(wheel->angleDelta().y());
    if (dy == 0) return false;
    // The nearest view under the pointer wins: a width-fitted page that can still scroll that
    // way takes the wheel; at its end the wheel turns the page.
    if (watched != parent())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(watched->parent())) {
            const QScrollBar* bar = area->verticalScrollBar();
            if (dy > 0 ? bar->value() < bar->maximum() : bar->value() > bar->minimum()) return false;
        }
    onDelta(dy);
    return true;
}

void MushafWheelPageTurner::onDelta(double dy) {
    if (dy == 0) return;
    const qint64 now = platform::Clock::current().elapsedMs();
    if (turnedAtMs_ && now - *turnedAtMs_ < kCooldownMs) return;
    if (accumulated_ != 0 && (accumulated_ > 0) != (dy > 0)) accumulated_ = 0;
    accumulated_ += dy;
    if (std::abs(accumulated_) < kThreshold) return;
    const bool forward = accumulated_ > 0;
    accumulated_ = 0;
    turnedAtMs_ = now;
    if (onTurn_) onTurn_(forward);
}

MushafPullSearchHost::MushafPullSearchHost(MushafPullSearchSink* sink, double screenHeight)
    : sink_(sink), reference_(kReferenceFraction * screenHeight) {}

void MushafPullSearchHost::dragStart() { pullDistance_ = 0; }

void MushafPullSearchHost::dragUpdate(double dy) {
    pullDistance_ += dy;
    if (pullDistance_ > 0 && sink_) sink_->dragUpdate(pullDistance_ / std::max(1.0, reference_));
}

void MushafPullSearchHost::dragEnd(double velocityY) {
    const bool open = sink_ && (sink_->pullProgress() >= kOpenProgress || velocityY > kOpenVelocity) && pullDistance_ > 0;
    if (sink_) sink_->dragEnd(open);
    pullDistance_ = 0;
}

void MushafPullSearchHost::dragCancel() {
    if (sink_) sink_->close();
    pullDistance_ = 0;
}

}  // namespace app
