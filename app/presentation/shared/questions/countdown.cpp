/*
 * Counts a run in whole seconds on a stopwatch whose ticks call onTick(). Each tick refreshes
 * elapsedSeconds, from which remainingSeconds() and text() are worked out, then compares the exact
 * milliseconds with the limit. timeUp_ keeps the call to one per run until reset() clears it.
 */
#include "app/presentation/shared/questions/countdown.h"

#include "app/infrastructure/utils/clock_text.h"
#include "platform/time/clock.h"

#include <algorithm>

namespace app {

Countdown::Countdown(platform::Clock* clock, QObject* context)
    : stopwatch_(clock ? clock : &platform::Clock::current(), context, kTickMs, [this] { onTick(); }) {}

void Countdown::setLimit(std::optional<Limit> limit) { limit_ = std::move(limit); }

std::optional<qint64> Countdown::limitSeconds() const {
    if (!limit_) return std::nullopt;
    return limit_->seconds;
}

void Countdown::start() { stopwatch_.start(); }

void Countdown::stop() { stopwatch_.stop(); }

void Countdown::finish() {
    stopwatch_.stop();
    elapsedSeconds = elapsedMs() / 1000;
}

void Countdown::reset() {
    stopwatch_.reset();
    timeUp_ = false;
    elapsedSeconds = 0;
}

std::optional<qint64> Countdown::remainingSeconds() const {
    if (!limit_) return std::nullopt;
    return std::max<qint64>(0, limit_->seconds - elapsedSeconds.get());
}

QString Countdown::text() const {
    const std::optional<qint64> left = remainingSeconds();
    return clockMmSs(left ? *left : elapsedSeconds.get());
}

void Countdown::onTick() {
    elapsedSeconds = elapsedMs() / 1000;
    if (!limit_ || timeUp_ || elapsedMs() < limit_->seconds * 1000) return;
    // A refusal leaves timeUp_ unset, so the next tick asks again. Setting it comes before the
    // call, so a reset() made inside the call is not undone afterwards.
    if (limit_->mayRunOut && !limit_->mayRunOut()) return;
    timeUp_ = true;
    // Last, and from a copy: the call may stop, reset or re-limit this countdown.
    if (const std::function<void()> call = limit_->onTimeUp) call();
}

}  // namespace app
