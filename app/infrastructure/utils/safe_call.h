#pragma once
// The boundary between repositories, which throw, and screens, which never see exceptions: every
// public service call runs its body through safeCall and returns Result<T>.
//
//   co_return co_await safeCall([&]() { return repository_->getRootView(root); });
//
// Capture by reference ([&], [this]) when the lambda is written inside the co_await expression:
// g++ 12 destroys a temporary closure of a co_await expression twice, so a lambda that captures
// values (a QString, a shared_ptr) must be named first:
//   auto call = [this, root] { return repository_->getRootView(root); };
//   co_return co_await safeCall(call);
// A call that hands the boundary's task straight back (return safeCall(...), not a coroutine)
// ends before the task does: its lambda captures by value only, never [&].

#include "app/infrastructure/errors/failures.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace app {

namespace safe_call_detail {

template <typename T>
struct TaskValue;
template <typename T>
struct TaskValue<QCoro::Task<T>> {
    using type = T;
};

// Logs the error, sends one "api_error" and makes the failure for what was thrown.
Failure failureFor(std::exception_ptr error);

}  // namespace safe_call_detail

// Runs operation (a callable returning QCoro::Task<T>) and gives its value or a Failure:
// ServerException -> ServerFailure (message, status, body); ParsingException -> ParsingFailure
// "خطأ في استقبال البيانات"; TypeError -> ParsingFailure "حدث خطأ في استقبال البيانات"; anything
// else -> UnknownFailure with the error's text. It never throws.
template <typename F>
auto safeCall(F operation) -> QCoro::Task<Result<typename safe_call_detail::TaskValue<std::invoke_result_t<F&>>::type>> {
    using T = typename safe_call_detail::TaskValue<std::invoke_result_t<F&>>::type;
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        try {
            auto task = operation();
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        if (error) co_return fail(safe_call_detail::failureFor(error));
        co_return Result<void>();
    } else {
        std::optional<T> value;
        try {
            auto task = operation();
            value.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        if (error) co_return fail(safe_call_detail::failureFor(error));
        co_return Result<T>(std::move(*value));
    }
}

}  // namespace app
