// The page view's neighbour preparation: once a page has painted, the pages a reader turns to
// next have their models and fonts loaded, their lines shaped in slices of the event loop, and
// their line bitmaps drawn on the line threads at the placement the page's own lines were drawn
// at. A turn to one then copies its lines instead of filling some hundred glyph outlines. The
// round ends when those pages are ready: an idle page does no more work. A turn or a jump drops
// the work still under way and lets go of the pages the new one does not neighbour; so does a
// page the pager moves out of sight.

#include "app/presentation/mushaf/widgets/mushaf_page.widget.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/presentation/mushaf/widgets/mushaf_sprite_cache.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace app {

namespace {

// A shaping slice gives the event loop back after this long.
constexpr qint64 kShapeSliceNs = 2'000'000;

}  // namespace

QList<int> MushafPageWidget::preparedNeighbours() const {
    QList<int> out;
    for (const HeldNeighbour& h : prep_.held)
        if (h.ready) out.append(h.page);
    return out;
}

void MushafPageWidget::scheduleNeighbours(const QTransform& gridPlacement, QSizeF gridSize) {
    const int step = options_.neighbourStep;
    if (step <= 0 || column_ || !pages_ || !fonts_ || !mushafPlainDeviceScale(gridPlacement)) return;
    // Pages slide past during a drag: the page it settles on prepares.
    if (options_.scrollActive && options_.scrollActive->peek()) return;
    if (prep_.page == page_ && prep_.placement == gridPlacement && prep_.gridSize == gridSize) return;
    stopNeighbours();
    if (prep_.placement != gridPlacement || prep_.gridSize != gridSize)
        while (!prep_.held.empty()) releaseNeighbour(prep_.held.back().page);
    prep_.page = page_;
    prep_.placement = gridPlacement;
    prep_.gridSize = gridSize;
    const QList<int> raw = forward_ ? QList<int>{page_ + step, page_ - step, page_ + 2 * step}
                                    : QList<int>{page_ - step, page_ + step, page_ - 2 * step};
    QList<int> targets;
    for (int t : raw)
        if (quran::isPage(t)) targets.append(t);
    std::vector<int> stale;
    for (const HeldNeighbour& h : prep_.held)
        if (!targets.contains(h.page)) stale.push_back(h.page);
    for (int page : stale) releaseNeighbour(page);
    for (int t : targets)
        if (!preparedNeighbours().contains(t)) prep_.queue.append(t);
    ++prep_.rounds;
    if (prep_.queue.isEmpty()) return;
    prep_.running = true;
    prep_.cancelled = std::make_shared<std::atomic<bool>>(false);
    prepTimer_->start(0);
}

void MushafPageWidget::stopNeighbours() {
    ++prep_.token;
    if (prep_.cancelled) prep_.cancelled->store(true);
    prep_.cancelled.reset();
    if (prepTimer_) prepTimer_->stop();
    prep_.queue.clear();
    // A page left half done holds nothing worth keeping.
    const auto half = std::find_if(prep_.held.begin(), prep_.held.end(),
                                   [&](const HeldNeighbour& h) { return h.page == prep_.current && !h.ready; });
    if (half != prep_.held.end()) releaseNeighbour(half->page);
    prep_.current = 0;
    prep_.running = false;
    // The next paint begins a new round, even on this same page.
    prep_.page = 0;
}

void MushafPageWidget::releaseNeighbour(int page) {
    const auto it =
        std::find_if(prep_.held.begin(), prep_.held.end(), [&](const HeldNeighbour& h) { return h.page == page; });
    if (it == prep_.held.end()) return;
    if (it->model) MushafLayoutCache::instance().release(it->model);
    if (pages_) pages_->unwatch(page);
    prep_.held.erase(it);
}

void MushafPageWidget::stepNeighbours() {
    if (!prep_.running) return;
    // A page the pager moved out of sight stops; the page now shown prepares its own.
    if (isVisible() && visibleRegion().isEmpty()) {
        stopNeighbours();
        return;
    }
    if (prep_.current == 0) {
        if (prep_.queue.isEmpty()) {
            prep_.running = false;
            prep_.cancelled.reset();
            return;
        }
        prep_.current = prep_.queue.takeFirst();
        loadNeighbour(prep_.current, prep_.token);
        return;
    }
    const auto it = std::find_if(prep_.held.begin(), prep_.held.end(),
                                 [&](const HeldNeighbour& h) { return h.page == prep_.current; });
    if (it == prep_.held.end()) {
        prep_.current = 0;
        prepTimer_->start(0);
        return;
    }
    // Shaping a page takes a few milliseconds: a slice a turn of the loop, so input waits for none.
    auto& cache = MushafLayoutCache::instance();
    QElapsedTimer slice;
    slice.start();
    while (cache.warmStep(it->model))
        if (slice.nsecsElapsed() > kShapeSliceNs) {
            prepTimer_->start(0);
            return;
        }
    drawNeighbourLines();
}

