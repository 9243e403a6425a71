#pragma once
// Runs a task to its end on a nested event loop. Unlike QCoro::waitFor of this QCoro version,
// a task that throws does not hang: the exception is rethrown here.

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace testing_support {

template <typename T>
T runTask(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto wrapper = [](QCoro::Task<T> t, std::exception_ptr& err) -> QCoro::Task<> {
            try {
                co_await std::move(t);
            } catch (...) {
                err = std::current_exception();
            }
        };
        QCoro::waitFor(wrapper(std::move(task), error));
        if (error) std::rethrow_exception(error);
    } else {
        std::optional<T> out;
        auto wrapper = [](QCoro::Task<T> t, std::optional<T>& o, std::exception_ptr& err) -> QCoro::Task<> {
            try {
                o.emplace(co_await std::move(t));
            } catch (...) {
                err = std::current_exception();
            }
        };
        QCoro::waitFor(wrapper(std::move(task), out, error));
        if (error) std::rethrow_exception(error);
        return std::move(*out);
    }
}

}  // namespace testing_support
