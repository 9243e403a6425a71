/*
 * Runs SseConnection against a local fake service and checks connecting, parsing, the limits and
 * closing. A test registers an answer for /events, opens a connection, then attaches a listener
 * whose callbacks fill a Collected record. Connect failures surface as exceptions from the task,
 * while failures after a good head reach the error callback, followed by one done call. The
 * timeout tests put a virtual clock in place before connecting and move it by hand.
 */
#include "app/infrastructure/helpers/sse_connection.h"

#include "app/infrastructure/errors/exceptions.h"
#include "platform/time/clock.h"
#include "tests/support/async.h"
#include "tests/support/child_test.h"
#include "tests/support/fake_service.h"

#include <gtest/gtest.h>

using app::SseConnection;
using app::SseConnectionException;
using app::SseMessage;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::runTask;

namespace {

// done is a count, not a flag, so a stream that reports its end twice is noticed.
struct Collected {
    QList<SseMessage> messages;
    QStringList errors;
    int done = 0;
};

class SseTest : public ::testing::Test {
protected:
    SseConnection::Options options() const {
        SseConnection::Options o;
        o.settings = app::BuildSettingsObject::local(service.port());
        o.bearerToken = QStringLiteral("tok");
        return o;
    }
    // Waits until connect has finished, so an exception from connecting leaves through this call.
    // Tests that need the connection still pending call SseConnection::connect directly.
    std::unique_ptr<SseConnection> open(const QString& p, QMap<QString, QString> headers = {}) {
        return runTask(SseConnection::connect(service.url(p), headers, options()));
    }
    // The callbacks hold out by reference, so it has to stay alive for as long as they can be
    // called.
    static void collect(SseConnection& c, Collected& out) {
        c.listen([&out](const SseMessage& m) { out.messages << m; }, [&out](const QString& e) { out.errors << e; },
                 [&out] { ++out.done; });
    }
    // Streams the body in the given chunks and collects everything until the stream ends.
    Collected streamed(std::vector<QByteArray> chunks) {
        // The handler keeps its own copy of the chunks, since the service holds it after this call
        // has returned.
        service.on("GET", "/events", [chunks](const FakeRequest&) { return FakeResponse::stream(chunks); });
        auto c = open("/events");
        Collected out;
        collect(*c, out);
        // Messages arrive while events are processed, so the result is complete only once done has
        // been reported.
        EXPECT_TRUE(FakeService::waitUntil([&] { return out.done > 0; }));
        return out;
    }

    FakeService service;
};

}  // namespace

// Each case gives the body as the chunks in which it is sent, so the same rules are tested across
// chunk borders. In the last case the border falls inside a two-byte letter, and the decoder has
// to keep the first half until the rest arrives. An event name alone still makes a message, with
// empty data.
TEST_F(SseTest, LinesBecomeMessagesByTheFormatsRules) {
    const struct {
        const char* name;
        std::vector<QByteArray> chunks;
        QList<SseMessage> expected;
    } cases[] = {
        {"event with two data lines", {"event: step\ndata: a\ndata: b\n\n"}, {{"step", "a\nb"}}},
        {"no space after colon", {"data:value\n\n"}, {{"", "value"}}},
        {"two spaces keep one", {"data:  value\n\n"}, {{"", " value"}}},
        {"empty line with nothing collected", {"\n\n\n"}, {}},
        {"event without data", {"event: ping\n\n"}, {{"ping", ""}}},
        {"comments are ignored", {": keep-alive\ndata: x\n: another\n\n"}, {{"", "x"}}},
        {"last event without blank line is dropped", {"data: one\n\ndata: two\n"}, {{"", "one"}}},
        {"other fields ignored, later event name wins", {"id: 7\nretry: 10\nevent: a\nevent: b\ndata\n\n"},
         {{"b", ""}}},
        {"CRLF and CR line ends", {"data: a\r\n\r\ndata: b\r\rdata: c\n\n"}, {{"", "a"}, {"", "b"}, {"", "c"}}},
        {"CRLF split across chunks", {"data: a\r", "\n\r", "\n"}, {{"", "a"}}},
        {"UTF-8 split across chunks", {"data: \xd9", "\x83\xd8\xaa\xd8\xa8\n\n"}, {{"", QString::fromUtf8("كتب")}}},
    };
    // Every case opens a fresh connection, so no half-read line or event carries over to the next.
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const Collected out = streamed(tc.chunks);
        EXPECT_EQ(out.messages, tc.expected);
        EXPECT_TRUE(out.errors.isEmpty()) << out.errors.join(", ").toStdString();
        EXPECT_EQ(out.done, 1);
    }
}

