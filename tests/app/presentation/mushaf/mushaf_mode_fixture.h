#pragma once
// A stand-in for the reader's controller that the mode views drive (page reports, turns by the
// view's page step, jumps held until a view attaches), and a manual clock whose frames also let
// the page loads of the shipped mushaf come in.

#include "app/presentation/mushaf/modes/mushaf_mode_view_handle.h"
#include "platform/time/clock.h"
#include "tests/app/presentation/mushaf/mushaf_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <vector>

namespace mushaf_testing {

struct FakeReader : app::MushafModeHost {
    platform::Rx<int> page = 1;
    app::MushafModeViewHandle* view = nullptr;
    std::optional<std::pair<int, bool>> pending;
    QList<int> reports;
    std::vector<QCoro::Task<>> jumps;

    platform::Rx<int>& currentPage() override { return page; }
    void attachView(app::MushafModeViewHandle* v) override {
        view = v;
        if (pending) {
            const auto [p, animate] = *std::exchange(pending, std::nullopt);
            jumps.push_back(view->jumpToPage(p, animate));
        }
    }
    void detachView(app::MushafModeViewHandle* v) override {
        if (view == v) view = nullptr;
    }
    void onPageChanged(int p, app::MushafNavSource) override {
        reports.append(p);
        page = p;
    }
    void turnPage(bool forward) override {
        const int step = view ? view->pageStep() : 1;
        const int next = std::clamp(page.peek() + (forward ? step : -step), 1, 604);
        if (next != page.peek()) jump(next, true);
    }
    void jump(int p, bool animate) {
        if (!view) {
            pending = std::make_pair(p, animate);
            page = p;
            return;
        }
        jumps.push_back(view->jumpToPage(p, animate));
    }
};

struct ManualFrames {
    platform::VirtualClock clock;
    platform::ScopedClock scoped{clock};
    // Frames of 16 ms; page data and fonts arriving from workers are taken in between.
    void run(qint64 ms) {
        for (qint64 t = 0; t < ms; t += 16) {
            QCoreApplication::processEvents();
            clock.advance(16);
        }
        QCoreApplication::processEvents();
    }
    // Runs frames until done() holds. The bound is wall time, not a count of frames: on a loaded
    // machine the database's worker can take seconds to answer.
    bool waitFor(const std::function<bool()>& done, int boundMs = 20000) {
        QElapsedTimer wall;
        wall.start();
        while (!done() && wall.elapsed() < boundMs) {
            run(16);
            QThread::msleep(1);
        }
        return done();
    }
    // Lets the loads still on workers come back, so that no awaited future is left pending when
    // the application ends (Qt 6.4 deadlocks destroying one at exit).
    static void drain() {
        for (int i = 0; i < 50; ++i) {
            QThreadPool::globalInstance()->waitForDone(20);
            QCoreApplication::processEvents();
            if (QThreadPool::globalInstance()->activeThreadCount() == 0 && i > 3) break;
            QThread::msleep(2);
        }
    }
};

}  // namespace mushaf_testing
