// heatmap_bench: the roots heatmap at 1400 wide over the shipped seed, offline, with a third of
// the roots at some level. Each figure comes with a plain Qt reference measured in the same run
// and their ratio:
//   - the first paint of every dot: the screen made, its load done and all seven mosaics drawn
//     (the window's frame painted into its backing store, then each band below the fold that it
//     did not draw), against a bare window painting as many circles (with how many widgets were
//     restyled after their polish on the way);
//   - a hover change: the pointer moved to another dot and the ring layer drawn, against a bare
//     mosaic of the same band in one layer, which draws its dots and the ring again on every
//     hover (and, for scale, against a bare layer drawing one ring only);
//   - the search per keystroke: roots of the seed typed letter by letter into the search, against
//     a bare line edit scanning the same roots' texts on every change.
//   heatmap_bench [--opens N] [--hovers N] [--roots N] [--grab-again]
// --grab-again grabs the whole window and every mosaic after the frame, as this bench once
// measured the first paint (a second paint that no frame on screen makes).

#include "app/data/repositories/topic.repository.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/quran.service.h"
#include "app/data/services/root_index.service.h"
#include "app/infrastructure/text/arabic_fold.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/heatmap/full_heatmap.screen.h"
#include "app/presentation/heatmap/widgets/heatmap_desk_panels.h"
#include "app/presentation/heatmap/widgets/heatmap_panels.h"
#include "app/presentation/heatmap/widgets/mosaic_grid.h"
#include "app/presentation/root_index/controllers/root_index.controller.h"
#include "tools/bench/bench.h"
#include "tools/bench/offline_roots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include <cstdio>
#include <vector>

namespace {

bool waitUntil(const std::function<bool()>& done, int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size() - 1) + 0.5))];
}

void report(const char* name, const std::vector<double>& v) {
    std::printf("%-34s median %7.3f ms  p95 %7.3f ms  max %7.3f ms  (n=%zu)\n", name, bench::median(v), percentile(v, 0.95),
                v.empty() ? 0.0 : *std::max_element(v.begin(), v.end()), v.size());
}

// A bare window painting as many circles of the same size, for reference.
class Circles : public QWidget {
public:
    explicit Circles(int n) : n_(n) { resize(1400, 1000); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x43, 0x63, 0xD8));
        for (int i = 0; i < n_; ++i) p.drawEllipse(QPointF(12 + (i % 40) * 22.5, 12 + (i / 40) * 22.5), 9.6, 9.6);
    }

private:
    int n_;
};

// A bare layer the size of a band's mosaic drawing the ring, and with `dots` set the band's dots
// under it too (one layer for everything), for reference.
class OneRing : public QWidget {
public:
    OneRing(QSize size, app::MosaicGeometry geometry = {}, int dots = 0) : geometry_(geometry), dots_(dots) { resize(size); }
    QPointF at;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (dots_ > 0) {
            p.setPen(Qt::NoPen);
            const QColor colours[4] = {QColor(0x22, 0x31, 0x3C, 0x1A), QColor(0x43, 0x63, 0xD8), QColor(0xE0, 0xA1, 0x00),
                                       QColor(0x3C, 0xB4, 0x4B)};
            for (int i = 0; i < dots_; ++i) {
                p.setBrush(colours[i % 4]);
                p.drawEllipse(geometry_.rectOf(i));
            }
        }
        p.setPen(QPen(QColor(0x43, 0x63, 0xD8), 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, 12.4, 12.4);
    }

private:
    app::MosaicGeometry geometry_;
    int dots_;
};

// How many times widgets already polished were restyled (each restyle sends a style change; a
// widget made with its parent gets one before its polish, which costs nothing).
class RestyleCounter : public QObject {
public:
    RestyleCounter() { qApp->installEventFilter(this); }
    ~RestyleCounter() override { qApp->removeEventFilter(this); }
    int restyles = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::StyleChange && o->isWidgetType() && static_cast<QWidget*>(o)->testAttribute(Qt::WA_WState_Polished))
            ++restyles;
        return false;
    }
};

