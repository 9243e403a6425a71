// Times the game page's backdrop and particle field at 1920 x 1080 (median and worst ms per
// painted frame over a run of drift phases) and measures the CPU an idle set-up page uses while
// its particles drift (process CPU time over wall time).
//
//   games_frame_bench [--frames 300] [--idle-seconds 5]

#include "app/presentation/games/setup/game_setup.screen.h"
#include "app/presentation/games/shared/game_scaffold.h"
#include "tools/bench/bench.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>

namespace {

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int frames = 300;
    double idleSeconds = 5;
    const QStringList args = application.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--frames") frames = std::max(1, args[i + 1].toInt());
        if (args[i] == "--idle-seconds") idleSeconds = std::max(1.0, args[i + 1].toDouble());
    }
    const app::ArcadePalette palette{QColor::fromRgba(0xFF52E0B8), QColor::fromRgba(0xFF1E8F73), QColor::fromRgba(0xFF33C79E)};
    {
        app::GameScaffold page(QStringLiteral("شبكة الجذور"), palette, new QWidget);
        page.resize(1920, 1080);
        QImage target(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        std::vector<double> ms;
        for (int i = 0; i < frames; ++i) {
            page.setDriftPhase(double(i) / frames);
            QElapsedTimer t;
            t.start();
            QPainter painter(&target);
            page.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
            painter.end();
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        std::printf("game page backdrop and particles at 1920 x 1080: median %.3f ms, worst %.3f ms per frame (%d frames)\n",
                    bench::median(ms), *std::max_element(ms.begin(), ms.end()), frames);
    }
    {
        app::GameSetupGate gate(*app::GameSetupSpec::of("root_grid"), [](const app::GameSetupResult&) { return new QWidget; });
        gate.resize(1280, 900);
        gate.show();
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = cpuSeconds();
        QTimer::singleShot(int(idleSeconds * 1000), &application, &QApplication::quit);
        application.exec();
        const double cpu = cpuSeconds() - cpu0;
        std::printf("idle set-up page (1280 x 900, particles drifting): %.1f %% of one core over %.1f s\n",
                    100.0 * cpu / (wall.elapsed() / 1000.0), wall.elapsed() / 1000.0);
    }
    return 0;
}
