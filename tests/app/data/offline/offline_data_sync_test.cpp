/*
 * Runs OfflineDataSyncService against a fake HTTP service, an in-memory settings store, a virtual
 * clock and an opened offline database, and checks which packs it puts in the download queue. The
 * fixture places the collaborators in the process-wide registry before it builds the service under
 * test, and takes them out afterwards. A test prepares installed_assets rows and the version the
 * service reports, starts a sync, then reads the outcome from the task rows, the queue's group and
 * the stored last-run time. The download endpoints never answer, so a queued task is still there
 * when the assertions look for it.
 */
#include "app/data/services/offline/background_download_coordinator.h"
#include "app/data/offline/download_task_dao.h"
#include "app/data/services/offline_data_sync.service.h"
#include "app/data/offline/offline_database.h"
#include "app/data/services/offline/offline_download.service.h"
#include "app/data/offline/offline_downloads_reader.h"
#include "app/data/repositories/settings.repository.h"
#include "app/data/services/topic_index_catalog.service.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "offline_test_env.h"
#include "platform/downloads/download_queue.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace app;
using offline_test::Env;
using testing_support::FakeExchange;
using testing_support::FakeRequest;
using testing_support::FakeResponse;
using testing_support::FakeService;

namespace {

// A connectivity source whose answer a test changes between triggers by assigning `kinds`. It
// starts on wifi, so being offline never holds back a sync unless a test asks for it.
class Kinds final : public ConnectivitySource {
public:
    QStringList kinds{QStringLiteral("wifi")};
    QCoro::Task<QStringList> currentKinds() override {
        const QStringList now = kinds;  // a member given to co_return would be moved out
        co_return now;
    }
};

// One hour in milliseconds, the unit of now() and of the stored last-run time.
constexpr qint64 kHour = 3'600'000;

class SyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The database has to be open before anything asks for it: odb.database() throws until
        // init has run.
        testing_support::runTask(odb.init());
        auto& r = platform::Registry::instance();
        // The empty deleter is needed because odb is a plain member of the fixture; the registry
        // must not delete it as well.
        r.put<OfflineDatabase>(std::shared_ptr<OfflineDatabase>(&odb, [](OfflineDatabase*) {}));
        r.put<OfflineDownloadService>(std::make_shared<OfflineDownloadService>(odb));
        r.put<StorageProvider>(storage);
        // Built before the repository, the catalog, the queue and the coordinator, which are all
        // constructed from it.
        http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), storage.get());
        r.put<SettingsRepository>(std::make_shared<SettingsRepository>(storage, http));
        r.put<TopicIndexCatalogService>(std::make_shared<TopicIndexCatalogService>(http.get(), storage.get()));
        r.put<ConnectivityService>(std::make_shared<ConnectivityService>(monitor));
        queue = std::make_unique<platform::downloads::DownloadQueue>(env.support, env.support + "/download_queue", http->network());
        coordinator = std::make_shared<BackgroundDownloadCoordinator>(*queue, http->settings(), http.get());
        testing_support::runTask(coordinator->init());
        r.put<BackgroundDownloadCoordinator>(coordinator);
        // Downloads start and never end: their rows stay active.
        service.onDeferred("GET", "/v2/root/offline", [](FakeExchange*) {});
        service.onDeferred("GET", "/v2/asma-horof", [](FakeExchange*) {});
        service.onDeferred("GET", "/v2/root-topics/by-index/*", [](FakeExchange*) {});
        // The default is the same version that currentBasePacks() installs, so base packs count as
        // current unless a test serves something else.
        serveVersion("4");
        // The two ids here give the asset keys topic_index_1 and topic_index_2 used throughout the
        // tests.
        service.on("GET", "/v2/topic-index", [](const FakeRequest&) {
            return FakeResponse::json(QJsonObject{{"data", QJsonArray{QJsonObject{{"id", 1}, {"name", "الأول"}},
                                                                      QJsonObject{{"id", 2}, {"name", "الثاني"}}}}});
        });
        sync = std::make_unique<OfflineDataSyncService>(std::make_shared<OfflineDownloadsReader>());
    }
    // Takes the set-up down in reverse. The registry outlives the test, so an entry left behind
    // would hand the next test a pointer to a destroyed member, odb above all.
    void TearDown() override {
        sync.reset();
        auto& r = platform::Registry::instance();
        // Both the registry's reference and the fixture's own have to go before the queue, because
        // the coordinator was built on *queue.
        r.remove<BackgroundDownloadCoordinator>({}, true);
        coordinator.reset();
        queue.reset();
        // The unary plus turns each lambda into a plain function pointer. Every lambda has its own
        // type, so without it the braced list would have no common element type to loop over.
        for (auto remove : {+[] { platform::Registry::instance().remove<ConnectivityService>({}, true); },
                            +[] { platform::Registry::instance().remove<TopicIndexCatalogService>({}, true); },
                            +[] { platform::Registry::instance().remove<SettingsRepository>({}, true); },
                            +[] { platform::Registry::instance().remove<StorageProvider>({}, true); },
                            +[] { platform::Registry::instance().remove<OfflineDownloadService>({}, true); },
                            +[] { platform::Registry::instance().remove<OfflineDatabase>({}, true); }})
            remove();
    }
    // Without a value the answer is an empty object, that is, a successful response that names no
    // version. Tests call this again after SetUp and rely on the later handler winning.
    void serveVersion(std::optional<QString> v) {
        service.on("GET", "/v2/offline/data-versions", [v](const FakeRequest&) {
            return FakeResponse::json(v ? QJsonObject{{"root_data_version", *v}} : QJsonObject{});
        });
    }
    platform::sql::Database& db() { return odb.database().database(); }
    // Records a pack as installed without any content behind it. A null version is stored as SQL
    // NULL, while "" stays an empty string.
    void install(const QString& key, const QString& kind, const QString& version) {
        db().execute(QStringLiteral("INSERT OR REPLACE INTO installed_assets (asset_key, kind, storage, local_path, size_bytes, version, "
                                    "updated_at) VALUES (?, ?, 'db', NULL, 10, ?, 0)"),
                     {key, kind, version.isNull() ? QVariant() : QVariant(version)});
    }
    // An empty map means that the asset has no task row; queued() depends on that.
    QVariantMap task(const QString& key) { return DownloadTaskDao(db()).getByAssetKey(key).value_or(QVariantMap{}); }
    bool queued(const QString& key) { return !task(key).isEmpty(); }
    // Follows the asset key to its task row, then the row's native_task_id to the queue's own
    // record. The result is empty when the queue has no such task.
    QString group(const QString& key) {
        const auto t = queue->taskForId(task(key).value("native_task_id").toString());
        return t ? t->group : QString();
    }
    // Has no value until a run has been recorded, so the tests use it to tell a finished sync from
    // one that must be tried again.
    std::optional<qint64> lastRun() { return storage->getInt(OfflineDataSyncService::kLastRunKey); }
    // Virtual time moves only when a test advances it, which is why the last run can be compared
    // for exact equality.
    qint64 now() { return clock.now().toMSecsSinceEpoch(); }
    void run() { testing_support::runTask(sync->maybeSyncNow()); }
    // Puts both base packs at the default served version, so that only the topic indexes are left
    // to decide about.
    void currentBasePacks() {
        install("bundled_roots", "roots", "4");
        install("bundled_asma_horof", "asmaHorof", "4");
    }

    // Declared before odb, so it is constructed first and destroyed last: the database goes away
    // while env still exists.
    Env env;
    platform::VirtualClock clock;
    // Has to follow clock, which it is given, and is therefore released before it.
    platform::ScopedClock scoped{clock};
    OfflineDatabase odb;
    FakeService service;
    std::shared_ptr<testing_support::MemoryStorageProvider> storage = std::make_shared<testing_support::MemoryStorageProvider>();
    std::shared_ptr<Kinds> monitor = std::make_shared<Kinds>();
    std::shared_ptr<HttpHelperImpl> http;
    std::unique_ptr<platform::downloads::DownloadQueue> queue;
    std::shared_ptr<BackgroundDownloadCoordinator> coordinator;
    std::unique_ptr<OfflineDataSyncService> sync;
};

}  // namespace

