// The page mode's background work: idle warm-up of the pages around the current one, the
// recording pass that records page pictures one per frame, and the one small step per frame
// (the destination's picture, or one shaped line) while the user scrolls.

#include "app/presentation/mushaf/modes/page_mode.view.h"

#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/presentation/mushaf/layout/mushaf_line.layout.h"
#include "platform/time/clock.h"

#include <QDebug>

#include <algorithm>

namespace app {

namespace {

constexpr int kPageModeViewWarmPages = 604;
// A pass starts this long after it is begun (so that begins in quick succession start it once);
// a deferred step tries again after kRetryMs, kMaxRetries times.
constexpr int kPassDelayMs = 120;
constexpr int kRetryMs = 300;
constexpr int kMaxRetries = 4;

int clampPage(int page) { return std::clamp(page, 1, kPageModeViewWarmPages); }

}  // namespace

QList<int> PageModeView::rasterTargets(int page) const { return mushafRasterTargets(forward_, clampPage(page), spread()); }

void PageModeView::warmAtIdle() {
    if (disposed_ || !options_.warmUp) return;
    beginRasterRound();
    const int p = clampPage(host_->currentPage().peek());
    lastWarmed_.clear();
    lastSettled_.clear();
    auto settle = [this](int page) {
        lastSettled_.append(page);
        if (pages_) pages_->onPageSettled(page);
    };
    auto warm = [this](int page) {
        if (page < 1 || page > kPageModeViewWarmPages) return;
        lastWarmed_.append(page);
        warmLayouts(page);
    };
    settle(p);
    // The pager's spread flag, even while the vertical list shows: the next pager opens there.
    if (pagerSpread_) {
        if (p < kPageModeViewWarmPages) settle(p + 1);
        warm(p);
        if (p < kPageModeViewWarmPages) warm(p + 1);
        return;
    }
    warm(p);
    if (forward_) {
        warm(p + 2);
        warm(p - 2);
    } else {
        warm(p - 2);
        warm(p + 2);
    }
}

QCoro::Task<> PageModeView::warmLayouts(int page) {
    QPointer<PageModeView> self(this);
    try {
        if (fonts_) {
            auto loading = fonts_->ensureLoaded(page);
            co_await std::move(loading);
        }
        if (!self || !pages_) co_return;
        auto getting = pages_->getPage(page);
        const PageRenderModelPtr model = co_await std::move(getting);
        // Warm-ups that finish during a scroll are dropped.
        if (self && !self->disposed_ && self->gate_->scrollIdle() && model) MushafLayoutCache::instance().warmPage(model);
    } catch (const std::exception& e) {
        qDebug().noquote() << "PageModeView: mushaf layout warm failed for page " + QString::number(page) << e.what();
    }
}

void PageModeView::cancelRasterTimer() {
    if (rasterTimer_) platform::Clock::current().cancel(rasterTimer_);
    rasterTimer_ = 0;
}

void PageModeView::beginRasterRound() {
    if (!options_.warmUp) return;
    rasterRetries_ = 0;
    cancelRasterTimer();
    rasterTimer_ = platform::Clock::current().singleShot(kPassDelayMs, this, [this] {
        rasterTimer_ = 0;
        scheduleRasterFrame();
    });
}

void PageModeView::scheduleRasterFrame() {
    // A pass never records while scrolling; the next idle warm-up begins a new one.
    if (rasterScheduled_ || disposed_ || gate_->active.peek()) return;
    rasterScheduled_ = true;
    afterFrame([this] { rasterFrame(); });
}

void PageModeView::rasterFrame() {
    rasterScheduled_ = false;
    if (disposed_ || gate_->active.peek()) return;
    switch (rasters_->step(rasterTargets(host_->currentPage().peek()))) {
    case MushafRasterStep::settled:
        break;
    case MushafRasterStep::deferred:
        if (rasterRetries_++ < kMaxRetries) {
            cancelRasterTimer();
            rasterTimer_ = platform::Clock::current().singleShot(kRetryMs, this, [this] {
                rasterTimer_ = 0;
                scheduleRasterFrame();
            });
        }
        break;
    case MushafRasterStep::recorded:
        rasterRetries_ = 0;
        scheduleRasterFrame();
        break;
    }
}

void PageModeView::dropRasters() {
    rasters_->evictAll();
    if (!disposed_) beginRasterRound();
}

void PageModeView::beginStepWarm() {
    stepOrigin_ = host_->currentPage().peek();
    destinationDone_ = false;
    if (stepWarming_ || !options_.warmUp) return;
    stepWarming_ = true;
    afterFrame([this] { stepWarmFrame(); });
}

void PageModeView::stepWarmFrame() {
    if (disposed_ || !gate_->active.peek()) {
        stepWarming_ = false;
        return;
    }
    const int p = clampPage(host_->currentPage().peek());
    if (!recordDestination(p) && pages_) {
        for (int target : rasterTargets(p)) {
            const PageRenderModelPtr model = pages_->notifier(target).peek();
            if (model && MushafLayoutCache::instance().warmStep(model)) break;
        }
    }
    afterFrame([this] { stepWarmFrame(); });
}

bool PageModeView::recordDestination(int page) {
    if (destinationDone_) return false;
    // Still held by the user, or not moved off the page the scroll began on.
    if (gate_->dragging() || page == stepOrigin_) return false;
    QList<int> targets{page};
    if (spread() && page < kPageModeViewWarmPages) targets.append(page + 1);
    switch (rasters_->step(targets)) {
    case MushafRasterStep::settled:
        destinationDone_ = true;
        return false;
    case MushafRasterStep::recorded:
        destinationDone_ = true;
        return true;
    case MushafRasterStep::deferred:
        return false;
    }
    return false;
}

}  // namespace app
