#pragma once
// The shipped data for the roots tests: the offline seed database the build makes (opened in a
// temporary support folder and registered as start-up does) and the shipped Quran database,
// both made once per suite, plus a REST client pointed at the fake service.

#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/offline/offline_seeder.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/repositories/roots.repository.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "platform/registry/registry.h"
#include "platform/sql/sqlite.h"
#include "tests/support/async.h"
#include "tests/support/fake_service.h"
#include "tests/support/memory_storage.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include "test_dirs.h"

namespace roots_testing {

inline QString dataFile(const char* rel) { return (testdirs::data() + QStringLiteral("/")) + QLatin1String(rel); }

inline bool shippedDataBuilt() {
    return QFileInfo::exists(dataFile(app::kSeedDatabaseAsset)) &&
           QFileInfo::exists(dataFile(app::DatabaseProviderImpl::kAssetKey));
}

struct ShippedData {
    QTemporaryDir dir;
    std::shared_ptr<app::OfflineDatabase> offline;
    std::unique_ptr<app::DatabaseProviderImpl> quranDb;

    ShippedData() {
        app::setAppSupportDirectoryOverride(dir.filePath("support"));
        app::setOfflineAssetRootOverride(testdirs::data());
        offline = std::make_shared<app::OfflineDatabase>();
        testing_support::runTask(offline->init());
        quranDb = std::make_unique<app::DatabaseProviderImpl>(dir.filePath("quran"),
                                                              dataFile(app::DatabaseProviderImpl::kAssetKey));
        testing_support::runTask(quranDb->init());
    }
    ~ShippedData() {
        app::setAppSupportDirectoryOverride({});
        app::setOfflineAssetRootOverride({});
    }
};

// Topic-index packs installed into the shipped offline database for one test (id and payload
// JSON each), and removed again when it ends, since the suite shares one copy of the data.
class InstalledTopicIndexes {
public:
    InstalledTopicIndexes(app::OfflineDatabase& offline, const QList<std::pair<qint64, QString>>& payloads)
        : db_(offline.database().database()) {
        for (const auto& [id, payload] : payloads) {
            const QString key = QStringLiteral("topic_index_%1").arg(id);
            db_.execute(QStringLiteral("INSERT INTO offline_topic_index_payloads VALUES (?, ?, ?, ?)"),
                        {key, id, QStringLiteral("i%1").arg(id), payload});
            db_.execute(QStringLiteral("INSERT INTO installed_assets VALUES (?, 'indexes', 'db', NULL, 1, NULL, 1)"), {key});
            keys_ << key;
        }
    }
    ~InstalledTopicIndexes() {
        for (const QString& key : keys_) {
            db_.execute(QStringLiteral("DELETE FROM offline_topic_index_payloads WHERE package_asset_key = ?"), {key});
            db_.execute(QStringLiteral("DELETE FROM installed_assets WHERE asset_key = ?"), {key});
        }
    }

private:
    platform::sql::Database& db_;
    QStringList keys_;
};

// One copy of the shipped data per suite: opening it is the slow part.
class RootsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (shippedDataBuilt()) data = new ShippedData;
    }
    static void TearDownTestSuite() {
        delete data;
        data = nullptr;
    }
    void SetUp() override {
        if (!data) FAIL() << "the shipped databases have not been built";
        platform::Registry::instance().put<app::OfflineDatabase>(data->offline);
        http = std::make_unique<app::HttpHelperImpl>(app::BuildSettingsObject::local(service.port()), &storage);
        roots = std::make_unique<app::RootsRepository>(http.get());
        quran = std::make_unique<app::QuranRepository>(data->quranDb.get(), &storage);
    }
    void TearDown() override { platform::Registry::instance().remove<app::OfflineDatabase>({}, true); }
    static void withoutOfflineDatabase() { platform::Registry::instance().remove<app::OfflineDatabase>({}, true); }

    static inline ShippedData* data = nullptr;
    testing_support::FakeService service;
    testing_support::MemoryStorageProvider storage;
    std::unique_ptr<app::HttpHelperImpl> http;
    std::unique_ptr<app::RootsRepository> roots;
    std::unique_ptr<app::QuranRepository> quran;
};

}  // namespace roots_testing
