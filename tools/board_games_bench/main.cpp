// Times what a player of the four board games waits for at the hard level over the shipped root
// pool: a new round of the root grid (its retries included), of the letter matrix in rows and in
// square mode, of root seek (and each next target's board) and of memory pairs, through the
// games' own round controllers (median and worst ms); and the root seek board's paint per frame
// at size 6 with its hint pulsing: the board's first paint (its layers made, as its entrance does
// on screen before any pulse), the pulse frame that repaints the hint cell, a whole settled
// frame, and a frame drawn without the board's layers, as its reference.
//
//   board_games_bench [--rounds 200] [--frames 600]

#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/theme/ui_fonts.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/presentation/games/grid/grid_game.controller.h"
#include "app/presentation/games/matrix/matrix_game.controller.h"
#include "app/presentation/games/memory/memory_game.controller.h"
#include "app/presentation/games/seek/seek_game.controller.h"
#include "app/presentation/games/seek/widgets/seek_letter_board.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "platform/registry/registry.h"
#include "tools/bench/bench.h"
#include "tools/bench/pool_shuffle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace app;

namespace {

void report(const char* what, const std::vector<double>& ms, const char* refName = nullptr, const std::vector<double>& ref = {}) {
    if (ms.empty()) return;
    std::printf("%-34s median %8.3f ms  worst %8.3f ms  (%zu)\n", what, bench::median(ms), *std::max_element(ms.begin(), ms.end()),
                ms.size());
    if (refName) bench::reportRatio(QByteArray(what).trimmed().constData(), ms, refName, ref);
}

// Starts the controller as its round view does and waits for its first deal.
template <typename C>
std::shared_ptr<C> started(const GameSetupResult& setup, std::shared_ptr<RootPoolService> pool, const QString& tag) {
    auto c = std::make_shared<C>(pool, nullptr);
    c->configure(setup);
    platform::Registry::instance().put<C>(c, tag);
    QElapsedTimer guard;
    guard.start();
    while (c->phase.peek() == RoundPhase::loading && guard.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return c;
}

template <typename C>
std::vector<double> newRounds(C& c, int rounds) {
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) ms.push_back(bench::msOf([&] { c.newRound(); }));
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int rounds = 200;
    int frames = 600;
    const QStringList args = application.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--rounds") rounds = std::max(1, args[i + 1].toInt());
        if (args[i] == "--frames") frames = std::max(1, args[i + 1].toInt());
    }
    QTemporaryDir folder;
    setAppSupportDirectoryOverride(folder.filePath("support"));
    setOfflineAssetRootOverride(dataDir());
    ui_fonts::await();
    auto offline = std::make_shared<OfflineDatabase>();
    QCoro::waitFor(offline->init());
    platform::Registry::instance().put<OfflineDatabase>(offline);
    auto pool = std::make_shared<RootPoolService>();
    platform::Registry::instance().put<RootPoolService>(pool);
    if (!bench::run(pool->ensureLoaded())) {
        std::fprintf(stderr, "the shipped root pool did not load\n");
        return 1;
    }
    std::printf("shipped pool: %lld three-letter roots; hard level, %d new rounds each\n", qlonglong(pool->trilateralRoots().size()),
                rounds);

    const std::vector<double> shuffle = bench::poolShuffles(pool->trilateralRoots(), rounds);
    auto reportRound = [&](const char* what, const std::vector<double>& ms) { report(what, ms, "pool shuffle", shuffle); };

    GameSetupResult hard;
    hard.difficulty = GameDifficulty::hard;
    {
        auto grid = started<GridGameController>(hard, pool, "grid");
        reportRound("root grid: new round", newRounds(*grid, rounds));
    }
    for (const char* mode : {"rows", "square"}) {
        GameSetupResult setup = hard;
        setup.values.insert(QStringLiteral("matrix_mode"), QString::fromLatin1(mode));
        auto matrix = started<MatrixGameController>(setup, pool, QStringLiteral("matrix_") + mode);
        reportRound(qPrintable(QStringLiteral("letter matrix (%1): new round").arg(mode)), newRounds(*matrix, rounds));
    }
    std::optional<SeekBoard> sample;
    {
        auto seek = started<SeekGameController>(hard, pool, "seek");
        reportRound("root seek: new round", newRounds(*seek, rounds));
        // A traced chain judged: the verdict, and for a found root the next target's board.
        std::vector<double> boards;
        for (int i = 0; i < rounds; ++i) {
            seek->newRound();
            const QList<int> path = seek->board.peek()->solutionPath;
            boards.push_back(bench::msOf([&] {
                for (int cell : path) seek->onCellEntered(cell);
            }));
        }
        reportRound("root seek: trace judged", boards);
        sample = seek->board.peek();
    }
    {
        auto memory = started<MemoryGameController>(hard, pool, "memory");
        reportRound("memory pairs: new round", newRounds(*memory, rounds));
    }

