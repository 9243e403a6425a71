// The crossword layout and the two card games: placement rules, numbering, the hand and pile,
// lays, memory boards and their geometry.
#include "app/presentation/games/engine/card_engines.h"
#include "app/presentation/games/engine/crossword_engine.h"
#include "app/presentation/games/engine/game_state_error.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/game_random.h"
#include "tests/app/presentation/games/shipped_game_pool.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

using Cells = QList<std::optional<QString>>;

// Builds an n by n board from a sparse map of cell index to letter. Cells not in the map stay
// empty optionals, and each index must lie below n * n.
Cells grid(int n, const QMap<int, QString>& letters) {
    Cells cells(n * n);
    for (auto it = letters.cbegin(); it != letters.cend(); ++it) cells[it.key()] = it.value();
    return cells;
}

}  // namespace

TEST(CrosswordEngineRules, FittingRules) {
    // Cells are indexed row * 5 + column, so 11 is row 2, column 1, and one step down adds 5.
    const int n = 5;
    // كتب across cells 11, 12, 13.
    const Cells base = grid(n, {{11, "ك"}, {12, "ت"}, {13, "ب"}});
    struct Case {
        QString root;
        int start;
        EntryDirection d;
        bool fits;
    };
    // A down root at 1 covers 1, 6 and 11, so the last letter of ملك meets the ك. At 6 it covers
    // 6, 11 and 16, where the ر of كرم would land on that ك. From 22 the next cell is 27, past the
    // last index 24. Writing كتب over itself is refused although every letter agrees.
    const std::vector<Case> cases = {
        {"ملك", 1, EntryDirection::down, true},    // ends on the ك at 11
        {"كرم", 11, EntryDirection::down, true},   // starts on it
        {"كرم", 6, EntryDirection::down, false},   // would not cross at the right letter
        {"بكت", 11, EntryDirection::across, false},  // two letters differ
        {"كتب", 11, EntryDirection::across, false},  // three crossings
        {"سلك", -4, EntryDirection::down, false},  // negative start
        {"ترك", 22, EntryDirection::down, false},  // runs off the grid
    };
    for (const Case& c : cases) EXPECT_EQ(crosswordFits(base, n, c.root, c.start, c.d), c.fits) << c.root.toStdString() << c.start;
    // A down root beside a filled cell across its direction is refused: ت at 12 has ك at 11 beside.
    const Cells side = grid(n, {{11, "ك"}, {12, "ت"}, {13, "ب"}, {6, "ز"}});
    // The root covers 7, 12 and 17, and its middle ت agrees with the one at 12. The crossing is
    // fine, so the refusal comes from the filled neighbour at 6.
    EXPECT_FALSE(crosswordFits(side, n, QStringLiteral("رتل"), 7, EntryDirection::down));  // 7 is beside 6
    // A down root may not end directly above a letter, nor start directly below one.
    EXPECT_FALSE(crosswordFits(grid(n, {{11, "ك"}, {12, "ت"}, {13, "ب"}, {16, "ن"}}), n, QStringLiteral("لمك"), 1, EntryDirection::down));
    // The same placement is accepted in the table above; the only difference is the ن at 6,
    // directly above the start.
    EXPECT_FALSE(crosswordFits(grid(n, {{11, "ك"}, {12, "ت"}, {13, "ب"}, {6, "ن"}}), n, QStringLiteral("كرم"), 11, EntryDirection::down));
}

