// The download queue against hostile peers and a full disk: a stalled transfer fails and is
// retried by the queue's own rules, an endless body streams to its file with bounded memory, and
// a file the disk could not hold is never installed as complete. Each hostile case prints its
// time to end and the growth of the process's peak memory (figures, not assertions of time).

#include "platform/downloads/download_queue.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/hostile_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>

using namespace platform::downloads;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;
using testing_support::HostilePlan;
using testing_support::HostileServer;

namespace {

constexpr int kTransferLimitMs = 400;
constexpr qint64 kMemoryGrowthBoundKiB = 64 << 10;

class HostileQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        queue = std::make_unique<DownloadQueue>(dir.filePath("base"), dir.filePath("records"));
        queue->setRetryDelayMs(0);
        queue->setTransferTimeoutMs(kTransferLimitMs);
        queue->registerCallbacks("g", [this](const TaskStatusUpdate& u) {
            events << taskStatusName(u.status);
            if (u.exception) errors << *u.exception;
        }, {});
        testing_support::runTask(queue->start());
    }
    DownloadTask task(const QString& id, const QUrl& url, int retries) {
        DownloadTask t;
        t.taskId = id;
        t.url = url;
        t.filename = id + ".bin";
        t.directory = "in";
        t.group = "g";
        t.retries = retries;
        return t;
    }
    bool ended() const {
        return events.contains("complete") || events.contains("failed") || events.contains("notFound");
    }
    // Runs the task to its end: its time and the peak memory it added.
    void run(const char* name, DownloadTask t) {
        const qint64 before = testing_support::residentMemoryKiB();
        testing_support::resetPeakMemory();
        QElapsedTimer clock;
        clock.start();
        ASSERT_TRUE(testing_support::runTask(queue->enqueue(t)));
        ASSERT_TRUE(FakeService::waitUntil([this] { return ended(); }, 60000));
        peakGrowthKiB = testing_support::peakMemoryKiB() - before;
        std::printf("[hostile] %-44s ended after %6lld ms, peak memory +%lld KiB\n", name,
                    static_cast<long long>(clock.elapsed()), static_cast<long long>(peakGrowthKiB));
        std::fflush(stdout);
    }

    QTemporaryDir dir;
    std::unique_ptr<DownloadQueue> queue;
    QStringList events;
    QStringList errors;
    qint64 peakGrowthKiB = 0;
};

}  // namespace

TEST(DownloadQueueLimits, ATransferWaitsAtMostThirtySecondsForItsHeadOrItsNextBytes) {
    QTemporaryDir dir;
    DownloadQueue queue(dir.filePath("base"), dir.filePath("records"));
    EXPECT_EQ(queue.transferTimeoutMs(), 30000);
}

TEST_F(HostileQueueTest, AStalledTransferFailsAndIsRetriedByTheQueuesRules) {
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n";
    HostilePlan slowBody = HostilePlan::drip(QByteArray(4000, 's'), 1, 100);
    slowBody.opening = "HTTP/1.1 200 OK\r\nContent-Length: 4000\r\n\r\n";
    const struct {
        const char* name;
        HostilePlan plan;
    } cases[] = {
        {"queue: no head at all", HostilePlan::silent()},
        {"queue: head dripping one byte every 100 ms", HostilePlan::drip(head + "X-Pad: aaaaaaaaaaaaaaaa\r\n\r\n", 1, 100)},
        {"queue: body stops after 4 bytes", HostilePlan::drip(head + "\r\n0123", 1000, 10)},
        // Each byte comes well within the transfer limit, which restarts at every byte.
        {"queue: body dripping one byte every 100 ms", slowBody},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        events.clear();
        errors.clear();
        HostileServer server(tc.plan);
        run(tc.name, task(QString::fromLatin1(tc.name).split(':').first() + QString::number(&tc - cases),
                          QUrl(server.url("/pack.zip")), 1));
        EXPECT_EQ(events.count("waitingToRetry"), 1) << events.join(',').toStdString();
        EXPECT_EQ(events.last(), "failed") << errors.join(QStringLiteral("; ")).toStdString();
        // The queue gave up, not the peer; once per attempt. The server takes a connection on this
        // thread's next turns: on a busy machine the last attempt may give up before it is counted.
        EXPECT_TRUE(FakeService::waitUntil([&] { return server.connections() >= 2; }, 10000));
        EXPECT_FALSE(server.stopped());
        EXPECT_EQ(server.connections(), 2);
        EXPECT_LT(peakGrowthKiB, kMemoryGrowthBoundKiB);
        EXPECT_TRUE(QDir(dir.filePath("records/partial")).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(HostileQueueTest, AnEndlessBodyStreamsToItsFileWithBoundedMemory) {
    // 128 MiB with no announced length, as fast as the queue takes it.
    constexpr qint64 kSent = 128ll << 20;
    HostilePlan plan = HostilePlan::endless("HTTP/1.1 200 OK\r\nContent-Type: application/zip\r\nConnection: close\r\n\r\n",
                                            QByteArray(256 << 10, 'b'), kSent);
    plan.closeAtEnd = true;
    HostileServer server(plan, 2, 60000);
    // A peer that never pauses: the short idle window of the stall cases would only measure
    // how busy the machine is.
    queue->setTransferTimeoutMs(30000);
    run("queue: 128 MiB body without a length", task("endless", QUrl(server.url("/pack.zip")), 0));
    EXPECT_EQ(events.last(), "complete") << errors.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(QFileInfo(dir.filePath("base/in/endless.bin")).size(), kSent);
    EXPECT_LT(peakGrowthKiB, kMemoryGrowthBoundKiB);
}

TEST_F(HostileQueueTest, AFileTheDiskCouldNotHoldIsNeverComplete) {
    // The disk is full: every byte the file takes is refused when it reaches the disk.
    FakeService service;
    service.onDeferred("GET", "/pack.zip", [this](FakeExchange* x) {
        const QDir partials(dir.filePath("records/partial"));
        QDir().mkpath(partials.path());
        for (const QString& name : partials.entryList(QDir::Files)) QFile::remove(partials.filePath(name));
        // Where the queue will write this task's bytes, pointing at a device that is always full.
        const QString part = partials.filePath(QString::fromLatin1(
                                 QCryptographicHash::hash("full", QCryptographicHash::Sha1).toHex()) + ".part");
        QFile::link(QStringLiteral("/dev/full"), part);
        x->respond(FakeResponse::file(x->request(), QByteArray(3000, 'z')));
    });
    run("queue: the disk full under the last bytes", task("full", service.url("/pack.zip"), 0));
    EXPECT_EQ(events.last(), "failed");
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.last().contains("cannot write")) << errors.last().toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("base/in/full.bin")));
}
