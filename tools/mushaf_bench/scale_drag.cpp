#include "tools/mushaf_bench/scale_drag.h"

#include "app/presentation/mushaf/modes/continuous_mode.view.h"
#include "app/presentation/mushaf/modes/continuous_slot.widget.h"
#include "platform/views/ticker.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace mushaf_bench {

namespace {

// The reader's controller as far as the continuous view needs it.
struct Reader : app::MushafModeHost {
    platform::Rx<int> page = 50;
    platform::Rx<int>& currentPage() override { return page; }
    void attachView(app::MushafModeViewHandle*) override {}
    void detachView(app::MushafModeViewHandle*) override {}
    void onPageChanged(int p, app::MushafNavSource) override { page = p; }
    void turnPage(bool) override {}
};

// The view painted whole into an image: an offscreen window's repaint() may paint nothing at
// all, which would leave a frame's painting out of its time.
void paint(app::ContinuousModeView& view) {
    static QImage image;
    const double dpr = view.devicePixelRatioF();
    if (image.size() != view.size() * dpr) {
        image = QImage(view.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
    }
    view.render(&image);
}

// One frame: what is due now runs, then the view paints.
double frame(app::ContinuousModeView& view) {
    return bench::msOf([&] {
        QApplication::processEvents(QEventLoop::AllEvents, 1);
        paint(view);
    });
}

void pump(qint64 ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

bool settled(app::ContinuousModeView& view) {
    for (int p = 1; p <= 604; ++p) {
        app::ContinuousSlot* s = view.slotAt(p);
        if (s->built() && (s->stale() || !(s->item() && s->item()->ready()))) return false;
    }
    return true;
}

}  // namespace

int runScaleDrag(QSize viewSize, int samples) {
    Reader reader;
    app::MushafOverlayInputs inputs;
    app::ContinuousModeView view(&reader, &inputs, 1.0);
    view.resize(viewSize);
    // Painted only into the frames' image, never by the window as well.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    QElapsedTimer t;
    t.start();
    while (!settled(view) && t.elapsed() < 10000) pump(20);
    std::vector<double> repaint, steps, frames, toSettle;
    for (int i = 0; i < std::max(samples, 5); ++i) repaint.push_back(bench::msOf([&] { paint(view); }));
    // A drag from 1 to 2 and back, a step every frame, as a slider sends it.
    const int stepCount = 40;
    for (int i = 1; i <= 2 * stepCount; ++i) {
        const double scale = i <= stepCount ? 1.0 + double(i) / stepCount : 3.0 - double(i) / stepCount;
        steps.push_back(bench::msOf([&] {
            view.setFontScale(scale);
            paint(view);
        }));
        QElapsedTimer wait;
        wait.start();
        while (wait.elapsed() < platform::Ticker::kFrameMs) frames.push_back(frame(view));
    }
    // After the drag: frames until the pages in view are at the last size.
    QElapsedTimer after;
    after.start();
    int afterFrames = 0;
    while (!settled(view) && after.elapsed() < 10000) {
        toSettle.push_back(frame(view));
        ++afterFrames;
    }
    std::printf("continuous %dx%d: %d steps, %d frames after the drag until settled (%.0f ms)\n", viewSize.width(),
                viewSize.height(), 2 * stepCount, afterFrames, double(after.elapsed()));
    const auto worst = [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()); };
    std::printf("slowest: step %.2f ms, frame during the drag %.2f ms, frame after it %.2f ms\n", worst(steps),
                worst(frames), worst(toSettle));
    const auto over = [](const std::vector<double>& v) {
        return int(std::count_if(v.begin(), v.end(), [](double ms) { return ms > platform::Ticker::kFrameMs; }));
    };
    std::printf("over %d ms: %d of %zu steps, %d of %zu frames in the drag, %d of %zu after it\n", platform::Ticker::kFrameMs,
                over(steps), steps.size(), over(frames), frames.size(), over(toSettle), toSettle.size());
    bench::reportRatio("scale step", steps, "view repaint", repaint);
    bench::reportRatio("frame in the drag", frames, "view repaint", repaint);
    bench::reportRatio("frame after the drag", toSettle, "view repaint", repaint);
    std::fflush(stdout);
    for (int i = 0; i < 100 && !QThreadPool::globalInstance()->waitForDone(20); ++i) pump(10);
    pump(50);
    return 0;
}

}  // namespace mushaf_bench
