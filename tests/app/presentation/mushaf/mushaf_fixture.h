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

    // The copy shares its services with the registry: another suite of the binary may reset the
    // registry, which must neither delete them under the copy nor leave the registry without them.
    static ShippedMushaf& instance() {
        static ShippedMushaf* shared = [] {
            auto* s = new ShippedMushaf;
            // The shared copy lives until the process ends; its 20 MB folder must go with it.
            static const QString folder = s->folder.path();
            std::atexit([] { QDir(folder).removeRecursively(); });
            s->database = std::make_unique<app::DatabaseProviderImpl>(s->folder.path(),
                                                                        testdirs::data() +
                                                                            "/assets/data/quran-v4.db");
            testing_support::runTask(s->database->init());
            s->repository = std::make_unique<app::MushafRepository>(s->database.get());
            auto& registry = platform::Registry::instance();
            s->ownColors = std::make_shared<app::MushafColorConfigService>(&s->storage, [] { return false; });
            s->colors = s->ownColors.get();
            s->ownFonts = registry.isRegistered<app::MushafFontService>()
                              ? registry.findShared<app::MushafFontService>()
                              : std::make_shared<app::MushafFontService>(std::make_unique<app::AssetFontSource>(testdirs::data()));
            s->fonts = s->ownFonts.get();
            s->ownPages = std::make_shared<app::MushafPageService>(s->repository.get(), s->colors, s->fonts);
            s->pages = s->ownPages.get();
            s->registerServices();
            s->chapters = testing_support::runTask(s->pages->chapters());
            return s;
        }();
        shared->registerServices();
        return *shared;
    }

    app::PageRenderModelPtr page(int n) { return testing_support::runTask(pages->getPage(n)); }

private:
    // Puts back what a reset removed; a service another test registered meanwhile stays.
    void registerServices() {
        auto& registry = platform::Registry::instance();
        if (!registry.isRegistered<app::MushafColorConfigService>()) registry.put(ownColors);
        if (!registry.isRegistered<app::MushafFontService>()) registry.put(ownFonts);
        if (!registry.isRegistered<app::MushafPageService>()) registry.put(ownPages);
    }

    std::shared_ptr<app::MushafColorConfigService> ownColors;
    std::shared_ptr<app::MushafFontService> ownFonts;
    std::shared_ptr<app::MushafPageService> ownPages;
};

}  // namespace mushaf_testing
