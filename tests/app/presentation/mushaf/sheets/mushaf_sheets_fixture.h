#pragma once
// The reader's sheets over the shipped mushaf: a real Quran service and page service, a reader
// controller in the registry at a chosen page (with no view attached, a jump moves its page at
// once), and the manual clock for frames, debounces and slides.

#include "app/data/repositories/quran.repository.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "platform/registry/registry.h"
#include "tests/app/presentation/mushaf/mushaf_mode_fixture.h"
#include "tests/support/memory_storage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace mushaf_testing {

// Types text into a field key by key, as a keyboard would (Arabic included).
inline void typeInto(QLineEdit* edit, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
}

class SheetsTest : public ::testing::Test, public ManualFrames {
protected:
    static void SetUpTestSuite() { app::AppTheme::loadFonts(); }
    void SetUp() override {
        shipped = &ShippedMushaf::instance();
        repository = std::make_unique<app::QuranRepository>(shipped->database.get(), &storage);
        quran = std::make_shared<app::QuranService>(repository.get());
        platform::Registry::instance().put(quran);
        app::AppTheme::instance().mode = app::ThemeMode::light;
        app::AppTheme::instance().removeTransparency = false;
    }
    void TearDown() override {
        auto& r = platform::Registry::instance();
        if (reader) {
            reader->closeNow();
            r.remove<app::MushafController>(QString(), true);
            reader.reset();
        }
        r.remove<app::QuranService>(QString(), true);
        app::AppTheme::instance().mode = app::ThemeMode::light;
        app::AppTheme::instance().removeTransparency = false;
        shipped->colors->load(true, false);
        drain();
    }
    app::MushafController& openReaderAt(int page) {
        reader = std::make_shared<app::MushafController>(
            shipped->pages, quran.get(), QVariant::fromValue(app::MushafScreenArgs{.target = app::PageTarget{page}}));
        platform::Registry::instance().put(reader);  // runs its onInit: once, as the app's binding does
        return *reader;
    }
    void moveReader(int page) {
        auto jump = reader->jumpTo(app::PageTarget{page}, {.source = app::MushafNavSource::user});
        Q_UNUSED(jump);
        run(32);
    }

    ShippedMushaf* shipped = nullptr;
    testing_support::MemoryStorageProvider storage;
    std::unique_ptr<app::QuranRepository> repository;
    std::shared_ptr<app::QuranService> quran;
    std::shared_ptr<app::MushafController> reader;
};

}  // namespace mushaf_testing
