#include "app/presentation/mushaf/widgets/mushaf_page.widget.h"

#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/data/services/quran.service.h"
#include "app/infrastructure/widgets/layout_verbs.h"
#include "app/presentation/mushaf/widgets/mushaf_frame_views.h"
#include "app/presentation/mushaf/widgets/mushaf_glyph_cache.h"
#include "app/presentation/mushaf/widgets/mushaf_page_frame.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_sprite_cache.h"
#include "app/infrastructure/theme/app_theme.h"
#include "platform/registry/registry.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <optional>

namespace app {

namespace {

// A target not ready yet (its model or its shaping still coming) is tried again this often, this
// many times, before idle recording gives up on the page.
constexpr int kIdleRetryMs = 60;
constexpr int kIdleRetries = 20;

// The page's own header and footer bands (the frame painter lays them out).
constexpr double kHeaderHeight = 30;
constexpr double kFooterHeight = 52;

// A first paint draws its lines' text on threads from this many lines.
constexpr int kParallelLinesFrom = 4;

// Counted for paintsWithPaperInBands (UI thread only).
qint64 paperBandPaints = 0;

// A page's paper filled a band of rows at a time, each just before the first line that draws on
// it, so that the line's bitmaps are copied onto rows still in the cache instead of rows filled a
// whole page earlier. The rows are the same as one fill's: each is filled once, before anything
// else is drawn on it. The header's band (down to the first line's end) and the footer's (up from
// the last line's start) come first; then, before each line, the rows down to the next line's end,
// which is as far as a line's ink reaches. Whole device rows only: elsewhere, one fill.
class PaperBands {
public:
    static std::optional<PaperBands> plan(const QPainter& p, const QWidget& paper, const MushafPageFrameLayout& frame,
                                          const QList<QRectF>& lines) {
        const QTransform t = p.deviceTransform();
        const double scale = t.m11();
        if (lines.size() < 2 || !mushafPlainDeviceScale(t) || scale != std::round(scale) || t.dx() != std::round(t.dx()) ||
            t.dy() != std::round(t.dy()))
            return std::nullopt;
        PaperBands b;
        b.world_ = p.worldTransform();
        b.width_ = paper.width();
        b.scale_ = scale;
        b.dy_ = t.dy();
        b.top_ = b.rowOf(0);
        b.bottom_ = b.rowOf(paper.height());
        b.gridTop_ = frame.grid.top();
        b.lines_ = lines;
        b.filled_ = std::clamp(b.rowOf(b.gridTop_ + lines.front().bottom()), b.top_, b.bottom_);
        b.footerFrom_ = std::clamp(b.rowOf(b.gridTop_ + lines.back().top()), b.filled_, b.bottom_);
        return b;
    }
    void fillEnds(QPainter& p, int page, const MushafPageTheme& theme) const {
        fill(p, page, theme, top_, filled_);
        fill(p, page, theme, footerFrom_, bottom_);
    }
    // Before the line in `slot` (grid coordinates) draws.
    void fillAhead(QPainter& p, int page, const MushafPageTheme& theme, const QRectF& slot) {
        const auto at = std::find(lines_.begin(), lines_.end(), slot);
        const QRectF& next = at != lines_.end() && at + 1 != lines_.end() ? *(at + 1) : slot;
        const int to = std::min(footerFrom_, rowOf(gridTop_ + std::max(next.bottom(), slot.bottom())));
        if (to <= filled_) return;
        fill(p, page, theme, filled_, to);
        filled_ = to;
    }
    void fillRest(QPainter& p, int page, const MushafPageTheme& theme) {
        fill(p, page, theme, filled_, footerFrom_);
        filled_ = footerFrom_;
    }

private:
    // The device row at a surface y, rounded up: a band ends past any part row its lines use.
    int rowOf(double y) const { return int(std::ceil(y * scale_ + dy_ - 1e-9)); }
    void fill(QPainter& p, int page, const MushafPageTheme& theme, int from, int to) const {
        if (to <= from) return;
        p.save();
        p.setWorldTransform(world_);
        fillMushafPageDecoration(p, QRectF(0, (from - dy_) / scale_, width_, (to - from) / scale_), page, theme, width_);
        p.restore();
    }
    QTransform world_;
    double width_ = 0, scale_ = 1, dy_ = 0, gridTop_ = 0;
    int top_ = 0, bottom_ = 0, filled_ = 0, footerFrom_ = 0;
    QList<QRectF> lines_;
};

}  // namespace

// The width-fitted page inside its scroll view: header, grid and footer at their natural height.
class MushafPageColumn : public QWidget {
public:
    explicit MushafPageColumn(MushafPageWidget* page) : QWidget(nullptr), page_(page) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return page_->columnHeightFor(width); }
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        page_->paintPage(p, event->rect());
    }

