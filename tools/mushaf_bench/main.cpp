// mushaf_bench: times laying out and painting mushaf pages, and writes pages to PNG.
//   mushaf_bench [--width W] [--dpr R] [--samples N] [--view-png FILE] [--png DIR PAGE...] [--widths]
//                [--view-pngs DIR PAGE...] [--turns] [--mode-turns] [--read-all [--runs N]] [--qt-glyphs]
//                [--qt-masks] [--whole-fill] [--serial-text] [--parts [PAGE...]] [--vector-ornaments]
//                [--scale-drag] [--new-turns] [--fill] [--dark]
// Reports the median time of one page cold (font load, shaping and painting) and warm (painting
// from the layout cache), the page data load, and the process memory. --turns times page turns
// in the page view (new, recent and prefetched pages, a page whose lines the view prepared while
// idle on the one before, and a jump from there to a page nobody prepared) against the view's own
// repaint, the processor time of the two cold turns (all threads, and the UI thread's own for the
// new page) against their wall time, and page
// paints against drawing the same glyph runs directly; --read-all turns through all 604 pages
// and reports the memory then, against a text-document reader of the same pages, each walk in a
// process of its own, N times each in turns (read_all.cpp). --mode-turns times a turn in the page mode from the turn to the new
// page painted, with the idle warm-up, without it, and without it but with the shown page's view
// preparing its neighbours' lines (mode_turns.cpp). The page view's pixel ratio
// is the screen's (QT_SCALE_FACTOR).
// --qt-glyphs leaves every glyph to Qt (no large-glyph masks), the drawing before those masks;
// --qt-masks fills the large-glyph masks from Qt's glyph paths instead of from the font's file;
// --whole-fill has FreeType fill each glyph's outline whole instead of a band of rows at a time;
// --serial-text has a page's first paint draw all its lines on the UI thread. --parts splits the
// warm paint of each page into paper, header, grid and footer beside its direct glyph runs;
// --vector-ornaments draws bands, coins, cartouches and labels from their vectors on every paint
// (no sprites), the drawing before the sprites. --scale-drag times a drag of the continuous
// mode's text size, each step and each frame, against the view's repaint (scale_drag.cpp).
// --new-turns times only turns to pages never shown, across the book (more samples, and a profile of
// that work alone); --fill times drawing every line of a few pages from the font's file on one
// thread, as a line thread draws it, against clearing their bitmaps. --dark draws the pages in the dark theme.

#include "app/data/repositories/mushaf.repository.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "app/presentation/mushaf/widgets/mushaf_glyph_cache.h"
#include "app/presentation/mushaf/widgets/mushaf_grid.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_line.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_line_bitmap_pool.h"
#include "app/presentation/mushaf/widgets/mushaf_page.widget.h"
#include "app/presentation/mushaf/widgets/mushaf_sprite_cache.h"
#include "platform/registry/registry.h"
#include "platform/memory/allocator.h"
#include "tools/bench/bench.h"
#include "tools/mushaf_bench/mode_turns.h"
#include "tools/mushaf_bench/read_all.h"
#include "tools/mushaf_bench/scale_drag.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace {

using bench::median;
using bench::msOf;
using bench::reportRatio;
using bench::rssKiB;
using bench::run;

class NoStorage final : public app::StorageProvider {
public:
    std::optional<QString> getString(const QString&) const override { return std::nullopt; }
    void setString(const QString&, const QString&) override {}
    std::optional<qint64> getInt(const QString&) const override { return std::nullopt; }
    void setInt(const QString&, qint64) override {}
    std::optional<bool> getBool(const QString&) const override { return std::nullopt; }
    void setBool(const QString&, bool) override {}
    void remove(const QString&) override {}
    bool contains(const QString&) const override { return false; }
    QStringList keys() const override { return {}; }
};