TEST(CrosswordEngineRules, NumberingAndDerivedCells) {
    CrosswordRound round;
    round.size = 5;
    // A hand-made round: كتب and كرم both start at 6 and share number 1, while نبل runs down 3, 8,
    // 13 and crosses كتب at its last letter.
    round.cells = grid(5, {{6, "ك"}, {7, "ت"}, {8, "ب"}, {11, "ر"}, {16, "م"}, {3, "ن"}, {13, "ل"}});
    round.entries = {{"كتب", 6, EntryDirection::across, "", 1}, {"كرم", 6, EntryDirection::down, "", 1},
                     {"نبل", 3, EntryDirection::down, "", 2}};
    EXPECT_EQ(round.playableCells(), (QList<int>{3, 6, 7, 8, 11, 13, 16}));
    // The results are positions in round.entries, not clue numbers, and a crossing cell returns
    // both of its entries.
    EXPECT_EQ(round.entryIndexesAt(6), (QList<int>{0, 1}));
    EXPECT_EQ(round.entryIndexesAt(8), (QList<int>{0, 2}));

    // A fixed seed makes the layouts repeat from run to run.
    GameRandom random = GameRandom::seededForTests(QStringLiteral("crossword"), 1);
    CrosswordEngine engine({{"كتب", "كتاب"}}, random);
    // One root has nothing to cross, so generate must throw instead of returning a one-word grid.
    // ADD_FAILURE catches the case where it returns normally.
    try {
        engine.generate(CrosswordConfig::of(GameDifficulty::easy), {QStringLiteral("كتب")});
        ADD_FAILURE();
    } catch (const GameStateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("CrosswordEngine.generate: could not lay a grid"));
    }
    // The two roots share ك, which gives them a place to cross. The same engine is used again, so
    // the failed call must not have spoiled it.
    const CrosswordRound two = engine.generate(CrosswordConfig::of(GameDifficulty::easy), {"كتب", "ملك"});
    ASSERT_EQ(two.entries.size(), 2);
    // Entries come sorted by start cell. The two starts differ, so the numbers must be 1 and 2.
    EXPECT_LT(two.entries[0].start, two.entries[1].start);
    EXPECT_EQ(two.entries[0].number, 1);
    EXPECT_EQ(two.entries[1].number, 2);
    for (const CrosswordEntry& e : two.entries) {
        EXPECT_EQ(e.clue, e.word == "كتب" ? QStringLiteral("كتاب") : e.word);  // a root without a clue word clues itself
        if (e.direction == EntryDirection::across) {
            EXPECT_EQ(e.cells(5), (QList<int>{11, 12, 13}));  // the middle row
        }
    }
}

TEST(CrosswordEngineShippedPool, EntriesCrossConsistently) {
    const auto& pool = games_testing::shippedGamePool();
    // The pool comes from a built database; without it the test fails outright and is not skipped.
    if (!pool.loaded) FAIL() << "the seed database has not been built";
    QStringList withClue;
    // value gives an empty string for a root not in the map, so this also drops roots with no clue
    // entry.
    for (const QString& r : pool.trilaterals)
        if (!pool.clueWords.value(r).isEmpty()) withClue << r;
    ASSERT_GT(withClue.size(), 100);
    for (quint64 seed = 1; seed <= 10; ++seed) {
        // One generator serves all difficulties of a seed, so each layout depends on the draws
        // before it; changing the order changes the boards.
        GameRandom random = GameRandom::seededForTests(QStringLiteral("crossword"), seed);
        CrosswordEngine engine(pool.clueWords, random);
        for (GameDifficulty d : games_testing::kAllDifficulties) {
            const CrosswordConfig config = CrosswordConfig::of(d);
            // Offers far more candidates than the target, since many roots will not fit: a target
            // of 5 would take up to 80.
            QStringList roots = shuffled(withClue, random).mid(0, 12 * config.targetEntries + 20);
            const CrosswordRound round = engine.generate(config, roots);
            EXPECT_GE(round.entries.size(), 2);
            // Rebuilds the board from the entries alone, to be compared with the cells the engine
            // filled.
            QMap<int, QString> written;
            QSet<QString> words;
            // No real start is -1, so the first entry counts as a new start and must be number 1.
            int lastStart = -1, lastNumber = 0;
            for (const CrosswordEntry& e : round.entries) {
                EXPECT_FALSE(words.contains(e.word));
                words << e.word;
                EXPECT_GE(e.start, lastStart);
                // The number goes up by one at each new start cell. An across and a down entry
                // from the same cell skip this check.
                if (e.start != lastStart) {
                    EXPECT_EQ(e.number, lastNumber + 1);
                }
                lastStart = e.start;
                lastNumber = e.number;
                EXPECT_EQ(e.clue, pool.clueWords.value(e.word));
                const QList<int> cells = e.cells(round.size);
                for (int i = 0; i < cells.size(); ++i) {
                    ASSERT_LT(cells[i], round.cells.size());
                    EXPECT_EQ(round.cells[cells[i]], QString(e.word.at(i)));
                    // A cell already written is a crossing, and both words must agree on its
                    // letter.
                    if (written.contains(cells[i])) {
                        EXPECT_EQ(written[cells[i]], QString(e.word.at(i)));
                    }
                    written[cells[i]] = QString(e.word.at(i));
                }
                if (e.direction == EntryDirection::across) {
                    // Keeps an across word inside its row. With size 5, a three-letter word at 13
                    // gives 3 + 3 = 6 and would wrap into the next row.
                    EXPECT_LE(e.start % round.size + e.word.size(), round.size);
                }
                else EXPECT_LE(e.start / round.size + e.word.size(), round.size);
            }
            // Equal counts mean the board has no filled cell that belongs to no entry.
            EXPECT_EQ(written.size(), round.playableCells().size());
        }
    }
}