TEST_F(SseTest, MalformedUtf8EndsTheStreamWithAnError) {
    const Collected out = streamed({"data: ok\n\n", "data: \xff\xfe\n\n"});
    EXPECT_EQ(out.messages, (QList<SseMessage>{{"", "ok"}}));
    ASSERT_EQ(out.errors.size(), 1);
    // The offset counts from the start of the body, not of the chunk: 10 bytes of the first chunk
    // plus 6 for "data: " give 16. The space after the number keeps 160 from matching.
    EXPECT_TRUE(out.errors[0].contains(QLatin1String("offset 16 "))) << out.errors[0].toStdString();
    EXPECT_EQ(out.done, 1);
}

// The body may contain a genuine U+FFFD, so finding that character in the decoded text does not
// prove bad input. The offset names the byte at which decoding fails: in the second case 0xD9 is
// byte 15, and the 0x41 that cannot follow it is byte 16. For a body that stops mid-sequence it is
// the start of the unfinished sequence.
TEST_F(SseTest, DecodingFailsAtTheByteWhereTheTextBreaks) {
    const QString replacement = QString(QChar::ReplacementCharacter);
    const struct {
        const char* name;
        std::vector<QByteArray> chunks;
        QList<SseMessage> expected;
        const char* error;
    } cases[] = {
        {"a real U+FFFD before a bad byte", {"data: \xef\xbf\xbd\n\ndata: \xff\n\n"}, {{"", replacement}}, "offset 17 "},
        {"a bad continuation byte", {"data: a\n\n", "data: \xd9\x41\n\n"}, {{"", "a"}}, "offset 16 "},
        {"the body ends inside a sequence", {"data: ok\n\n", "data: \xd9"}, {{"", "ok"}}, "offset 16 "},
        {"an overlong form", {"data: \xc0\xaf\n\n"}, {}, "offset 6 "},
        {"a surrogate", {"data: x\n\ndata: \xed\xa0\x80\n\n"}, {{"", "x"}}, "offset 16 "},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const Collected out = streamed(tc.chunks);
        EXPECT_EQ(out.messages, tc.expected);
        ASSERT_EQ(out.errors.size(), 1);
        EXPECT_TRUE(out.errors[0].contains(QLatin1String(tc.error))) << out.errors[0].toStdString();
        EXPECT_EQ(out.done, 1);
    }
}

