#include "app/infrastructure/errors/failure_cause.h"

#include "app/infrastructure/errors/exceptions.h"

namespace app {

namespace {

const QString kNoConnectionText = QStringLiteral("لا يوجد اتصال بالانترنت");
const QString kUnreachableText = QStringLiteral("لا يمكن الاتصال بالسيرفر، تأكد من اتصالك بالانترنت");
const QString kGoogleNotConfiguredText = QStringLiteral("تسجيل الدخول عبر Google غير مُعدّ في هذه النسخة من التطبيق");

// What the Google sign-in repository says when the build carries no client identifier.
constexpr char kNotConfiguredFragment[] = "not configured";

}  // namespace

FailureCause failureCauseOf(const Failure& failure) {
    if (failure.isServer()) {
        const int code = failure.statusCode().value_or(0);
        if (code == ServerException::kNoInternet) return FailureCause::noConnection;
        if (code == ServerException::kServerUnreachable) return FailureCause::unreachable;
        return FailureCause::service;
    }
    const QString lower = failure.message().toLower();
    if (lower.contains(QLatin1String(kNotConfiguredFragment))) return FailureCause::notConfigured;
    if (lower.contains(QLatin1String("failed host lookup"))) return FailureCause::noConnection;
    if (lower.contains(QLatin1String("connection refused")) || lower.contains(QLatin1String("timed out")) ||
        lower.contains(QLatin1String("connection closed")) || lower.contains(QLatin1String("connection reset")))
        return FailureCause::unreachable;
    return FailureCause::service;
}

std::optional<QString> serviceWordsOf(const Failure& failure) {
    if (!failure.isServer()) return std::nullopt;
    const int code = failure.statusCode().value_or(0);
    // The client's own codes carry the client's text, not the service's.
    if (code == ServerException::kNoInternet || code == ServerException::kServerUnreachable) return std::nullopt;
    // A refusal (4xx) explains itself to the user; a fault's words (5xx) are the service's own
    // business and stay out of the app.
    if (code < 400 || code > 499) return std::nullopt;
    const QString words = failure.message().trimmed();
    if (words.isEmpty() || words == QString::number(code)) return std::nullopt;
    return words;
}

QString accountFailureText(const Failure& failure, const QString& fallback) {
    switch (failureCauseOf(failure)) {
    case FailureCause::noConnection: return kNoConnectionText;
    case FailureCause::unreachable: return kUnreachableText;
    case FailureCause::notConfigured: return kGoogleNotConfiguredText;
    case FailureCause::service: break;
    }
    if (const std::optional<QString> words = serviceWordsOf(failure)) return *words;
    return fallback;
}

QString accountFailureText(const Failure& failure) { return accountFailureText(failure, failure.userMessage()); }

}  // namespace app
