// The REST and event-stream clients against peers that never answer, answer without end or
// stop halfway: every call ends within its limits and holds bounded memory. Each case prints
// its time to fail and the growth of the process's peak memory (for the notes; neither is a
// time assertion).

#include "app/infrastructure/errors/exceptions.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/sse_connection.h"
#include "platform/time/clock.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/hostile_server.h"
#include "tests/support/memory_storage.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstdio>

using app::HttpHelperImpl;
using app::ServerException;
using app::SseConnection;
using app::SseConnectionException;
using app::SseMessage;
using testing_support::FakeService;
using testing_support::HostilePlan;
using testing_support::HostileServer;
using testing_support::runTask;

namespace {

// Far above what a bounded client holds, far below what the peers would make it hold.
constexpr qint64 kMemoryGrowthBoundKiB = 96 << 10;
constexpr int kHeadMs = 600;
constexpr int kIdleMs = 400;

const QByteArray kOkHead = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";

// The head at once, then the body one byte every everyMs.
HostilePlan dripBody(const QByteArray& head, const QByteArray& body, int everyMs) {
    HostilePlan plan = HostilePlan::drip(body, 1, everyMs);
    plan.opening = head;
    return plan;
}

// Runs one case: its time to end and the peak memory it added.
struct Measured {
    qint64 ms = 0;
    qint64 peakGrowthKiB = 0;
};

template <typename F>
Measured measure(const char* name, F&& body) {
    const qint64 before = testing_support::residentMemoryKiB();
    testing_support::resetPeakMemory();
    QElapsedTimer clock;
    clock.start();
    body();
    Measured m{clock.elapsed(), testing_support::peakMemoryKiB() - before};
    std::printf("[hostile] %-44s ended after %6lld ms, peak memory +%lld KiB\n", name, static_cast<long long>(m.ms),
                static_cast<long long>(m.peakGrowthKiB));
    std::fflush(stdout);
    return m;
}

// Qt's warnings while it lives.
class WarningCapture {
public:
    WarningCapture() {
        instance() = this;
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (instance() && type >= QtWarningMsg) instance()->lines << text;
        });
    }
    ~WarningCapture() {
        qInstallMessageHandler(previous_);
        instance() = nullptr;
    }
    QStringList lines;

private:
    static WarningCapture*& instance() {
        static WarningCapture* current = nullptr;
        return current;
    }
    QtMessageHandler previous_;
};

class HostileRestTest : public ::testing::Test {
protected:
    std::unique_ptr<HttpHelperImpl> clientFor(const HostileServer& server) {
        auto http = std::make_unique<HttpHelperImpl>(app::BuildSettingsObject::local(server.port()), &storage);
        http->setTimeLimits({.headMs = kHeadMs, .idleMs = kIdleMs});
        return http;
    }
    testing_support::MemoryStorageProvider storage;
};

}  // namespace

TEST_F(HostileRestTest, ACallEndsWhenTheHeadOrTheBodyStalls) {
    // The head never comes, comes without end, drips too slowly; the body stops halfway.
    QByteArray headerLine = "X-Pad: " + QByteArray(1000, 'h') + "\r\n";
    const struct {
        const char* name;
        HostilePlan plan;
    } cases[] = {
        {"REST: no head at all", HostilePlan::silent()},
        {"REST: 2 MiB of header lines", HostilePlan::endless(kOkHead, headerLine, 2 << 20)},
        {"REST: head dripping 64 bytes every 200 ms",
         HostilePlan::drip(kOkHead + headerLine + headerLine + "\r\n[]", 64, 200)},
        {"REST: body stops after its first bytes",
         HostilePlan::drip(kOkHead + "Content-Length: 100\r\n\r\n[1,", 100, 10)},
        // Each byte comes well within the idle limit, the answer never.
        {"REST: body dripping one byte every 100 ms",
         dripBody(kOkHead + "Content-Length: 4001\r\n\r\n", "[" + QByteArray("1,").repeated(1999) + "1]", 100)},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        HostileServer server(tc.plan);
        auto http = clientFor(server);
        int status = 0;
        WarningCapture warnings;
        const Measured m = measure(tc.name, [&] {
            try {
                runTask(http->get("/v2/anything"));
            } catch (const ServerException& e) {
                status = e.statusCode();
            }
        });
        EXPECT_EQ(status, ServerException::kServerUnreachable);
        // A reply given up on is not read any more.
        EXPECT_TRUE(warnings.lines.filter("device not open").isEmpty()) << warnings.lines.join('\n').toStdString();
        // The client gave up, not the peer: it would have held on for its whole life.
        EXPECT_FALSE(server.stopped());
        EXPECT_LT(m.peakGrowthKiB, kMemoryGrowthBoundKiB);
        EXPECT_EQ(server.connections(), 1);
    }
}

