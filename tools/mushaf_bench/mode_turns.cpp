#include "tools/mushaf_bench/mode_turns.h"

#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/presentation/mushaf/modes/mushaf_page_slot.widget.h"
#include "app/presentation/mushaf/modes/page_mode.view.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThreadPool>

#include <cstdio>
#include <vector>

namespace mushaf_bench {

namespace {

// The reader's controller as far as a turn needs it: jumps go to the view, reports come back.
struct Reader : app::MushafModeHost {
    platform::Rx<int> page = 1;
    app::MushafModeViewHandle* view = nullptr;
    std::vector<QCoro::Task<>> jumps;
    platform::Rx<int>& currentPage() override { return page; }
    void attachView(app::MushafModeViewHandle* v) override { view = v; }
    void detachView(app::MushafModeViewHandle* v) override {
        if (view == v) view = nullptr;
    }
    void onPageChanged(int p, app::MushafNavSource) override { page = p; }
    void turnPage(bool forward) override { jumps.push_back(view->jumpToPage(page.peek() + (forward ? 1 : -1), false)); }
};

void pump(qint64 ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The view paints into one kept device-sized buffer, as into its window's backing store: a
// grab() allocates and clears a new image each paint (about 11 MiB at 2x), which no turn pays.
void paintOnce(app::PageModeView& view) {
    static QImage buffer;
    const QSize device = view.size() * view.devicePixelRatioF();
    if (buffer.size() != device) {
        buffer = QImage(device, QImage::Format_ARGB32_Premultiplied);
        buffer.setDevicePixelRatio(view.devicePixelRatioF());
    }
    view.render(&buffer);
}

// A turn forward, until the new page's view has its page and has painted it.
double turn(app::PageModeView& view, Reader& reader) {
    return bench::msOf([&] {
        const int next = reader.page.peek() + 1;
        reader.turnPage(true);
        QElapsedTimer t;
        t.start();
        for (;;) {
            app::MushafPageSlot* slot = view.slotFor(next);
            if (slot && slot->pageView() && slot->pageView()->boundModel()) break;
            if (t.elapsed() > 5000) {
                std::printf("page %d did not arrive\n", next);
                break;
            }
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        paintOnce(view);
    });
}

// Until the shown page's view has drawn the next page's lines.
void waitForNeighbours(app::PageModeView& view, int page) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        app::MushafPageSlot* slot = view.slotFor(page);
        app::MushafPageWidget* shown = slot ? slot->pageView() : nullptr;
        if ((shown && !shown->preparingNeighbours() && shown->preparedNeighbours().contains(page + 1)) ||
            waited.elapsed() > 5000)
            return;
        pump(5);
    }
}

}  // namespace

int runModeTurns(app::MushafPageService& pages, app::MushafFontService& fonts, QSize viewSize, int samples) {
    app::MushafOverlayInputs inputs;
    std::vector<double> cold, warmed, repaint, warmRepaint, prepared, preparedRepaint;
    const int n = std::min(samples, 20);
    // Without warm-up: each turn finds a page nobody asked for; then without warm-up but with the
    // shown page's view preparing the lines of its neighbours.
    for (const bool prepares : {false, true}) {
        Reader reader;
        reader.page = 400;
        app::PageModeView::Options options;
        options.warmUp = false;
        options.prepareNeighbours = prepares;
        app::PageModeView view(&reader, &inputs, options);
        view.resize(viewSize);
        view.setReadingLayout({app::MushafPageArrangement::single, QSizeF(viewSize), 0, 0});
        view.show();
        pump(300);
        for (int i = 0; i < n; ++i) {
            const int base = 400 + 7 * i;
            view.jumpToPage(base, false);
            pump(150);
            if (prepares) waitForNeighbours(view, base);
            (prepares ? preparedRepaint : repaint).push_back(bench::msOf([&] { paintOnce(view); }));
            (prepares ? prepared : cold).push_back(turn(view, reader));
        }
    }
    {
        // With warm-up: the view has been idle on the page long enough to warm and record around it
        // and to prepare its neighbours.
        Reader reader;
        reader.page = 100;
        app::PageModeView view(&reader, &inputs);
        view.resize(viewSize);
        view.setReadingLayout({app::MushafPageArrangement::single, QSizeF(viewSize), 0, 0});
        view.show();
        pump(300);
        for (int i = 0; i < n; ++i) {
            const int base = 100 + 7 * i;
            view.jumpToPage(base, false);
            QElapsedTimer waited;
            waited.start();
            while (!view.rasters().lookup(base + 1) && waited.elapsed() < 3000) pump(20);
            waitForNeighbours(view, base);
            warmRepaint.push_back(bench::msOf([&] { paintOnce(view); }));
            warmed.push_back(turn(view, reader));
        }
        std::printf("page mode %dx%d: %zu pictures held after warm-up, %d page fonts loaded\n", viewSize.width(),
                    viewSize.height(), view.rasters().size(), fonts.loadedCount());
    }
    (void)pages;
    bench::reportRatio("turn, no warm-up", cold, "view repaint", repaint);
    bench::reportRatio("turn, neighbours only", prepared, "view repaint", preparedRepaint);
    bench::reportRatio("turn, warmed up", warmed, "view repaint", warmRepaint);
    bench::reportRatio("turn, neighbours only", prepared, "turn, no warm-up", cold);
    bench::reportRatio("turn, warmed up", warmed, "turn, no warm-up", cold);
    std::fflush(stdout);
    // Loads still on workers come back before the application ends: Qt 6.4 deadlocks destroying
    // a pending awaited future at exit.
    for (int i = 0; i < 100 && !QThreadPool::globalInstance()->waitForDone(20); ++i) pump(10);
    pump(50);
    return 0;
}

}  // namespace mushaf_bench
