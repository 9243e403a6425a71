/*
 * Runs the download coordinator, its queue and the install step together against a local fake HTTP
 * service and a real offline database. A typical test queues a download through the coordinator,
 * lets the queue fetch it from the fake service, and polls the task's database row until it
 * reaches the expected state. Database, queue records, partial files and incoming files outlive
 * the coordinator and the queue, so kill() followed by boot() acts out a restart. Other tests
 * write rows or files by hand and call recovery or the progress callback directly.
 */
#include "app/data/models/audio/everyayah_reciters.model.h"
#include "app/data/services/offline/background_download_coordinator.h"
#include "app/data/offline/download_task_dao.h"
#include "app/data/offline/offline_database.h"
#include "app/data/services/offline/offline_download.service.h"
#include "app/data/services/offline/per_ayah_audio_downloader.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "tests/app/data/offline/offline_test_env.h"
#include "platform/downloads/download_queue.h"
#include "platform/registry/registry.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace app;
using offline_test::Env;
using platform::downloads::DownloadQueue;
using platform::downloads::DownloadTask;
using platform::downloads::TaskProgressUpdate;
using platform::downloads::TaskStatus;
using platform::downloads::TaskStatusUpdate;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

namespace {

QByteArray rootsPack() { return offline_test::readFixture(QStringLiteral("roots-data.json")).toUtf8(); }

// Owns the whole stack for one test. Members are destroyed in reverse order of declaration, so the
// HTTP helper goes before the fake service and the database, and env goes last. Keep that order
// when adding members.
class CoordinatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::runTask(odb.init());
        auto& r = platform::Registry::instance();
        // The registry wants a shared_ptr, but odb is a member of the fixture, so the empty
        // deleter keeps the registry from freeing it.
        r.put<OfflineDatabase>(std::shared_ptr<OfflineDatabase>(&odb, [](OfflineDatabase*) {}));
        r.put<OfflineDownloadService>(std::make_shared<OfflineDownloadService>(odb));
        r.put<PerAyahAudioDownloader>(std::make_shared<PerAyahAudioDownloader>(odb));
        // The API host is the fake service on its own port, so addresses built from these settings
        // reach the handlers that a test registers.
        http = std::make_unique<HttpHelperImpl>(BuildSettingsObject::local(service.port()), &storage);
        // The lambda reads the member at the time of the call, so a token swapped by the refresh
        // below is what the next read returns.
        http->setTokenReader([this] { return std::optional<QString>(token); });
        // The first callback plays the session refresh: it counts the call and turns tok-1 into
        // tok-2, which lets a test tell which token a request carried.
        http->setSessionAuthority(std::make_shared<AuthSessionAuthority>(
            [this]() -> QCoro::Task<> {
                ++refreshes;
                token = QStringLiteral("tok-2");
                co_return;
            },
            [] {}));
        boot();
    }
    void TearDown() override {
        // Work the finaliser still has in hand ends before the database goes.
        FakeService::waitUntil([] { return false; }, 100);
        // The coordinator was built on *queue, so it is destroyed before the queue.
        coordinator.reset();
        queue.reset();
        auto& r = platform::Registry::instance();
        // The registry is a singleton that outlives the fixture. Without these removals it would
        // keep services built on a database that no longer exists. The two services go before the
        // database they use.
        r.remove<PerAyahAudioDownloader>({}, true);
        r.remove<OfflineDownloadService>({}, true);
        r.remove<OfflineDatabase>({}, true);
    }
    // Starts the queue and the coordinator as start-up does.
    void boot() {
        // The queue gets the same records folder on every boot, so a second boot finds the tasks
        // that the first one wrote down.
        queue = std::make_unique<DownloadQueue>(env.support, recordsDir(), http->network());
        // With no delay, a retry starts at once and fits well inside the ten seconds waitState()
        // allows.
        queue->setRetryDelayMs(0);
        coordinator = std::make_unique<BackgroundDownloadCoordinator>(*queue, http->settings(), http.get());
        QObject::connect(coordinator.get(), &BackgroundDownloadCoordinator::taskUpdates, [this] { ++updates; });
        // Start-up work is run to its end here, so a test can enqueue or look at rows as soon as
        // boot() returns.
        testing_support::runTask(coordinator->init());
    }
    // The process ends without a word: transfers stop where they are.
    void kill() {
        // Transfers are abandoned before either object is destroyed. The database, the registry
        // entries and the HTTP helper stay, because boot() does not create them again.
        queue->abandon();
        coordinator.reset();
        queue.reset();
    }
    QString recordsDir() const { return env.support + QStringLiteral("/download_queue"); }
    // Must match the file name the coordinator gives the queue: row 7 downloads to incoming_7.bin.
    QString incoming(qint64 id) const { return env.support + QStringLiteral("/offline/incoming/incoming_%1.bin").arg(id); }
    // Gives direct access from the test's own thread. A job still waiting on the database worker
    // may not show yet; drainWorker() closes that gap.
    platform::sql::Database& db() { return odb.database().database(); }
    // A missing row becomes an empty map, so state() is then an empty string and isEmpty() proves
    // that no row exists.
    QVariantMap task(const QString& key) { return DownloadTaskDao(db()).getByAssetKey(key).value_or(QVariantMap{}); }
    QString state(const QString& key) { return task(key).value("state").toString(); }
    // Waits for every job the coordinator has handed the database worker: it runs them one at a
    // time in order, so a job queued now ends after them.
    void drainWorker() { testing_support::runTask(odb.database().run([](platform::sql::Database&) { return true; })); }
    // Gives up after 10000 ms and returns false. It polls, so a state that passes quickly can be
    // missed; wait for one that lasts, such as an end state or a transfer held open.
    bool waitState(const QString& key, const QString& wanted) {
        return FakeService::waitUntil([&] { return state(key) == wanted; }, 10000);
    }
    // Parent folders are made first because QFile does not create them. ASSERT_TRUE leaves just
    // this helper, so after a failure here the calling test still goes on.
    void touch(const QString& path, const QByteArray& bytes = "x") {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Writes the row without telling the queue, which gives a task the database knows and the
    // queue does not. A row starts as queued, so the second step moves it to the wanted state and
    // sets the task id.
    qint64 insertRow(const QString& key, const QString& kind, DownloadTaskState s, std::optional<QString> taskId = std::nullopt) {
        const qint64 id = DownloadTaskDao(db()).insertQueued(key, kind, QStringLiteral("https://x.example/a"));
        DownloadTaskDao(db()).updateState(id, s, {.nativeTaskId = taskId});
        return id;
    }

    Env env;
    OfflineDatabase odb;
    FakeService service;
    testing_support::MemoryStorageProvider storage;
    std::unique_ptr<HttpHelperImpl> http;
    std::unique_ptr<DownloadQueue> queue;
    std::unique_ptr<BackgroundDownloadCoordinator> coordinator;
    QString token = QStringLiteral("tok-1");
    int refreshes = 0;
    int updates = 0;
};

