// Deals rounds of the crossword, the letter swap and the letter cards at the hard level through
// their round controllers over the shipped offline pool (what a player waits for at each new
// round: the candidates, the engine, the reset), reporting the median and worst milliseconds per
// deal; and paints the crossword board of a hard deal zoomed to 3.5 in its 1280 × 800 page,
// full viewport and one cell, reporting median and worst milliseconds per paint. Against plain
// references of the same run: a deal against one shuffled copy of the pool's three-letter roots
// (the least any deal does), a paint against the viewport filled with plain squares of the same
// size on screen, each with a letter.
//
//   letter_games_bench [--deals 300] [--paints 200]

#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/repositories/topic.repository.h"
#include "app/data/services/root_pool.service.h"
#include "app/data/services/root_topics.service.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/theme/app_theme.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/presentation/games/cards/cards_game.controller.h"
#include "app/presentation/games/crossword/crossword_game.controller.h"
#include "app/presentation/games/crossword/widgets/crossword_board.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/swap/swap_game.controller.h"
#include "platform/registry/registry.h"
#include "tools/bench/bench.h"
#include "tools/bench/pool_shuffle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>

using namespace app;

namespace {

// Runs events until the controller has dealt or failed.
bool started(GameRoundController& c) {
    QElapsedTimer guard;
    guard.start();
    while (c.phase.peek() == RoundPhase::loading && guard.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return c.phase.peek() == RoundPhase::playing;
}

// One shuffle of the pool per deal: the least any deal does, the deals' reference.
std::vector<double> shuffles;

template <typename C>
void measureDeals(const char* name, std::shared_ptr<C> c, int deals) {
    GameSetupResult setup;
    setup.difficulty = GameDifficulty::hard;
    c->configure(setup);
    platform::Registry::instance().put<C>(c, QStringLiteral("bench"));
    if (!started(*c)) {
        std::printf("%-14s did not deal\n", name);
        return;
    }
    std::vector<double> ms;
    for (int i = 0; i < deals; ++i) ms.push_back(bench::msOf([&] { c->newRound(); }));
    std::printf("%-14s hard  median %8.3f ms  worst %8.3f ms  (%d deals)\n", name, bench::median(ms), *std::max_element(ms.begin(), ms.end()),
                deals);
    bench::reportRatio(qPrintable(QStringLiteral("%1 hard deal").arg(QLatin1String(name))), ms, "pool shuffle", shuffles);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    int deals = 300, paints = 200;
    const QStringList args = application.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == "--deals") deals = std::max(1, args[i + 1].toInt());
        if (args[i] == "--paints") paints = std::max(1, args[i + 1].toInt());
    }
    AppTheme::loadFonts();
    QTemporaryDir folder;
    setAppSupportDirectoryOverride(folder.filePath("support"));
    setOfflineAssetRootOverride(dataDir());
    auto& registry = platform::Registry::instance();
    auto offline = std::make_shared<OfflineDatabase>();
    QCoro::waitFor(offline->init());
    registry.put<OfflineDatabase>(offline);
    auto pool = std::make_shared<RootPoolService>();
    registry.put(pool);
    // No service answers here (port 9 refuses at once), so the topics come from the seed.
    auto storage = StorageProviderImpl::open(QStringLiteral("bench"), folder.path());
    HttpHelperImpl http(BuildSettingsObject::local(9), storage.get());
    auto topics = std::make_shared<RootTopicsService>(std::make_shared<TopicRepository>(&http), storage, pool);
    registry.put(topics);
    shuffles = bench::poolShuffles(pool->trilateralRoots(), deals);

