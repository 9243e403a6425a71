/*
 * Pins the wording users see for a failure, and the text forms of exceptions and failures. With a
 * status code, the code alone chooses the wording; without one, known fragments are looked for in
 * the technical message, and a generic text is the last resort. A parsing failure gets the generic
 * text whatever its message says.
 */
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/errors/message.h"

#include <gtest/gtest.h>

using namespace app;

TEST(MessageTest, TextsByStatusCode) {
    // The rows cover single codes and ranges: 200, 204 and 299 share the success text, and 405,
    // 422 and 499 share that of 400, yet 402 and 503 fall to the general text although their
    // neighbours have wording of their own.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {-1000, "لا يوجد اتصال بالانترنت"},
        {-1001, "لا يمكن الاتصال بالسيرفر، تأكد من اتصالك بالانترنت"},
        {-1, "فشلت العملية، يرجى المحاولة مرة أخرى"},
        {0, "تم إلغاء العملية"},
        {200, "تمت العملية بنجاح"},
        {204, "تمت العملية بنجاح"},
        {299, "تمت العملية بنجاح"},
        {400, "تأكد من صحة المعلومات التي أدخلتها، وحاول مجدداً"},
        {401, "يرجى تسجيل الدخول مرة أخرى"},
        {402, "حدث خطأ غير متوقع"},
        {403, "ليس لديك الصلاحية للوصول لهذا المحتوى"},
        {404, "هذا المحتوى غير متاح حالياً"},
        {405, "تأكد من صحة المعلومات التي أدخلتها، وحاول مجدداً"},
        {422, "تأكد من صحة المعلومات التي أدخلتها، وحاول مجدداً"},
        {429, "لقد استخدمت الحد الأقصى المسموح به من المحاولات، يرجى المحاولة لاحقاً"},
        {499, "تأكد من صحة المعلومات التي أدخلتها، وحاول مجدداً"},
        {500, "حدث خطأ غير متوقع، إذا استمر الخطأ تواصل مع فريق الدعم"},
        {502, "حاول مجدداً بعد قليل، إذا استمر الخطأ تواصل مع فريق الدعم"},
        {503, "حدث خطأ غير متوقع"},
        {300, "حدث خطأ غير متوقع"},
    };
    // The message passed in holds a fragment that would by itself select the no-connection text,
    // so rows other than -1000 pass only if the code outranks the message.
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.code);
        // The server's own wording never shows when there is a code.
        EXPECT_EQ(ServerFailure("failed host lookup: server text", tc.code).userMessage(), QString::fromUtf8(tc.text));
    }
}

TEST(MessageTest, WithoutACodeTheTechnicalTextIsRecognised) {
    // Letter case does not matter: the host lookup fragment is found with a capital and without.
    // In the last row "connection closed" stands first in the text and still loses, so the
    // position within the message does not decide.
    const struct {
        const char* message;
        const char* text;
    } cases[] = {
        {"SocketException: Failed host lookup: 'api'", "لا يوجد اتصال بالانترنت"},
        {"Connection reset by peer", "خطأ في الاتصال بالإنترنت، الرجاء المحاولة مجدداً"},
        {"Operation timed out", "خطأ في الاتصال بالإنترنت، الرجاء المحاولة مجدداً"},
        {"Connection closed before full header", "خطأ في الاتصال بالإنترنت، الرجاء المحاولة مجدداً"},
        {"Unexpected character (at 1)", "خطأ في استقبال البيانات، الرجاء المحاولة مجدداً"},
        {"Handshake error: certificate", "خطأ في الاتصال بالإنترنت، الرجاء المحاولة مرة أخرى"},
        {"Request Cancelled", "تم إلغاء العملية"},
        {"was canceled", "تم إلغاء العملية"},
        {"something else", "حدث خطأ ما"},
        // First fragment in table order wins.
        {"connection closed after failed host lookup", "لا يوجد اتصال بالانترنت"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.message);
        EXPECT_EQ(UnknownFailure(tc.message).userMessage(), QString::fromUtf8(tc.text));
    }
    // A parsing failure shows the generic text, not its own message.
    EXPECT_EQ(ParsingFailure("خطأ في استقبال البيانات").userMessage(), QString::fromUtf8("حدث خطأ ما"));
    EXPECT_EQ(FailureMessage::userMessage(ParsingFailure("x")), QString::fromUtf8("حدث خطأ ما"));
}

TEST(MessageTest, FromFailureAndEquality) {
    // Equality covers the code as well as the text. A failure without a code yields nullopt and
    // not 0, because 0 is itself a code with its own wording, that of a cancelled operation.
    EXPECT_EQ(Message::fromFailure(ServerFailure("m", 404)), Message("m", 404));
    EXPECT_EQ(Message::fromFailure(UnknownFailure("m")), Message("m", std::nullopt));
    EXPECT_FALSE(Message("m", 404) == Message("m", 405));
    // Text without a known fragment gives nullopt here, where userMessage would fall back to the
    // generic wording.
    EXPECT_EQ(Message("nothing known", std::nullopt).tryParseMessage(), std::nullopt);
}

TEST(ExceptionsTest, TextForms) {
    // The body is left out of the text form; only the code and the message appear.
    EXPECT_EQ(ServerException("no", 500, QString("body")).toString(), "ServerException[500](no)");
    // The temporary exception lives until the comparison is done, so the pointer from what() is
    // still valid when its characters are read.
    EXPECT_STREQ(ServerException("no", -1000).what(), "ServerException[-1000](no)");
    EXPECT_EQ(ParsingException("bad").toString(), "ParsingException(bad)");
    // Unlike the exception's text, the failure's text omits the status code.
    EXPECT_EQ(ServerFailure("m", 401).toString(), "ServerFailure(m)");
    EXPECT_EQ(UnknownFailure("x").toString(), "UnknownFailure(x)");
}
