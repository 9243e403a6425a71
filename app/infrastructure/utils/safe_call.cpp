/*
 * Turns a caught exception into the Failure that safeCall returns. failureFor rethrows the stored
 * exception to find its type, and the first handler that matches reports it and picks the failure.
 * Every handler but the one for OwnerClosed goes through report, which writes the debug log and
 * sends the analytics event.
 */
#include "app/infrastructure/utils/safe_call.h"

#include "app/infrastructure/analytics/track.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/exceptions.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace app::safe_call_detail {

namespace {

QString demangled(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // When demangling fails, the raw type name is used, so the report still has a name.
    QString out = status == 0 && name ? QString::fromUtf8(name) : QString::fromUtf8(type.name());
    // __cxa_demangle allocates with malloc, so the name is released with free, which also accepts
    // null.
    std::free(name);
    return out;
}

void report(const QString& typeName, const QString& text, std::optional<int> statusCode, const QString& message) {
    AppLog::debug(QStringLiteral("AppUtils.safeCall"), typeName, text);
    Track::apiError(typeName, message, statusCode);
}

}  // namespace

Failure failureFor(std::exception_ptr error) {
    try {
        // An exception_ptr can only be examined by rethrowing it; it must not be null.
        std::rethrow_exception(error);
    } catch (const ServerException& e) {
        report(QStringLiteral("ServerException"), e.toString(), e.statusCode(), e.message());
        return ServerFailure(e.message(), e.statusCode(), e.body());
    } catch (const ParsingException& e) {
        report(QStringLiteral("ParsingException"), e.toString(), std::nullopt, e.toString());
        // The failure carries a fixed text; the parser's own detail goes only to the log and the
        // analytics event.
        return ParsingFailure(QStringLiteral("خطأ في استقبال البيانات"));
    } catch (const TypeError& e) {
        report(QStringLiteral("TypeError"), e.toString(), std::nullopt, e.toString());
        return ParsingFailure(QStringLiteral("حدث خطأ في استقبال البيانات"));
    } catch (const OwnerClosed& e) {
        // Nobody waits for the answer of a closed owner; nothing went wrong with the service.
        AppLog::debug(QStringLiteral("AppUtils.safeCall"), QStringLiteral("OwnerClosed"), QString::fromUtf8(e.what()));
        return UnknownFailure(QString::fromUtf8(e.what()));
    } catch (const std::exception& e) {
        // typeid on the reference gives the class actually thrown, not std::exception.
        const QString type = demangled(typeid(e));
        const QString text = QString::fromUtf8(e.what());
        report(type, text, std::nullopt, text);
        return UnknownFailure(text);
    } catch (...) {
        const QString text = QStringLiteral("unknown error");
        report(QStringLiteral("UnknownError"), text, std::nullopt, text);
        return UnknownFailure(text);
    }
}

}  // namespace app::safe_call_detail