    {
        auto crossword = std::make_shared<CrosswordGameController>(pool, nullptr);
        measureDeals("crossword", crossword, deals);
        // The board of the last deal, zoomed in as far as it goes, in the page's stage.
        CrosswordStage stage(ArcadePalette{QColor::fromRgba(0xFFFFD166), QColor::fromRgba(0xFFC28A1E), QColor::fromRgba(0xFFE8B23F)}, {});
        stage.resize(580, 560);
        CrosswordBoardInputs inputs;
        inputs.round = crossword->round.peek();
        inputs.typedLetters = crossword->typedLetters.peek();
        inputs.selectedCell = crossword->selectedCell.peek();
        // Half the cells typed, as in the middle of a round.
        if (inputs.round) {
            const QList<int> cells = inputs.round->playableCells();
            for (int i = 0; i < cells.size(); i += 2) inputs.typedLetters[cells.at(i)] = inputs.round->cells.at(cells.at(i));
        }
        stage.setInputs(inputs);
        stage.show();
        QCoreApplication::processEvents();
        stage.zoomAround(QPointF(290, 280), CrosswordStage::kMaxScale);
        QCoreApplication::processEvents();
        CrosswordBoard* board = stage.board();
        QImage target(stage.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        std::vector<double> full, cell;
        // The part of the board the viewport shows, in the board's own coordinates; render puts
        // the region's corner at the target offset, so that is the image's origin.
        const QRect visible = QRect(board->mapFrom(stage.viewport(), QPoint()), stage.viewport()->size()) & board->rect();
        for (int i = 0; i < paints; ++i) {
            target.fill(Qt::transparent);
            full.push_back(bench::msOf([&] {
                QPainter p(&target);
                board->render(&p, QPoint(), QRegion(visible));
            }));
        }
        const QRect one = inputs.selectedCell ? board->cellRect(*inputs.selectedCell).toAlignedRect() : QRect(0, 0, 100, 100);
        for (int i = 0; i < paints; ++i) {
            target.fill(Qt::transparent);
            cell.push_back(bench::msOf([&] {
                QPainter p(&target);
                board->render(&p, QPoint(), QRegion(one));
            }));
        }
        std::printf("crossword board at scale %.1f (%dx%d grid, cell %.0f px, %dx%d of it in view): full viewport median %.3f ms worst %.3f ms; one cell "
                    "median %.3f ms worst %.3f ms (%d paints)\n",
                    stage.scale(), inputs.round ? inputs.round->size : 0, inputs.round ? inputs.round->size : 0,
                    board->cellSize() * stage.scale(), visible.width(), visible.height(), bench::median(full), *std::max_element(full.begin(), full.end()), bench::median(cell),
                    *std::max_element(cell.begin(), cell.end()), paints);
        // The plain reference: the viewport filled with squares of the same size on screen, each
        // with a letter.
        std::vector<double> plain;
        const double side = std::max(8.0, board->cellSize() * stage.scale());
        QFont letterFont = application.font();
        letterFont.setPixelSize(int(side * 0.5));
        for (int i = 0; i < paints; ++i) {
            target.fill(Qt::transparent);
            plain.push_back(bench::msOf([&] {
                QPainter p(&target);
                p.setRenderHint(QPainter::Antialiasing);
                p.setFont(letterFont);
                for (double y = 0; y < target.height(); y += side)
                    for (double x = 0; x < target.width(); x += side) {
                        const QRectF r(x, y, side, side);
                        p.setPen(QColor::fromRgba(0xFFC28A1E));
                        p.setBrush(QColor::fromRgba(0xFFFFF4D6));
                        p.drawRect(r.adjusted(1, 1, -1, -1));
                        p.setPen(Qt::black);
                        p.drawText(r, Qt::AlignCenter, QStringLiteral("ك"));
                    }
            }));
        }
        bench::reportRatio("crossword viewport paint", full, "plain cells", plain);
        bench::reportRatio("crossword cell paint", cell, "plain cells", plain);
        registry.remove<CrosswordGameController>(QStringLiteral("bench"), true);
    }
    measureDeals("letter_swap", std::make_shared<SwapGameController>(pool, topics, nullptr), deals);
    registry.remove<SwapGameController>(QStringLiteral("bench"), true);
    measureDeals("letter_cards", std::make_shared<CardsGameController>(pool, nullptr), deals);
    registry.remove<CardsGameController>(QStringLiteral("bench"), true);
    return 0;
}
