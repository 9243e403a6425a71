/*
 * Paints mushaf pages and keeps finished line grids as images. paintMushafPage lays decoration,
 * header, line grid and footer on one painter; the grid goes through paintMushafLines, which
 * places each line and hands ayah lines back to a callback. MushafPageRasterCache runs the same
 * grid painter into an image per page, so a raster holds the grid alone. It needs
 * observeEnvironment first, then repeated calls of step, which records at most one page per call;
 * lookup hands out what is held.
 */
#include "app/presentation/mushaf/widgets/mushaf_grid.painter.h"

#include "app/data/models/quran/quran_facts.h"
#include "app/infrastructure/utils/app_utils.h"

#include <QDebug>
#include <QPainter>

#include <cmath>

namespace app {

// Surah numbers start at 1 and the list at 0, so surah 114 needs 114 entries and reads index 113.
// The result points into the caller's list and lives no longer than that entry; null stands for no
// list, no number or a number out of range.
const QuranSurah* mushafChapterFor(const QList<QuranSurah>* chapters, std::optional<int> surah) {
    if (!chapters || !surah || *surah < 1 || chapters->size() < *surah) return nullptr;
    return &(*chapters)[*surah - 1];
}

// Stops at the shorter of the two lists. An empty `wanted` paints every line. Each line is drawn
// between save and restore with the slot's corner as origin, so the ayah callback may change the
// painter freely.
void paintMushafLines(QPainter& painter, const PageRenderModel& model, const QList<QRectF>& lineRects,
                      const QList<QuranSurah>* chapters, const std::function<void(QPainter&, int)>& ayah,
                      const std::function<bool(const QRectF&)>& wanted) {
    for (int i = 0; i < model.lines.size() && i < lineRects.size(); ++i) {
        const LineRenderModel& line = model.lines[i];
        const QRectF slot = lineRects[i];
        if (wanted && !wanted(slot)) continue;
        painter.save();
        painter.translate(slot.topLeft());
        if (line.type == MushafLineType::ayah) {
            ayah(painter, i);
        } else if (line.type == MushafLineType::basmallah) {
            paintMushafBasmallah(painter, slot.size(), model.theme);
        } else {
            // The header band leaves 12% of the slot free above and below: a slot 100 high gives m
            // = 12 and a band of 76.
            const double m = 0.12 * slot.height();
            const QSizeF band(slot.width(), slot.height() - 2 * m);
            if (band.height() > 0) {
                painter.translate(0, m);
                const QuranSurah* chapter = mushafChapterFor(chapters, line.surahNumber);
                const QString ligature = chapter ? chapter->ligature.trimmed() : QString();
                // Without a chapter the surah's number stands in for its name, and an empty string
                // when the line has no number either.
                const QString name = chapter ? chapter->name
                                             : (line.surahNumber ? QString::number(*line.surahNumber) : QString());
                paintMushafSurahHeader(painter, band, ligature, name, model.theme);
            }
        }
        painter.restore();
    }
}

void paintMushafGrid(QPainter& painter, const QList<QuranSurah>* chapters, const MushafDigitStyle& digitStyle,
                     const LineLayouts& layouts, const PageRenderModel& model, const NotedVerses& noted,
                     const MushafOverlayPalette& palette, QSizeF size) {
    const MushafGridGeometry g = MushafGridGeometry::resolve(size, layouts, model.lines.size(), false);
    paintMushafLines(painter, model, g.lineRects, chapters, [&](QPainter& p, int i) {
        auto it = layouts.find(i);
        // A line without a layout or a fit stays blank; the other lines are still painted.
        if (it == layouts.end() || !g.fits.value(i)) return;
        LineOverlay overlay;
        // The overlay gets only the noted verses that have a run on this line, not the whole set.
        if (noted && !noted->isEmpty())
            for (const WordRun& run : model.lines[i].runs)
                if (noted->contains(run.verseKey)) overlay.notedVerses.insert(run.verseKey);
        MushafLinePainter linePainter(model.theme.preset.ayahMarkFill(), digitStyle, *g.fits[i], it->second, nullptr,
                                      model.theme.preset.background(), palette);
        linePainter.setCachesSmallText(true);
        linePainter.paint(p, overlay);
    });
}

// The grid takes what the fixed header (30) and footer (52) leave. A size of 400 by 800 with no
// margin puts the grid from y = 30 to y = 748.
MushafPageFrameLayout mushafPageFrameLayout(QSizeF size, QMarginsF margin) {
    const QRectF content = QRectF(QPointF(0, 0), size).marginsRemoved(margin);
    MushafPageFrameLayout l;
    l.header = QRectF(content.left(), content.top(), content.width(), 30);
    l.footer = QRectF(content.left(), content.bottom() - 52, content.width(), 52);
    l.grid = QRectF(QPointF(content.left(), l.header.bottom()), QPointF(content.right(), l.footer.top()));
    return l;
}

void paintMushafPage(QPainter& painter, QSizeF size, const PageRenderModel& model, const LineLayouts& layouts,
                     const QList<QuranSurah>* chapters, const MushafDigitStyle& digitStyle,
                     const MushafOverlayPalette& palette, const NotedVerses& noted) {
    // The decoration covers the whole page, so it has to come before everything drawn on top of
    // it.
    fillMushafPageDecoration(painter, QRectF(QPointF(0, 0), size), model.page, model.theme, size.width());
    const MushafPageFrameLayout l = mushafPageFrameLayout(size);
    const QuranSurah* chapter = mushafChapterFor(chapters, model.surah);
    const QString label = chapter ? QString::fromUtf8("سورة ") + chapter->name : QString();
    paintMushafPageHeader(painter, l.header, label, model.juz, model.theme);
    painter.save();
    painter.translate(l.grid.topLeft());
    paintMushafGrid(painter, chapters, digitStyle, layouts, model, noted, palette, l.grid.size());
    painter.restore();
    paintMushafPageFooter(painter, l.footer, model.page, model.theme);
}

bool MushafPageRaster::matches(const MushafDigitStyle& style, const PageRenderModelPtr& m, const QColor& noted,
                               const NotedVerses& set, QSizeF s, double dpr) const {
    if (model != m || size != s || devicePixelRatio != dpr || !(digitStyle == style) || notedVerses != set)
        return false;
    // The colour of noted verses counts only when there are some, so changing it does not discard
    // rasters without notes.
    if (set && !set->isEmpty() && notedColour != noted) return false;
    return true;
}

// The order is a priority, since step takes only as many from the front as fit. Pages ahead in the
// reading direction come before those behind: forward from 10 gives 10, 11, 12, 9. In a spread p
// and p + 1 both lead, whichever the direction.
QList<int> mushafRasterTargets(bool forward, int p, bool spread) {
    QList<int> raw;
    if (!spread) raw = forward ? QList<int>{p, p + 1, p + 2, p - 1} : QList<int>{p, p - 1, p - 2, p + 1};
    else raw = forward ? QList<int>{p, p + 1, p + 2, p + 3, p - 2, p - 1} : QList<int>{p, p + 1, p - 2, p - 1, p + 2, p + 3};
    QList<int> out;
    for (int x : raw)
        if (quran::isPage(x)) out.append(x);
    return out;
}

MushafPageRasterCache::MushafPageRasterCache(ModelLookup models, ChaptersLookup chapters)
    : models_(std::move(models)), chapters_(std::move(chapters)) {}

MushafPageRasterCache::~MushafPageRasterCache() { rasters_.clear(); }

// Must round as record does, at four bytes a pixel: 400 by 800 at ratio 2 is 1600 * 800 * 4 =
// 5,120,000 bytes.
qint64 MushafPageRasterCache::bytesPerPage(const std::optional<MushafRasterEnvironment>& env) {
    if (!env) return 0;
    return static_cast<qint64>(std::lround(env->size.width() * env->devicePixelRatio)) *
           static_cast<qint64>(std::lround(env->size.height() * env->devicePixelRatio)) * 4;
}

qint64 MushafPageRasterCache::budgetFor(qint64 ceiling, const std::optional<MushafRasterEnvironment>& env, int pages) {
    const qint64 per = bytesPerPage(env);
    if (!env || per <= 0) return kFloor;
    // The upper bound is raised to kFloor because std::clamp is undefined when its bounds cross; a
    // ceiling below the floor therefore yields the floor.
    return std::clamp(pages * per, kFloor, std::max(kFloor, ceiling));
}

// Between 1 and 8 pages, so one target is taken even when a page exceeds the budget. At 5,120,000
// bytes a page, a budget of 20,000,000 gives 3.
int MushafPageRasterCache::capacity() const {
    const qint64 per = bytesPerPage(environment_);
    if (per < 1) return 8;
    return static_cast<int>(std::clamp<qint64>(maxBytes() / per, 1, 8));
}

qint64 MushafPageRasterCache::heldBytes() const {
    qint64 sum = 0;
    for (const auto& [page, r] : rasters_) sum += static_cast<qint64>(r.image.width()) * r.image.height() * 4;
    return sum;
}

// Only a change of metrics drops the rasters at once. After other changes they stay until step
// finds that they no longer match and records them again.
void MushafPageRasterCache::observeEnvironment(const MushafRasterEnvironment& environment) {
    const bool reset = environment_ && !environment_->sameMetricsAs(environment);
    environment_ = environment;
    if (reset) {
        pages_ = 0;
        evictAll();
    }
}

void MushafPageRasterCache::standDown() {
    if (!environment_ && rasters_.empty()) return;
    environment_.reset();
    pages_ = 0;
    evictAll();
}

void MushafPageRasterCache::evictAll() { rasters_.clear(); }

// Final: from here step reports settled and store drops what it is given.
void MushafPageRasterCache::dispose() {
    disposed_ = true;
    evictAll();
}

// A hit also makes the page recently used, which shields it from eviction. The pointer is into the
// cache, so do not keep it across step or evictAll.
const MushafPageRaster* MushafPageRasterCache::lookup(int page) {
    if (!rasters_.promote(page)) return nullptr;
    return rasters_.find(page);
}

// Recorded means one raster was stored and more may be due; deferred means a target still waits
// for something; settled means nothing is left to do.
MushafRasterStep MushafPageRasterCache::step(const QList<int>& targets) {
    if (disposed_) return MushafRasterStep::settled;
    if (!environment_ || environment_->size.width() <= 0 || environment_->size.height() <= 0)
        return MushafRasterStep::deferred;
    const NotedVerses noted = environment_->notedVerses ? environment_->notedVerses->peek() : NotedVerses{};
    const QList<QuranSurah>* chapters = chapters_ ? chapters_() : nullptr;
    pages_ = std::max(pages_, static_cast<int>(targets.size()));
    const QList<int> taken = targets.mid(0, capacity());
    // Promoting all the targets first leaves other pages as the oldest, so store evicts those
    // before them.
    for (int page : taken) rasters_.promote(page);
    bool pending = false;
    for (int page : taken) {
        const PageRenderModelPtr model = models_ ? models_(page) : nullptr;
        if (!model) {
            pending = true;
            continue;
        }
        if (!chapters) {
            // A surah header painted without chapters would show the bare number, and matches does
            // not compare chapters, so that raster would stay. Such pages wait; pages without a
            // header line go ahead.
            bool needs = false;
            for (const auto& l : model->lines) needs |= l.type == MushafLineType::surahName;
            if (needs) {
                pending = true;
                continue;
            }
        }
        if (const MushafPageRaster* r = rasters_.find(page);
            r && r->matches(environment_->digitStyle, model, environment_->palette.notedBand, noted,
                            environment_->size, environment_->devicePixelRatio))
            continue;
        const auto* entry = MushafLayoutCache::instance().peek(model);
        // Pages not fully shaped are left for a later call. A failed record ends up pending too,
        // and the next target gets its turn.
        if (entry && entry->fullyShaped()) {
            if (auto raster = record(page, model, noted)) {
                store(page, std::move(*raster));
                return MushafRasterStep::recorded;
            }
        }
        pending = true;
    }
    return pending ? MushafRasterStep::deferred : MushafRasterStep::settled;
}

std::optional<MushafPageRaster> MushafPageRasterCache::record(int page, const PageRenderModelPtr& model,
                                                              const NotedVerses& noted) {
    auto& cache = MushafLayoutCache::instance();
    // Paired with the release below, which sits after the catch so that a failed paint still
    // reaches it.
    cache.retain(model);
    std::optional<MushafPageRaster> out;
    try {
        const auto& env = *environment_;
        const int pw = static_cast<int>(std::lround(env.size.width() * env.devicePixelRatio));
        const int ph = static_cast<int>(std::lround(env.size.height() * env.devicePixelRatio));
        QImage image(pw, ph, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and the grid does not cover all of them.
        image.fill(Qt::transparent);
        {
            // The scope ends the painter before the image is copied into the raster; QImage copies
            // all its pixels while a painter is active on it.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(env.devicePixelRatio, env.devicePixelRatio);
            const LineLayouts& layouts = cache.layoutsFor(model);
            paintMushafGrid(p, chapters_ ? chapters_() : nullptr, env.digitStyle, layouts, *model, noted, env.palette,
                            env.size);
        }
        out = MushafPageRaster{image, model, env.size, env.devicePixelRatio, env.digitStyle, noted, env.palette.notedBand};
    } catch (const std::exception& e) {
        qDebug().noquote() << "MushafPageRasterCache: page raster failed for page " + QString::number(page) << e.what();
    }
    cache.release(model);
    return out;
}

void MushafPageRasterCache::store(int page, MushafPageRaster raster) {
    if (disposed_) return;
    rasters_.remove(page);
    rasters_.touch(page, std::move(raster));
    // Evicts the oldest until at most 8 pages fit the budget, but never the last one: a single
    // page over budget is kept. With three pages of 5 MB and a budget of 12 MB, one goes and 10 MB
    // remain.
    while (rasters_.size() >= 2) {
        if (rasters_.size() <= 8 && heldBytes() <= maxBytes()) break;
        rasters_.remove(rasters_.oldest().first);
    }
    // Raised after the eviction, so whoever reacts to it finds the cache in its final state.
    generation.set(generation.peek() + 1);
}

}  // namespace app