// Parts are compared one by one as numbers: 1.10 beats 1.9 because 10 > 9. Missing parts count as
// zero (2 equals 2.0.0), and so does a part that is no number (1.a equals 1.0). Surrounding spaces
// are ignored and an empty string equals "0".
TEST(VersionStrings, CompareTheirPartsAsNumbers) {
    struct Case {
        const char* left;
        const char* right;
        int expected;
    } cases[] = {{"1.10", "1.9", 1}, {"2", "2.0.0", 0}, {"1.a", "1.0", 0}, {"1.2", "1.10", -1}, {" 3 ", "3.0", 0}, {"", "0", 0}, {"4", "3.99", 1}};
    for (const Case& c : cases)
        EXPECT_EQ(OfflineDataSyncService::compareVersionStrings(c.left, c.right), c.expected) << c.left << " vs " << c.right;
}

TEST_F(SyncTest, TheLastRunDecidesWhetherASyncRuns) {
    currentBasePacks();
    // `ago` is subtracted from the current time, so the negative value puts the last run one hour
    // ahead. Such a time must not block syncing, or a clock that was set back would stop it for as
    // long as the difference lasts.
    struct Case {
        const char* name;
        qint64 ago;
        bool runs;
    } cases[] = {{"23 hours ago", 23 * kHour, false}, {"25 hours ago", 25 * kHour, true}, {"in the future", -kHour, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storage->setInt(OfflineDataSyncService::kLastRunKey, now() - c.ago);
        // Cleared for each case, so the count below belongs to this run alone.
        service.clearRequests();
        run();
        EXPECT_EQ(service.count("GET", "/v2/offline/data-versions"), c.runs ? 1 : 0);
        if (c.runs) { EXPECT_EQ(*lastRun(), now()); }
    }
    // What the run queued: both indexes (not installed), silently; the current base packs not.
    EXPECT_TRUE(queued("topic_index_1"));
    EXPECT_TRUE(queued("topic_index_2"));
    EXPECT_EQ(group("topic_index_1"), "offline_downloads_silent");
    EXPECT_EQ(task("topic_index_1").value("url").toString(), service.url("/v2/root-topics/by-index/1").toString());
    EXPECT_FALSE(queued("bundled_roots"));
}

TEST_F(SyncTest, OlderOrUnversionedBasePacksAreQueuedSilently) {
    install("bundled_roots", "roots", "3");
    install("bundled_asma_horof", "asmaHorof", "");
    // Replaces the default "4". Against "3.0" the installed "3" is equal, while the empty version
    // counts as out of date.
    serveVersion("3.0");
    run();
    EXPECT_FALSE(queued("bundled_roots"));  // 3 is 3.0
    ASSERT_TRUE(queued("bundled_asma_horof"));
    EXPECT_EQ(group("bundled_asma_horof"), "offline_downloads_silent");
    // The task carries the version string exactly as the service sent it.
    EXPECT_EQ(queue->taskForId(task("bundled_asma_horof").value("native_task_id").toString())->metaData.contains("\"contentVersion\":\"3.0\""),
              true);
    EXPECT_TRUE(lastRun().has_value());
}

TEST_F(SyncTest, ABasePackStillDownloadingIsNotCountedAsDone) {
    install("bundled_asma_horof", "asmaHorof", "1");
    // The running row is made by hand, with no task in the queue behind it. Finding the same id
    // after the run shows that the row was neither replaced nor added again.
    const qint64 id = DownloadTaskDao(db()).insertQueued("bundled_roots", "roots", "https://x.example/r");
    DownloadTaskDao(db()).updateState(id, DownloadTaskState::running);
    run();
    EXPECT_EQ(task("bundled_roots").value("id").toLongLong(), id);  // not queued again
    EXPECT_FALSE(queued("bundled_asma_horof"));
    // The indexes do not wait for the base packs; they are queued in the same run.
    EXPECT_TRUE(queued("topic_index_1"));
    // The stale names-and-letters pack waits for the next trigger, so this run is not the last.
    EXPECT_FALSE(lastRun().has_value());
}

// With no served version there is nothing to compare installed packs with, so index 1 stays
// although it is at version 1. The run still counts as done.
TEST_F(SyncTest, WithoutAServiceVersionOnlyMissingIndexesAreQueued) {
    serveVersion(std::nullopt);
    install("topic_index_1", "indexes", "1");
    run();
    EXPECT_FALSE(queued("bundled_roots"));
    EXPECT_FALSE(queued("bundled_asma_horof"));
    EXPECT_FALSE(queued("topic_index_1"));
    EXPECT_TRUE(queued("topic_index_2"));
    EXPECT_TRUE(lastRun().has_value());
}

TEST_F(SyncTest, InstalledIndexesFollowTheServiceVersion) {
    currentBasePacks();
    install("topic_index_1", "indexes", "4");   // current
    install("topic_index_2", "indexes", "3.9");  // older
    run();
    EXPECT_FALSE(queued("topic_index_1"));
    EXPECT_TRUE(queued("topic_index_2"));
}

TEST_F(SyncTest, AForcedRefreshQueuesEveryIndexVisiblyAndKeepsTheLastRun) {
    currentBasePacks();
    install("topic_index_1", "indexes", "4");
    // Version 9 is newer than the served 4 and index 1 is equal to it, so neither would be queued
    // by a normal run; the forced refresh does not look at versions.
    install("topic_index_2", "indexes", "9");
    storage->setInt(OfflineDataSyncService::kLastRunKey, now() - kHour);
    testing_support::runTask(sync->refreshIndexes());
    ASSERT_TRUE(queued("topic_index_1"));
    ASSERT_TRUE(queued("topic_index_2"));
    EXPECT_EQ(group("topic_index_1"), "offline_downloads");
    EXPECT_EQ(*lastRun(), now() - kHour);
    EXPECT_FALSE(queued("bundled_roots"));
    // An index already downloading is left to finish.
    const qint64 id = task("topic_index_1").value("id").toLongLong();
    // The first downloads never end, so the second refresh meets an active task and must keep its
    // row.
    testing_support::runTask(sync->refreshIndexes());
    EXPECT_EQ(task("topic_index_1").value("id").toLongLong(), id);
}

TEST_F(SyncTest, TriggersRunFiveSecondsAfterStartAndOnReturnButNeverOffline) {
    currentBasePacks();
    sync->onInit();
    // One millisecond short of the five seconds.
    clock.advance(4999);
    // The condition is never true, so this simply waits out its limit. It gives a wrongly started
    // sync the chance to reach the service before the requests are counted.
    FakeService::waitUntil([] { return false; }, 50);
    EXPECT_EQ(service.count("GET", "/v2/offline/data-versions"), 0);
    clock.advance(1);
    ASSERT_TRUE(FakeService::waitUntil([&] { return lastRun().has_value(); }));
    EXPECT_EQ(service.count("GET", "/v2/offline/data-versions"), 1);

    // Without a stored last run the daily limit cannot be what holds back the syncs below; only
    // connectivity and the lifecycle state can.
    storage->remove(OfflineDataSyncService::kLastRunKey);
    monitor->kinds = {QStringLiteral("none")};
    sync->didChangeAppLifecycleState(Qt::ApplicationActive);
    FakeService::waitUntil([] { return false; }, 50);
    EXPECT_EQ(service.count("GET", "/v2/offline/data-versions"), 1);
    monitor->kinds = {QStringLiteral("ethernet")};
    // The network is back, but only the change to the active state is a trigger.
    sync->didChangeAppLifecycleState(Qt::ApplicationInactive);
    FakeService::waitUntil([] { return false; }, 50);
    EXPECT_EQ(service.count("GET", "/v2/offline/data-versions"), 1);
    sync->didChangeAppLifecycleState(Qt::ApplicationActive);
    ASSERT_TRUE(FakeService::waitUntil([&] { return lastRun().has_value(); }));
    EXPECT_EQ(service.count("GET", "/v2/offline/data-versions"), 2);
    sync->closeNow();
}
