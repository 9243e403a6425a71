// Deals every game engine over the shipped root pool and reports, per engine and difficulty, the
// median and worst milliseconds of one deal: what a player waits for at each new round (for the
// seek game, at each new target). With --dump N it writes N deals per engine and difficulty as
// JSON lines instead, each round's fields under their own names. Each deal is set against a
// reference taken in the same run: one shuffled copy of the pool's three-letter roots, the least
// any deal does.
//
//   games_bench [--deals 1000] [--dump N]

#include "app/data/offline/offline_readers.h"
#include "app/data/offline/offline_database.h"
#include "app/data/offline/offline_paths.h"
#include "app/data/services/root_pool.service.h"
#include "app/data/services/root_topics.service.h"
#include "app/infrastructure/utils/asset_path.h"
#include "app/presentation/games/engine/anagram_engine.h"
#include "app/presentation/games/engine/card_engines.h"
#include "app/presentation/games/engine/crossword_engine.h"
#include "app/presentation/games/engine/guess_root_engine.h"
#include "app/presentation/games/engine/matrix_engine.h"
#include "app/presentation/games/engine/odd_one_out_engine.h"
#include "app/presentation/games/engine/path_engines.h"
#include "app/presentation/games/engine/quranic_sort_engine.h"
#include "app/presentation/games/engine/seek_engine.h"
#include "app/presentation/games/engine/swap_engine.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/game_random.h"
#include "platform/registry/registry.h"
#include "tools/bench/bench.h"
#include "tools/bench/pool_shuffle.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace app;

namespace {

// Sweep order of the difficulty loop in main. The nested choices there test easy and medium and
// leave the rest to hard, so a fourth entry here would be dealt with the hard settings of the
// odd-one-out and sort engines.
const GameDifficulty kDifficulties[] = {GameDifficulty::easy, GameDifficulty::medium, GameDifficulty::hard};

QJsonArray strings(const QStringList& list) { return QJsonArray::fromStringList(list); }
QJsonArray ints(const QList<int>& list) {
    QJsonArray out;
    for (int i : list) out << i;
    return out;
}

// Holds the run's two modes. With dump at 0, measure times deals and needs reference filled first;
// with dump above 0 it prints rounds, and reference stays empty because nothing reads it.
struct Bench {
    int deals = 1000;
    int dump = 0;
    // One shuffle of the pool per deal, the reference.
    std::vector<double> reference;

    // deal returns the round as JSON (built only when dumping).
    void measure(const char* engine, const QString& difficulty, const std::function<QJsonObject(bool)>& deal) const {
        // Dumping returns before a timer is made, so a dump run yields no timings and never
        // touches reference.
        if (dump > 0) {
            for (int i = 0; i < dump; ++i) {
                QJsonObject line;
                // A deal that throws leaves line an empty object, so the output still gets its
                // line, holding just error, engine and difficulty. The count of lines therefore
                // stays at dump whatever fails.
                try {
                    line = deal(true);
                } catch (const std::exception& e) {
                    line.insert("error", QString::fromUtf8(e.what()));
                }
                // Inserted after the deal because assigning the deal's result replaces the whole
                // object; set earlier, both labels would be lost.
                line.insert("engine", QString::fromLatin1(engine));
                line.insert("difficulty", difficulty);
                // Compact form has no line breaks of its own, which is what keeps one round on one
                // line.
                std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
            }
            return;
        }
        std::vector<double> ms;
        ms.reserve(deals);
        int failures = 0;
        for (int i = 0; i < deals; ++i) {
            // A fresh timer per deal starts just before the call, so storing the previous sample
            // is not counted.
            QElapsedTimer t;
            t.start();
            // The false flag makes the lambdas skip their JSON, so the sample covers dealing
            // alone. Just std::exception is caught; anything else thrown would end the run.
            try {
                deal(false);
            } catch (const std::exception&) {
                ++failures;
            }
            // Nanoseconds to milliseconds: 2,500,000 ns is stored as 2.5. A failed deal is stored
            // too, so with 1000 deals and 3 failures the median is still taken over 1000 samples,
            // and the 3 are reported beside it.
            ms.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        // Dereferencing max_element needs at least one sample, which holds because main raises
        // --deals to 1 or more.
        const double worst = *std::max_element(ms.begin(), ms.end());
        std::printf("%-24s %-7s median %8.3f ms  worst %8.3f ms%s\n", engine, qPrintable(difficulty), bench::median(ms), worst,
                    failures ? qPrintable(QStringLiteral("  (%1 deals failed)").arg(failures)) : "");
        // Sets these samples against the pool shuffles timed earlier in the same run, which makes
        // the ratio less dependent on the machine than the milliseconds are.
        bench::reportRatio(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(engine), difficulty)), ms, "pool shuffle", reference);
    }
};

}  // namespace