private:
    MushafPageWidget* page_;
};

MushafPageWidget::MushafPageWidget(int page, MushafOverlayInputs* inputs, Options options, QWidget* parent)
    : QWidget(parent), page_(page), inputs_(inputs), options_(std::move(options)) {
    auto& registry = platform::Registry::instance();
    pages_ = registry.tryFind<MushafPageService>();
    fonts_ = registry.tryFind<MushafFontService>();
    config_ = registry.tryFind<MushafColorConfigService>();
    clock_ = new MushafFadeClock(this);
    // The app's reduce-motion setting snaps every highlight, as the option does.
    connect(&AppTheme::instance().reduceMotion, &platform::RxBase::changed, this, [this] {
        if (overlay_) overlay_->setAnimate(animates());
    });
    if (options_.scrollable) {
        scroll_ = plainScrollArea(this);
        scroll_->setAutoFillBackground(false);
        column_ = new MushafPageColumn(this);
        scroll_->setWidget(column_);
        scroll_->hide();  // until a model is bound; the placeholder shows meanwhile
        // Each frame of the chrome's slide moves only the page in view; the others are placed
        // when they show.
        connect(&mushafChromeShown(), &platform::RxBase::changed, this, [this] {
            if (isVisible()) placeScroll(true);
        });
    }
    if (options_.khatmaButton)
        if (auto* quran = registry.tryFind<QuranService>())
            khatma_ = new MushafKhatmaButton(page_, MushafPageTheme{mushafDefaultPreset(MushafBrightness::light)}, quran,
                                             surface());
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (options_.scrollActive)
        connect(options_.scrollActive, &platform::RxBase::changed, this, qOverload<>(&QWidget::update));
    if (options_.rasterCache)
        connect(&options_.rasterCache->generation, &platform::RxBase::changed, this, qOverload<>(&QWidget::update));
    idleTimer_ = new QTimer(this);
    idleTimer_->setSingleShot(true);
    connect(idleTimer_, &QTimer::timeout, this, &MushafPageWidget::stepIdleRasters);
    prepTimer_ = new QTimer(this);
    prepTimer_->setSingleShot(true);
    connect(prepTimer_, &QTimer::timeout, this, &MushafPageWidget::stepNeighbours);
    attach();
    refresh();
}

MushafPageWidget::~MushafPageWidget() {
    stopNeighbours();
    while (!prep_.held.empty()) releaseNeighbour(prep_.held.back().page);
    detach();
    overlay_.reset();
}

void MushafPageWidget::attach() {
    if (pages_) {
        auto& notifier = pages_->notifier(page_);
        pageConnections_.push_back(connect(&notifier, &platform::RxBase::changed, this, [this] {
            syncModel();
            refresh();
        }));
        pages_->watch(page_);
    }
    if (fonts_) {
        auto& ready = fonts_->readiness(page_);
        pageConnections_.push_back(connect(&ready, &platform::RxBase::changed, this, [this, &ready] {
            // The service keeps only a few fonts: one let go while shown is loaded again.
            if (!ready.peek()) fonts_->ensureLoaded(page_);
            syncModel();
            refresh();
        }));
        if (!ready.peek()) fonts_->ensureLoaded(page_);
    }
    syncModel();
}

