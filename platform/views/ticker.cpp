#include "platform/views/ticker.h"

#include "platform/time/clock.h"

namespace platform {

void Ticker::start() {
    stop();
    active_ = true;
    startedAt_ = Clock::current().elapsedMs();
    schedule();
}

void Ticker::stop() {
    if (pending_) Clock::current().cancel(pending_);
    pending_ = 0;
    active_ = false;
}

qint64 Ticker::elapsed() const { return Clock::current().elapsedMs() - startedAt_; }

void Ticker::schedule() {
    pending_ = Clock::current().singleShot(kFrameMs, this, [this] {
        pending_ = 0;
        if (!active_) return;
        emit tick(elapsed());
        if (active_) schedule();
    });
}

TweenRunner::TweenRunner(QObject* parent) : QObject(parent) {
    connect(&ticker_, &Ticker::tick, this, [this](qint64 ms) {
        if (onValue_) onValue_(tween_.at(ms));
        if (tween_.done(ms)) {
            ticker_.stop();
            if (auto done = std::exchange(onDone_, {})) done();
        }
    });
}

void TweenRunner::run(Tween tween, std::function<void(double)> onValue, std::function<void()> onDone) {
    ticker_.stop();
    tween_ = tween;
    onValue_ = std::move(onValue);
    onDone_ = std::move(onDone);
    if (tween_.durationMs <= 0) {
        if (onValue_) onValue_(tween_.to);
        if (auto done = std::exchange(onDone_, {})) done();
        return;
    }
    ticker_.start();
}

void TweenRunner::stop() { ticker_.stop(); }

}  // namespace platform