QCoro::Task<> MushafPageWidget::loadNeighbour(int page, int token) {
    QPointer<MushafPageWidget> self(this);
    PageRenderModelPtr model;
    try {
        if (!fonts_->isReady(page)) {
            auto loading = fonts_->ensureLoaded(page);
            co_await std::move(loading);
        }
        if (!self || self->prep_.token != token) co_return;
        model = pages_->notifier(page).peek();
        if (!model) {
            auto getting = pages_->getPage(page);
            model = co_await std::move(getting);
        }
    } catch (const std::exception& e) {
        // A neighbour that cannot load is left for its own view to show its failure.
        qDebug().noquote() << "MushafPageWidget: neighbour page " + QString::number(page) + " not prepared:" << e.what();
        model.reset();
    }
    if (!self || self->prep_.token != token) co_return;
    if (model && fonts_->isReady(page)) {
        auto it = std::find_if(prep_.held.begin(), prep_.held.end(), [&](const HeldNeighbour& h) { return h.page == page; });
        if (it != prep_.held.end() && it->model != model) {
            releaseNeighbour(page);
            it = prep_.held.end();
        }
        if (it == prep_.held.end()) {
            MushafLayoutCache::instance().retain(model);
            pages_->watch(page);
            prep_.held.push_back(HeldNeighbour{page, model, false, 0});
        }
    } else {
        prep_.current = 0;
    }
    prepTimer_->start(0);
}

void MushafPageWidget::drawNeighbourLines() {
    const int target = prep_.current;
    const auto it =
        std::find_if(prep_.held.begin(), prep_.held.end(), [&](const HeldNeighbour& h) { return h.page == target; });
    const PageRenderModelPtr model = it->model;
    const LineLayouts& layouts = MushafLayoutCache::instance().layoutsFor(model);
    const MushafGridGeometry g = MushafGridGeometry::resolve(prep_.gridSize, layouts, model->lines.size(), false);
    // A painter placed as this page's paint placed its grid: the neighbour's lines key alike.
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&device);
    p.setWorldTransform(prep_.placement);
    std::vector<std::pair<LineLayoutPtr, LineTextJob>> jobs;
    qint64 bytes = 0;
    for (int i = 0; i < model->lines.size() && i < g.lineRects.size(); ++i) {
        const auto line = layouts.find(i);
        if (line == layouts.end() || !g.fits.value(i)) continue;
        MushafLinePainter painter({}, {}, *g.fits[i], line->second, nullptr, {}, {});
        painter.setCachesText(true);
        p.save();
        p.translate(g.lineRects[i].topLeft());
        if (std::optional<LineTextJob> job = painter.textJob(p, true)) {
            bytes += qint64(job->size.width()) * job->size.height() * 4;
            jobs.emplace_back(line->second, std::move(*job));
        }
        p.restore();
    }
    p.end();
    // The shown page's lines, and those of the neighbours ready before, stay within the store's
    // budget: the round ends before a neighbour would push them out.
    qint64 ready = 0, largest = bytes;
    for (const HeldNeighbour& h : prep_.held) {
        if (h.ready) ready += h.bytes;
        largest = std::max(largest, h.bytes);
    }
    if (ready + bytes + largest > MushafLinePainter::kTextBitmapBudget) {
        releaseNeighbour(target);
        prep_.queue.clear();
        prep_.current = 0;
        prepTimer_->start(0);
        return;
    }
    it->bytes = bytes;
    const QByteArray fontBytes = fonts_->fontBytesOfFamily(model->fontFamily);
    if (jobs.empty() || fontBytes.isEmpty()) {
        // Every line was at hand already, or the font went: nothing to draw either way.
        it->ready = jobs.empty();
        prep_.current = 0;
        prepTimer_->start(0);
        return;
    }
    const int token = prep_.token;
    drawMushafLineTextsLater(
        std::move(jobs), fontBytes, this,
        [this, token, target] {
            if (prep_.token != token) return;
            for (HeldNeighbour& h : prep_.held)
                if (h.page == target) h.ready = true;
            prep_.current = 0;
            prepTimer_->start(0);
        },
        prep_.cancelled);
}

}  // namespace app
