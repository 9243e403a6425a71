// Times the game page's backdrop and particle field at 1920 x 1080: its first paint (which makes
// the backdrop's picture and the particles' discs, as the page's first frame on screen does) and
// the median and worst ms per painted frame over a run of drift phases after it, measures the CPU an idle set-up page uses while its
// particles drift (process CPU time over wall time) against a plain page of the same size in the
// same run, and times the letter wheel's frames during a trace against plain discs and letters.
//
//   games_frame_bench [--frames 300] [--idle-seconds 5]

#include "app/presentation/games/circle/widgets/letter_wheel.h"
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
        const double firstPaint = bench::msOf([&] {
            QPainter painter(&target);
            page.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        });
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
        // The reference: a plain page of the same size filling its own two-stop gradient.
        std::vector<double> plain;
        for (int i = 0; i < frames; ++i) {
            plain.push_back(bench::msOf([&] {
                QPainter painter(&target);
                QLinearGradient g(0, 0, 0, 1080);
                g.setColorAt(0, QColor::fromRgba(0xFF191734));
                g.setColorAt(1, QColor::fromRgba(0xFF0C0B1A));
                painter.fillRect(QRect(0, 0, 1920, 1080), g);
            }));
        }
        bench::reportRatio("backdrop first paint", {firstPaint}, "plain gradient", plain);
        bench::reportRatio("backdrop frame", ms, "plain gradient", plain);
    }
    // Idle CPU: a plain page first (the reference), then the set-up page, each alone on screen.
    auto idleCpu = [&](QWidget& page) {
        page.resize(1280, 900);
        page.show();
        QElapsedTimer wall;
        wall.start();
        const double cpu0 = cpuSeconds();
        QTimer::singleShot(int(idleSeconds * 1000), &application, &QApplication::quit);
        application.exec();
        const double cpu = cpuSeconds() - cpu0;
        page.hide();
        return 100.0 * cpu / (wall.elapsed() / 1000.0);
    };
    double plainCpu = 0;
    {
        QWidget plain;
        auto* label = new QLabel(QStringLiteral("صفحة ساكنة"), &plain);
        label->move(600, 400);
        plainCpu = idleCpu(plain);
    }
    double setupCpu = 0;
    {
        app::GameSetupGate gate(*app::GameSetupSpec::of("root_grid"), [](const app::GameSetupResult&) { return new QWidget; });
        setupCpu = idleCpu(gate);
    }
    std::printf("idle pages (1280 x 900, %.0f s each): set-up page %.1f %% of one core vs plain page %.1f %%  difference %.1f points"
                "  ratio %.1f\n",
                idleSeconds, setupCpu, plainCpu, setupCpu - plainCpu, setupCpu / std::max(0.1, plainCpu));

    // The letter wheel during a trace: nine letters, two traced, the rubber band to the finger,
    // a team tint; against the same discs and letters drawn plainly.
    {
        const app::ArcadePalette wheelPalette{QColor::fromRgba(0xFF9D8CFF), QColor::fromRgba(0xFF6C4FE0), QColor::fromRgba(0xFF7C5CFF)};
        app::LetterWheel wheel(wheelPalette, {}, {});
        wheel.resize(560, 560);
        wheel.setLetters({"ك", "ت", "ب", "ع", "ل", "م", "ر", "ح", "س"});
        wheel.setTint(QColor::fromRgba(0xFF4FA8F7));
        QImage target(560, 560, QImage::Format_ARGB32_Premultiplied);
        // Let the entrance finish: a trace happens on a settled wheel.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1000) application.processEvents(QEventLoop::AllEvents, 20);
        const QList<QPointF> centres = wheel.centers();
        wheel.handleDown(centres.at(0));
        wheel.setPath({0});
        std::vector<double> traced, plain;
        for (int i = 0; i < frames; ++i) {
            const double t = double(i) / frames;
            const QPointF finger = centres.at(1) + (centres.at(4) - centres.at(1)) * t;
            wheel.setPath(i < frames / 3 ? QList<int>{0} : QList<int>{0, 1});
            wheel.handlePoint(finger);
            traced.push_back(bench::msOf([&] {
                target.fill(Qt::transparent);
                QPainter p(&target);
                p.setRenderHint(QPainter::Antialiasing);
                wheel.paintWheel(p);
            }));
            plain.push_back(bench::msOf([&] {
                target.fill(Qt::transparent);
                QPainter p(&target);
                p.setRenderHint(QPainter::Antialiasing);
                QFont f(QStringLiteral("Cairo"));
                f.setPixelSize(32);
                p.setFont(f);
                for (const QPointF& c : centres) {
                    p.setBrush(QColor::fromRgba(0xFF272443));
                    p.drawEllipse(c, 36, 36);
                    p.drawText(QRectF(c.x() - 36, c.y() - 36, 72, 72), Qt::AlignCenter, QStringLiteral("ك"));
                }
            }));
        }
        bench::reportRatio("letter wheel trace", traced, "plain discs", plain);
        std::printf("letter wheel paint during a trace (560 x 560): median %.3f ms, worst %.3f ms per frame (%d frames)\n",
                    bench::median(traced), *std::max_element(traced.begin(), traced.end()), frames);
    }
    return 0;
}