    // The seek board at size 6, 560 wide, settled, its hint pulsing.
    SeekLetterBoard board({QColor::fromRgba(0xFFA8E063), QColor::fromRgba(0xFF4E8C24), QColor::fromRgba(0xFF7CBF3F)}, {}, {});
    board.resize(560, 560);
    SeekLetterBoard::Inputs in;
    in.cells = sample->cells;
    in.size = sample->size;
    in.targetLength = int(sample->target.size());
    in.hintCell = sample->hintCell();
    board.setInputs(in);
    // Let the entrance finish on the real clock.
    QElapsedTimer wait;
    wait.start();
    while (board.entranceValue() < 1 && wait.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qreal dpr = 2.0;
    QImage target(QSize(560, 560) * dpr, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(dpr);
    target.fill(Qt::black);
    std::vector<double> pulse, whole, uncached;
    const QRect hint = board.hintRegion();
    // The first paint makes the layers every later frame copies: on screen the entrance's frames
    // make them, so it is timed on its own and not as a pulse.
    const double firstPaint = bench::msOf([&] {
        QPainter p(&target);
        board.render(&p, QPoint(), QRegion(), QWidget::RenderFlags());
    });
    for (int i = 0; i < frames; ++i) {
        pulse.push_back(bench::msOf([&] {
            QPainter p(&target);
            p.setRenderHint(QPainter::Antialiasing);
            p.setClipRect(hint);
            board.render(&p, hint.topLeft(), QRegion(hint), QWidget::RenderFlags());
        }));
    }
    for (int i = 0; i < frames; ++i) {
        whole.push_back(bench::msOf([&] {
            QPainter p(&target);
            board.render(&p, QPoint(), QRegion(), QWidget::RenderFlags());
        }));
    }
    // The reference: every frame a new traced cell, so the layers are drawn again each time.
    for (int i = 0; i < frames; ++i) {
        SeekLetterBoard::Inputs moved = in;
        moved.path = {i % (in.size * in.size)};
        board.setInputs(moved);
        uncached.push_back(bench::msOf([&] {
            QPainter p(&target);
            board.render(&p, QPoint(), QRegion(), QWidget::RenderFlags());
        }));
    }
    // The plain reference: the same cells as rounded squares with their letters.
    std::vector<double> plain;
    QFont letterFont = application.font();
    letterFont.setPixelSize(28);
    for (int i = 0; i < frames; ++i) {
        plain.push_back(bench::msOf([&] {
            QPainter p(&target);
            p.setRenderHint(QPainter::Antialiasing);
            p.setFont(letterFont);
            const double cell = 560.0 / in.size;
            for (int c = 0; c < in.size * in.size; ++c) {
                const QRectF r(c % in.size * cell, c / in.size * cell, cell, cell);
                p.setPen(Qt::NoPen);
                p.setBrush(QColor::fromRgba(0xFF7CBF3F));
                p.drawRoundedRect(r.adjusted(4, 4, -4, -4), 12, 12);
                p.setPen(Qt::white);
                p.drawText(r, Qt::AlignCenter, in.cells.value(c));
            }
        }));
    }
    std::printf("root seek board, size 6, 560 x 560 at 2x:\n");
    report("  board first paint", {firstPaint}, "plain cells", plain);
    report("  pulse frame (hint cell repainted)", pulse, "plain cells", plain);
    report("  whole settled frame", whole, "plain cells", plain);
    report("  frame drawing its layers anew", uncached, "plain cells", plain);
    platform::Registry::instance().reset();
    return 0;
}