TEST_F(HostileRestTest, ADownloadCutShortOfItsAnnouncedLengthFails) {
    // 4 MiB of a promised 8 MiB, then the connection closes.
    HostilePlan plan = HostilePlan::endless("HTTP/1.1 200 OK\r\nContent-Length: 8388608\r\nConnection: close\r\n\r\n",
                                            QByteArray(64 << 10, 'd'), 4 << 20);
    plan.closeAtEnd = true;
    HostileServer server(plan);
    auto http = clientFor(server);
    int status = 0;
    const Measured m = measure("downloadFile: 4 MiB of a promised 8 MiB", [&] {
        try {
            const QByteArray body = runTask(http->downloadFile("/file.bin"));
            ADD_FAILURE() << "accepted " << body.size() << " bytes";
        } catch (const ServerException& e) {
            status = e.statusCode();
        }
    });
    EXPECT_EQ(status, ServerException::kServerUnreachable);
    EXPECT_LT(m.peakGrowthKiB, kMemoryGrowthBoundKiB);
}

TEST(HostileEventStreamTest, AnErrorAnswerWithAnEndlessBodyIsReadOnlyToItsExcerpt) {
    HostileServer server(HostilePlan::endless("HTTP/1.1 500 Internal Server Error\r\nContent-Type: text/plain\r\n\r\n",
                                              QByteArray(64 << 10, 'e')));
    SseConnection::Options options;
    options.settings = app::BuildSettingsObject::local(server.port());
    int status = 0;
    qsizetype bodySize = -1;
    const Measured m = measure("event stream: 500 with an endless body", [&] {
        try {
            runTask(SseConnection::connect(QUrl(server.url("/api/v1/lab/stream/r1")), {}, options));
        } catch (const SseConnectionException& e) {
            status = e.statusCode();
            bodySize = e.body().size();
        }
    });
    EXPECT_EQ(status, 500);
    EXPECT_GT(bodySize, 0);
    EXPECT_LE(bodySize, SseConnection::kMaxErrorBodyBytes);
    EXPECT_LT(m.peakGrowthKiB, kMemoryGrowthBoundKiB);
}

TEST(HostileEventStreamTest, EndlessTinyEventsHoldBoundedMemory) {
    // 48 MiB of four-byte events, as fast as the client takes them.
    constexpr qint64 kSent = 48 << 20;
    const struct {
        const char* name;
        bool listening;
    } cases[] = {{"event stream: endless tiny events, a listener", true},
                 {"event stream: endless tiny events, no listener", false}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        HostileServer server(HostilePlan::endless("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n\r\n",
                                                  QByteArray("data: x\n\n").repeated(4096), kSent));
        SseConnection::Options options;
        options.settings = app::BuildSettingsObject::local(server.port());
        qint64 messages = 0;
        QStringList errors;
        const Measured m = measure(tc.name, [&] {
            // A listener is attached where the connection is handed over, as the app's callers do: the
            // test's own loop must not turn in between and pile the first burst up unheard.
            auto connection = runTask([&]() -> QCoro::Task<std::unique_ptr<SseConnection>> {
                auto opened = co_await SseConnection::connect(QUrl(server.url("/api/v1/lab/stream/r1")), {}, options);
                if (tc.listening)
                    opened->listen([&](const SseMessage&) { ++messages; }, [&](const QString& e) { errors << e; });
                co_return opened;
            }());
            // Until the peer has sent it all, or the stream gave up on a listener that never came.
            FakeService::waitUntil([&] { return server.bytesSent() >= kSent - (1 << 20) || connection->isClosed(); },
                                   60000);
            if (!tc.listening) {
                connection->listen([&](const SseMessage&) { ++messages; }, [&](const QString& e) { errors << e; });
            } else {
                FakeService::waitUntil([&] { return messages * 9 >= server.bytesSent() - (2 << 20); }, 60000);
            }
            connection->close();
        });
        EXPECT_LT(m.peakGrowthKiB, kMemoryGrowthBoundKiB);
        if (tc.listening) {
            EXPECT_GT(messages, 1000000);
            EXPECT_TRUE(errors.isEmpty()) << errors.join(QStringLiteral("; ")).toStdString();
        } else {
            // The messages kept for the late listener stop at their bound, and the stream says why.
            EXPECT_LE(messages, SseConnection::kMaxQueuedMessages);
            ASSERT_EQ(errors.size(), 1);
            EXPECT_TRUE(errors.first().contains("backlog")) << errors.first().toStdString();
        }
    }
}

TEST(HostileEventStreamTest, AHeadDrippingOneByteAtATimeEndsAtTheHeadLimit) {
    // The head limit is on the process clock: ten virtual seconds pass while the peer drips.
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    HostileServer server(HostilePlan::drip("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nX-Pad: " +
                                               QByteArray(4000, 'p') + "\r\n\r\ndata: x\n\n",
                                           1, 20));
    SseConnection::Options options;
    options.settings = app::BuildSettingsObject::local(server.port());
    bool timedOut = false;
    measure("event stream: head dripping one byte per 20 ms", [&] {
        auto connecting = SseConnection::connect(QUrl(server.url("/api/v1/lab/stream/r1")), {}, options);
        FakeService::waitUntil([&] { return server.bytesSent() > 20; });
        clock.advance(SseConnection::kHeadTimeoutMs);
        try {
            runTask(std::move(connecting));
        } catch (const app::SseTimeoutError&) {
            timedOut = true;
        }
    });
    EXPECT_TRUE(timedOut);
    EXPECT_FALSE(server.stopped());
}
