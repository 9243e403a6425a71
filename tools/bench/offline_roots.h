#pragma once
// The roots controller over the shipped databases on a machine without a connection, as the
// roots benchmarks drive it: temporary folders, the offline store, the Quran database, storage
// and the services under the controller, all kept alive together.

#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/repositories/quran.repository.h"
#include "app/data/repositories/roots.repository.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/search.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/services/connectivity.service.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/presentation/roots/controllers/roots.controller.h"
#include "platform/registry/registry.h"

#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace bench {

// A machine without a connection: definitions come from the device.
class Offline final : public app::ConnectivitySource {
public:
    QCoro::Task<QStringList> currentKinds() override {
        QStringList none{QStringLiteral("none")};
        co_return none;
    }
};

struct OfflineRoots {
    QTemporaryDir folder;
    std::shared_ptr<app::OfflineDatabase> offline = std::make_shared<app::OfflineDatabase>();
    std::unique_ptr<app::DatabaseProviderImpl> quranDb;
    std::shared_ptr<app::StorageProvider> storage;
    std::unique_ptr<app::HttpHelperImpl> http;
    std::unique_ptr<app::RootsRepository> roots;
    std::unique_ptr<app::QuranRepository> quran;
    std::shared_ptr<app::RootsController> controller;

    // False (with a message on stderr) when the Quran database cannot be prepared.
    bool open() {
        app::setAppSupportDirectoryOverride(folder.filePath("support"));
        app::setOfflineAssetRootOverride(app::dataDir());
        QCoro::waitFor(offline->init());
        quranDb = std::make_unique<app::DatabaseProviderImpl>(folder.filePath("quran"),
                                                              app::assetPath(app::DatabaseProviderImpl::kAssetKey));
        QCoro::waitFor(quranDb->init());
        if (quranDb->failure()) {
            std::fprintf(stderr, "no Quran database: %s\n", qPrintable(*quranDb->failure()));
            return false;
        }
        auto& registry = platform::Registry::instance();
        registry.put<app::OfflineDatabase>(offline);
        registry.put(std::make_shared<app::ConnectivityService>(std::make_shared<Offline>()));
        storage = app::StorageProviderImpl::open(QString::fromLatin1(app::kMainStorageName), folder.filePath("storage"));
        // Nothing listens there: a request that slipped through would fail at once.
        http = std::make_unique<app::HttpHelperImpl>(app::BuildSettingsObject::local(9), storage.get());
        roots = std::make_unique<app::RootsRepository>(http.get());
        quran = std::make_unique<app::QuranRepository>(quranDb.get(), storage.get());
        auto search = std::make_shared<app::SearchService>(roots.get(), quran.get(), storage.get());
        auto quranService = std::make_shared<app::QuranService>(quran.get());
        controller = std::make_shared<app::RootsController>(search, quranService, nullptr, nullptr, nullptr);
        controller->onInit();
        return true;
    }
};

}  // namespace bench
