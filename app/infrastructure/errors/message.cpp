/*
 * Chooses the Arabic text a user sees for a failure. Failure::userMessage passes through
 * FailureMessage to a Message, whose toString goes by the status code when there is one and
 * otherwise searches the message for known fragments. With a status code, the failure's own
 * message does not affect the text.
 */
#include "app/infrastructure/errors/message.h"

namespace app {

Message Message::fromFailure(const Failure& failure) {
    if (failure.isServer()) return Message(failure.message(), failure.statusCode());
    return Message(failure.message(), std::nullopt);
}

std::optional<QString> Message::tryParseMessage() const {
    // The fragments are matched against lowered text, so a new one must be written in lower case.
    const QString lower = message.toLower();
    static const struct {
        const char* fragment;
        const char* text;
    } table[] = {
        {"failed host lookup", "لا يوجد اتصال بالانترنت"},
        {"connection reset by peer", "خطأ في الاتصال بالإنترنت، الرجاء المحاولة مجدداً"},
        {"operation timed out", "خطأ في الاتصال بالإنترنت، الرجاء المحاولة مجدداً"},
        {"connection closed", "خطأ في الاتصال بالإنترنت، الرجاء المحاولة مجدداً"},
        {"unexpected character", "خطأ في استقبال البيانات، الرجاء المحاولة مجدداً"},
        {"handshake error", "خطأ في الاتصال بالإنترنت، الرجاء المحاولة مرة أخرى"},
        {"cancelled", "تم إلغاء العملية"},
        {"canceled", "تم إلغاء العملية"},
    };
    // The first matching row wins, so order matters when a message holds two fragments.
    for (const auto& row : table)
        if (lower.contains(QLatin1String(row.fragment))) return QString::fromUtf8(row.text);
    return std::nullopt;
}

QString Message::toString() const {
    // Tests for an absent code, not for zero: code 0 has its own text, the one for a cancelled
    // operation.
    if (!statusCode) return tryParseMessage().value_or(QStringLiteral("حدث خطأ ما"));
    const int code = *statusCode;
    switch (code) {
    case -1000: return QStringLiteral("لا يوجد اتصال بالانترنت");
    case -1001: return QStringLiteral("لا يمكن الاتصال بالسيرفر، تأكد من اتصالك بالانترنت");
    case -1: return QStringLiteral("فشلت العملية، يرجى المحاولة مرة أخرى");
    case 0: return QStringLiteral("تم إلغاء العملية");
    case 400: return QStringLiteral("تأكد من صحة المعلومات التي أدخلتها، وحاول مجدداً");
    case 401: return QStringLiteral("يرجى تسجيل الدخول مرة أخرى");
    case 403: return QStringLiteral("ليس لديك الصلاحية للوصول لهذا المحتوى");
    case 404: return QStringLiteral("هذا المحتوى غير متاح حالياً");
    case 429: return QStringLiteral("لقد استخدمت الحد الأقصى المسموح به من المحاولات، يرجى المحاولة لاحقاً");
    case 500: return QStringLiteral("حدث خطأ غير متوقع، إذا استمر الخطأ تواصل مع فريق الدعم");
    case 502: return QStringLiteral("حاول مجدداً بعد قليل، إذا استمر الخطأ تواصل مع فريق الدعم");
    default: break;
    }
    if (code >= 200 && code <= 299) return QStringLiteral("تمت العملية بنجاح");
    // Codes with their own case, such as 429, have already returned; 422 gets the same text as
    // 400, and 503 falls to the general one below.
    if (code >= 405 && code <= 499) return QStringLiteral("تأكد من صحة المعلومات التي أدخلتها، وحاول مجدداً");
    return QStringLiteral("حدث خطأ غير متوقع");
}

QString FailureMessage::userMessage(const Failure& failure) { return Message::fromFailure(failure).toString(); }

QString Failure::userMessage() const { return FailureMessage::userMessage(*this); }

}  // namespace app