const QString kRoots = QStringLiteral("bundled_roots");

}  // namespace

TEST_F(CoordinatorTest, ARootsPackFromTheServiceInstallsWithNoTokenOnDisk) {
    service.on("GET", "/v2/root/offline", [](const FakeRequest& r) { return FakeResponse::file(r, rootsPack(), "application/json"); });
    ASSERT_TRUE(testing_support::runTask(coordinator->enqueueRootsOfflineRedownload(QStringLiteral("9"))));
    const qint64 id = task(kRoots).value("id").toLongLong();
    // The queue's task id is the row id behind a fixed prefix, so row 7 is off_7. It is already
    // stored when the enqueue returns.
    EXPECT_EQ(task(kRoots).value("native_task_id").toString(), QStringLiteral("off_%1").arg(id));
    ASSERT_TRUE(waitState(kRoots, "completed")) << task(kRoots).value("error_message").toString().toStdString();
    const auto installed = InstalledAssetsDao(db()).get(kRoots);
    ASSERT_TRUE(installed);
    EXPECT_EQ(installed->value("version").toString(), "9");
    // The value db means that the content went into tables, so no file has to remain after the
    // install.
    EXPECT_EQ(installed->value("storage").toString(), "db");
    EXPECT_GT(db().scalar(QStringLiteral("SELECT count(*) FROM offline_roots WHERE package_asset_key = 'bundled_roots'")).toInt(), 0);
    // The row can read completed a moment before the file is gone, so the removal is polled
    // instead of checked once.
    EXPECT_TRUE(FakeService::waitUntil([&] { return !QFile::exists(incoming(id)); }));

    const auto requests = service.requests("GET", "/v2/root/offline");
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(requests[0].header("Accept"), "application/json");
    // The queue's records and the database hold the task, never its credential.
    QFile records(recordsDir() + "/tasks.json");
    ASSERT_TRUE(records.open(QIODevice::ReadOnly));
    const QByteArray recordText = records.readAll();
    EXPECT_TRUE(recordText.contains(QStringLiteral("off_%1").arg(id).toUtf8()));
    EXPECT_FALSE(recordText.contains("tok-1"));
    EXPECT_FALSE(recordText.contains("Bearer"));
    // Selecting all columns also covers url and error_message, where a token could slip in, and
    // columns added later.
    for (const auto& row : db().query(QStringLiteral("SELECT * FROM download_tasks")))
        for (const QVariant& v : row) EXPECT_FALSE(v.toString().contains("tok-1"));
}

