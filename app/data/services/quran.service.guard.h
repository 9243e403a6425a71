#pragma once
// The failure boundary of the Quran service's own operations: whatever the operation throws
// becomes a Failure; nothing is rethrown.

#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/errors/failures.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

namespace app {

template <typename T>
QCoro::Task<Result<T>> guardedCall(std::function<QCoro::Task<T>()> operation) {
    try {
        auto task = operation();
        T value = co_await std::move(task);
        co_return value;
    } catch (const ServerException& e) {
        co_return fail(ServerFailure(e.message(), e.statusCode(), e.body()));
    } catch (const ParsingException& e) {
        co_return fail(ParsingFailure(QStringLiteral("خطأ في استقبال البيانات")));
    } catch (const TypeError& e) {
        co_return fail(ParsingFailure(QStringLiteral("حدث خطأ في استقبال البيانات")));
    } catch (const std::exception& e) {
        co_return fail(UnknownFailure(QString::fromUtf8(e.what())));
    } catch (...) {
        co_return fail(UnknownFailure(QStringLiteral("unknown error")));
    }
}

}  // namespace app
