// The one error state of a failed load, the cause a failure names, the account actions' texts,
// and the qibla bearing the device works out on its own.
#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/errors/failure_cause.h"
#include "app/infrastructure/utils/qibla_bearing.h"
#include "app/infrastructure/widgets/load_error_state.widget.h"
#include "support.h"
#include "tests/support/user_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include "tests/support/event_loop.h"

using namespace app;

namespace {

// One failure with all that is derived from it: cause, title and account text. Both tests below
// walk the same table, so a new row is checked in the mapping and in the widget.
struct CauseCase {
    const char* name;
    Failure failure;
    FailureCause cause;
    const char* title;
    const char* account;  // accountFailureText with the fallback "fallback"
};

// The rows pin down when a service's own words reach the user in the account text: the 409 message
// passes through, while the 500 message and the bare numbers 503 and 403 give way to the fallback.
// The unreachable row carries the message "x" to show that its text comes from the status code and
// not from the message.
std::vector<CauseCase> causeCases() {
    return {
        {"no connection", ServerFailure("لا يوجد اتصال بالانترنت", ServerException::kNoInternet), FailureCause::noConnection,
         "لا يوجد اتصال", "لا يوجد اتصال بالانترنت"},
        {"unreachable", ServerFailure("x", ServerException::kServerUnreachable), FailureCause::unreachable, "تعذّر الوصول إلى الخدمة",
         "لا يمكن الاتصال بالسيرفر، تأكد من اتصالك بالانترنت"},
        {"503 without words", ServerFailure("503", 503), FailureCause::service, "تعذّر التحميل", "fallback"},
        {"409 with the service's words", ServerFailure("البريد مستخدم من قبل", 409), FailureCause::service, "تعذّر التحميل",
         "البريد مستخدم من قبل"},
        {"500 with the service's words", ServerFailure("Internal error", 500), FailureCause::service, "تعذّر التحميل",
         "fallback"},
        {"403 without words", ServerFailure("403", 403), FailureCause::service, "تعذّر التحميل", "fallback"},
        {"Google without a client identifier", UnknownFailure("Google sign in is not configured in this build"),
         FailureCause::notConfigured, "الخدمة غير مُعدّة في هذه النسخة", "تسجيل الدخول عبر Google غير مُعدّ في هذه النسخة من التطبيق"},
        {"Google refused", UnknownFailure("Google sign in failed"), FailureCause::service, "تعذّر التحميل", "fallback"},
        {"host lookup outside the client", UnknownFailure("Failed host lookup: 'x'"), FailureCause::noConnection, "لا يوجد اتصال",
         "لا يوجد اتصال بالانترنت"},
    };
}

}  // namespace

TEST(FailureCauseTest, EachFailureNamesItsCauseAndTheAccountText) {
    for (const CauseCase& c : causeCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureCauseOf(c.failure), c.cause);
        // The table holds its Arabic as UTF-8 bytes, so they are decoded before comparing with a
        // QString.
        EXPECT_EQ(LoadErrorState::titleFor(c.cause), QString::fromUtf8(c.title));
        EXPECT_EQ(accountFailureText(c.failure, QStringLiteral("fallback")), QString::fromUtf8(c.account));
    }
}

TEST(LoadErrorStateTest, ShowsTheCauseTheUserTextWhatStillWorksAndRetries) {
    app::test::resetTheme();
    for (const CauseCase& c : causeCases()) {
        SCOPED_TRACE(c.name);
        // Declared before the page, so the counter outlives the widget whose retry callback refers
        // to it.
        int retries = 0;
        LoadErrorState::Options o;
        o.retry = [&] { ++retries; };
        o.offline = QStringLiteral("المصحف على جهازك");
        QWidget page;
        // The page owns the widget and deletes it at the end of the pass; it must stay on the heap
        // for that.
        auto* made = new LoadErrorState(c.failure, std::move(o), &page);
        LoadErrorState& state = *made;
        page.resize(420, 360);
        // The page has no layout, so the widget would not follow the page's size and is sized by
        // hand.
        state.resize(420, 360);
        page.show();
        EXPECT_EQ(state.title(), QString::fromUtf8(c.title));
        EXPECT_EQ(state.text(), c.failure.userMessage());
        EXPECT_FALSE(state.text().isEmpty());
        EXPECT_EQ(state.offlineText(), QStringLiteral("المصحف على جهازك"));
        // Stops the test here when the button is missing, since the next lines dereference it.
        ASSERT_TRUE(state.retryButton());
        EXPECT_EQ(state.retryButton()->text(), QStringLiteral("إعادة المحاولة"));
        testing_support::userClick(state.retryButton());
        EXPECT_EQ(retries, 1);
        // The search from the page has to find exactly this one widget, which also catches a
        // nested or doubled error state.
        EXPECT_EQ(loadErrorStatesUnder(&page), QList<LoadErrorState*>{made});
        // The texts use the width they have: a short title stands on one line, not a word a line.
        testing_support::settleEvents(3);
        auto* title = state.findChild<QLabel*>(QStringLiteral("loadErrorTitle"));
        ASSERT_TRUE(title);
        // The label is at least as wide as its text set on one line, and lower than two lines.
        // With a line spacing of 20, a height of 25 passes and 40 means the title wrapped. Both
        // are read after the events settle, because the layout assigns sizes only then.
        EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
        EXPECT_LT(title->height(), 2 * title->fontMetrics().lineSpacing());
    }
    // Without a retry and an offline line: neither is drawn.
    LoadErrorState bare(ServerFailure("503", 503), {});
    // Empty options leave the button pointer null, so a caller has to test it before use.
    EXPECT_FALSE(bare.retryButton());
    EXPECT_TRUE(bare.offlineText().isEmpty());
}

TEST(QiblaBearingTest, MatchesKnownBearingsToATenthOfADegree) {
    // Degrees throughout: south and west are negative, and bearings run clockwise from north. The
    // places lie on different sides of the target, so a swapped sign or axis shows up.
    const struct {
        const char* place;
        double latitude, longitude, bearing;
    } cases[] = {
        {"Cairo", 30.0444, 31.2357, 136.14},   {"Jakarta", -6.2088, 106.8456, 295.15}, {"London", 51.5074, -0.1278, 118.99},
        {"New York", 40.7128, -74.0060, 58.48}, {"Sydney", -33.8688, 151.2093, 277.50}, {"Medina", 24.4686, 39.6142, 176.29},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.place);
        const double b = qiblaBearing(c.latitude, c.longitude);
        EXPECT_NEAR(b, c.bearing, 0.1);
        // The result is kept in the half-open range from 0 to 360. Jakarta shows why: an
        // arctangent alone gives about -64.85, which needs 360 added to become 295.15.
        EXPECT_GE(b, 0.0);
        EXPECT_LT(b, 360.0);
    }
}