TEST_F(CoordinatorTest, ARetryAfterUnauthorizedCarriesTheNewToken) {
    service.on("GET", "/v2/root/offline", [](const FakeRequest& r) {
        // Just tok-2 is accepted. The first request carries tok-1 and gets a 401, the session is
        // refreshed once, and the retry has to read the token again instead of repeating the old
        // header.
        if (r.header("Authorization") != "Bearer tok-2") return FakeResponse::json(QJsonObject{{"message", "expired"}}, 401);
        return FakeResponse::file(r, rootsPack(), "application/json");
    });
    ASSERT_TRUE(testing_support::runTask(coordinator->enqueueRootsOfflineRedownload(std::nullopt)));
    ASSERT_TRUE(waitState(kRoots, "completed"));
    const auto requests = service.requests("GET", "/v2/root/offline");
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer tok-2");
    EXPECT_EQ(refreshes, 1);
}

TEST_F(CoordinatorTest, TheTokenGoesOnlyToTheApiHost) {
    // The second fake service listens on a port of its own, so its address is not the API's
    // although both run locally.
    FakeService other;
    other.on("GET", "/pack", [](const FakeRequest& r) { return FakeResponse::file(r, rootsPack(), "application/json"); });
    ASSERT_TRUE(testing_support::runTask(coordinator->enqueue(kRoots, {}, OfflineAssetKind::roots, other.url("/pack").toString())));
    ASSERT_TRUE(waitState(kRoots, "completed"));
    ASSERT_EQ(other.count("GET", "/pack"), 1);
    EXPECT_FALSE(other.requests("GET", "/pack")[0].hasHeader("Authorization"));
}