void MushafPageWidget::detach() {
    for (auto& c : pageConnections_) disconnect(c);
    pageConnections_.clear();
    if (pages_) pages_->unwatch(page_);
    releaseLayouts();
}

void MushafPageWidget::setPage(int page) {
    if (page == page_) return;
    detach();
    overlay_.reset();
    forward_ = page > page_;
    turnLanded_ = true;
    idleTimer_->stop();
    stopNeighbours();
    page_ = page;
    if (khatma_) {
        auto* quran = platform::Registry::instance().tryFind<QuranService>();
        delete khatma_;
        khatma_ = quran ? new MushafKhatmaButton(page_, MushafPageTheme{mushafDefaultPreset(MushafBrightness::light)}, quran,
                                                 surface())
                        : nullptr;
    }
    prepareLineThreads();
    attach();
    if (scroll_) scroll_->verticalScrollBar()->setValue(0);
    refresh();
}

// Where the new page's glyphs will be small enough for Qt to draw (judged by the last page's
// scale, which pages share within a few percent), the line threads make their fonts of its file
// while this thread shapes it.
void MushafPageWidget::prepareLineThreads() {
    if (!parallelLineText() || !fonts_ || !fonts_->isReady(page_)) return;
    const auto fit = std::find_if(lineFits_.begin(), lineFits_.end(), [](const auto& f) { return f.has_value(); });
    if (fit == lineFits_.end()) return;
    const double glyphPixels = (*fit)->scale * MushafFontService::kReferenceSize * devicePixelRatioF();
    if (glyphPixels >= MushafGlyphCache::kQtCachedGlyphLimit) return;
    prepareMushafLineThreads(fonts_->fontBytesOfFamily(MushafFontService::familyFor(page_)));
}

void MushafPageWidget::setReduceMotion(bool reduce) {
    options_.reduceMotion = reduce;
    if (overlay_) overlay_->setAnimate(animates());
}

void MushafPageWidget::releaseLayouts() {
    for (auto& c : lineConnections_) disconnect(c);
    lineConnections_.clear();
    painters_.clear();
    if (model_) MushafLayoutCache::instance().release(model_);
    model_.reset();
    layouts_ = nullptr;
    heldLayouts_.clear();
    geometrySize_ = {};
}

void MushafPageWidget::syncModel() {
    const PageRenderModelPtr current = pages_ ? pages_->notifier(page_).peek() : nullptr;
    if (!current || (fonts_ && !fonts_->isReady(page_))) return;
    if (current != model_) {
        auto& cache = MushafLayoutCache::instance();
        heldLayouts_ = cache.layoutsFor(current);
        cache.retain(current);
        if (model_) cache.release(model_);
        model_ = current;
        layouts_ = &heldLayouts_;
        if (!overlay_) overlay_ = std::make_unique<MushafPageOverlayState>(animates(), clock_, inputs_, model_);
        else overlay_->rebindModel(model_);
        geometrySize_ = {};
    }
    overlay_->setAnimate(animates());
}

bool MushafPageWidget::animates() const {
    return !options_.reduceMotion && !AppTheme::instance().reduceMotion.peek();
}

QWidget* MushafPageWidget::surface() const {
    return column_ ? column_ : const_cast<MushafPageWidget*>(this);
}

QPoint MushafPageWidget::surfaceOffset() const {
    return column_ ? column_->mapTo(const_cast<MushafPageWidget*>(this), QPoint(0, 0)) : QPoint(0, 0);
}

MushafPageFrameLayout MushafPageWidget::frame() const {
    const QWidget* s = surface();
    return mushafPageFrameLayout(s->size(), mushafPageContentMargin(options_.scrollable, options_.sideInset));
}

