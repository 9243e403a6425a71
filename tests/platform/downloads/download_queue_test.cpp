/*
 * Runs a DownloadQueue against a fake HTTP service and checks the order of its callbacks, the
 * files it leaves on disk and the records it keeps. The fixture turns each status and progress
 * update into a string in one event list, and the tests enqueue a task, wait for a status name in
 * that list, then look at the files and records. The temporary directory lasts for the whole test,
 * so a queue can be dropped and built again over the records of the one before. The last two tests
 * form a pair: one does its work only in a child process, and the other starts that child and
 * judges how it ends.
 */
#include "platform/downloads/download_queue.h"
#include "platform/registry/registry.h"
#include "tests/support/async.h"
#include "tests/support/child_test.h"
#include "tests/support/fake_service.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace platform::downloads;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

namespace {

class QueueTest : public ::testing::Test {
protected:
    // Booting is kept apart from SetUp so that a test can drop its queue and boot a second one
    // over the same directory, as after a restart.
    void SetUp() override { boot(); }
    void boot() {
        queue = std::make_unique<DownloadQueue>(dir.filePath("base"), dir.filePath("records"));
        // With no delay a retry follows at once, so the retry test does not wait in real time.
        queue->setRetryDelayMs(0);
        // A progress of 1.0 is formatted as "progress 1", the exact string the first test looks
        // for.
        queue->registerCallbacks("g", [this](const TaskStatusUpdate& u) { events << taskStatusName(u.status); },
                                 [this](const TaskProgressUpdate& u) { events << QStringLiteral("progress %1").arg(u.progress); });
        // The group must be tracked before the start: a start changes the records of a group
        // nobody tracks, which the records-file test below relies on.
        testing_support::runTask(queue->trackTasksInGroup("g"));
        testing_support::runTask(queue->start());
    }
    // The id also names the file, so task "t1" ends up as base/in/t1.bin. The metadata is a fixed
    // string that the restart test compares with what the records give back.
    DownloadTask task(const QString& id, const QString& path) {
        DownloadTask t;
        t.taskId = id;
        t.url = service.url(path);
        t.filename = id + ".bin";
        t.directory = "in";
        t.group = "g";
        t.metaData = "{\"m\":1}";
        return t;
    }
    // Looks through the whole list, not just at new entries, so it returns at once if the status
    // was seen earlier. Clear the events before waiting for the same status a second time. It
    // gives false when the wait runs out.
    bool waitFor(const QString& status) {
        return FakeService::waitUntil([&] { return events.contains(status); });
    }

    // Declared before the queue and so destroyed after it: the queue's directories are still there
    // while it shuts down.
    QTemporaryDir dir;
    FakeService service;
    std::unique_ptr<DownloadQueue> queue;
    QStringList events;
};

}  // namespace

