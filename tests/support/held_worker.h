// Holds a database's worker thread inside one job until release(). Work sent after it waits for
// the event loop, as it does under load: a test can then act while a coroutine is suspended on
// it, however quickly the worker would otherwise have answered.
#pragma once

#include "platform/sql/sqlite.h"
#include "tests/support/async.h"

#include <QSemaphore>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace testing_support {

class HeldWorker {
public:
    using Job = std::function<void(platform::sql::Database&)>;
    // submit sends a job to the worker and gives the task that ends with it.
    explicit HeldWorker(const std::function<QCoro::Task<>(Job)>& submit) {
        held_.emplace(submit([this](platform::sql::Database&) {
            entered_.release();
            gate_.acquire();
        }));
        entered_.acquire();
    }
    explicit HeldWorker(platform::sql::DatabaseWorker& worker)
        : HeldWorker([&worker](Job job) { return worker.run(std::move(job)); }) {}
    ~HeldWorker() { release(); }
    HeldWorker(const HeldWorker&) = delete;
    HeldWorker& operator=(const HeldWorker&) = delete;

    // Lets the worker go on; returns once the held job has ended.
    void release() {
        if (!held_) return;
        gate_.release();
        runTask(std::move(*held_));
        held_.reset();
    }

private:
    QSemaphore entered_;
    QSemaphore gate_;
    std::optional<QCoro::Task<>> held_;
};

}  // namespace testing_support