// Runs in three stages: point the app at temporary storage and the shipped assets, load all pool
// data, then build each engine and hand measure a lambda that deals one round. Returns 1 when the
// pool does not load; deals that throw a standard exception are only counted or dumped, and the
// result is still 0.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    Bench b;
    const QStringList args = application.arguments().mid(1);
    // Stops one short of the end so that args[i + 1] exists; a flag given last, without a value,
    // is ignored.
    for (int i = 0; i + 1 < args.size(); ++i) {
        // toInt gives 0 for text that is not a number, and max lifts that to 1, so "--deals abc"
        // times one deal.
        if (args[i] == "--deals") b.deals = std::max(1, args[i + 1].toInt());
        // The same floor means that any value after --dump, even 0, switches to dumping, with at
        // least one deal each.
        if (args[i] == "--dump") b.dump = std::max(1, args[i + 1].toInt());
    }

    // Declared before the database so that it is destroyed after the local handle to it; its
    // destructor removes the directory. Both overrides below are set before the database is
    // constructed and initialised.
    QTemporaryDir folder;
    setAppSupportDirectoryOverride(folder.filePath("support"));
    setOfflineAssetRootOverride(dataDir());
    auto offline = std::make_shared<OfflineDatabase>();
    // Blocks until the coroutine finishes, so the database is initialised before it is registered
    // or read.
    QCoro::waitFor(offline->init());
    // Registered before the pool is built and loaded: RootPoolService is passed no database,
    // whereas the reader further down gets it directly.
    platform::Registry::instance().put<OfflineDatabase>(offline);
    RootPoolService pool;
    // The message goes to stderr, so standard output holds no stray text when it is being read as
    // JSON lines.
    if (!bench::run(pool.ensureLoaded())) {
        std::fprintf(stderr, "the shipped root pool did not load\n");
        return 1;
    }
    const QStringList ranked = pool.trilateralRootsByFrequency();
    // These sets are loaded here, ahead of the first measure call, so that loading them does not
    // fall inside a timed deal.
    const QMap<QString, QString> meanings = bench::run(pool.ensureMeaningsLoaded());
    const QMap<QString, QString> clues = bench::run(pool.ensureClueWordsLoaded());
    // The result is not kept; the grouping is fetched from the pool later through
    // rootsBySingleSura.
    bench::run(pool.ensureSingleSuraLoaded());
    const QStringList nonQuranic = bench::run(pool.ensureNonQuranicLoaded());
    QList<RootTopicGroup> permutations, swaps;
    OfflineRootsReader reader(*offline);
    // Taken by value because the loop rewrites the group's typeId and roots before storing it.
    for (RootTopicGroup g : bench::run(reader.loadBundledTopicGroups())) {
        // The id is worked out from the group's name and must be set before the comparisons below,
        // which choose groups by id.
        g.typeId = RootTopicsService::seededTypeId(g.typeName);
        // Roots are reduced to their pool keys and those outside the pool dropped, in their
        // original order.
        QStringList kept;
        for (const QString& r : g.roots)
            if (pool.keys()->contains(RootPoolService::rootKey(r))) kept << RootPoolService::rootKey(r);
        g.roots = kept;
        // Checked after the filtering, not before: a group of five roots with three outside the
        // pool has two left and is skipped.
        if (g.roots.size() < 3) continue;
        if (g.typeId == 1) permutations << g;
        if (g.typeId == 59 || g.typeId == 60 || g.typeId == 22) swaps << g;
    }
    // Left out when dumping, so that standard output carries JSON lines only.
    if (!b.dump)
        std::printf("shipped pool: %lld three-letter roots, %lld meanings, %lld clue words, %lld non-Quranic, %lld permutation groups, "
                    "%lld swap groups; %d deals each\n",
                    qlonglong(ranked.size()), qlonglong(meanings.size()), qlonglong(clues.size()), qlonglong(nonQuranic.size()),
                    qlonglong(permutations.size()), qlonglong(swaps.size()), b.deals);

    // Takes b.deals as its count, so it must come after the arguments are parsed, and before the
    // first timed measure call, which reads it.
    if (!b.dump) b.reference = bench::poolShuffles(ranked, b.deals);

    // Built once from the ranked roots and given to several engines below, so their construction
    // is not part of a deal's time.
    const RootSet rootSet(ranked);
    const WeightedRootSampler sampler(ranked);
    QStringList withMeaning, withClue;
    for (const QString& r : ranked) {
        // value returns an empty string for a missing key, so roots with no entry and roots with a
        // blank one are both left out. The ranked order is kept.
        if (!meanings.value(r).isEmpty()) withMeaning << r;
        if (!clues.value(r).isEmpty()) withClue << r;
    }
    // With 24 or more roots that have a meaning, targets come from those alone; with 23 the
    // sampler falls back to the whole ranked list.
    const WeightedRootSampler seekSampler(withMeaning.size() >= 24 ? withMeaning : ranked);

    for (GameDifficulty d : kDifficulties) {
        const QString dn = gameDifficultyName(d);
        // Made anew for each difficulty and shared by the engines of that pass, whose lambdas call
        // claimDeal on it before dealing.
        GameRandom random(QStringLiteral("root_grid"));
        GridEngine grid(rootSet, sampler, random);
        // Capturing by reference is sound here because measure runs the lambda to completion
        // before returning, while the engine and d are still in scope.
        b.measure("GridEngine", dn, [&](bool json) {
            random.claimDeal();
            const GridRound r = grid.generate(GridConfig::of(d));
            return json ? QJsonObject{{"letters", strings(r.letters)}, {"size", r.size}, {"solutions", strings(r.solutions.ordered())}}
                        : QJsonObject{};
        });
        CircleEngine wheel(rootSet, sampler, random);
        b.measure("CircleEngine", dn, [&](bool json) {
            random.claimDeal();
            // Kept in a variable because effectiveTargetCount must be asked with the same config
            // the round was generated from.
            const CircleConfig config = CircleConfig::of(d);
            const CircleRound r = wheel.generate(config);
            return json ? QJsonObject{{"letters", strings(r.letters)},
                                      {"solutions", strings(r.solutions.ordered())},
                                      {"effectiveTargetCount", r.effectiveTargetCount(config)}}
                        : QJsonObject{};
        });
        BuilderEngine builder(rootSet, sampler, random);
        b.measure("BuilderEngine", dn, [&](bool json) {
            random.claimDeal();
            const BuilderRound r = builder.generate(BuilderConfig::of(d));
            return json ? QJsonObject{{"tray", strings(r.tray)}, {"solutions", strings(r.solutions.ordered())}} : QJsonObject{};
        });
        SeekEngine seek(seekSampler, random);
        b.measure("SeekEngine.buildBoard", dn, [&](bool json) {
            random.claimDeal();
            const SeekConfig config = SeekConfig::of(d);
            // Choosing the targets is timed together with building the board. Just the first
            // target is used, and value(0) gives an empty string rather than failing on an empty
            // list.
            const QStringList targets = seek.dealTargets(config);
            const SeekBoard board = seek.buildBoard(targets.value(0), config);
            return json ? QJsonObject{{"cells", strings(board.cells)},
                                      {"size", board.size},
                                      {"target", board.target},
                                      {"solutionPath", ints(board.solutionPath)},
                                      {"solutionPathCount", board.solutionPathCount},
                                      {"deadStarts", board.deadStarts}}
                        : QJsonObject{};
        });
        MatrixEngine matrix(rootSet, sampler, random);
        // Each mode is measured on its own, with its name added to the label after a slash, so a
        // difficulty yields two separate results.
        for (MatrixMode mode : {MatrixMode::rows, MatrixMode::square}) {
            const QString label = dn + QLatin1Char('/') + matrixModeName(mode);
            b.measure("MatrixEngine", label, [&](bool json) {
                random.claimDeal();
                const MatrixRound r = matrix.generate(MatrixConfig::of(mode, d));
                return json ? QJsonObject{{"letters", strings(r.letters)},
                                          {"minMoves", r.minMoves},
                                          {"moveAllowance", r.moveAllowance},
                                          {"squareMode", r.squareMode}}
                            : QJsonObject{};
            });
        }
        CrosswordEngine crossword(clues, random);
        b.measure("CrosswordEngine", dn, [&](bool json) {
            random.claimDeal();
            const CrosswordConfig config = CrosswordConfig::of(d);
            // The shuffle and cut are part of the timed deal. With 10 target entries the engine
            // gets up to 12 * 10 + 20 = 140 candidate roots; mid returns fewer if withClue is
            // shorter.
            const QStringList roots = shuffled(withClue, random).mid(0, 12 * config.targetEntries + 20);
            const CrosswordRound r = crossword.generate(config, roots);
            if (!json) return QJsonObject{};
            QJsonArray cells, entries;
            // An empty cell becomes JSON null instead of being skipped, so a position in the array
            // still matches the cell's index, which an entry's start needs.
            for (const auto& c : r.cells) cells << (c ? QJsonValue(*c) : QJsonValue());
            for (const CrosswordEntry& e : r.entries)
                entries << QJsonObject{{"word", e.word},
                                       {"start", e.start},
                                       {"direction", e.direction == EntryDirection::across ? "across" : "down"},
                                       {"clue", e.clue},
                                       {"number", e.number}};
            return QJsonObject{{"size", r.size}, {"cells", cells}, {"entries", entries}};
        });
        CardsEngine cards(rootSet, sampler, random);
        b.measure("CardsEngine.deal", dn, [&](bool json) {
            random.claimDeal();
            const CardsDeal deal = cards.deal(CardsConfig::of(d));
            if (!json) return QJsonObject{};
            QJsonArray hand, pile;
            for (const LetterCard& c : deal.hand) hand << QJsonObject{{"id", c.id}, {"letter", c.letter}};
            for (const LetterCard& c : deal.pile) pile << QJsonObject{{"id", c.id}, {"letter", c.letter}};
            // hasPlay is asked only when dumping, so its cost is not in the timings.
            return QJsonObject{{"hand", hand}, {"pile", pile}, {"hasPlay", cards.hasPlay(deal.hand)}};
        });
        MemoryEngine memory(ranked, meanings, random);
        b.measure("MemoryEngine", dn, [&](bool json) {
            random.claimDeal();
            const MemoryRound r = memory.generate(MemoryConfig::of(d));
            if (!json) return QJsonObject{};
            QJsonArray list;
            for (const MemoryCard& c : r.cards) list << QJsonObject{{"id", c.id}, {"pairId", c.pairId}, {"root", c.root}, {"meaning", c.meaning}};
            return QJsonObject{{"cards", list}, {"pairCount", r.pairCount}};
        });
        // The last member starts empty and is filled from the map below, which must happen before
        // the engine is given the catalogue.
        OddOneOutCatalogue catalogue{ranked, pool.quadrilateralRoots(), pool.trilateralOccurringExactly(), pool.trilateralOccurringMoreThan(1), {}};
        // Held in a local so that cbegin and cend walk the same map.
        const QMap<qint64, QStringList> bySura = pool.rootsBySingleSura();
        for (auto it = bySura.cbegin(); it != bySura.cend(); ++it) catalogue.suraExclusives << SuraExclusiveRoots{int(it.key()), {}, it.value()};
        OddOneOutEngine odd(catalogue, random);
        // Spelled out here instead of coming from an of(d) call as for most engines, so a change
        // to the game's own settings has to be repeated by hand.
        const OddOneOutConfig oddConfig = d == GameDifficulty::easy     ? OddOneOutConfig{4, 0, 6, 0}
                                          : d == GameDifficulty::medium ? OddOneOutConfig{5, 4, 6, 120}
                                                                        : OddOneOutConfig{6, 4, 6, 110};
        b.measure("OddOneOutEngine", dn, [&](bool json) {
            random.claimDeal();
            const OddRound r = odd.generate(oddConfig);
            if (!json) return QJsonObject{};
            QJsonArray questions;
            for (const OddQuestion& q : r.questions)
                questions << QJsonObject{{"options", strings(q.options)}, {"oddIndex", q.oddIndex}, {"relation", oddRelationText(q.relation)},
                                         {"key", q.key}, {"detail", q.detail}, {"explanation", q.explanation},
                                         {"eliminationOrder", ints(q.eliminationOrder)}};
            return QJsonObject{{"questions", questions}};
        });
        QuranicSortEngine quranic(ranked, nonQuranic, random);
        const QuranicSortConfig quranicConfig = d == GameDifficulty::easy     ? QuranicSortConfig{7, 0, 300}
                                                : d == GameDifficulty::medium ? QuranicSortConfig{7, 90, 900}
                                                                              : QuranicSortConfig{7, 75, 0};
        b.measure("QuranicSortEngine", dn, [&](bool json) {
            random.claimDeal();
            // The count argument is taken from the config itself, so the two cannot disagree.
            const QuranicSortRound r = quranic.generate(quranicConfig, quranicConfig.cardCount);
            if (!json) return QJsonObject{};
            QJsonArray list;
            for (const QuranicCard& c : r.cards) list << QJsonObject{{"root", c.root}, {"inQuran", c.inQuran}};
            return QJsonObject{{"cards", list}, {"quranicCount", r.quranicCount()}};
        });
        // The families are derived from the filtered groups before measure is called, so that work
        // stays out of the timings.
        SwapEngine swap(SwapEngine::familiesFrom(swaps), random);
        b.measure("SwapEngine", dn, [&](bool json) {
            random.claimDeal();
            const SwapRound r = swap.generate(SwapConfig::of(d));
            return json ? QJsonObject{{"answers", strings(r.family.answers)}, {"pad", strings(r.pad)}, {"varyingPosition", r.family.varyingPosition}}
                        : QJsonObject{};
        });
    }
    // From here on the engines are outside the difficulty loop and are measured once each, with
    // "-" or "largest" standing in the difficulty column.
    GameRandom anagramRandom(QStringLiteral("anagram"));
    AnagramEngine anagram(AnagramEngine::playableClasses(permutations), anagramRandom);
    b.measure("AnagramEngine", QStringLiteral("-"), [&](bool json) {
        const AnagramRound r = anagram.generate();
        return json ? QJsonObject{{"tiles", strings(r.tiles)}, {"answers", strings(r.answers)}} : QJsonObject{};
    });
    GameRandom guessRandom(QStringLiteral("guess_root"));
    GuessRootCatalogue guessCatalogue;
    guessCatalogue.decks[GuessRootDeck::all] = ranked;
    guessCatalogue.decks[GuessRootDeck::frequent] = pool.trilateralOccurringMoreThan(20);
    // Blank meanings are left out, so a key present in the catalogue always has text.
    for (auto it = meanings.cbegin(); it != meanings.cend(); ++it)
        if (!it.value().isEmpty()) guessCatalogue.meanings.insert(it.key(), it.value());
    GuessRootEngine guess(guessCatalogue, guessRandom);
    // One fixed set of settings serves all the deals, so the samples differ by the random draws
    // and not by what was asked for.
    const GuessRootSettings settings({.mode = GuessRootMode::random, .teamCount = 4, .roundSeconds = 180, .cyclesPerTeam = 5});
    b.measure("GuessRootEngine.buildDeck", QStringLiteral("largest"), [&](bool json) {
        guessRandom.claimDeal();
        const QList<GuessRootCard> deck = guess.buildDeck(settings);
        if (!json) return QJsonObject{};
        QJsonArray list;
        for (const GuessRootCard& c : deck) list << QJsonObject{{"root", c.root}, {"meaning", c.meaning}, {"mode", guessRootModeName(c.mode)}};
        return QJsonObject{{"cards", list}};
    });
    // Done explicitly while offline, pool and the temporary folder still exist, instead of leaving
    // the registry's contents to be torn down after main's locals are gone.
    platform::Registry::instance().reset();
    return 0;
}