TEST_F(QueueTest, AFileArrivesWholeWithItsLastProgressBeforeItsStatus) {
    service.on("GET", "/f", [](const FakeRequest& r) { return FakeResponse::file(r, QByteArray(3000, 'z')); });
    ASSERT_TRUE(testing_support::runTask(queue->enqueue(task("t1", "/f"))));
    ASSERT_TRUE(waitFor("complete"));
    EXPECT_EQ(events.first(), "enqueued");
    EXPECT_EQ(events.last(), "complete");
    // The entry just before the terminal status must be full progress, so a listener that lets go
    // of the task at "complete" has already seen 1.
    EXPECT_EQ(events[events.size() - 2], "progress 1");
    QFile f(dir.filePath("base/in/t1.bin"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(3000, 'z'));
    EXPECT_TRUE(QDir(dir.filePath("records/partial")).entryList(QDir::Files).isEmpty());
}

TEST_F(QueueTest, ServerErrorsAreRetriedAndMissingFilesAreNotFound) {
    int calls = 0;
    // Calls 1 and 2 answer 503 and call 3 sends the file, which gives exactly two "waitingToRetry"
    // events before "complete".
    service.on("GET", "/flaky", [&calls](const FakeRequest& r) {
        return ++calls < 3 ? FakeResponse::text("busy", 503) : FakeResponse::file(r, "ok");
    });
    service.on("GET", "/gone", [](const FakeRequest&) { return FakeResponse::text("no", 404); });
    service.on("GET", "/bad", [](const FakeRequest&) { return FakeResponse::text("no", 400); });
    ASSERT_TRUE(testing_support::runTask(queue->enqueue(task("flaky", "/flaky"))));
    ASSERT_TRUE(waitFor("complete"));
    EXPECT_EQ(events.count("waitingToRetry"), 2);
    // Drops the two retries of the flaky task; otherwise the check below, that neither 404 nor 400
    // is retried, would fail on them.
    events.clear();
    ASSERT_TRUE(testing_support::runTask(queue->enqueue(task("gone", "/gone"))));
    ASSERT_TRUE(waitFor("notFound"));
    ASSERT_TRUE(testing_support::runTask(queue->enqueue(task("bad", "/bad"))));
    ASSERT_TRUE(waitFor("failed"));
    EXPECT_EQ(queue->taskRecordForId("bad")->exception, "HTTP 400");
    EXPECT_FALSE(events.contains("waitingToRetry"));
    EXPECT_FALSE(QFile::exists(dir.filePath("base/in/gone.bin")));
}

TEST_F(QueueTest, RecordsFindATaskAfterARestartAndBadNamesAreRefused) {
    service.on("GET", "/f", [](const FakeRequest& r) { return FakeResponse::file(r, "done"); });
    ASSERT_TRUE(testing_support::runTask(queue->enqueue(task("kept", "/f"))));
    ASSERT_TRUE(waitFor("complete"));
    // The old queue has to go first: assigning a new one in boot() would construct it while the
    // old one still had the same records open to it.
    queue.reset();
    boot();
    // The event list still holds "complete" from the first queue, so what survived the restart is
    // judged from the record alone.
    const auto record = queue->taskRecordForId("kept");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->status, TaskStatus::complete);
    EXPECT_EQ(record->task.metaData, "{\"m\":1}");
    EXPECT_FALSE(queue->taskForId("never"));

    // Each pair has one bad half: a file name that climbs, contains a separator or is the parent
    // itself, then a good name in a folder that climbs out or is absolute.
    for (auto [name, folder] : std::vector<std::pair<QString, QString>>{{"../x", "in"}, {"a/b", "in"}, {"..", "in"},
                                                                       {"ok.bin", "../out"}, {"ok.bin", "/abs"}}) {
        DownloadTask t = task("bad", "/f");
        t.filename = name;
        t.directory = folder;
        EXPECT_FALSE(testing_support::runTask(queue->enqueue(t))) << name.toStdString() << " " << folder.toStdString();
    }
    // Name and folder are valid here, so the refusal can only come from the URL's scheme.
    DownloadTask ftp = task("ftp", "/f");
    ftp.url = QUrl("ftp://127.0.0.1/f");
    EXPECT_FALSE(testing_support::runTask(queue->enqueue(ftp)));
}

TEST_F(QueueTest, CancelEndsATransferAndDropsItsPartialFile) {
    // Announces 10000 bytes, sends 100 and never finishes, which holds the transfer open until it
    // is cancelled.
    service.onDeferred("GET", "/slow", [](testing_support::FakeExchange* e) {
        e->writeHead(200, {{"Content-Length", "10000"}});
        e->write(QByteArray(100, 'a'));
    });
    ASSERT_TRUE(testing_support::runTask(queue->enqueue(task("slow", "/slow"))));
    // The partial file must be seen before the cancel, or finding the folder empty afterwards
    // would prove nothing.
    ASSERT_TRUE(FakeService::waitUntil([&] { return !QDir(dir.filePath("records/partial")).entryList(QDir::Files).isEmpty(); }));
    EXPECT_TRUE(testing_support::runTask(queue->cancelTaskWithId("slow")));
    EXPECT_EQ(events.last(), "canceled");
    EXPECT_TRUE(QDir(dir.filePath("records/partial")).entryList(QDir::Files).isEmpty());
    // The task has already ended, so a second cancel finds nothing to do and says so.
    EXPECT_FALSE(testing_support::runTask(queue->cancelTaskWithId("slow")));
    // The condition is never true, so this simply gives a late event 50 ms to arrive.
    FakeService::waitUntil([] { return false; }, 50);
    EXPECT_EQ(events.last(), "canceled");  // nothing follows the terminal status
}