TEST_F(CoordinatorTest, MetadataKeepsItsKeyOrder) {
    // The handler never answers, so the tasks stay in the queue and taskForId() can still find
    // them when they are inspected.
    service.onDeferred("GET", "*", [](FakeExchange*) {});
    ASSERT_TRUE(testing_support::runTask(coordinator->enqueueTopicIndexDownload(5, QStringLiteral("فهرس"), QStringLiteral("3"))));
    const qint64 id = task("topic_index_5").value("id").toLongLong();
    // The metadata is compared as text, so the order of keys counts as well as their values.
    // QJsonObject would sort them by name and put assetKey before rowId. The index number 5 is
    // written as a string inside extra.
    EXPECT_EQ(queue->taskForId(QStringLiteral("off_%1").arg(id))->metaData,
              QStringLiteral("{\"rowId\":%1,\"assetKey\":\"topic_index_5\",\"kind\":\"indexes\",\"extra\":{\"indexId\":\"5\","
                             "\"indexName\":\"فهرس\",\"contentVersion\":\"3\"}}").arg(id));
    EXPECT_EQ(queue->taskForId(QStringLiteral("off_%1").arg(id))->filename, QStringLiteral("incoming_%1.bin").arg(id));
    EXPECT_EQ(queue->taskForId(QStringLiteral("off_%1").arg(id))->group, "offline_downloads");

    // The two options show up in different places: silent selects another task group, while
    // expectedBytes goes both into the metadata, ahead of extra, and into the row's bytes_total.
    ASSERT_TRUE(testing_support::runTask(coordinator->enqueue("definition_source_4", {{"sourceId", "4"}}, OfflineAssetKind::definitions,
                                                               coordinator->apiUrl("/v3/source/books/download/4"),
                                                               {.expectedBytes = 1200, .silent = true})));
    const qint64 def = task("definition_source_4").value("id").toLongLong();
    const auto defTask = queue->taskForId(QStringLiteral("off_%1").arg(def));
    EXPECT_EQ(defTask->metaData, QStringLiteral("{\"rowId\":%1,\"assetKey\":\"definition_source_4\",\"kind\":\"definitions\","
                                                "\"expectedBytes\":1200,\"extra\":{\"sourceId\":\"4\"}}").arg(def));
    EXPECT_EQ(defTask->group, "offline_downloads_silent");
    EXPECT_EQ(task("definition_source_4").value("bytes_total").toLongLong(), 1200);

    // Queuing a key again replaces its row, and with it the task id and file name.
    ASSERT_TRUE(testing_support::runTask(coordinator->enqueueTopicIndexDownload(5, std::nullopt, QStringLiteral("3"))));
    // The id grows instead of being reused, so a file left by the replaced task cannot carry the
    // new task's name.
    EXPECT_GT(task("topic_index_5").value("id").toLongLong(), id);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT count(*) FROM download_tasks WHERE asset_key = 'topic_index_5'")).toInt(), 1);
}

TEST_F(CoordinatorTest, ADownloadKilledMidwayNeverInstallsAfterRestart) {
    const QByteArray pack = rootsPack();
    // The header promises the full length, but half the body is sent and the response is never
    // ended, so the transfer hangs midway.
    service.onDeferred("GET", "/v2/root/offline", [pack](FakeExchange* e) {
        e->writeHead(200, {{"Content-Type", "application/json"}, {"Content-Length", QByteArray::number(pack.size())},
                           {"Accept-Ranges", "bytes"}, {"ETag", "\"v1\""}});
        e->write(pack.left(pack.size() / 2));
    });
    ASSERT_TRUE(testing_support::runTask(coordinator->enqueueRootsOfflineRedownload(QStringLiteral("9"))));
    const qint64 id = task(kRoots).value("id").toLongLong();
    // Waits for exactly half the pack in the partial file, so that the kill happens at a known
    // point and not before the first bytes arrive.
    ASSERT_TRUE(FakeService::waitUntil([&] {
        const QStringList parts = QDir(recordsDir() + "/partial").entryList(QDir::Files);
        return !parts.isEmpty() && QFileInfo(recordsDir() + "/partial/" + parts[0]).size() == pack.size() / 2;
    }));
    kill();
    // Whatever lies under the final name, the queue never finished it: it is not ingested.
    touch(incoming(id), pack.left(pack.size() / 2));
    // Takes the place of the hanging handler before the restart, so the resumed task meets a 404.
    service.on("GET", "/v2/root/offline", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"message", "gone"}}, 404); });
    boot();
    ASSERT_TRUE(waitState(kRoots, "failed"));
    // This message can come only from a new request, which shows that the task went back to the
    // network and did not use the file lying under the final name.
    EXPECT_EQ(task(kRoots).value("error_message").toString(), "HTTP 404");
    const auto installed = InstalledAssetsDao(db()).get(kRoots);
    // A roots pack of another version may be installed already. What must not appear is version 9,
    // the one this download asked for.
    EXPECT_TRUE(!installed || installed->value("version").toString() != "9");
}