// The processor time of every thread of the process so far.
double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The processor time of the calling thread so far.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The page's glyph runs straight onto the painter, a sixteenth of the page apart: the least any
// page paint can cost.
void drawGlyphRunsDirectly(QPainter& p, const app::LineLayouts& layouts, QSizeF size) {
    const double k = size.width() / app::MushafGridGeometry::kMeasure;
    double y = 0;
    for (const auto& [i, line] : layouts) {
        p.save();
        p.translate(0, y);
        p.scale(k, k);
        for (const QGlyphRun& run : line->glyphRuns()) p.drawGlyphRun(QPointF(0, 0), run);
        p.restore();
        y += size.height() / 16;
    }
}

}  // namespace

int main(int argc, char** argv) {
    platform::keepLargeBlocksOutOfTheHeap();  // as the app does
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QStringList args = qapp.arguments().mid(1);
    double width = 600, dpr = 2;
    int samples = 40;
    QString pngDir;
    QList<int> pngPages;
    QString viewPng;
    QString viewPngDir;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--width" && i + 1 < args.size()) width = args[++i].toDouble();
        else if (args[i] == "--dpr" && i + 1 < args.size()) dpr = args[++i].toDouble();
        else if (args[i] == "--samples" && i + 1 < args.size()) samples = args[++i].toInt();
        else if (args[i] == "--qt-glyphs") app::MushafGlyphCache::setEnabled(false);
        else if (args[i] == "--qt-masks") app::MushafGlyphCache::setFreeTypeMasks(false);
        else if (args[i] == "--whole-fill") app::MushafGlyphCache::setBandedFill(false);
        else if (args[i] == "--serial-text") app::MushafPageWidget::parallelLineText() = false;
        else if (args[i] == "--vector-ornaments") app::MushafSpriteCache::setEnabled(false);
        else if (args[i] == "--view-png" && i + 1 < args.size()) viewPng = args[++i];
        else if (args[i] == "--view-pngs" && i + 1 < args.size()) {
            viewPngDir = args[++i];
            while (i + 1 < args.size() && !args[i + 1].startsWith("--")) pngPages.append(args[++i].toInt());
        } else if (args[i] == "--parts") {
            while (i + 1 < args.size() && !args[i + 1].startsWith("--")) pngPages.append(args[++i].toInt());
        } else if (args[i] == "--png" && i + 1 < args.size()) {
            pngDir = args[++i];
            while (i + 1 < args.size() && !args[i + 1].startsWith("--")) pngPages.append(args[++i].toInt());
        }
    }
    const QSizeF size(width, width * 1.9);
    const int childAt = args.indexOf("--read-all-child");
    const QString child = childAt >= 0 ? args.value(childAt + 1) : QString();
    if (args.contains("--read-all")) {
        const int runsAt = args.indexOf("--runs");
        const int runs = runsAt >= 0 ? std::max(1, args.value(runsAt + 1).toInt()) : 1;
        return mushaf_bench::runReadAll({"--width", QString::number(width), "--dpr", QString::number(dpr)}, runs);
    }
    if (child == "text")
        return mushaf_bench::runTextReaderWalk(app::assetPath("assets/data/quran-v4.db"),
                                               QSize(qRound(size.width()), qRound(size.height())), qapp.devicePixelRatio());

    QTemporaryDir folder;
    app::DatabaseProviderImpl database(folder.path(), app::assetPath("assets/data/quran-v4.db"));
    QCoro::waitFor(database.init());
    if (database.failure()) {
        std::fprintf(stderr, "cannot open the Quran database: %s\n", qPrintable(*database.failure()));
        return 1;
    }
    app::MushafRepository repository(&database);
    NoStorage storage;
    auto& registry = platform::Registry::instance();
    const bool dark = args.contains("--dark");
    auto& colors = *registry.put(std::make_shared<app::MushafColorConfigService>(&storage, [dark] { return dark; }));
    auto* fonts = registry.put(std::make_shared<app::MushafFontService>());
    auto& pages = *registry.put(std::make_shared<app::MushafPageService>(&repository, &colors, fonts));
    const QList<app::QuranSurah> chapters = run(pages.chapters());
    const app::MushafOverlayPalette palette = app::mushafOverlayPalette();
    const app::MushafDigitStyle digits = colors.digitStyle();

    auto pageImage = [&] {
        QImage image(qRound(size.width() * dpr), qRound(size.height() * dpr), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        return image;
    };
    auto paintPageInto = [&](QImage& image, const app::PageRenderModelPtr& model) {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const app::LineLayouts& layouts = app::MushafLayoutCache::instance().layoutsFor(model);
        app::paintMushafPage(p, size, *model, layouts, &chapters, digits, palette);
    };
    auto paintPage = [&](const app::PageRenderModelPtr& model) {
        QImage image = pageImage();
        paintPageInto(image, model);
        return image;
    };

    if (!pngDir.isEmpty()) {
        QDir().mkpath(pngDir);
        for (int page : pngPages) {
            const QImage image = paintPage(run(pages.getPage(page)));
            const QString out = QDir(pngDir).filePath(QStringLiteral("page-%1.png").arg(page, 3, 10, QChar('0')));
            if (!image.save(out)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
                return 1;
            }
            std::printf("%s\n", qPrintable(out));
        }
        return 0;
    }

    app::MushafOverlayInputs inputs;
    const QSize viewSize(qRound(size.width()), qRound(size.height()));
    const double viewDpr = qapp.devicePixelRatio();
    auto ready = [&](int page) {
        fonts->loadNow(page);
        return run(pages.getPage(page));
    };

    if (!viewPngDir.isEmpty()) {
        // Each page as the view paints it first, and again after a turn away and back (from the
        // kept line bitmaps); the two must be the same picture. Then each as a turn shows it from
        // its recorded picture ("-recorded").
        QDir().mkpath(viewPngDir);
        app::MushafPageWidget view(pngPages.value(0, 1), &inputs, {});
        view.resize(viewSize);
        int differ = 0;
        for (int page : pngPages) {
            ready(page);
            view.setPage(page);
            const QImage first = view.grab().toImage();
            view.setPage(page == 604 ? 603 : page + 1);
            ready(view.page());
            view.grab();
            view.setPage(page);
            const QImage again = view.grab().toImage();
            const QString out = QDir(viewPngDir).filePath(QStringLiteral("view-%1.png").arg(page, 3, 10, QChar('0')));
            first.save(out);
            if (first != again) ++differ;
            std::printf("%s%s\n", qPrintable(out), first == again ? "" : " (differs after a turn back)");
        }
        // Each page as a turn shows it from the page picture recorded in idle time.
        app::MushafPageRasterCache rasters([&](int page) { return pages.notifier(page).peek(); },
                                           [&]() -> const QList<app::QuranSurah>* { return &chapters; });
        app::MushafPageWidget::Options options;
        options.rasterCache = &rasters;
        options.idleRasters = true;
        app::MushafPageWidget recorded(pngPages.value(0, 1) == 604 ? 603 : 604, &inputs, options);
        recorded.resize(viewSize);
        for (int page : pngPages) {
            ready(page);
            recorded.setPage(page);
            recorded.grab();
            QElapsedTimer waited;
            waited.start();
            while (!rasters.lookup(page) && waited.elapsed() < 3000) qapp.processEvents(QEventLoop::AllEvents, 20);
            recorded.setPage(page == 604 ? 603 : page + 1);
            recorded.setPage(page);
            const QImage shown = recorded.grab().toImage();
            const QString out =
                QDir(viewPngDir).filePath(QStringLiteral("view-%1-recorded.png").arg(page, 3, 10, QChar('0')));
            shown.save(out);
            std::printf("%s%s\n", qPrintable(out), recorded.lastPaintUsedRaster() ? "" : " (no page picture was shown)");
            if (!recorded.lastPaintUsedRaster()) ++differ;
        }
        return differ ? 1 : 0;
    }

    if (args.contains("--mode-turns")) return mushaf_bench::runModeTurns(pages, *fonts, viewSize, samples);
    if (args.contains("--scale-drag")) return mushaf_bench::runScaleDrag(viewSize, samples);

    if (args.contains("--parts")) {
        // Where a warm page paint goes: the paper, the header row, the grid and the footer, each the
        // best of five, beside the page's direct glyph runs.
        for (int page : pngPages.isEmpty() ? QList<int>{1, 2, 50, 177, 187, 597, 604} : pngPages) {
            const app::PageRenderModelPtr model = ready(page);
            const app::LineLayouts& layouts = app::MushafLayoutCache::instance().layoutsFor(model);
            QImage image(qRound(size.width() * dpr), qRound(size.height() * dpr), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(dpr);
            const app::MushafPageFrameLayout l = app::mushafPageFrameLayout(size);
            const app::QuranSurah* chapter = app::mushafChapterFor(&chapters, model->surah);
            const QString label = chapter ? QString::fromUtf8("سورة ") + chapter->name : QString();
            auto best = [&](const std::function<void(QPainter&)>& f) {
                double b = 1e9;
                for (int k = 0; k < 6; ++k) {
                    QPainter p(&image);
                    p.setRenderHint(QPainter::Antialiasing);
                    b = std::min(b, msOf([&] { f(p); }));
                }
                return b;
            };
            const double direct = best([&](QPainter& p) {
                p.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
                drawGlyphRunsDirectly(p, layouts, size);
            });
            const double paper = best([&](QPainter& p) {
                app::fillMushafPageDecoration(p, QRectF(QPointF(0, 0), size), page, model->theme, size.width());
            });
            const double header = best([&](QPainter& p) { app::paintMushafPageHeader(p, l.header, label, model->juz, model->theme); });
            const double grid = best([&](QPainter& p) {
                p.translate(l.grid.topLeft());
                app::paintMushafGrid(p, &chapters, digits, layouts, *model, {}, palette, l.grid.size());
            });
            const double footer = best([&](QPainter& p) { app::paintMushafPageFooter(p, l.footer, page, model->theme); });
            const double whole = best([&](QPainter& p) {
                app::paintMushafPage(p, size, *model, layouts, &chapters, digits, palette);
            });
            std::printf("page %3d: whole %.3f ms = %.2fx direct %.3f; paper %.3f, header %.3f, grid %.3f, footer %.3f\n", page,
                        whole, whole / direct, direct, paper, header, grid, footer);
        }
        return 0;
    }

    if (args.contains("--fill")) {
        // The large-glyph fill alone: every line of a few pages drawn from the font's file on this
        // thread, as a line thread draws it (its bitmap cleared and filled), the best of seven per
        // page, against clearing the same bitmaps. Dropped bitmaps give their memory back to the
        // next, as in a turn.
        std::vector<double> draws, clears;
        const double k = dpr * size.width() / app::MushafGridGeometry::kMeasure;
        app::MushafLineBitmapPool::setCollecting(true);
        for (int page = 7; page <= 604; page += std::max(1, 600 / std::max(1, samples))) {
            const app::PageRenderModelPtr model = ready(page);
            const app::LineLayouts& layouts = app::MushafLayoutCache::instance().layoutsFor(model);
            std::vector<app::LineTextJob> jobs;
            for (const auto& [i, line] : layouts) {
                const QRectF ink = line->inkBox();
                app::LineTextJob job;
                job.scale = k;
                job.shift = QPointF(4.3 - ink.left() * k, 4.6 - ink.top() * k);
                job.size = QSize(int(std::ceil(ink.width() * k)) + 8, int(std::ceil(ink.height() * k)) + 8);
                for (const QGlyphRun& run : line->glyphRuns()) {
                    job.glyphs.append(run.glyphIndexes());
                    job.positions.append(run.positions());
                }
                job.colors = line->groupColors();
                jobs.push_back(std::move(job));
            }
            const QByteArray bytes = layouts.empty() ? QByteArray() : layouts.begin()->second->fontBytes();
            double best = 1e9, bestClear = 1e9;
            for (int rep = 0; rep < 7; ++rep) {
                std::optional<QRawFont> font;
                best = std::min(best, msOf([&] {
                    for (const app::LineTextJob& job : jobs) app::MushafLinePainter::drawTextJob(job, font, bytes);
                }));
                bestClear = std::min(bestClear, msOf([&] {
                    for (const app::LineTextJob& job : jobs) app::MushafLineBitmapPool::make(job.size);
                }));
            }
            draws.push_back(best);
            clears.push_back(bestClear);
        }
        app::MushafLineBitmapPool::setCollecting(false);
        app::MushafLineBitmapPool::freeSpare();
        reportRatio("page lines drawn", draws, "their bitmaps cleared", clears);
        return 0;
    }

    if (args.contains("--new-turns")) {
        // Only turns to pages never shown, over the whole book: a figure with more samples than
        // --turns gives, and a profile of that work alone.
        QImage buffer(qRound(viewSize.width() * viewDpr), qRound(viewSize.height() * viewDpr),
                      QImage::Format_ARGB32_Premultiplied);
        buffer.setDevicePixelRatio(viewDpr);
        app::MushafPageWidget view(1, &inputs, {});
        view.resize(viewSize);
        ready(1);
        view.render(&buffer);
        std::vector<double> turns, cpu, ui, repaint;
        for (int page = 3; page <= 604; page += std::max(1, 600 / std::max(1, samples))) {
            ready(page);
            const double cpuBefore = processCpuMs(), uiBefore = threadCpuMs();
            turns.push_back(msOf([&] {
                view.setPage(page);
                view.render(&buffer);
            }));
            cpu.push_back(processCpuMs() - cpuBefore);
            ui.push_back(threadCpuMs() - uiBefore);
            repaint.push_back(msOf([&] { view.render(&buffer); }));
        }
        reportRatio("turn to a new page", turns, "view repaint", repaint);
        reportRatio("new page, cpu", cpu, "its wall time", turns);
        reportRatio("new page, UI thread", ui, "its wall time", turns);
        return 0;
    }

    if (args.contains("--turns")) {
        // Glyph runs drawn straight into a page-sized bitmap: the least any page paint can cost.
        // Both paint into a kept bitmap, as a view paints into its window's: a new page-sized image
        // each paint would add its allocation and first touch of every pixel to both sides (about
        // as much as a warm page's whole paint at 1x), which no shown paint pays.
        QImage directImage = pageImage(), pageBuffer = pageImage();
        auto direct = [&](const app::PageRenderModelPtr& model) {
            directImage.fill(Qt::white);
            QPainter p(&directImage);
            p.setRenderHint(QPainter::Antialiasing);
            drawGlyphRunsDirectly(p, app::MushafLayoutCache::instance().layoutsFor(model), size);
        };
        auto paintKept = [&](const app::PageRenderModelPtr& model) { paintPageInto(pageBuffer, model); };
        std::vector<double> cold, warm, directCold, directWarm;
        auto pageOfSample = [&](int i) { return 1 + (i * 604 / samples + i * 7) % 604; };
        for (int i = 0; i < samples; ++i) {
            const int page = pageOfSample(i);
            const app::PageRenderModelPtr model = ready(page);
            app::MushafLayoutCache::instance().layoutsFor(model);
            directCold.push_back(msOf([&] { direct(model); }));
            cold.push_back(msOf([&] { paintKept(model); }));
            // Warm: the best of five of each, in turns, so that one page's figure is not a stall.
            double directBest = 1e9, best = 1e9;
            for (int k = 0; k < 5; ++k) {
                directBest = std::min(directBest, msOf([&] { direct(model); }));
                best = std::min(best, msOf([&] { paintKept(model); }));
            }
            directWarm.push_back(directBest);
            warm.push_back(best);
        }
        // Turns in one view: to a page never shown, back to one shown two turns ago, and to one
        // a neighbour view drew in idle time (as the pager's prefetch does).
        // Views paint into one kept device-sized buffer, as into a window's backing store: a
        // grab() would allocate and clear a new image per paint, which no turn in the app pays.
        QImage buffer(qRound(viewSize.width() * viewDpr), qRound(viewSize.height() * viewDpr),
                      QImage::Format_ARGB32_Premultiplied);
        buffer.setDevicePixelRatio(viewDpr);
        auto show = [&](QWidget& w) { w.render(&buffer); };
        std::vector<double> turnNew, turnRecent, turnPrefetched, repaint, turnNewCpu, turnNewUi;
        app::MushafPageWidget view(100, &inputs, {});
        app::MushafPageWidget neighbour(100, &inputs, {});
        view.resize(viewSize);
        neighbour.resize(viewSize);
        ready(100);
        show(view);
        for (int i = 0; i < std::min(samples, 20); ++i) {
            const int base = 120 + 6 * i;
            for (int p = base; p <= base + 2; ++p) ready(p);
            const double cpuBefore = processCpuMs(), uiBefore = threadCpuMs();
            turnNew.push_back(msOf([&] {
                view.setPage(base);
                show(view);
            }));
            turnNewCpu.push_back(processCpuMs() - cpuBefore);
            turnNewUi.push_back(threadCpuMs() - uiBefore);
            repaint.push_back(msOf([&] { show(view); }));
            view.setPage(base + 1);
            show(view);
            turnRecent.push_back(msOf([&] {
                view.setPage(base);
                show(view);
            }));
            neighbour.setPage(base + 2);
            show(neighbour);
            turnPrefetched.push_back(msOf([&] {
                view.setPage(base + 2);
                show(view);
            }));
        }
        // Turns in a view that records the pages a reader turns to next in idle time and shows
        // the recorded page when a turn lands on it.
        std::vector<double> turnIdle, idleRepaint;
        {
            app::MushafPageRasterCache rasters([&](int page) { return pages.notifier(page).peek(); },
                                               [&]() -> const QList<app::QuranSurah>* { return &chapters; });
            app::MushafPageWidget::Options options;
            options.rasterCache = &rasters;
            options.idleRasters = true;
            app::MushafPageWidget idle(300, &inputs, options);
            idle.resize(viewSize);
            for (int i = 0; i < std::min(samples, 20); ++i) {
                const int base = 300 + 4 * i;
                for (int p = base; p <= base + 2; ++p) ready(p);
                idle.setPage(base);
                show(idle);
                // Idle time: the event loop runs until the next page has its raster.
                QElapsedTimer waited;
                waited.start();
                while (!rasters.lookup(base + 1) && waited.elapsed() < 3000) qapp.processEvents(QEventLoop::AllEvents, 20);
                turnIdle.push_back(msOf([&] {
                    idle.setPage(base + 1);
                    show(idle);
                }));
                if (!idle.lastPaintUsedRaster()) std::printf("page %d: the turn found no raster\n", base + 1);
                idleRepaint.push_back(msOf([&] { show(idle); }));
            }
            std::printf("idle rasters: %zu held, %.1f MiB (budget %.1f MiB)\n", rasters.size(),
                        rasters.heldBytes() / 1048576.0, rasters.maxBytes() / 1048576.0);
        }
        // Turns in a view that prepares its neighbours' lines once a page has painted: a turn to
        // the next page once they are ready, and a jump from there to a page nobody prepared.
        std::vector<double> turnPrepared, jumpCold, preparedRepaint, jumpColdCpu;
        qint64 preparedBytes = 0;
        int unprepared = 0;
        {
            app::MushafPageWidget::Options options;
            options.neighbourStep = 1;
            // Opened before the first page, so that every round reads forward: a view that came
            // back to it would prepare the page before it first, and the next might not fit.
            app::MushafPageWidget prepared(439, &inputs, options);
            prepared.resize(viewSize);
            for (int i = 0; i < std::min(samples, 20); ++i) {
                const int base = 440 + 7 * i;
                ready(base);
                prepared.setPage(base);
                show(prepared);
                QElapsedTimer waited;
                waited.start();
                while ((prepared.preparingNeighbours() || !prepared.preparedNeighbours().contains(base + 1)) &&
                       waited.elapsed() < 5000)
                    qapp.processEvents(QEventLoop::AllEvents, 5);
                if (!prepared.preparedNeighbours().contains(base + 1)) ++unprepared;
                preparedBytes = std::max(preparedBytes, app::MushafLinePainter::textBitmapBytes());
                turnPrepared.push_back(msOf([&] {
                    prepared.setPage(base + 1);
                    show(prepared);
                }));
                preparedRepaint.push_back(msOf([&] { show(prepared); }));
                // A page four on: no neighbour of the pages shown, never drawn.
                ready(base + 5);
                const double cpuBefore = processCpuMs();
                jumpCold.push_back(msOf([&] {
                    prepared.setPage(base + 5);
                    show(prepared);
                }));
                jumpColdCpu.push_back(processCpuMs() - cpuBefore);

            }
        }
        std::printf("prepared neighbours: %d turns found the next page unprepared; line bitmaps held at most %.1f MiB "
                    "(budget %.1f MiB)\n",
                    unprepared, preparedBytes / 1048576.0, app::MushafLinePainter::kTextBitmapBudget / 1048576.0);
        std::printf("page %gx%g, bitmaps at dpr %g, view at dpr %g, %d pages, glyph masks %s\n", size.width(),
                    size.height(), dpr, viewDpr, samples, app::MushafGlyphCache::enabled() ? "on" : "off");
        reportRatio("page paint cold", cold, "direct glyph runs", directCold);
        reportRatio("page paint warm", warm, "direct glyph runs", directWarm);
        // Each page against its own direct drawing: the slowest page is the one that counts.
        auto perPage = [&](const char* name, const std::vector<double>& v, const std::vector<double>& ref) {
            std::vector<double> r;
            QStringList over;
            for (std::size_t i = 0; i < v.size() && i < ref.size(); ++i) {
                r.push_back(v[i] / std::max(1e-6, ref[i]));
                if (r.back() > 1.3) over.append(QStringLiteral("%1 (%2)").arg(pageOfSample(int(i))).arg(r.back(), 0, 'f', 2));
            }
            if (r.empty()) return;
            const auto [lo, hi] = std::minmax_element(r.begin(), r.end());
            std::printf("%-22s ratio per page: min %.2f, median %.2f, max %.2f; above 1.3: %s\n", name, *lo, median(r),
                        *hi, over.isEmpty() ? "none" : qPrintable(over.join(", ")));
        };
        perPage("page paint cold", cold, directCold);
        perPage("page paint warm", warm, directWarm);
        // The pages among the samples that open a surah: header band, name and basmala on top of
        // their lines.
        QStringList opening;
        for (int i = 0; i < samples && i < int(cold.size()); ++i) {
            const app::PageRenderModelPtr model = run(pages.getPage(pageOfSample(i)));
            bool opens = false;
            if (model)
                for (const auto& line : model->lines) opens |= line.type == app::MushafLineType::surahName;
            if (opens) opening.append(QStringLiteral("%1 (%2)").arg(pageOfSample(i)).arg(cold[i] / std::max(1e-6, directCold[i]), 0, 'f', 2));
        }
        std::printf("surah pages cold, against their direct glyph runs: %s\n", qPrintable(opening.join(", ")));
        reportRatio("turn to a new page", turnNew, "view repaint", repaint);
        reportRatio("turn to a recent page", turnRecent, "view repaint", repaint);
        reportRatio("turn to a prefetched", turnPrefetched, "view repaint", repaint);
        reportRatio("turn to an idle raster", turnIdle, "view repaint", idleRepaint);
        reportRatio("turn to a prepared page", turnPrepared, "view repaint", preparedRepaint);
        reportRatio("jump to a cold page", jumpCold, "view repaint", preparedRepaint);
        reportRatio("turn to a prepared page", turnPrepared, "turn to a new page", turnNew);
        // The processor time of the two cold turns, all threads together, against their wall time:
        // what a busier machine's cores would have to find.
        reportRatio("new page, cpu", turnNewCpu, "its wall time", turnNew);
        // The UI thread's own part of it: what the line threads cannot take over.
        reportRatio("new page, UI thread", turnNewUi, "its wall time", turnNew);
        reportRatio("cold jump, cpu", jumpColdCpu, "its wall time", jumpCold);
        return 0;
    }

    if (child == "pages") {
        // A reader turning through the whole mushaf in one view, settling on each page.
        const long before = rssKiB();
        app::MushafPageRasterCache rasters([&](int page) { return pages.notifier(page).peek(); },
                                           [&]() -> const QList<app::QuranSurah>* { return &chapters; });
        app::MushafPageWidget::Options options;
        options.rasterCache = &rasters;
        options.idleRasters = true;
        app::MushafPageWidget view(1, &inputs, options);
        view.resize(viewSize);
        for (int page = 1; page <= 604; ++page) {
            ready(page);
            view.setPage(page);
            pages.onPageSettled(page);
            view.grab();
            qapp.processEvents();
            if (page % 100 == 0 || page == 604) mushaf_bench::printWalkProgress(page, rssKiB());
        }
        mushaf_bench::printWalkFigures(before, rssKiB(), fonts->loadedCount(),
                                       app::MushafLinePainter::textBitmapBytes() / 1048576.0,
                                       app::MushafGlyphCache::bytes() / 1048576.0, rasters.heldBytes() / 1048576.0,
                                       app::MushafSpriteCache::bytes() / 1048576.0);
        return 0;
    }

    if (args.contains("--widths")) {
        // The shaped widths of every ayah line, in reference units.
        double widest = 0, narrowestFull = 1e9;
        for (int page = 1; page <= 604; ++page) {
            const app::PageRenderModelPtr model = run(pages.getPage(page));
            const app::LineLayouts& layouts = app::MushafLayoutCache::instance().layoutsFor(model);
            for (const auto& [i, l] : layouts) {
                widest = std::max(widest, l->width());
                if (page > 2 && l->line().runs.size() > 6) narrowestFull = std::min(narrowestFull, l->width());
            }
            for (const auto& [i, l] : layouts)
                if (l->width() > app::MushafGridGeometry::kMeasure * 1.01)
                    std::printf("page %d line %d width %.1f words %lld\n", page, i, l->width(), (long long)l->line().runs.size());
        }
        std::printf("widest line %.1f, narrowest long line %.1f\n", widest, narrowestFull);
        return 0;
    }
    const long rssStart = rssKiB();
    std::vector<double> load, cold, warm;
    for (int i = 0; i < samples; ++i) {
        const int page = 1 + (i * 604 / samples + i * 7) % 604;
        QElapsedTimer t;
        t.start();
        const app::PageRenderModelPtr model = run(pages.getPage(page));
        load.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        paintPage(model);
        cold.push_back(t.nsecsElapsed() / 1e6);
        for (int k = 0; k < 3; ++k) {
            t.restart();
            paintPage(model);
            warm.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    // The page view: its first paint shapes and draws; later repaints use its line bitmaps.
    std::vector<double> viewFirst, viewRepaint;
    for (int i = 0; i < std::min(samples, 12); ++i) {
        const int page = 300 + i;
        fonts->loadNow(page);
        run(pages.getPage(page));
        app::MushafPageWidget view(page, &inputs, {});
        view.resize(qRound(size.width()), qRound(size.height()));
        QElapsedTimer t;
        t.start();
        view.grab();
        viewFirst.push_back(t.nsecsElapsed() / 1e6);
        for (int k = 0; k < 3; ++k) {
            t.restart();
            view.grab();
            viewRepaint.push_back(t.nsecsElapsed() / 1e6);
        }
        if (i == 0 && !viewPng.isEmpty()) view.grab().save(viewPng);
    }
    const long rssEnd = rssKiB();
    const qint64 rasterBytes = qRound(size.width() * dpr) * qRound(size.height() * dpr) * 4;
    std::printf("page %gx%g at dpr %g, %d pages\n", size.width(), size.height(), dpr, samples);
    std::printf("page data load median: %.2f ms\n", median(load));
    std::printf("cold layout+paint median: %.2f ms (font load, shaping, painting)\n", median(cold));
    std::printf("warm paint median: %.2f ms (shaped lines from the cache)\n", median(warm));
    std::printf("page view first paint median: %.2f ms, repaint median: %.2f ms (view pixel ratio %g)\n",
                median(viewFirst), median(viewRepaint), qapp.devicePixelRatio());
    std::printf("layout cache pages held: %zu\n", app::MushafLayoutCache::instance().size());
    std::printf("memory: RSS %ld KiB -> %ld KiB; one page raster %.1f MiB\n", rssStart, rssEnd,
                rasterBytes / 1048576.0);
    return 0;
}
