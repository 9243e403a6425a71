/*
 * Builds one set of page services per process over the shipped database and hands the same object
 * to each caller. The first call to instance() works in dependency order: database, repository,
 * colour service, font service, page service and then the chapter list. The three services live in
 * the global registry, and the struct keeps plain pointers to them. page() blocks on the page
 * service's task until the model is ready.
 */
#pragma once
// The shipped Quran database and page fonts behind a real page service, shared by the tests of
// one binary (opening the database once keeps the binary fast).

#include "app/data/repositories/mushaf.repository.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "platform/registry/registry.h"
#include "tests/support/async.h"
#include "tests/support/memory_storage.h"

#include <QTemporaryDir>

#include <QDir>

#include <cstdlib>
#include <memory>
#include "test_dirs.h"

namespace mushaf_testing {

struct ShippedMushaf {
    QTemporaryDir folder;
    std::unique_ptr<app::DatabaseProviderImpl> database;
    std::unique_ptr<app::MushafRepository> repository;
    testing_support::MemoryStorageProvider storage;
    app::MushafColorConfigService* colors = nullptr;
    app::MushafFontService* fonts = nullptr;
    app::MushafPageService* pages = nullptr;
    QList<app::QuranSurah> chapters;

    static ShippedMushaf& instance() {
        static ShippedMushaf* shared = [] {
            // Created with new and not deleted, so QTemporaryDir's own clean-up does not run at
            // exit.
            auto* s = new ShippedMushaf;
            // The shared copy lives until the process ends; its 20 MB folder must go with it.
            static const QString folder = s->folder.path();
            // std::atexit takes a plain function pointer, so the lambda captures nothing and
            // reaches folder as a static. The string is built before this registration, so the
            // handler runs before it is destroyed.
            std::atexit([] { QDir(folder).removeRecursively(); });
            s->database = std::make_unique<app::DatabaseProviderImpl>(s->folder.path(),
                                                                        testdirs::data() +
                                                                            "/assets/data/quran-v4.db");
            testing_support::runTask(s->database->init());
            s->repository = std::make_unique<app::MushafRepository>(s->database.get());
            auto& registry = platform::Registry::instance();
            s->colors = registry.put(std::make_shared<app::MushafColorConfigService>(&s->storage, [] { return false; }));
            // A font service that is already registered is reused rather than replaced.
            s->fonts = registry.tryFind<app::MushafFontService>();
            if (!s->fonts)
                s->fonts = registry.put(std::make_shared<app::MushafFontService>(
                    std::make_unique<app::AssetFontSource>(testdirs::data())));
            s->pages = registry.put(std::make_shared<app::MushafPageService>(s->repository.get(), s->colors, s->fonts));
            s->chapters = testing_support::runTask(s->pages->chapters());
            return s;
        }();
        return *shared;
    }

    app::PageRenderModelPtr page(int n) { return testing_support::runTask(pages->getPage(n)); }
};

}  // namespace mushaf_testing