TEST_F(CoordinatorTest, ADownloadKilledMidwayGoesOnFromItsPartialFileAtTheNextStart) {
    const QByteArray pack = rootsPack();
    service.onDeferred("GET", "/v2/root/offline", [pack](FakeExchange* e) {
        // Accept-Ranges and the ETag tell the client that the rest can be fetched later and how to
        // recognise the same content.
        e->writeHead(200, {{"Content-Type", "application/json"}, {"Content-Length", QByteArray::number(pack.size())},
                           {"Accept-Ranges", "bytes"}, {"ETag", "\"v1\""}});
        e->write(pack.left(1000));
    });
    ASSERT_TRUE(testing_support::runTask(coordinator->enqueueRootsOfflineRedownload(QStringLiteral("9"))));
    ASSERT_TRUE(FakeService::waitUntil([&] {
        const QStringList parts = QDir(recordsDir() + "/partial").entryList(QDir::Files);
        return !parts.isEmpty() && QFileInfo(recordsDir() + "/partial/" + parts[0]).size() == 1000;
    }));
    kill();
    service.on("GET", "/v2/root/offline", [pack](const FakeRequest& r) { return FakeResponse::file(r, pack, "application/json"); });
    boot();
    ASSERT_TRUE(waitState(kRoots, "completed")) << task(kRoots).value("error_message").toString().toStdString();
    const auto requests = service.requests("GET", "/v2/root/offline");
    ASSERT_EQ(requests.size(), 2);
    // Offsets count from zero: bytes 0 to 999 are on disk, so the request asks for byte 1000
    // onwards.
    EXPECT_EQ(requests[1].header("Range"), "bytes=1000-");
    // The token is not in the saved records, so a resumed task has to obtain it again after the
    // restart.
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer tok-1");
    EXPECT_EQ(InstalledAssetsDao(db()).get(kRoots)->value("version").toString(), "9");
}

TEST_F(CoordinatorTest, RecoveryFailsRowsTheQueueNoLongerKnows) {
    // Two kinds of lost row: one names a task id the queue has no record of, the other was never
    // given a task id.
    const qint64 lost = insertRow("topic_index_8", "indexes", DownloadTaskState::running, QStringLiteral("off_999"));
    const qint64 bare = insertRow("tafsir_book_2", "books", DownloadTaskState::queued);
    touch(incoming(lost));
    testing_support::runTask(coordinator->recoverInterruptedTasks());
    EXPECT_EQ(state("topic_index_8"), "failed");
    EXPECT_EQ(task("topic_index_8").value("error_message").toString(), "interrupted");
    EXPECT_EQ(state("tafsir_book_2"), "failed");
    // The lost row's download goes too; a failed task leaves no incoming file behind.
    EXPECT_FALSE(QFile::exists(incoming(lost)));
    Q_UNUSED(bare);
}

TEST_F(CoordinatorTest, TheIncomingSweepDeletesOnlyFilesNoActiveRowOwns) {
    // No row exists here, so incoming_5.bin has no owner and is deleted. The name must match in
    // full: the .old file merely starts the same way and stays, as does notes.txt.
    const QString dir = env.support + "/offline/incoming/";
    touch(dir + "incoming_5.bin");
    touch(dir + "incoming_5.bin.old");
    touch(dir + "notes.txt");
    testing_support::runTask(coordinator->recoverInterruptedTasks());
    EXPECT_FALSE(QFile::exists(dir + "incoming_5.bin"));
    EXPECT_TRUE(QFile::exists(dir + "incoming_5.bin.old"));
    EXPECT_TRUE(QFile::exists(dir + "notes.txt"));
}

