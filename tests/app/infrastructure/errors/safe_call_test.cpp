/*
 * Checks how safeCall turns the outcome of a coroutine into a Result: a value passes through, and
 * an exception becomes a Failure whose kind, message and status depend on the thrown type. A
 * failure is also logged and, except for OwnerClosed, reported as one api_error event. Events
 * travel through the AnalyticsService in the process-wide registry to a recorder owned by the
 * fixture, where the tests read them. The last test uses no fixture and so runs without analytics.
 */
#include "app/infrastructure/utils/safe_call.h"

#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/analytics/events.service.h"
#include "app/infrastructure/errors/app_log.h"
#include "app/infrastructure/errors/exceptions.h"
#include "platform/registry/registry.h"
#include "tests/support/async.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace app;
using testing_support::runTask;

namespace {

// Records what reaches the events service.
class RecordingEvents final : public EventsService {
public:
    // A null dependency is enough, because the override of track only appends to the list and uses
    // nothing of the base.
    RecordingEvents() : EventsService(nullptr) {}
    QCoro::Task<> track(QString name, QVariantMap properties) override {
        sent.append({name, properties});
        co_return;
    }
    QList<QPair<QString, QVariantMap>> sent;
};

class SafeCallTest : public ::testing::Test {
protected:
    SafeCallTest() { platform::Registry::instance().put(std::make_shared<AnalyticsService>(&events)); }
    // The registered service points at the events member. This body runs before members are
    // destroyed, so the registry is emptied while events still exists, and no service leaks into
    // the next test.
    ~SafeCallTest() override { platform::Registry::instance().reset(); }
    RecordingEvents events;
};

template <typename E>
QCoro::Task<int> throwing(E error) {
    throw error;
    // Never reached, but its presence makes the function a coroutine, so the exception travels in
    // the task and not out of the call.
    co_return 0;
}

}  // namespace

TEST_F(SafeCallTest, ValuesPassWithoutEvents) {
    // The inner lambda is the coroutine, and its object is gone before the task may be awaited. It
    // captures nothing, so the coroutine has nothing to read from that object.
    auto ok = [] { return []() -> QCoro::Task<int> { co_return 7; }(); };
    const Result<int> r = runTask(safeCall(ok));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, 7);
    auto done = [] { return []() -> QCoro::Task<> { co_return; }(); };
    EXPECT_TRUE(runTask(safeCall(done)).has_value());
    EXPECT_TRUE(events.sent.isEmpty());
}

TEST_F(SafeCallTest, EachThrownKindBecomesItsFailureAndOneApiError) {
    // The last row's lambda has no co_return, so it is an ordinary function and throws before any
    // task exists. safeCall therefore has to guard the call itself as well as the await.
    const struct {
        const char* name;
        std::function<QCoro::Task<int>()> op;
        Failure::Kind kind;
        // Kept apart from eventMessage because they differ for parsing errors: the failure carries
        // a fixed Arabic text, while the event keeps the technical detail.
        QString failureMessage;
        std::optional<int> status;
        // Expected both as failure_type in the event and as the message of the log entry; standard
        // exceptions appear with their std:: prefix.
        QString failureType;
        QString eventMessage;
    } cases[] = {
        {"server", [] { return throwing(ServerException("تأكد", 422, QString("{}"))); }, Failure::Kind::Server,
         "تأكد", 422, "ServerException", "تأكد"},
        {"parsing", [] { return throwing(ParsingException("bad shape")); }, Failure::Kind::Parsing,
         "خطأ في استقبال البيانات", std::nullopt, "ParsingException", "ParsingException(bad shape)"},
        {"type error", [] { return throwing(TypeError("meta.total: expected a number")); }, Failure::Kind::Parsing,
         "حدث خطأ في استقبال البيانات", std::nullopt, "TypeError", "meta.total: expected a number"},
        {"other", [] { return throwing(std::runtime_error("Failed host lookup")); }, Failure::Kind::Unknown,
         "Failed host lookup", std::nullopt, "std::runtime_error", "Failed host lookup"},
        {"thrown before the task", []() -> QCoro::Task<int> { throw std::logic_error("early"); },
         Failure::Kind::Unknown, "early", std::nullopt, "std::logic_error", "early"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        // The recorder is shared by all rows, so it is emptied for each; the log capture is new
        // each time.
        events.sent.clear();
        AppLog::Capture log;
        const Result<int> r = runTask(safeCall(tc.op));
        ASSERT_FALSE(r.has_value());
        EXPECT_EQ(r.error().kind(), tc.kind);
        EXPECT_EQ(r.error().message(), tc.failureMessage);
        EXPECT_EQ(r.error().statusCode(), tc.status);
        ASSERT_EQ(events.sent.size(), 1);
        EXPECT_EQ(events.sent[0].first, "api_error");
        const QVariantMap props = events.sent[0].second;
        EXPECT_EQ(props.value("failure_type").toString(), tc.failureType);
        EXPECT_EQ(props.value("message").toString(), tc.eventMessage);
        // Without a status the key must be absent. Reading a missing key with toInt gives 0, so
        // comparing values alone would not show the difference.
        EXPECT_EQ(props.contains("status_code"), tc.status.has_value());
        if (tc.status) { EXPECT_EQ(props.value("status_code").toInt(), *tc.status); }
        ASSERT_EQ(log.withTag("AppUtils.safeCall").size(), 1);
        EXPECT_EQ(log.withTag("AppUtils.safeCall").first().message, tc.failureType);
    }
}

// A call whose service was destroyed while it waited is no API error: a failure, and no event.
TEST_F(SafeCallTest, AClosedOwnerFailsWithoutAnApiError) {
    AppLog::Capture log;
    const Result<int> r = runTask(safeCall([] { return throwing(OwnerClosed()); }));
    ASSERT_FALSE(r.has_value());
    // The kind is the same as for other unrecognised exceptions; what sets this case apart is that
    // no event is sent, although the log entry is still written.
    EXPECT_EQ(r.error().kind(), Failure::Kind::Unknown);
    EXPECT_TRUE(events.sent.isEmpty());
    EXPECT_EQ(log.withTag("AppUtils.safeCall").size(), 1);
}

TEST_F(SafeCallTest, ServerFailureKeepsTheBodyAndShowsTheCodeText) {
    auto op = [] { return throwing(ServerException("server words", 422, QString("{\"message\":\"server words\"}"))); };
    const Result<int> r = runTask(safeCall(op));
    ASSERT_FALSE(r.has_value());
    // The raw body survives for callers that want to read it, while the shown text comes from code
    // 422 and not from the server's words.
    EXPECT_EQ(r.error().body(), QString("{\"message\":\"server words\"}"));
    EXPECT_EQ(r.error().userMessage(), QString::fromUtf8("تأكد من صحة المعلومات التي أدخلتها، وحاول مجدداً"));
}

// A plain TEST, so nothing registers an AnalyticsService; the failure has to come back all the
// same.
TEST(SafeCallWithoutAnalytics, FailsQuietly) {
    auto op = [] { return throwing(ServerException("x", 500)); };
    const Result<int> r = runTask(safeCall(op));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().statusCode(), 500);
}