TEST(CardsEngineRules, DealsLaysAndStuckHands) {
    EXPECT_EQ(CardsConfig::of(GameDifficulty::easy).withLays(10).pileSize, 23);
    const QStringList ranked = {QStringLiteral("كتب"), QStringLiteral("ملك")};
    const RootSet roots(ranked);
    WeightedRootSampler sampler(ranked);
    GameRandom random = GameRandom::seededForTests(QStringLiteral("letter_cards"), 2);
    CardsEngine engine(roots, sampler, random);
    const LetterCard k{1, "ك"}, t{2, "ت"}, b{3, "ب"};
    // A play has to spell a root in the order given: swapping the first two cards or adding a
    // fourth makes it invalid.
    EXPECT_TRUE(engine.isValidPlay({k, t, b}));
    EXPECT_FALSE(engine.isValidPlay({t, k, b}));
    EXPECT_FALSE(engine.isValidPlay({k, t, b, b}));
    // The letters spell كتب, but two cards carry id 2, so identity is checked as well as spelling.
    EXPECT_FALSE(engine.isValidPlay({k, t, LetterCard{2, "ب"}}));  // the same card twice
    // Unlike isValidPlay, this looks for any three cards in any order. The next hand has no ك,
    // which both roots need.
    EXPECT_TRUE(engine.hasPlay({b, LetterCard{9, "ز"}, t, k}));     // only a reordering spells it
    EXPECT_FALSE(engine.hasPlay({b, t, LetterCard{9, "ز"}}));
    // Declared outside the loops, so ids must stay unique across every deal of this engine and not
    // just within one.
    QSet<int> ids;
    for (int round = 0; round < 3; ++round)
        for (GameDifficulty d : games_testing::kAllDifficulties) {
            const CardsConfig config = CardsConfig::of(d);
            const CardsDeal deal = engine.deal(config);
            EXPECT_EQ(deal.hand.size(), config.handSize);
            EXPECT_EQ(deal.pile.size(), config.pileSize);
            for (const LetterCard& c : deal.hand + deal.pile) {
                EXPECT_FALSE(ids.contains(c.id));
                ids << c.id;
            }
        }
    // With no roots to draw letters from, dealing still works and each card in the hand falls back
    // to ا.
    WeightedRootSampler empty({});
    CardsEngine bare(RootSet{}, empty, random);
    for (const LetterCard& c : bare.deal(CardsConfig::of(GameDifficulty::hard)).hand) {
        EXPECT_EQ(c.letter, QStringLiteral("ا"));
    }
}