TEST_F(CoordinatorTest, TheAudioSweepDeletesUnreferencedSurahsOnly) {
    // The id comes from the app's own reciter list because the sweep leaves folders it does not
    // recognise alone, as unknown_x shows below.
    const QString reciter = "everyayah_" + everyayahReciters().first().id;
    const QString dir = env.support + "/offline/audio/" + reciter + "/";
    touch(dir + "3.mp3");
    touch(dir + "3/001.mp3");
    touch(dir + "cover.jpg");
    touch(dir + "4/001.mp3");
    touch(env.support + "/offline/audio/unknown_x/3.mp3");
    // Even a failed row counts as a reference, so surah 4 keeps its files. Surah 3 has neither a
    // row nor an installed asset and loses both its single file and its verse folder.
    insertRow("quran_audio:everyayah:" + everyayahReciters().first().id + ":4", "quranAudio", DownloadTaskState::failed);
    testing_support::runTask(coordinator->recoverInterruptedTasks());
    EXPECT_FALSE(QFile::exists(dir + "3.mp3"));
    EXPECT_FALSE(QFileInfo::exists(dir + "3"));
    EXPECT_TRUE(QFile::exists(dir + "cover.jpg"));
    EXPECT_TRUE(QFile::exists(dir + "4/001.mp3"));
    EXPECT_TRUE(QFile::exists(env.support + "/offline/audio/unknown_x/3.mp3"));
}

TEST_F(CoordinatorTest, ProgressIsScaledClampedAndNeverRevivesAnEndedRow) {
    const qint64 id = insertRow("topic_index_3", "indexes", DownloadTaskState::running, QStringLiteral("off_1"));
    DownloadTask t;
    t.taskId = "off_1";
    // The extra text is pasted in as raw JSON before the closing brace, so it must start with a
    // comma or be empty.
    auto meta = [&](const QString& extra) { return QStringLiteral("{\"rowId\":%1,\"assetKey\":\"topic_index_3\",\"kind\":\"indexes\"%2}").arg(id).arg(extra); };
    auto progress = [&](double fraction, qint64 size, const QString& extra = {}) {
        t.metaData = meta(extra);
        // The callback only hands the write to the database worker, so the worker is drained
        // before the row is read.
        coordinator->onProgress(TaskProgressUpdate{t, fraction, size});
        drainWorker();
    };
    progress(0.5, -1);  // no size anywhere: nothing written
    EXPECT_TRUE(task("topic_index_3").value("bytes_total").isNull());
    for (const char* past : {"1e18", "1e300", "-1e300"}) {  // beyond a double's exact integers: no size
        progress(0.5, -1, QStringLiteral(",\"expectedBytes\":%1").arg(QLatin1String(past)));
        EXPECT_TRUE(task("topic_index_3").value("bytes_total").isNull()) << past;
    }
    // The size -1 means that the transfer knows no length, so the expectedBytes from the metadata
    // is used: 0.5 of 1001 is 500.5.
    progress(0.5, -1, ",\"expectedBytes\":1001");
    EXPECT_EQ(task("topic_index_3").value("bytes_total").toLongLong(), 1001);
    EXPECT_EQ(task("topic_index_3").value("bytes_received").toLongLong(), 501);  // 500.5 rounds away from zero
    // The fraction 1.7 is held to 1, giving 2000 of 2000; below, -0.2 is held to 0 and gives 0.
    progress(1.7, 2000);
    EXPECT_EQ(task("topic_index_3").value("bytes_received").toLongLong(), 2000);
    progress(-0.2, 2000);
    EXPECT_EQ(task("topic_index_3").value("bytes_received").toLongLong(), 0);
    DownloadTaskDao(db()).updateState(id, DownloadTaskState::cancelled);
    // On a running row this would store 1800. The row has ended, so both its state and its byte
    // count stay as they were.
    progress(0.9, 2000);
    EXPECT_EQ(state("topic_index_3"), "cancelled");
    EXPECT_EQ(task("topic_index_3").value("bytes_received").toLongLong(), 0);

    // A rowId written as a text is not a row id.
    t.metaData = QStringLiteral("{\"rowId\":\"%1\"}").arg(id);
    coordinator->onStatus(TaskStatusUpdate{t, TaskStatus::canceled, std::nullopt, 0});
    DownloadTaskDao(db()).updateState(id, DownloadTaskState::running);
    drainWorker();
    EXPECT_EQ(state("topic_index_3"), "running");
}