TEST_F(SseTest, ALineOrAnEventPastItsBoundEndsTheStream) {
    // Has no line end and exceeds the line bound on its own. It is sent in two pieces, so the
    // length has to be counted across chunks.
    const QByteArray longLine = "data: " + QByteArray(SseConnection::kMaxLineChars + 10, 'a');
    // With its "data: " prefix this line is 4 characters short of the bound, so no single line
    // fails. Only the six lines collected for one event go too far.
    const QByteArray fullLine = "data: " + QByteArray(SseConnection::kMaxLineChars - 10, 'b') + "\n";
    std::vector<QByteArray> manyLines{"data: first\n\n"};
    for (int i = 0; i < 6; ++i) manyLines.push_back(fullLine);
    const struct {
        const char* name;
        std::vector<QByteArray> chunks;
        const char* error;
    } cases[] = {
        {"a line without its end", {"data: first\n\n", longLine.left(300000), longLine.mid(300000)}, "line longer"},
        {"data lines without an empty line", manyLines, "event longer"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        const Collected out = streamed(tc.chunks);
        // The event completed before the limit was hit is still delivered; only the oversized one
        // is lost.
        EXPECT_EQ(out.messages, (QList<SseMessage>{{"", "first"}}));
        ASSERT_EQ(out.errors.size(), 1);
        EXPECT_TRUE(out.errors[0].contains(QLatin1String(tc.error))) << out.errors[0].toStdString();
        EXPECT_EQ(out.done, 1);
    }
}

TEST_F(SseTest, RequestCarriesStreamHeadersAndCallerHeadersWin) {
    service.on("GET", "/events", [](const FakeRequest&) { return FakeResponse::stream({}); });
    // The lower-case name has to replace the connection's own Cache-Control value, so header names
    // are matched without regard to case.
    auto c = open("/events", {{"cache-control", "max-age=0"}, {"x-run", "1"}});
    const FakeRequest r = service.requests().last();
    EXPECT_EQ(r.header("Accept"), "text/event-stream");
    EXPECT_EQ(r.header("Cache-Control"), "max-age=0");
    EXPECT_EQ(r.header("x-run"), "1");
    EXPECT_EQ(r.header("Authorization"), "Bearer tok");
}

TEST_F(SseTest, TheTokenGoesOnlyToTrustedHostsOverHttpsOrLoopback) {
    service.on("GET", "/events", [](const FakeRequest&) { return FakeResponse::stream({}); });
    // The settings now name other hosts than the one being called, so the configured token must be
    // held back. The Authorization header given by the caller must be dropped as well, or it would
    // bypass that rule.
    auto o = options();
    o.settings.apiHost = "api.tavrel.example";
    o.settings.trustedHosts = {"assistant.tavrel.example"};
    auto c = runTask(SseConnection::connect(service.url("/events"), {{"Authorization", "Bearer leaked"}}, o));
    const FakeRequest r = service.requests().last();
    EXPECT_FALSE(r.hasHeader("Authorization"));

    // The host is the same in both checks, so the scheme alone decides: https gets the token,
    // plain http does not.
    app::BuildSettingsObject s;
    s.trustedHosts = {"assistant.tavrel.example"};
    EXPECT_TRUE(s.mayReceiveToken(QUrl("https://assistant.tavrel.example/v1/run/1/events")));
    EXPECT_FALSE(s.mayReceiveToken(QUrl("http://assistant.tavrel.example/v1/run/1/events")));
}

TEST_F(SseTest, ANon200AnswerThrowsWithStatusAndBody) {
    service.on("GET", "/events", [](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"message", "unauthorized"}}, 401);
    });
    try {
        open("/events");
        FAIL() << "no exception";
    } catch (const SseConnectionException& e) {
        EXPECT_EQ(e.statusCode(), 401);
        EXPECT_EQ(e.body(), R"({"message":"unauthorized"})");
        // The text form carries both the status and the unparsed body.
        EXPECT_EQ(e.toString(), QString(R"(SseConnectionException(401): {"message":"unauthorized"})"));
    }
}

TEST_F(SseTest, AStalledHeadTimesOutAfterTenSeconds) {
    // The clock has to be replaced before connect is called, so that the timeout is measured on it
    // and the test need not wait ten real seconds.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    // A QPointer turns null when the exchange is deleted, so the test can ask about it after the
    // service has let it go.
    QPointer<FakeExchange> held;
    service.onDeferred("GET", "/events", [&](FakeExchange* e) { held = e; });
    auto connecting = SseConnection::connect(service.url("/events"), {}, options());
    // The request arrives before anyone waits for the task, so connect starts its work at once.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isNull(); }));
    clock.advance(9999);
    // The condition is never true, so this just gives a premature disconnect 20 ms to show. At
    // 9999 ms the request must still be open; the next millisecond completes the ten seconds.
    FakeService::waitUntil([] { return false; }, 20);
    EXPECT_FALSE(held.isNull());
    clock.advance(1);
    EXPECT_THROW(runTask(std::move(connecting)), app::SseTimeoutError);
    // The client let go of the connection.
    EXPECT_TRUE(FakeService::waitUntil([&] { return held.isNull() || !held->isOpen(); }));
}

