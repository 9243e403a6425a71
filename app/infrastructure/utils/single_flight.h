#pragma once
// An operation that must not run twice at once: the first caller starts it, everyone who arrives
// while it runs waits for the same value. forget() lets the next caller start afresh while the
// running one still answers its own waiters.
//
//   auto start = [this] { return load(); };     // named first: g++ 12 and co_await temporaries
//   auto task = flight_.run(start);
//   bool loaded = co_await std::move(task);

#include <QFuture>
#include <QFutureInterface>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <memory>

namespace app {

template <typename T>
class SingleFlight {
public:
    bool isRunning() const { return bool(state_->current); }
    void forget() { state_->current.reset(); }

    // start: a callable returning QCoro::Task<T> that does not throw.
    template <typename F>
    QCoro::Task<T> run(F start) {
        std::shared_ptr<State> state = state_;
        if (std::shared_ptr<Flight> joined = state->current) {
            QFuture<T> future = joined->promise.future();
            T shared = co_await future;
            co_return shared;
        }
        auto flight = std::make_shared<Flight>();
        flight->promise.reportStarted();
        state->current = flight;
        auto task = start();
        T value = co_await std::move(task);
        if (state->current == flight) state->current.reset();
        flight->promise.reportResult(value);
        flight->promise.reportFinished();
        co_return value;
    }

private:
    struct Flight {
        QFutureInterface<T> promise;
    };
    struct State {
        std::shared_ptr<Flight> current;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace app