TEST_F(CoordinatorTest, AReciterFolderOutsideTheKnownFormsTouchesNothing) {
    const QString outside = env.support + "/offline/audio/x/2";
    touch(outside + "/001.mp3");
    // A reciter id with a path separator is refused with false, not with an exception.
    EXPECT_FALSE(testing_support::runTask(coordinator->enqueuePerAyahAudio("quran_audio:everyayah:../x:2", 3, 2,
                                                                           ReciterRef{ReciterSource::everyayah, "../x"})));
    EXPECT_FALSE(testing_support::runTask(coordinator->enqueue(
        "quran_audio:everyayah:../x:2", {{"reciterId", "everyayah_../x"}, {"surahId", "2"}, {"ext", "mp3"}}, OfflineAssetKind::quranAudio,
        service.url("/a.mp3").toString())));
    // The surah text starts with a valid number, so reading just the leading digits would let it
    // through; the whole text has to be a surah number.
    EXPECT_FALSE(testing_support::runTask(coordinator->enqueue(
        "quran_audio:qf:7:2", {{"reciterId", "qf_7"}, {"surahId", "2/../../x"}, {"ext", "mp3"}}, OfflineAssetKind::quranAudio,
        service.url("/a.mp3").toString())));
    testing_support::runTask(coordinator->uninstallAsset("quran_audio:everyayah:../x:2", OfflineAssetKind::quranAudio));
    EXPECT_TRUE(task("quran_audio:everyayah:../x:2").isEmpty());
    EXPECT_TRUE(QFile::exists(outside + "/001.mp3"));
    // Other sources never take the per-ayah path.
    EXPECT_FALSE(testing_support::runTask(coordinator->enqueuePerAyahAudio("quran_audio:qf:7:2", 3, 2, ReciterRef::qf(7))));
    EXPECT_TRUE(task("quran_audio:qf:7:2").isEmpty());
}

TEST_F(CoordinatorTest, CancelAndUninstallClearTheRowAndItsFile) {
    service.onDeferred("GET", "/v2/root/offline", [](FakeExchange* e) {
        // Sends 100 of 100000 announced bytes, which keeps the task in the running state until it
        // is cancelled.
        e->writeHead(200, {{"Content-Type", "application/json"}, {"Content-Length", "100000"}});
        e->write(QByteArray(100, '['));
    });
    ASSERT_TRUE(testing_support::runTask(coordinator->enqueueRootsOfflineRedownload(std::nullopt)));
    ASSERT_TRUE(waitState(kRoots, "running"));
    // Cancelling keeps the row, marked cancelled, and removes the partial file before the call
    // ends. The row itself goes with the uninstall.
    testing_support::runTask(coordinator->cancelByAssetKey(kRoots));
    EXPECT_EQ(state(kRoots), "cancelled");
    EXPECT_TRUE(QDir(recordsDir() + "/partial").entryList(QDir::Files).isEmpty());
    testing_support::runTask(coordinator->uninstallAsset(kRoots, OfflineAssetKind::roots));
    EXPECT_TRUE(task(kRoots).isEmpty());
}

TEST_F(CoordinatorTest, ARefusedRootsPackQueuesNothingMore) {
    BuildSettingsObject broken = http->settings();
    broken.apiHost.clear();  // no host: the queue refuses the address
    BackgroundDownloadCoordinator refusing(*queue, broken, http.get());
    // The update queues the roots pack first and stops when that is refused, so no row appears for
    // bundled_asma_horof.
    EXPECT_FALSE(testing_support::runTask(refusing.enqueueOfflineDataUpdate()));
    // Runs the event loop for 50 ms so that a second pack queued late would have time to show up.
    FakeService::waitUntil([] { return false; }, 50);
    // A refused enqueue does not drop its row: it stays as failed with the reason.
    EXPECT_EQ(state(kRoots), "failed");
    EXPECT_EQ(task(kRoots).value("error_message").toString(), "enqueue_rejected");
    EXPECT_TRUE(task("bundled_asma_horof").isEmpty());
}