MushafPageFrameLayout MushafPageWidget::frameRects() const {
    MushafPageFrameLayout f = frame();
    const QPointF d = surfaceOffset();
    f.header.translate(d);
    f.grid.translate(d);
    f.footer.translate(d);
    return f;
}

QRectF MushafPageWidget::gridRect() const { return frameRects().grid; }

// The grid of a width-fitted page is as tall as its lines at the inner width.
int MushafPageWidget::columnHeightFor(int width) const {
    if (!model_) return 0;
    const QMarginsF m = mushafPageContentMargin(true, options_.sideInset);
    const double gridWidth = std::max(width - m.left() - m.right(), 1.0);
    const MushafGridGeometry g = MushafGridGeometry::resolve(QSizeF(gridWidth, 0), {}, model_->lines.size(), true);
    return int(std::ceil(m.top() + kHeaderHeight + g.lineHeight * model_->lines.size() + kFooterHeight + m.bottom()));
}

void MushafPageWidget::refresh() {
    update();
    if (!column_) return;
    scroll_->setVisible(model_ != nullptr);
    resizeEvent(nullptr);
    // The column's own geometry request reaches the scroll view only while it is shown: one bound
    // while hidden left the column as tall as it was without a model, nothing, until a resize. So a
    // hidden view whose column is off its height asks its scroll area directly, once the current
    // event is done; the column's own resize refreshes it again, so only a wrong height asks.
    const bool offHeight = column_->hasHeightForWidth() && column_->width() > 0 &&
                           column_->height() != column_->heightForWidth(column_->width());
    if (scroll_->isVisible() || !offHeight) column_->updateGeometry();
    else QCoreApplication::postEvent(scroll_, new QEvent(QEvent::LayoutRequest));
    column_->update();
}

void MushafPageWidget::rebuildGeometry() {
    const QRectF grid = frame().grid;
    if (!model_ || geometrySize_ == grid.size()) return;
    geometrySize_ = grid.size();
    const MushafGridGeometry g = MushafGridGeometry::resolve(grid.size(), heldLayouts_, model_->lines.size(),
                                                             options_.scrollable);
    lineRects_ = g.lineRects;
    lineFits_ = g.fits;
    for (auto& c : lineConnections_) disconnect(c);
    lineConnections_.clear();
    painters_.clear();
    const MushafOverlayPalette palette = mushafOverlayPalette();
    const MushafDigitStyle digits = config_ ? config_->digitStyle() : MushafDigitStyle{};
    painters_.resize(model_->lines.size());
    for (int i = 0; i < model_->lines.size(); ++i) {
        auto it = heldLayouts_.find(i);
        if (it == heldLayouts_.end() || !lineFits_[i]) continue;
        auto& notifier = overlay_->lineListenable(i);
        painters_[i] = std::make_unique<MushafLinePainter>(model_->theme.preset.ayahMarkFill(), digits, *lineFits_[i],
                                                           it->second, &notifier, model_->theme.preset.background(),
                                                           palette);
        painters_[i]->setCachesText(true);
        // Only the line whose overlay changed repaints.
        lineConnections_.push_back(connect(&notifier, &platform::RxBase::changed, this, [this, i] {
            turnLanded_ = false;
            if (i < lineRects_.size()) surface()->update(lineRects_[i].translated(frame().grid.topLeft()).toAlignedRect());
        }));
    }
    if (options_.rasterCache) {
        if (options_.scrollable) {
            options_.rasterCache->standDown();
        } else {
            MushafRasterEnvironment env;
            env.size = grid.size();
            env.devicePixelRatio = devicePixelRatioF();
            env.palette = palette;
            env.digitStyle = digits;
            env.notedVerses = inputs_ ? &inputs_->notedVerses : nullptr;
            options_.rasterCache->observeEnvironment(env);
        }
    }
}

// The grid is laid out again at the next paint when its size differs.
void MushafPageWidget::resizeEvent(QResizeEvent*) { placeScroll(false); }

void MushafPageWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeScroll(false);
}

void MushafPageWidget::placeScroll(bool holdLines) {
    // A width-fitted page scrolls between the chrome's rows; the paper runs on under them. As the
    // rows slide the view follows them with the lines held where they are; a page read at its
    // start or its end stays there, its header or last line moving with the rows.
    if (!scroll_) return;
    const MushafWindowPadding room = mushafWindowPadding();
    const double shown = std::clamp(mushafChromeShown().peek(), 0.0, 1.0);
    const QRect to = rect().adjusted(0, int(std::ceil(room.top * shown)), 0, -int(std::ceil(room.bottom * shown)));
    if (to == scroll_->geometry()) return;
    QScrollBar* bar = scroll_->verticalScrollBar();
    const bool atStart = bar->value() == bar->minimum();
    const bool atEnd = !atStart && bar->value() == bar->maximum();
    const int held = bar->value() + (to.top() - scroll_->geometry().top());
    scroll_->setGeometry(to);
    if (!holdLines || atStart) return;
    bar->setValue(atEnd ? bar->maximum() : held);
}

bool MushafPageWidget::rasterQuiet() const {
    if (clock_->isRunning()) return false;
    return overlay_ ? overlay_->hasNoLiveHighlight() : false;
}

QString MushafPageWidget::nameFor(int surah) const {
    const auto& chapters = pages_ ? pages_->cachedChapters() : std::nullopt;
    if (chapters && surah >= 1 && chapters->size() >= surah) return (*chapters)[surah - 1].name;
    return QString::number(surah);
}

void MushafPageWidget::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    lastPaintUsedRaster_ = false;
    // A bound model carries its shaped lines and their font, even while the service reloads it.
    // A fitted page fills its paper once its lines are on their threads.
    if (model_ && !column_) {
        paintPage(p, event->rect());
        return;
    }
    const MushafPageTheme theme = model_ ? model_->theme
                                         : (config_ ? config_->pageTheme()
                                                    : MushafPageTheme{mushafDefaultPreset(MushafBrightness::light)});
    fillMushafPageDecoration(p, rect(), page_, theme, width());
    if (!model_) {
        paintMushafPagePlaceholder(p, QRectF(rect()).marginsRemoved(mushafPageContentMargin(options_.scrollable, options_.sideInset)), theme);
        return;
    }
    // A width-fitted page paints on its scrolled column.
}

