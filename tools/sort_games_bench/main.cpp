// Times what the players of the three quiz games wait for over the shipped root pool, through
// the games' own controllers: a new odd-one-out round, a new Quranic sort round and the deck of a
// new guess-the-root match (the largest one the set-up steps offer: four teams, three cycles,
// 90-second turns), each with its median and worst ms, against a reference taken in the same run:
// one shuffled copy of the pool's three-letter roots, the least any deal does.
//
//   sort_games_bench [--rounds 300]

#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/presentation/games/guess_root/guess_root_game.controller.h"
#include "app/presentation/games/odd_one_out/odd_one_out_game.controller.h"
#include "app/presentation/games/quranic/quranic_game.controller.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "platform/registry/registry.h"
#include "tools/bench/bench.h"
#include "tools/bench/pool_shuffle.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace app;

namespace {

// Waits by pumping the event loop in slices of at most 5 ms, so that work the controller finishes
// through events can go on. The wait ends when ready accepts the controller or after 30 seconds,
// and the return is the same either way: callers must look at the phase again to tell a start from
// a timeout.
template <typename C, typename Ready>
std::shared_ptr<C> started(std::shared_ptr<C> c, const QString& tag, Ready ready) {
    platform::Registry::instance().put<C>(c, tag);
    QElapsedTimer guard;
    guard.start();
    while (!ready(*c) && guard.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return c;
}

// Keeps one sample per call, in call order, with no warm-up run dropped, so a slow first call
// shows up in the worst figure.
std::vector<double> timed(int n, const std::function<void()>& fn) {
    std::vector<double> ms;
    ms.reserve(n);
    for (int i = 0; i < n; ++i) ms.push_back(bench::msOf(fn));
    return ms;
}

// An empty list must return early, since max_element would give the end iterator and reading it is
// undefined.
void report(const char* name, const std::vector<double>& ms, const std::vector<double>& ref) {
    if (ms.empty()) return;
    std::printf("%-34s median %8.3f ms  worst %8.3f ms\n", name, bench::median(ms), *std::max_element(ms.begin(), ms.end()));
    bench::reportRatio(name, ms, "pool shuffle", ref);
}

}  // namespace

int main(int argc, char** argv) {
    // A GUI application: a match start asks the display's size (the landscape lock).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    int rounds = 300;
    const QStringList args = application.arguments().mid(1);
    // The bound keeps args[i + 1] valid, so a trailing "--rounds" without a value is ignored. Text
    // that is no number reads as 0 and is raised to 1; if the option is repeated, the last one
    // wins.
    for (int i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--rounds") rounds = std::max(1, args[i + 1].toInt());
    // Declared in main so that the folder lasts for the whole run; its destructor removes it. Both
    // path overrides are set before the database is made and initialised.
    QTemporaryDir folder;
    setAppSupportDirectoryOverride(folder.filePath("support"));
    setOfflineAssetRootOverride(dataDir());
    auto offline = std::make_shared<OfflineDatabase>();
    QCoro::waitFor(offline->init());
    platform::Registry::instance().put<OfflineDatabase>(offline);
    auto pool = std::make_shared<RootPoolService>();
    platform::Registry::instance().put<RootPoolService>(pool);
    if (!bench::run(pool->ensureLoaded())) {
        std::fprintf(stderr, "the shipped root pool did not load\n");
        return 1;
    }
    // Awaited before the first timed call, so this load falls into no sample; here the list serves
    // only for the printed count.
    const QStringList nonQuranic = bench::run(pool->ensureNonQuranicLoaded());
    std::printf("shipped pool: %lld three-letter roots, %lld non-Quranic roots; %d deals each\n",
                qlonglong(pool->trilateralRoots().size()), qlonglong(nonQuranic.size()), rounds);

    // One reference list, with as many samples as each game has deals, serves all the reports
    // below.
    const std::vector<double> reference = bench::poolShuffles(pool->trilateralRoots(), rounds);

    // Each level gets new controllers, and the level in the tag keeps the easy and hard ones apart
    // in the registry.
    for (const GameDifficulty d : {GameDifficulty::easy, GameDifficulty::hard}) {
        GameSetupResult setup;
        setup.difficulty = d;
        setup.playerCount = 4;
        const QString level = gameDifficultyName(d);
        auto odd = std::make_shared<OddOneOutGameController>(pool, nullptr);
        odd->configure(setup);
        started(odd, QStringLiteral("odd_") + level, [](OddOneOutGameController& c) { return c.phase.peek() != RoundPhase::loading; });
        // Leaving the loading phase is not enough: a phase other than playing, or a timeout, skips
        // this game's timing with a message, while the rest of the bench goes on.
        if (odd->phase.peek() != RoundPhase::playing) std::fprintf(stderr, "odd one out did not deal (%s)\n", qPrintable(level));
        else report(qPrintable(QStringLiteral("odd one out round (%1, 4 teams)").arg(level)), timed(rounds, [&] { odd->newRound(); }), reference);
        auto quranic = std::make_shared<QuranicGameController>(pool, nullptr);
        quranic->configure(setup);
        started(quranic, QStringLiteral("quranic_") + level, [](QuranicGameController& c) { return c.phase.peek() != RoundPhase::loading; });
        if (quranic->phase.peek() != RoundPhase::playing) std::fprintf(stderr, "the Quranic sort did not deal (%s)\n", qPrintable(level));
        else report(qPrintable(QStringLiteral("Quranic sort round (%1, 4 teams)").arg(level)), timed(rounds, [&] { quranic->newRound(); }),
                    reference);
    }

    auto guess = std::make_shared<GuessRootGameController>(pool, nullptr);
    guess->learningLookup = [] { return std::shared_ptr<LearningService>(); };
    started(guess, QStringLiteral("guess"), [](GuessRootGameController& c) { return c.phase.peek() != GuessRootPhase::loading; });
    // Unlike the two games above, a failed start here ends the run with exit code 1.
    if (guess->phase.peek() != GuessRootPhase::howToPlay) {
        std::fprintf(stderr, "guess the root did not load\n");
        return 1;
    }
    guess->chooseTeamCount(4);
    guess->setCyclesPerTeam(3);
    guess->setRoundSeconds(90);
    for (const GuessRootDeck deck : {GuessRootDeck::frequent, GuessRootDeck::all, GuessRootDeck::rare}) {
        // Only the deck differs in the copy, so the other settings carry over from pass to pass.
        // The name below is built after this assignment because deckSize() is read from the new
        // settings.
        guess->settings = guess->settings.peek().copyWith([deck](GuessRootSettingsInit& s) { s.deck = deck; });
        const QString name = QStringLiteral("guess-the-root deck (%1, %2 cards)")
                                 .arg(guessRootText(deck).section(QLatin1Char('.'), 1))
                                 .arg(guess->settings.peek().deckSize());
        // The same controller starts match after match, and a sample ends when startMatch()
        // returns.
        report(qPrintable(name), timed(rounds, [&] { guess->startMatch(); }), reference);
    }
    // Clears the registry while the application still exists; main's own shared pointers go after
    // it, in reverse order of declaration.
    platform::Registry::instance().reset();
    return 0;
}
