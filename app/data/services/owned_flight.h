#pragma once
// A service's one-at-a-time load started through its single flight: the load is a member
// coroutine of the service, and a service destroyed before the flight starts it gives T{}.

#include "app/infrastructure/utils/single_flight.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <utility>

namespace app {

// work: a member function (or a callable taking Owner&) returning QCoro::Task<T>.
template <typename T, typename Owner, typename Work>
QCoro::Task<T> runOwnedFlight(SingleFlight<T>& flight, Owner* owner, Work work) {
    QPointer<Owner> self(owner);
    auto start = [self, work]() -> QCoro::Task<T> {
        if (!self) co_return T{};
        auto running = std::invoke(work, *self);
        T value = co_await std::move(running);
        co_return value;
    };
    auto task = flight.run(start);
    T value = co_await std::move(task);
    co_return value;
}

}  // namespace app