void MushafPageWidget::paintPage(QPainter& p, const QRect& dirty) {
    const MushafPageTheme theme = model_->theme;
    rebuildGeometry();
    const MushafPageFrameLayout frame = this->frame();
    p.save();
    p.translate(frame.grid.topLeft());
    const QTransform gridPlacement = p.deviceTransform();
    p.restore();
    // A width-fitted page has no cached picture: its cache stood down.
    const bool moving = !column_ && options_.scrollActive && options_.scrollActive->peek();
    const bool landed = !column_ && turnLanded_ && options_.idleRasters;
    const MushafPageRaster* raster = nullptr;
    if ((moving || landed) && options_.rasterCache && rasterQuiet()) {
        raster = options_.rasterCache->lookup(page_);
        const NotedVerses noted = inputs_ ? inputs_->notedVerses.peek() : NotedVerses{};
        if (raster && !raster->matches(config_ ? config_->digitStyle() : MushafDigitStyle{}, model_,
                                       mushafOverlayPalette().notedBand, noted, frame.grid.size(), devicePixelRatioF()))
            raster = nullptr;
    }
    // The lines' text is drawn on the line threads while this thread paints the frame.
    std::optional<MushafLineTextBatch> text;
    if (!raster)
        if (auto jobs = missingLineText(p, dirty, frame.grid.topLeft()); !jobs.empty())
            text.emplace(std::move(jobs), fonts_->fontBytesOfFamily(model_->fontFamily), kParallelLinesFrom);
    // The paper under everything, drawn while the line threads start on the text: all of it
    // first, or in bands of rows just ahead of the lines that draw on them (see PaperBands).
    const QWidget* paper = surface();
    std::optional<PaperBands> bands;
    if (!raster && !column_ && paperInBands()) bands = PaperBands::plan(p, *paper, frame, lineRects_);
    if (bands) ++paperBandPaints;
    if (bands) bands->fillEnds(p, page_, theme);
    else fillMushafPageDecoration(p, paper->rect(), page_, theme, paper->width());
    const QString label = pages_ && pages_->cachedChapters() && pages_->cachedChapters()->size() >= model_->surah
                              ? QString::fromUtf8("سورة ") + nameFor(model_->surah)
                              : QString();
    const double reserve = khatma_ ? 2 + MushafKhatmaButton::kSide : 0;
    paintMushafPageHeader(p, frame.header, label, model_->juz, theme, reserve);
    if (khatma_) {
        const double end = mushafPageHeaderLabelEnd(frame.header, label, model_->juz, reserve);
        khatma_->move(qRound(end - 2 - MushafKhatmaButton::kSide),
                      qRound(frame.header.center().y() - MushafKhatmaButton::kSide / 2.0));
        khatma_->setTheme(theme);
        khatma_->show();
    }
    paintMushafPageFooter(p, frame.footer, page_, theme);

    p.save();
    p.translate(frame.grid.topLeft());
    if (raster) {
        p.drawImage(QRectF(QPointF(0, 0), frame.grid.size()), raster->image);
        lastPaintUsedRaster_ = true;
        p.restore();
        scheduleIdleRasters();
        scheduleNeighbours(gridPlacement, frame.grid.size());
        return;
    }
    turnLanded_ = false;
    if (text) prepareLineOrnaments(gridPlacement, dirty, frame.grid.topLeft(), *text);
    const auto& chapters = pages_ ? pages_->cachedChapters() : std::nullopt;
    paintMushafLines(
        p, *model_, lineRects_, chapters ? &*chapters : nullptr,
        [&](QPainter& q, int i) {
            if (i >= static_cast<int>(painters_.size()) || !painters_[i]) return;
            // Its text may still be drawing on a thread: this thread draws other lines meanwhile.
            if (text) text->awaitLine(painters_[i].get());
            painters_[i]->paint(q);
        },
        // A highlight repaints its own lines only.
        [&](const QRectF& slot) {
            if (bands) bands->fillAhead(p, page_, theme, slot);
            return dirty.intersects(slot.translated(frame.grid.topLeft()).toAlignedRect());
        });
    if (bands) bands->fillRest(p, page_, theme);
    if (text) text->join();
    p.restore();
    scheduleIdleRasters();
    scheduleNeighbours(gridPlacement, frame.grid.size());
}

bool& MushafPageWidget::parallelLineText() {
    static bool parallel = true;
    return parallel;
}

bool& MushafPageWidget::paperInBands() {
    static bool bands = true;
    return bands;
}

qint64 MushafPageWidget::paintsWithPaperInBands() { return paperBandPaints; }

// A page not shown before has no line bitmaps yet, and filling its glyphs is most of its first
// paint. The lines are drawn on a few threads, each with a font of its own made from the page's
// file (a font must not be shared between threads), and kept as if this paint had drawn them.
std::vector<std::pair<MushafLinePainter*, LineTextJob>> MushafPageWidget::missingLineText(QPainter& p, const QRect& dirty,
                                                                                         QPointF gridOrigin) {
    std::vector<std::pair<MushafLinePainter*, LineTextJob>> jobs;
    if (!parallelLineText() || !fonts_ || !model_) return jobs;
    p.save();
    p.translate(gridOrigin);
    forDirtyLines(p, dirty, gridOrigin, [&](MushafLinePainter& line) {
        if (std::optional<LineTextJob> job = line.textJob(p)) {
            job->ornaments = line.ornamentJobs(p);
            jobs.emplace_back(&line, std::move(*job));
        }
    });
    p.restore();
    return jobs;
}

