// roots_tree_bench: the frames of the full-screen roots tree at 1400 × 900 with a learner's tree
// of N roots, each against a bare window of the same size painting as many small circles:
//   - at zoom 1, 4 and 10, the zoom nudged by 1 % and back each frame (every frame painted anew);
//   - at zoom 4 and 10, a drag panning the view a few pixels a frame, from the mouse move to the
//     frame painted.
//   roots_tree_bench [--roots N] [--frames N] [--png DIR] [--zoom Z] [--dark]
// --zoom runs the frames at that zoom alone (to profile it).
// --png writes the canvas at each zoom, at rest, to DIR/tree-zoomN.png (to compare pictures);
// --dark paints in the dark theme.

#include "app/infrastructure/theme/app_theme.h"
#include "app/presentation/roots/screens/roots_tree.screen.h"
#include "app/presentation/roots/widgets/tree/roots_tree_canvas.widget.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 1400, kHeight = 900;

// A bare window painting as many circles of a leaf's size, for reference.
class Circles : public QWidget {
public:
    explicit Circles(int n) : n_(n) { resize(kWidth, kHeight); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x43, 0x63, 0xD8));
        for (int i = 0; i < n_; ++i) p.drawEllipse(QPointF(8 + (i % 80) * 17, 8 + (i / 80) * 17 % kHeight), 6, 6);
    }

private:
    int n_;
};

// Distinct three-letter roots.
QList<app::TreeRoot> rootsOf(int n) {
    const QString letters = QStringLiteral("ابتثجحخدذرزسشصضطظعغفقكلمنهوي");
    QList<app::TreeRoot> out;
    for (int i = 0; out.size() < n; ++i) {
        const int a = i % letters.size(), b = (i / letters.size()) % letters.size(), c = (i / letters.size() / letters.size()) % letters.size();
        out.append({QString(letters[a]) + letters[b] + letters[c], (i * 7) % 5});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int roots = 1642, frames = 30;
    QString pngDir;
    double onlyZoom = 0;
    bool dark = false;
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], "--dark") == 0) dark = true;
    for (int i = 1; i + 1 < argc; ++i) {
        if (qstrcmp(argv[i], "--roots") == 0) roots = std::atoi(argv[++i]);
        else if (qstrcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[++i]);
        else if (qstrcmp(argv[i], "--png") == 0) pngDir = QString::fromLocal8Bit(argv[++i]);
        else if (qstrcmp(argv[i], "--zoom") == 0) onlyZoom = std::atof(argv[++i]);
    }
    // The app's fonts and theme (the labels' text and backing), and camera moves that land at once.
    app::AppTheme::loadFonts();
    if (dark) app::AppTheme::instance().mode.set(app::ThemeMode::dark);
    app::AppTheme::instance().install();
    app::AppTheme::instance().reduceMotion = true;

    app::RootsTreeScreen screen(rootsOf(roots), {});
    screen.resize(kWidth, kHeight);
    screen.show();
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    app::RootsTreeCanvas* canvas = screen.canvas();

    Circles reference(roots);
    reference.show();
    QCoreApplication::processEvents();
    std::vector<double> ref;
    for (int f = 0; f < frames; ++f) ref.push_back(bench::msOf([&] { reference.repaint(); }));

    std::printf("roots_tree_bench: %d roots, %d × %d (tree view %d × %d), %d frames each\n", roots, kWidth, kHeight,
                canvas->width(), canvas->height(), frames);
    for (const double zoom : {1.0, 4.0, 10.0}) {
        if (onlyZoom > 0 && zoom != onlyZoom) continue;
        // Zoomed at the view's centre; each frame nudges the zoom by 1 % and back, so that every
        // frame is painted anew.
        screen.resetView();
        screen.zoomBy(zoom);
        QCoreApplication::processEvents();
        const double nudge = zoom >= app::TreeCamera::kMaxScale ? 0.99 : 1.01;
        std::vector<double> v;
        for (int f = 0; f < frames + 2; ++f) {
            screen.zoomBy(f % 2 ? 1 / nudge : nudge);
            const double ms = bench::msOf([&] { canvas->repaint(); });
            if (f >= 2) v.push_back(ms);
        }
        char name[32];
        std::snprintf(name, sizeof name, "tree frame zoom %.0f", zoom);
        bench::reportRatio(name, v, "bare circles", ref);
        if (!pngDir.isEmpty()) {
            screen.resetView();
            screen.zoomBy(zoom);
            QCoreApplication::processEvents();
            canvas->grab().save(QStringLiteral("%1/tree-zoom%2.png").arg(pngDir).arg(int(zoom)));
        }
    }
    auto mouse = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, canvas->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas, &e);
    };
    for (const double zoom : {4.0, 10.0}) {
        if (onlyZoom > 0) break;
        screen.resetView();
        screen.zoomBy(zoom);
        QCoreApplication::processEvents();
        const QPointF centre(canvas->width() / 2.0, canvas->height() / 2.0);
        mouse(QEvent::MouseButtonPress, centre, Qt::LeftButton, Qt::LeftButton);
        // Past the tap slop, so that the drag pans.
        mouse(QEvent::MouseMove, centre + QPointF(10, 0), Qt::NoButton, Qt::LeftButton);
        canvas->repaint();
        std::vector<double> v;
        for (int f = 0; f < frames; ++f) {
            // Back and forth over 60 px, 4 px a frame, and a little down and up.
            const int phase = f % 30, x = phase < 15 ? phase : 30 - phase;
            const QPointF at = centre + QPointF(10 + 4 * x, 2 * x);
            v.push_back(bench::msOf([&] {
                mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
                canvas->repaint();
            }));
        }
        mouse(QEvent::MouseButtonRelease, centre, Qt::LeftButton, Qt::NoButton);
        char name[32];
        std::snprintf(name, sizeof name, "tree pan zoom %.0f", zoom);
        bench::reportRatio(name, v, "bare circles", ref);
    }
    return 0;
}