TEST_F(QueueTest, AStartWithNothingToResumeLeavesTheRecordsFileAsItIs) {
    service.on("GET", "/f", [](const FakeRequest& r) { return FakeResponse::file(r, "done"); });
    ASSERT_TRUE(testing_support::runTask(queue->enqueue(task("kept", "/f"))));
    ASSERT_TRUE(waitFor("complete"));
    // The queue is gone before the file is read and its time set back, so it cannot write the file
    // in between.
    queue.reset();
    const QString path = dir.filePath("records/tasks.json");
    QFile records(path);
    ASSERT_TRUE(records.open(QIODevice::ReadWrite));
    const QByteArray before = records.readAll();
    // A full day back, so that a rewrite shows in the modification time however coarsely the file
    // system keeps it. Setting the time needs the file open, hence the close only after it.
    const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-1);
    ASSERT_TRUE(records.setFileTime(old, QFileDevice::FileModificationTime));
    records.close();
    boot();
    EXPECT_EQ(QFileInfo(path).lastModified().toUTC(), old);  // not written again
    // Shows that the start did read the records, and did not leave the file alone merely by
    // ignoring it.
    ASSERT_TRUE(queue->taskRecordForId("kept"));
    // A record the start changes (one of a group nobody tracks now) is written out.
    queue.reset();
    // Built by hand because boot() would track "g", the group of the kept task. With only "other"
    // tracked, the start has a record to change.
    queue = std::make_unique<DownloadQueue>(dir.filePath("base"), dir.filePath("records"));
    testing_support::runTask(queue->trackTasksInGroup("other"));
    testing_support::runTask(queue->start());
    EXPECT_NE(QFileInfo(path).lastModified().toUTC(), old);
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_NE(after.readAll(), before);
}

// The child: started by the test below. A queue made without a network manager stays registered
// to the end after a download, as the start-up's queue does.
TEST_F(QueueTest, ChildEndsRegisteredAfterADownload) {
    // An ordinary run of the suite skips this body; the parent test names the same variable when
    // it starts the child.
    if (!qEnvironmentVariableIsSet("TAVREL_QUEUE_CHILD")) GTEST_SKIP() << "child process only";
    platform::Registry::instance();
    testing_support::exitThreeIfANetworkThreadOutlivesTheApplication();
    service.on("GET", "/f", [](const FakeRequest& r) { return FakeResponse::file(r, QByteArray(3000, 'z')); });
    ASSERT_TRUE(testing_support::runTask(queue->enqueue(task("t1", "/f"))));
    ASSERT_TRUE(waitFor("complete"));
    // The fixture's callbacks capture this and write to its events, and the queue is about to
    // outlive the fixture, so empty ones are registered first.
    queue->registerCallbacks("g", {}, {});
    // The move leaves the fixture's pointer null, so the fixture's end does not destroy the queue
    // and the registry holds it from here.
    platform::Registry::instance().put<DownloadQueue>(std::move(queue));
}

TEST(DownloadQueue, AQueueKeptToTheEndLeavesNoNetworkThreadRunning) {
    // The string must match the fixture and test name above; renaming either means changing it
    // here too.
    testing_support::expectChildEndsCleanly("TAVREL_QUEUE_CHILD", QStringLiteral("QueueTest.ChildEndsRegisteredAfterADownload"));
}
