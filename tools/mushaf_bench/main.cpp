// mushaf_bench: times laying out and painting mushaf pages, and writes pages to PNG.
//   mushaf_bench [--width W] [--dpr R] [--samples N] [--view-png FILE] [--png DIR PAGE...] [--widths]
// Reports the median time of one page cold (font load, shaping and painting) and warm (painting
// from the layout cache), the page data load, and the process memory.

#include "app/data/repositories/mushaf.repository.h"
#include "app/data/services/mushaf_color_config.service.h"
#include "app/data/services/mushaf_font.service.h"
#include "app/data/services/mushaf_page.service.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/infrastructure/helpers/database_provider.h"
#include "app/presentation/mushaf/widgets/mushaf_grid.painter.h"
#include "app/presentation/mushaf/widgets/mushaf_page.widget.h"
#include "platform/registry/registry.h"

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
#include <cstdio>
#include <exception>
#include <optional>
#include <vector>

namespace {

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
};

template <typename T>
T run(QCoro::Task<T> task) {
    std::optional<T> out;
    std::exception_ptr error;
    auto wrapper = [](QCoro::Task<T> t, std::optional<T>& o, std::exception_ptr& err) -> QCoro::Task<> {
        try {
            o.emplace(co_await std::move(t));
        } catch (...) {
            err = std::current_exception();
        }
    };
    QCoro::waitFor(wrapper(std::move(task), out, error));
    if (error) std::rethrow_exception(error);
    return std::move(*out);
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

long rssKiB() {
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QStringList args = qapp.arguments().mid(1);
    double width = 600, dpr = 2;
    int samples = 40;
    QString pngDir;
    QList<int> pngPages;
    QString viewPng;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--width" && i + 1 < args.size()) width = args[++i].toDouble();
        else if (args[i] == "--dpr" && i + 1 < args.size()) dpr = args[++i].toDouble();
        else if (args[i] == "--samples" && i + 1 < args.size()) samples = args[++i].toInt();
        else if (args[i] == "--view-png" && i + 1 < args.size()) viewPng = args[++i];
        else if (args[i] == "--png" && i + 1 < args.size()) {
            pngDir = args[++i];
            while (i + 1 < args.size() && !args[i + 1].startsWith("--")) pngPages.append(args[++i].toInt());
        }
    }
    const QSizeF size(width, width * 1.9);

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
    auto& colors = *registry.put(std::make_shared<app::MushafColorConfigService>(&storage, [] { return false; }));
    auto* fonts = registry.put(std::make_shared<app::MushafFontService>());
    auto& pages = *registry.put(std::make_shared<app::MushafPageService>(&repository, &colors, fonts));
    const QList<app::QuranSurah> chapters = run(pages.chapters());
    const app::MushafOverlayPalette palette = app::mushafOverlayPalette();
    const app::MushafDigitStyle digits = colors.digitStyle();

    auto paintPage = [&](const app::PageRenderModelPtr& model) {
        QImage image(qRound(size.width() * dpr), qRound(size.height() * dpr), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        const app::LineLayouts& layouts = app::MushafLayoutCache::instance().layoutsFor(model);
        app::paintMushafPage(p, size, *model, layouts, &chapters, digits, palette);
        p.end();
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
    app::MushafOverlayInputs inputs;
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
