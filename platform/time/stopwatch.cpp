/*
 * Elapsed time is banked on stop, while a one-shot timer re-armed at each tick only drives the
 * callback.
 */
#include "platform/time/stopwatch.h"

namespace platform {

void Stopwatch::start() {
    if (!running_) {
        startedAtMs_ = clock_->elapsedMs();
        running_ = true;
    }
    scheduleTick();
}

void Stopwatch::stop() {
    if (running_) {
        bankedMs_ += clock_->elapsedMs() - startedAtMs_;
        running_ = false;
    }
    if (tickId_) clock_->cancel(tickId_);
    tickId_ = 0;
}

void Stopwatch::reset() {
    stop();
    bankedMs_ = 0;
}

void Stopwatch::scheduleTick() {
    if (tickId_) clock_->cancel(tickId_);
    tickId_ = clock_->singleShot(tickMs_, context_, [this] {
        tickId_ = 0;
        if (!running_) return;
        // Re-armed before the callback, so a stop() or reset() inside it cancels the new tick.
        scheduleTick();
        onTick_();
    });
}

}  // namespace platform
