#pragma once
// What the download manager tests stand on: a real offline database in a temporary folder, the
// catalogue services over the fake service on 127.0.0.1, the coordinator over a real queue that
// can be told to refuse some addresses, and a navigator root with the routes a test gives.

#include "app/data/services/offline/background_download_coordinator.h"
#include "app/data/offline/offline_database.h"
#include "app/data/services/offline/offline_download.service.h"
#include "app/data/services/offline/per_ayah_audio_downloader.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/data/services/definition_sources_catalog.service.h"
#include "app/data/services/tafsir_books_catalog.service.h"
#include "app/data/services/topic_index_catalog.service.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "platform/downloads/download_queue.h"
#include "platform/navigation/nav_root.h"
#include "platform/registry/registry.h"
#include "tests/app/data/offline/offline_test_env.h"
#include "tests/platform/navigation/nav_test_support.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace download_test {

// A queue that refuses the tasks whose address ends in one of the given paths.
class PickyQueue final : public platform::downloads::DownloadQueue {
public:
    using DownloadQueue::DownloadQueue;
    QStringList refusedSuffixes;
    QCoro::Task<bool> enqueue(platform::downloads::DownloadTask task) override {
        for (const QString& s : refusedSuffixes)
            if (task.url.path().endsWith(s)) co_return false;
        auto base = DownloadQueue::enqueue(task);
        co_return co_await std::move(base);
    }
};

// Every snack bar's text as the bar shows: a bar lasts two seconds, which a busy machine can spend
// before the test reads it.
class SnackRecorder final : public QObject {
public:
    explicit SnackRecorder(platform::NavRoot* root) : root_(root) { QCoreApplication::instance()->installEventFilter(this); }
    QStringList shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && root_ && watched == root_->nav().currentSnackBar() && watched != last_) {
            last_ = watched;
            for (QLabel* l : static_cast<QWidget*>(watched)->findChildren<QLabel*>())
                if (!l->text().isEmpty()) shown << l->text();
        }
        return false;
    }

private:
    QPointer<platform::NavRoot> root_;
    QPointer<QObject> last_;
};

class DownloadEnvTest : public ::testing::Test {
protected:
    // The routes of the navigator; "/main" comes first.
    virtual QList<platform::Page> routes() const { return {navtest::page("/main")}; }

    void SetUp() override {
        testing_support::runTask(odb.init());
        auto& r = platform::Registry::instance();
        // The reader's shared pages, left registered by a reader test, would give the surahs.
        r.remove<app::MushafPageService>({}, true);
        r.put<app::OfflineDatabase>(std::shared_ptr<app::OfflineDatabase>(&odb, [](app::OfflineDatabase*) {}));
        r.put<app::OfflineDownloadService>(std::make_shared<app::OfflineDownloadService>(odb));
        r.put<app::PerAyahAudioDownloader>(std::make_shared<app::PerAyahAudioDownloader>(odb));
        http = std::make_shared<app::HttpHelperImpl>(app::BuildSettingsObject::local(service.port()), &storage);
        r.put<app::DefinitionSourcesCatalogService>(std::make_shared<app::DefinitionSourcesCatalogService>(http.get(), &storage));
        r.put<app::TopicIndexCatalogService>(std::make_shared<app::TopicIndexCatalogService>(http.get(), &storage));
        r.put<app::TafsirBooksCatalogService>(std::make_shared<app::TafsirBooksCatalogService>(http.get(), &storage));
        queue = std::make_unique<PickyQueue>(env.support, env.support + "/download_queue", http->network());
        coordinator = std::make_shared<app::BackgroundDownloadCoordinator>(*queue, http->settings(), http.get());
        testing_support::runTask(coordinator->init());
        r.put<app::BackgroundDownloadCoordinator>(coordinator);
        // Downloads themselves never answer: rows stay busy until a test cancels them.
        service.onDeferred("GET", "/v3/*", [](testing_support::FakeExchange*) {});
        service.onDeferred("GET", "/v2/root-topics/*", [](testing_support::FakeExchange*) {});
        root = std::make_unique<platform::NavRoot>();
        root->resize(480, 800);
        root->setLayoutDirection(Qt::RightToLeft);
        root->nav().setAnimationsEnabled(false);
        root->nav().setRoutes(routes());
        snackRecorder = std::make_unique<SnackRecorder>(root.get());
        navtest::resultOf(root->nav().offAll("/main"));
        root->show();
        navtest::settle();
    }
    void TearDown() override {
        testing_support::FakeService::waitUntil([] { return false; }, 50);
        snackRecorder.reset();
        root.reset();
        navtest::settle();
        auto& r = platform::Registry::instance();
        r.remove<app::BackgroundDownloadCoordinator>({}, true);
        coordinator.reset();
        queue.reset();
        r.remove<app::TafsirBooksCatalogService>({}, true);
        r.remove<app::TopicIndexCatalogService>({}, true);
        r.remove<app::DefinitionSourcesCatalogService>({}, true);
        r.remove<app::PerAyahAudioDownloader>({}, true);
        r.remove<app::OfflineDownloadService>({}, true);
        r.remove<app::OfflineDatabase>({}, true);
    }
    // The texts of the snack bars shown since the last call; the bars still up are closed.
    QStringList snacks() {
        navtest::settle();
        while (root->nav().currentSnackBar()) {
            root->nav().closeSnackBar();
            navtest::settle();
        }
        return std::exchange(snackRecorder->shown, {});
    }
    platform::sql::Database& db() { return odb.database().database(); }
    void installSource(qint64 id, const QString& name) {
        db().execute(QStringLiteral("INSERT INTO offline_definition_sources (id, name, slug) VALUES (?, ?, ?)"),
                     {id, name, "s" + QString::number(id)});
        db().execute(QStringLiteral("INSERT OR REPLACE INTO installed_assets (asset_key, kind, storage, local_path, size_bytes, version, "
                                    "updated_at) VALUES (?, 'definitions', 'db', NULL, 2048, '2', 0)"),
                     {"definition_source_" + QString::number(id)});
    }

    offline_test::Env env;
    app::OfflineDatabase odb;
    testing_support::FakeService service;
    testing_support::MemoryStorageProvider storage;
    std::shared_ptr<app::HttpHelperImpl> http;
    std::unique_ptr<PickyQueue> queue;
    std::shared_ptr<app::BackgroundDownloadCoordinator> coordinator;
    std::unique_ptr<platform::NavRoot> root;
    std::unique_ptr<SnackRecorder> snackRecorder;
};

inline QJsonArray sources(int n) {
    QJsonArray out;
    for (int i = 1; i <= n; ++i) out.append(QJsonObject{{"id", i}, {"name", QStringLiteral("مصدر %1").arg(i)}, {"slug", "s"}, {"size", 10}});
    return out;
}

}  // namespace download_test