TEST_F(SseTest, AStalledErrorBodyCountsAsEmpty) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    QPointer<FakeExchange> held;
    service.onDeferred("GET", "/events", [&](FakeExchange* e) {
        held = e;
        // The head promises 100 bytes and only the 7 of "partial" follow, so the body never
        // completes. The time limit then ends the read, and the status must survive while the
        // partial text is discarded.
        e->writeHead(503, {{"Content-Type", "text/plain"}, {"Content-Length", "100"}});
        e->write("partial");
    });
    auto connecting = SseConnection::connect(service.url("/events"), {}, options());
    ASSERT_TRUE(FakeService::waitUntil([&] { return !held.isNull(); }));
    FakeService::waitUntil([] { return false; }, 100);  // let the head arrive
    clock.advance(10000);
    try {
        runTask(std::move(connecting));
        FAIL() << "no exception";
    } catch (const SseConnectionException& e) {
        EXPECT_EQ(e.statusCode(), 503);
        EXPECT_EQ(e.body(), "");
    }
}

TEST_F(SseTest, CloseIsIdempotentAndStopsDelivery) {
    QPointer<FakeExchange> held;
    service.onDeferred("GET", "/events", [&](FakeExchange* e) {
        held = e;
        e->writeHead(200, {{"Content-Type", "text/event-stream"}});
    });
    auto c = open("/events");
    Collected out;
    collect(*c, out);
    // The service sends this only after the listener is attached, so delivery is known to work
    // before close is tested.
    held->write("data: first\n\n");
    ASSERT_TRUE(FakeService::waitUntil([&] { return out.messages.size() == 1; }));
    c->close();
    c->close();
    EXPECT_TRUE(c->isClosed());
    // The exchange may already be gone, because closing drops the connection from the client's
    // side.
    if (held) held->write("data: second\n\n");
    FakeService::waitUntil([] { return false; }, 50);
    EXPECT_EQ(out.messages, (QList<SseMessage>{{"", "first"}}));
    // One done in total: closing reports the end of the stream, and the second close adds nothing.
    EXPECT_EQ(out.done, 1);
}

TEST_F(SseTest, MessagesBeforeTheListenerAreKept) {
    service.on("GET", "/events", [](const FakeRequest&) { return FakeResponse::stream({"data: early\n\n"}); });
    auto c = open("/events");
    // Lets the whole stream end before anyone listens, so both the message and the end have to be
    // kept.
    FakeService::waitUntil([&] { return c->isClosed(); });
    Collected out;
    collect(*c, out);
    // There is no wait after collect: listen hands over what was kept before it returns.
    EXPECT_EQ(out.messages, (QList<SseMessage>{{"", "early"}}));
    EXPECT_EQ(out.done, 1);
}

TEST_F(SseTest, UnreachableServerFailsConnect) {
    service.close();
    try {
        open("/events");
        FAIL() << "no exception";
    } catch (const app::ServerException& e) {
        // No HTTP answer came, so the exception carries -1001 where a status would stand.
        EXPECT_EQ(e.statusCode(), -1001);
    }
}

// The child: started by the test below. A stream made without a network manager is still waiting
// for its head when the process ends; the coroutine that waits holds the manager.
TEST_F(SseTest, ChildEndsWithAStreamConnecting) {
    // An ordinary run of the suite skips this test, since it is meant to end its process with work
    // pending.
    if (!qEnvironmentVariableIsSet("TAVREL_SSE_CHILD")) GTEST_SKIP() << "child process only";
    testing_support::exitThreeIfANetworkThreadOutlivesTheApplication();
    service.onDeferred("GET", "/events", [](FakeExchange*) {});
    // The returned task is dropped on purpose, and the handler above never answers, so the request
    // stays open.
    SseConnection::connect(service.url("/events"), {}, options());
    // The request must have reached the service, or the process could end before the stream was
    // really waiting.
    ASSERT_TRUE(FakeService::waitUntil([&] { return service.count("GET", "/events") == 1; }));
}

// The variable and the test name are passed as text, so renaming the child test or its variable
// means changing them here too.
TEST(SseConnection, AProcessEndingWithAStreamConnectingLeavesNoNetworkThreadRunning) {
    testing_support::expectChildEndsCleanly("TAVREL_SSE_CHILD", QStringLiteral("SseTest.ChildEndsWithAStreamConnecting"));
}
