#pragma once
// The reader's controllers over the shipped Quran database: a real Quran service and page
// service, the virtual clock, and a stand-in mode view that records what the controller asks of
// it and reports the pages it reaches as a real view does.

#include "app/data/repositories/quran.repository.h"
#include "app/data/services/quran.service.h"
#include "app/presentation/mushaf/controllers/mushaf.controller.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/mushaf/mushaf_fixture.h"
#include "tests/app/presentation/mushaf/mushaf_mode_fixture.h"
#include "tests/support/memory_storage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace mushaf_testing {

struct FakeModeView : app::MushafModeViewHandle {
    app::MushafController* host = nullptr;
    QList<std::pair<int, bool>> jumps;
    QList<bool> screenfuls;
    int step = 1;
    bool idle = true;
    bool scrollsByScreens = false;

    QCoro::Task<> jumpToPage(int page, bool animate) override {
        jumps.append({page, animate});
        // A real view reports the page it reached as the user's; the controller gives it the jump's source.
        if (host) host->onPageChanged(page, app::MushafNavSource::user);
        co_return;
    }
    std::optional<QCoro::Task<>> scrollScreenful(bool forward) override {
        if (!scrollsByScreens) return std::nullopt;
        screenfuls.append(forward);
        return []() -> QCoro::Task<> { co_return; }();
    }
    int pageStep() const override { return step; }
    bool scrollIdle() const override { return idle; }
};

class ReaderControllersTest : public ::testing::Test {
protected:
    void SetUp() override {
        shipped = &ShippedMushaf::instance();
        repository = std::make_unique<app::QuranRepository>(shipped->database.get(), &storage);
        quran = std::make_shared<app::QuranService>(repository.get());
    }
    void TearDown() override {
        if (reader && !reader->isClosed()) reader->closeNow();
        // Settled pages load on workers; none may still be pending when the binary exits.
        ManualFrames::drain();
    }
    app::MushafController& openReader(QVariant args = {}) {
        reader = std::make_shared<app::MushafController>(shipped->pages, quran.get(), std::move(args));
        reader->onInit();
        return *reader;
    }
    void attach() {
        view.host = reader.get();
        reader->attachView(&view);
    }
    // Lets work on the database's worker come back: for a moment, or until done() holds. That
    // bound is wall time, as a loaded machine's worker can take seconds to answer.
    static bool settle(const std::function<bool()>& done = {}) {
        QElapsedTimer wall;
        wall.start();
        for (int i = 0; done ? wall.elapsed() < 20000 : i < 400; ++i) {
            QCoreApplication::processEvents();
            if (done && done()) return true;
            QThread::msleep(1);
        }
        return done && done();
    }
    std::optional<QString> storedLastPage() const { return storage.getString(QStringLiteral("last_page")); }

    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    ShippedMushaf* shipped = nullptr;
    testing_support::MemoryStorageProvider storage;
    std::unique_ptr<app::QuranRepository> repository;
    std::shared_ptr<app::QuranService> quran;
    std::shared_ptr<app::MushafController> reader;
    FakeModeView view;
};

}  // namespace mushaf_testing