TEST(MemoryEngineRules, BoardsHintsAndGeometry) {
    GameRandom random = GameRandom::seededForTests(QStringLiteral("memory_pairs"), 4);
    // The repeated "a" leaves four distinct roots, which limits the board to four pairs. Only "a"
    // has a meaning, and it must come out trimmed.
    MemoryEngine four({"a", "b", "c", "d", "a"}, {{"a", "  first  "}}, random);
    const MemoryRound round = four.generate(MemoryConfig::of(GameDifficulty::medium));
    EXPECT_EQ(round.pairCount, 4);
    EXPECT_EQ(round.cards.size(), 8);
    for (int pair = 0; pair < 4; ++pair) {
        const QList<MemoryCard> cards = MemoryEngine::cardsOfPair(round, pair);
        ASSERT_EQ(cards.size(), 2);
        EXPECT_EQ(cards[0].root, cards[1].root);
        // Ids follow the pairs: pair p owns 2p and 2p + 1, so dividing by two gives the pair. Four
        // pairs use 0 to 7, which is why 8 finds nothing.
        EXPECT_EQ(cards[0].id / 2, pair);
        EXPECT_EQ(cards[0].meaning, cards[0].root == "a" ? QStringLiteral("first") : QString());
    }
    EXPECT_TRUE(round.cardById(7));
    EXPECT_FALSE(round.cardById(8));
    // The set holds the pairs already matched. With all four in it there is nothing to hint, and
    // with 2 left out that is the sole answer.
    EXPECT_EQ(MemoryEngine::hintPairId(round, {0, 1, 2, 3}, random), std::nullopt);
    EXPECT_EQ(MemoryEngine::hintPairId(round, {0, 1, 3}, random), 2);
    // A single root is too few for a board, so generate throws.
    MemoryEngine one({"a"}, {}, random);
    try {
        one.generate(MemoryConfig::of(GameDifficulty::easy));
        ADD_FAILURE();
    } catch (const GameStateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("MemoryEngine.generate: root pool yields no board"));
    }
    // A medium board draws from the first 900 of the list.
    QStringList many;
    // Each name carries its rank, which the check below reads back by dropping the leading r.
    for (int i = 0; i < 2000; ++i) many << QStringLiteral("r%1").arg(i);
    MemoryEngine ranked(many, {}, random);
    // Twenty boards are drawn because a single one could stay under 900 by chance.
    for (int i = 0; i < 20; ++i)
        for (const MemoryCard& c : ranked.generate(MemoryConfig::of(GameDifficulty::medium)).cards) {
            EXPECT_LT(c.root.mid(1).toInt(), 900);
        }

    struct Case {
        int cards;
        double width, height;
        int columns, rows;
        double cardWidth;
    };
    // With a gap of 8, two rows in a height of 300 leave (300 - 8) / 2 = 146 per card, and 146 /
    // 1.25 = 116.8 wide. Six rows in 1000 leave (1000 - 40) / 6 = 160, so 128 wide. The last two
    // cases have room to spare and stop at the cap of 220.
    const std::vector<Case> cases = {{12, 1000, 300, 6, 2, 116.8}, {12, 300, 1000, 2, 6, 128}, {1, 500, 500, 1, 1, 220}, {8, 5000, 5000, 2, 4, 220}};
    for (const Case& c : cases) {
        // gridFor takes the height before the width, the reverse of the order in Case.
        const MemoryGrid g = MemoryEngine::gridFor(c.cards, c.height, c.width);
        EXPECT_EQ(g.columns, c.columns) << c.cards << " " << c.width;
        EXPECT_EQ(g.rows, c.rows);
        EXPECT_NEAR(g.cardWidth, c.cardWidth, 1e-9);
        EXPECT_NEAR(g.cardHeight, c.cardWidth * 1.25, 1e-9);
    }
}