// Each line painter whose slot the dirty rectangle meets, the painter moved to its slot.
void MushafPageWidget::forDirtyLines(QPainter& p, const QRect& dirty, QPointF gridOrigin,
                                     const std::function<void(MushafLinePainter&)>& f) {
    for (int i = 0; i < model_->lines.size() && i < static_cast<int>(painters_.size()); ++i) {
        const QRectF slot = lineRects_.value(i);
        if (!painters_[i] || !dirty.intersects(slot.translated(gridOrigin).toAlignedRect())) continue;
        p.save();
        p.translate(slot.topLeft());
        f(*painters_[i]);
        p.restore();
    }
}

// The coins of the lines to paint that the batch does not draw, made while the threads draw the
// text: placed as the paint will place them, on a painter that keeps nothing.
void MushafPageWidget::prepareLineOrnaments(const QTransform& gridPlacement, const QRect& dirty, QPointF gridOrigin,
                                            const MushafLineTextBatch& batch) {
    QImage nowhere(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter q(&nowhere);
    q.setRenderHint(QPainter::Antialiasing);
    q.setWorldTransform(gridPlacement);
    forDirtyLines(q, dirty, gridOrigin, [&](MushafLinePainter& line) {
        if (!batch.takes(&line)) line.prepareOrnaments(q);
    });
}

void MushafPageWidget::scheduleIdleRasters() {
    if (!options_.idleRasters || !options_.rasterCache || options_.scrollable) return;
    if (idleSettledPage_ == page_ || idleTimer_->isActive()) return;
    idleTargets_ = mushafRasterTargets(forward_, page_, false);
    idleRetries_ = kIdleRetries;
    idleTimer_->start(0);
}

// One page per turn of the event loop, after the events already waiting.
void MushafPageWidget::stepIdleRasters() {
    if (!options_.rasterCache) return;
    const MushafRasterStep step = options_.rasterCache->step(idleTargets_);
    if (step == MushafRasterStep::recorded) {
        idleTimer_->start(0);
    } else if (step == MushafRasterStep::deferred && idleRetries_-- > 0) {
        // Shape the targets whose models are in, so that the next try can record them.
        for (int target : idleTargets_)
            if (const PageRenderModelPtr model = pages_ ? pages_->notifier(target).peek() : nullptr)
                MushafLayoutCache::instance().warmPage(model);
        idleTimer_->start(kIdleRetryMs);
    } else {
        idleSettledPage_ = page_;
    }
}

std::optional<MushafWordHit> MushafPageWidget::hitTestWord(QPointF point) const {
    if (!model_ || !layouts_ || lineRects_.isEmpty()) return std::nullopt;
    const QPointF p = point - surfaceOffset() - frame().grid.topLeft();
    for (int i = 0; i < lineRects_.size(); ++i) {
        if (!lineFits_.value(i)) continue;
        const QRectF& r = lineRects_[i];
        if (!(r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom())) continue;
        auto it = heldLayouts_.find(i);
        if (it == heldLayouts_.end()) continue;
        const LineFit& fit = *lineFits_[i];
        const QPointF q = fit.toLayout(p - r.topLeft());
        const auto run = it->second->runIndexAt(q, 8 / fit.scale);
        if (!run) return std::nullopt;
        return MushafWordHit{model_->lines[i].runs[*run]};
    }
    return std::nullopt;
}

bool MushafPageWidget::labelAt(QPointF point) const {
    if (!options_.onLabelTap) return false;
    const MushafPageFrameLayout f = frameRects();
    return mushafPageNumberBox(f.footer, page_).contains(point) || f.header.contains(point);
}

void MushafPageWidget::mousePressEvent(QMouseEvent* event) {
    if (labelAt(event->position())) {
        options_.onLabelTap();
        return;
    }
    QWidget::mousePressEvent(event);
}

}  // namespace app