bool allDotsDrawn(app::FullHeatmap& s) {
    for (int b = 0; b < app::kHeatmapBandCount; ++b) {
        app::BandPanel* panel = s.bandPanel(b);
        if (!panel || !panel->mosaic() || panel->mosaic()->dots()->rasterCount() == 0) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const QStringList args = qapp.arguments().mid(1);
    int opens = 7, hovers = 400, typed = 300;
    bool grabAgain = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--opens" && i + 1 < args.size()) opens = args[++i].toInt();
        if (args[i] == "--hovers" && i + 1 < args.size()) hovers = args[++i].toInt();
        if (args[i] == "--roots" && i + 1 < args.size()) typed = args[++i].toInt();
        if (args[i] == "--grab-again") grabAgain = true;
    }
    app::AppTheme::loadFonts();
    app::AppTheme::instance().install();
    // The entry stagger is left out: the figures are of drawing, not of the intro's timing.
    app::AppTheme::instance().reduceMotion = true;
    bench::OfflineRoots setup;
    if (!setup.open()) return 1;
    app::TopicRepository topics(setup.http.get());
    auto quranService = std::make_shared<app::QuranService>(setup.quran.get());
    auto index = std::make_shared<app::RootIndexService>(quranService.get(), &topics);
    const auto all = bench::run(index->fetchRoots());
    if (!all || all->isEmpty()) {
        std::fprintf(stderr, "no roots in the seed\n");
        return 1;
    }
    auto learning = std::make_shared<app::LearningService>(nullptr);
    QList<app::ProgressLevel> levels;
    for (int i = 0; i < all->size(); i += 3) {
        app::ProgressLevel p;
        p.root = (*all)[i].root;
        p.level = double(1 + i % 4);
        levels << p;
    }
    learning->progress = levels;
    auto& registry = platform::Registry::instance();
    registry.put<app::LearningService>(learning);
    registry.put<app::RootIndexService>(index);
    auto controller = std::make_shared<app::RootIndexController>(index, quranService, learning, nullptr, nullptr);
    registry.put<app::RootIndexController>(controller);
    std::printf("%lld roots in the seed, a third of them at some level; window 1400 x 1000\n",
                static_cast<long long>(all->size()));

    // First paint of every dot, over several screens opened one after another in the process
    // (each reads the roots the root index holds); the last one serves the other figures.
    std::vector<double> first, reference;
    std::vector<int> restyles;
    std::unique_ptr<app::FullHeatmap> made;
    for (int i = 0; i < opens; ++i) {
        made.reset();
        QCoreApplication::processEvents();
        RestyleCounter restyled;
        QElapsedTimer t;
        t.start();
        made = std::make_unique<app::FullHeatmap>();
        app::FullHeatmap& screen = *made;
        screen.resize(1400, 1000);
        screen.show();
        if (!waitUntil([&] { return !screen.controller()->loading.peek(); })) {
            std::fprintf(stderr, "the heatmap did not load\n");
            return 1;
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(&screen, QEvent::UpdateRequest);  // the frame, if still to come
        if (grabAgain) screen.grab();
        // Bands below the fold are drawn as well, as a scroll would show them.
        for (int b = 0; b < app::kHeatmapBandCount; ++b)
            if (app::BandPanel* panel = screen.bandPanel(b); panel && panel->mosaic())
                if (grabAgain || panel->mosaic()->dots()->rasterCount() == 0) panel->mosaic()->grab();
        first.push_back(double(t.nsecsElapsed()) / 1e6);
        restyles.push_back(restyled.restyles);
        if (!allDotsDrawn(screen)) {
            std::fprintf(stderr, "opening %d: layout %d, failed load %d, %lld roots on the screen, %lld in the root index\n", i + 1,
                         int(screen.body()), int(screen.controller()->failed.peek()),
                         static_cast<long long>(screen.controller()->roots().size()),
                         static_cast<long long>(controller->allRoots.size()));
            std::fprintf(stderr, "not every mosaic was drawn\n");
            return 1;
        }
    }
    app::FullHeatmap& screen = *made;
    for (int i = 0; i < opens; ++i) {
        Circles bare(int(all->size()));
        reference.push_back(bench::msOf([&] {
            bare.show();
            bare.grab();
        }));
    }
    std::printf("widgets restyled after their polish, per opening: %d to %d\n", *std::min_element(restyles.begin(), restyles.end()),
                *std::max_element(restyles.begin(), restyles.end()));
    bench::reportRatio("first paint of all dots", first, "bare circles", reference);

    // Hover changes and the search.
    app::MosaicGrid* grid = screen.bandPanel(1)->mosaic();
    const int dots = grid->count();
    const int rastersBefore = grid->dots()->rasterCount();
    std::vector<double> hover, ringReference, layerReference;
    OneRing ring(grid->size());
    ring.show();
    OneRing oneLayer(grid->size(), grid->geometry(), dots);
    oneLayer.show();
    // A window that is not exposed yet paints nothing on repaint().
    waitUntil([&] {
        return ring.windowHandle() && ring.windowHandle()->isExposed() && oneLayer.windowHandle() &&
               oneLayer.windowHandle()->isExposed();
    }, 5000);
    QCoreApplication::processEvents();
    for (int i = 0; i < hovers; ++i) {
        const QPointF at = grid->geometry().centerOf(i % dots);
        hover.push_back(bench::msOf([&] {
            QMouseEvent move(QEvent::MouseMove, at, grid->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(grid, &move);
            grid->highlight()->repaint();
        }));
        ringReference.push_back(bench::msOf([&] {
            ring.at = at;
            ring.repaint();
        }));
        layerReference.push_back(bench::msOf([&] {
            oneLayer.at = at;
            oneLayer.repaint();
        }));
    }
    std::printf("hover over band 2: %d dots in a %d x %d mosaic\n", dots, grid->width(), grid->height());
    bench::reportRatio("hover change", hover, "one-layer mosaic", layerReference);
    bench::reportRatio("hover change", hover, "bare ring only", ringReference);
    std::printf("%-22s %d (dots drawn again during %d hovers)\n", "", grid->dots()->rasterCount() - rastersBefore, hovers);

    // The reference scans the same texts, normalised beforehand, for the first that starts with
    // the text.
    QStringList forms;
    for (const app::RootModel& r : *all) forms << app::normalizeArabicForSearch(r.root.value_or(QString()));
    QLineEdit bareField;
    int found = 0;
    QObject::connect(&bareField, &QLineEdit::textChanged, &bareField, [&](const QString& text) {
        const QString q = app::normalizeArabicForSearch(text.trimmed());
        for (const QString& f : forms)
            if (f.startsWith(q)) {
                ++found;
                break;
            }
    });
    bareField.show();
    std::vector<double> keystrokes, bareKeystrokes;
    app::MapSearchField* field = screen.searchField();
    for (int i = 0; i < std::min<int>(typed, int(all->size())); ++i) {
        const QString root = (*all)[(i * 7) % all->size()].root.value_or(QString());
        field->clear();
        bareField.clear();
        for (int n = 1; n <= root.size(); ++n) {
            keystrokes.push_back(bench::msOf([&] { field->setText(root.left(n)); }));
            bareKeystrokes.push_back(bench::msOf([&] { bareField.setText(root.left(n)); }));
        }
    }
    bench::reportRatio("search per keystroke", keystrokes, "bare scan", bareKeystrokes);
    report("search per keystroke", keystrokes);
    return found > 0 ? 0 : 1;
}
