#pragma once
// The recitation player over the fake recitation service and the shipped Quran database, with
// the reader's controllers registered as the reader's route would have them: the audio service,
// the page service, the store, the reader's page, the selection marks and the highlight
// controller. The scripted player plays on the virtual clock.

#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_audio_highlight.controller.h"
#include "app/presentation/mushaf/controllers/mushaf_selection.controller.h"
#include "platform/registry/registry.h"
#include "tests/app/data/audio/audio_service_fixture.h"

#include <QThread>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace player_testing {

// Registered without ownership: the fixture keeps the object.
template <typename T>
std::shared_ptr<T> borrowed(T* object) {
    return std::shared_ptr<T>(std::shared_ptr<void>(), object);
}

class PlayerTest : public audio_testing::AudioServiceTest {
protected:
    static void SetUpTestSuite() {
        AudioServiceTest::SetUpTestSuite();
        app::AppTheme::loadFonts();
    }
    void SetUp() override {
        AudioServiceTest::SetUp();
        app::AppTheme::instance().transitionMs = 0;
        app::AppTheme::instance().mode = app::ThemeMode::light;
    }
    void TearDown() override {
        auto& r = platform::Registry::instance();
        r.remove<app::MushafAudioHighlightController>({}, true);
        r.remove<app::MushafSelectionController>({}, true);
        r.remove<app::MushafController>({}, true);
        r.remove<app::MushafAudioService>({}, true);
        if (ownsPages_) r.remove<app::MushafPageService>({}, true);
        ownsPages_ = false;
        r.remove<app::StorageProvider>({}, true);
        audio_testing::pump();
        // Loads still on workers come back before the next test.
        for (int i = 0; i < 50; ++i) {
            QThreadPool::globalInstance()->waitForDone(20);
            QCoreApplication::processEvents();
            if (QThreadPool::globalInstance()->activeThreadCount() == 0 && i > 3) break;
        }
        app::AppTheme::instance().reduceMotion = false;
        app::AppTheme::instance().mode = app::ThemeMode::system;
        app::AppTheme::instance().transitionMs = 200;
    }

    // The reader's services and controllers, the audio service made now (after the test had its
    // say on the stored keys).
    void registerReader(int page = 1) {
        auto& r = platform::Registry::instance();
        r.put<app::StorageProvider>(borrowed<app::StorageProvider>(&storage));
        // The shipped mushaf of other tests in this process may have registered its own.
        if (!r.isRegistered<app::MushafPageService>()) {
            r.put<app::MushafPageService>(borrowed(&pages));
            ownsPages_ = true;
        }
        r.put<app::MushafAudioService>(borrowed(&service()));
        reader = r.put(std::make_shared<app::MushafController>(&pages, &quran));
        reader->currentPage() = page;
        selection = r.put(std::make_shared<app::MushafSelectionController>());
        highlight = r.put(std::make_shared<app::MushafAudioHighlightController>(
            &service(), &pages, reader, app::MushafAudioMarks{&selection->audioVerse(), &selection->audioWord()}));
    }

    // Frames of 16 ms on the virtual clock, with a moment of real time for the database and
    // network workers in between.
    bool waitFor(const std::function<bool()>& done, qint64 maxMs = 10000) {
        for (qint64 t = 0; t < maxMs && !done(); t += 16) {
            QCoreApplication::processEvents();
            clock.advance(16);
            QCoreApplication::processEvents();
            if (!done()) QThread::msleep(1);
        }
        return done();
    }
    bool waitState(app::MushafAudioState s, qint64 maxMs = 10000) {
        return waitFor([&] { return service().state.peek() == s; }, maxMs);
    }
    void settle(qint64 ms = 400) { waitFor([] { return false; }, ms); }

    app::MushafController* reader = nullptr;
    app::MushafSelectionController* selection = nullptr;
    app::MushafAudioHighlightController* highlight = nullptr;

private:
    bool ownsPages_ = false;
};

}  // namespace player_testing
