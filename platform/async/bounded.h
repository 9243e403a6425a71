#pragma once
// Waits for a task, but no longer than a bound. The task is not cancelled when the bound passes:
// it goes on and its result is dropped.

#include "platform/time/clock.h"

#include <QTimer>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace platform {

namespace detail {
struct BoundState {
    bool finished = false;
    std::exception_ptr error;
    QTimer wake;
};
}  // namespace detail

// True when the task ended within ms (its exception, if any, is rethrown), false when the bound
// passed first. Runs on Clock::current().
inline QCoro::Task<bool> boundedBy(QCoro::Task<> task, qint64 ms) {
    auto state = std::make_shared<detail::BoundState>();
    state->wake.setSingleShot(true);
    [](QCoro::Task<> t, std::shared_ptr<detail::BoundState> s) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            s->error = std::current_exception();
        }
        s->finished = true;
        s->wake.start(0);
    }(std::move(task), state);
    if (!state->finished) {
        Clock::current().singleShot(ms, &state->wake, [s = state.get()] { s->wake.start(0); });
        co_await qCoro(&state->wake, &QTimer::timeout);
    }
    if (state->finished && state->error) std::rethrow_exception(state->error);
    co_return state->finished;
}

// The task's value when it ends within ms, else nullopt.
template <typename T>
QCoro::Task<std::optional<T>> boundedValue(QCoro::Task<T> task, qint64 ms) {
    auto value = std::make_shared<std::optional<T>>();
    // Named before the co_await: g++ 12 can destroy temporaries of a co_await expression twice.
    QCoro::Task<> filling = [](QCoro::Task<T> t, std::shared_ptr<std::optional<T>> v) -> QCoro::Task<> {
        v->emplace(co_await std::move(t));
    }(std::move(task), value);
    QCoro::Task<bool> bounded = boundedBy(std::move(filling), ms);
    const bool inTime = co_await std::move(bounded);
    if (!inTime) co_return std::nullopt;
    co_return *value;
}

}  // namespace platform
