// The Quranic sort deck and the guess-the-root rules: bands, balanced decks over the shipped
// pool, hints, settings clamps, decks, turns, ranks and the swipe gate.
#include "app/presentation/games/engine/game_state_error.h"
#include "app/presentation/games/engine/guess_root_engine.h"
#include "app/presentation/games/engine/quranic_sort_engine.h"
#include "app/presentation/games/shared/game_random.h"
#include "tests/app/presentation/games/shipped_game_pool.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// The names differ by index alone, so a list of n holds n distinct roots and a root's prefix tells
// which list it came from.
QStringList numbered(const QString& prefix, int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) out << prefix + QString::number(i);
    return out;
}

}  // namespace

TEST(QuranicSortRules, Bands) {
    // Each case is the card count, then the low and high end of the band. In these cases low is
    // 0.4 of the count rounded to the nearest whole number and high is the rest: 8 gives 3.2, so 3
    // and 5. The two ends add up to the count, so when one side of a deck lies in the band the
    // other does too.
    const std::vector<std::tuple<int, int, int>> cases = {{7, 3, 4}, {8, 3, 5}, {10, 4, 6}, {4, 2, 2}, {5, 2, 3}, {0, 0, 0}, {6, 2, 4}};
    for (auto [n, low, high] : cases) EXPECT_EQ(QuranicSortEngine::bandFor(n), std::make_pair(low, high)) << n;
}

TEST(QuranicSortRules, BalancedDecksAndShortSides) {
    GameRandom random = GameRandom::seededForTests(QStringLiteral("quranic_sort"), 3);
    QuranicSortEngine plenty(numbered("q", 500), numbered("n", 500), random);
    QSet<int> counts;
    for (int i = 0; i < 100; ++i) {
        const QuranicSortRound round = plenty.generate({7, 0, 0}, 7);
        EXPECT_EQ(round.cards.size(), 7);
        counts << round.quranicCount();
    }
    // Set equality asks for two things: no deal of 7 left the band 3 to 4, and both ends of it
    // came up within the 100 deals.
    EXPECT_EQ(counts, (QSet<int>{3, 4}));
    QuranicSortEngine shortSide(numbered("q", 500), numbered("n", 2), random);
    // Only two other roots exist, so the remaining 5 of the 7 cards must be Quranic. A full deck
    // takes precedence over the 3 to 4 band.
    EXPECT_EQ(shortSide.generate({7, 0, 0}, 7).quranicCount(), 5);
    QuranicSortEngine smallTier(numbered("q", 500), numbered("n", 2), random);
    // The tier leaves four Quranic roots and the other side has two, so both sides together hold 6
    // cards. The deck comes out short instead of repeating a root or reaching past the tier.
    const QuranicSortRound six = smallTier.generate({7, 0, 4}, 7);
    EXPECT_EQ(six.cards.size(), 6);
    EXPECT_EQ(six.quranicCount(), 4);
    // A negative card count gives an empty round, while an empty side, tested next, is an error
    // that throws.
    EXPECT_TRUE(plenty.generate({7, 0, 0}, -3).cards.isEmpty());
    QuranicSortEngine none(numbered("q", 5), {}, random);
    EXPECT_FALSE(none.canDeal());
    try {
        none.generate({7, 0, 0}, 7);
        // Reached only if generate returned normally; without it a missing exception would let the
        // test pass unnoticed.
        ADD_FAILURE();
    } catch (const GameStateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("QuranicSortEngine.generate: a side of the deal is empty"));
    }
}

TEST(QuranicSortRules, Hints) {
    const QList<QuranicCard> five = {{"a", true}, {"b", false}, {"c", true}, {"d", false}, {"e", false}};
    // The hint counts what is left, not what was dealt: five cards remain and two of them, a and
    // c, are marked as Quranic.
    EXPECT_EQ(QuranicSortEngine::hintFor(five), QStringLiteral("من بين 5 جذور متبقية، 2 وردت في القرآن"));
    // The two extremes and the empty list have sentences of their own, so the counting sentence is
    // not used for 0 of n, n of n or nothing left.
    EXPECT_EQ(QuranicSortEngine::hintFor({}), QStringLiteral("لم يتبقَّ شيء — أحسنت!"));
    EXPECT_EQ(QuranicSortEngine::hintFor({{"b", false}}), QStringLiteral("لم يرد أيٌّ من الجذور المتبقية في القرآن"));
    EXPECT_EQ(QuranicSortEngine::hintFor({{"a", true}}), QStringLiteral("كل الجذور المتبقية وردت في القرآن"));
}

TEST(QuranicSortShippedPool, NoQuranicRootIsLabelledOtherwise) {
    const auto& pool = games_testing::shippedGamePool();
    // A missing database fails the test instead of skipping it, and FAIL returns here, before the
    // empty lists are used.
    if (!pool.loaded) FAIL() << "the seed database has not been built";
    ASSERT_FALSE(pool.nonQuranic.isEmpty());
    // A tier is a prefix of the ranked list, so the first 300 entries are the only roots the 300
    // tier may deal from.
    const QStringList tier300 = pool.trilaterals.mid(0, 300);
    for (quint64 seed = 1; seed <= 30; ++seed) {
        GameRandom random = GameRandom::seededForTests(QStringLiteral("quranic_sort"), seed);
        QuranicSortEngine engine(pool.trilaterals, pool.nonQuranic, random);
        for (const QuranicSortConfig& config : {QuranicSortConfig{7, 0, 300}, QuranicSortConfig{7, 90, 900}, QuranicSortConfig{7, 75, 0}}) {
            const QuranicSortRound round = engine.generate(config, 7);
            EXPECT_EQ(round.cards.size(), 7);
            for (const QuranicCard& c : round.cards) {
                // Equality checks both directions: a card marked Quranic must be in the root set,
                // and a card marked otherwise must be absent from it.
                EXPECT_EQ(c.inQuran, pool.rootSet.contains(c.root)) << c.root.toStdString();
                if (c.inQuran && config.tierSize == 300) {
                    EXPECT_TRUE(tier300.contains(c.root));
                }
            }
        }
    }
}

TEST(GuessRootRules, SettingsClampAndName) {
    // Each value lies outside its range, so the getters return the nearest bound: 0 teams become
    // 1, 500 seconds 180, 1 root per turn 3 and 9 cycles 5.
    const GuessRootSettings s({.teamCount = 0, .roundSeconds = 500, .rootsPerTurn = 1, .cyclesPerTeam = 9});
    EXPECT_EQ(s.teamCount(), 1);
    EXPECT_EQ(s.roundSeconds(), 180);
    EXPECT_EQ(s.rootsPerTurn(), 3);
    EXPECT_EQ(s.cyclesPerTeam(), 5);
    const GuessRootSettings named({.teamCount = 2, .teamNames = {QStringLiteral("  النسور  ")}});
    // Names are trimmed and the list is padded to four entries even though only two teams play.
    EXPECT_EQ(named.teamNames(), (QStringList{"النسور", "", "", ""}));
    EXPECT_EQ(named.teamNameAt(0), QStringLiteral("النسور"));
    // A blank name falls back to the default for that team's colour. Index 2 is past the two
    // teams, so it gives an empty string even though the padded list has an entry there.
    EXPECT_EQ(named.teamNameAt(1), QStringLiteral("الفريق الأخضر"));
    EXPECT_EQ(named.teamNameAt(2), QString());
    EXPECT_EQ(named.teamNameAt(-1), QString());
    EXPECT_EQ(GuessRootSettings::colorAt(9), GuessRootTeamColor::amber);
    // The edited copy passes through the same clamps, so 5 seconds become 20, while fields the
    // callback leaves alone keep their values.
    const GuessRootSettings copied = named.copyWith([](GuessRootSettingsInit& i) { i.roundSeconds = 5; });
    EXPECT_EQ(copied.roundSeconds(), 20);
    EXPECT_EQ(copied.teamNameAt(0), QStringLiteral("النسور"));
    EXPECT_EQ(guessRootText(GuessRootDeck::frequent), QStringLiteral("GuessRootDeck.frequent"));
}

TEST(GuessRootRules, DeckSizes) {
    struct Case {
        GuessRootTurnSystem system;
        int teams, cycles, seconds, perTurn, size, clock;
    };
    // Size is teams times cycles times roots per turn. The fullRound cases fit one root for every
    // three seconds, rounded up, with at least 8 a turn: 61 seconds give 21, and 20 seconds give 8
    // instead of 7, so 3 teams by 2 cycles need 48. The oneRoot case needs one root a turn, and
    // fixedRoots takes the set number and runs without a clock, shown as 0.
    const std::vector<Case> cases = {
        {GuessRootTurnSystem::fullRound, 2, 1, 60, 5, 40, 60}, {GuessRootTurnSystem::fullRound, 3, 2, 20, 5, 48, 20},
        {GuessRootTurnSystem::fullRound, 1, 1, 90, 5, 30, 90}, {GuessRootTurnSystem::oneRoot, 4, 3, 60, 5, 12, 60},
        {GuessRootTurnSystem::fixedRoots, 2, 2, 60, 7, 28, 0},  {GuessRootTurnSystem::fullRound, 1, 1, 61, 5, 21, 61},
    };
    for (const Case& c : cases) {
        const GuessRootSettings s({.teamCount = c.teams, .turnSystem = c.system, .roundSeconds = c.seconds, .rootsPerTurn = c.perTurn,
                                   .cyclesPerTeam = c.cycles});
        EXPECT_EQ(s.deckSize(), c.size) << guessRootText(c.system).toStdString() << c.seconds;
        EXPECT_EQ(s.turnClockSeconds(), c.clock);
    }
}

TEST(GuessRootRules, DecksModesAndTurns) {
    GuessRootCatalogue catalogue;
    catalogue.decks[GuessRootDeck::frequent] = numbered("r", 12);
    catalogue.decks[GuessRootDeck::rare] = numbered("x", 11);
    catalogue.meanings = {{"r0", "m0"}};
    // Twelve roots are enough for a deck to be offered and eleven are not, so rare is left out
    // although it is not empty.
    EXPECT_EQ(catalogue.availableDecks(), (QList<GuessRootDeck>{GuessRootDeck::frequent}));
    EXPECT_FALSE(catalogue.isEmpty());
    GameRandom random = GameRandom::seededForTests(QStringLiteral("guess_root"), 8);
    GuessRootEngine engine(catalogue, random);
    const QList<GuessRootCard> deck = engine.buildDeck(GuessRootSettings{});
    ASSERT_EQ(deck.size(), 40);
    QHash<QString, int> counts;
    for (int i = 0; i < 40; ++i) {
        ++counts[deck[i].root];
        if (i == 11 || i == 23 || i == 35) {
            EXPECT_EQ(counts.size(), 12);  // each pass is whole before the next
        }
    }
    // Forty cards over 12 roots are three whole passes, 36 cards, and four more, so four roots
    // appear a fourth time and the others three times.
    for (int n : counts) {
        EXPECT_TRUE(n == 3 || n == 4);
    }
    for (const GuessRootCard& c : deck) {
        EXPECT_EQ(c.meaning, c.root == "r0" ? QStringLiteral("m0") : QString());
    }
    EXPECT_EQ(deck[0].toString(), QStringLiteral("GuessRootCard(") + deck[0].root + QStringLiteral(", explain)"));
    // The catalogue has no learned deck, and asking for it gives an empty list, not an exception.
    EXPECT_TRUE(engine.buildDeck(GuessRootSettings({.deck = GuessRootDeck::learned})).isEmpty());

    for (int rep = 0; rep < 30; ++rep) {
        const QList<GuessRootMode> modes = engine.modeSequence(GuessRootMode::random, 7);
        ASSERT_EQ(modes.size(), 7);
        for (int i = 1; i < 7; ++i) {
            EXPECT_NE(modes[i], modes[i - 1]);
        }
        for (GuessRootMode m : {GuessRootMode::explain, GuessRootMode::act, GuessRootMode::draw}) {
            // Seven turns over three modes split as 3, 2 and 2 when shared evenly, so the random
            // order may not starve a mode.
            EXPECT_GE(modes.count(m), 2);
        }
    }
    const QList<GuessRootCard> ten = deck.mid(0, 10);
    // Turn numbers start at 0: turn 2 of 4 cards begins at card 8, where only two of the ten
    // remain, so the last turn is short. Turn 3 would begin at 12 and gets nothing, as do a zero
    // size and a negative turn.
    EXPECT_EQ(GuessRootEngine::cardsForTurn(ten, 4, 2), ten.mid(8, 2));
    EXPECT_TRUE(GuessRootEngine::cardsForTurn(ten, 4, 3).isEmpty());
    EXPECT_TRUE(GuessRootEngine::cardsForTurn(ten, 0, 0).isEmpty());
    EXPECT_TRUE(GuessRootEngine::cardsForTurn(ten, 4, -1).isEmpty());
    EXPECT_EQ(GuessRootEngine::turnPlan(GuessRootSettings({.teamCount = 3, .cyclesPerTeam = 2})), (QList<int>{0, 1, 2, 0, 1, 2}));
}

TEST(GuessRootRules, PointsRanksAndStandings) {
    // Both results fit ten points for each unit of the first argument less one for each of the
    // second, never below zero: 20 - 25 gives 0 and 30 - 2 gives 28.
    EXPECT_EQ(GuessRootEngine::turnPoints(2, 25), 0);
    EXPECT_EQ(GuessRootEngine::turnPoints(3, 2), 28);
    // Tied scores share a rank and the next rank is skipped, so 10 points come third, not second.
    EXPECT_EQ(GuessRootEngine::ranks({30, 30, 10}), (QList<int>{1, 1, 3}));
    EXPECT_EQ(GuessRootEngine::winners({30, 30, 10}), (QList<int>{0, 1}));
    // The result lists team indexes, best first, and the tied teams 1 and 2 keep their index
    // order.
    EXPECT_EQ(GuessRootEngine::standings({10, 30, 30, 20}), (QList<int>{1, 2, 3, 0}));
    EXPECT_EQ(GuessRootEngine::recordedScore({10, 30, 20}), 30);
    EXPECT_TRUE(GuessRootEngine::winners({}).isEmpty());
    EXPECT_TRUE(GuessRootEngine::ranks({}).isEmpty());
    EXPECT_EQ(GuessRootEngine::recordedScore({}), 0);
}

TEST(GuessRootRules, SwipeGate) {
    SwipeGate gate;
    struct Step {
        double position;
        std::optional<SwipeVerdict> verdict;
        bool armedAfter;
    };
    // A verdict fires once per swipe. At 0.7 the gate fires and disarms, so 0.5 and 0.9 give
    // nothing; returning to 0.2 arms it again. At -0.3 it is still disarmed but at 0.24 it is
    // armed, so the re-arming distance is smaller than the firing one, and jitter around the
    // firing point cannot count twice.
    const std::vector<Step> steps = {
        {0.3, std::nullopt, true},  {0.7, SwipeVerdict::correct, false}, {0.5, std::nullopt, false}, {0.9, std::nullopt, false},
        {0.2, std::nullopt, true},  {-0.62, SwipeVerdict::skip, false},  {-0.3, std::nullopt, false}, {0.24, std::nullopt, true},
        {0.62, SwipeVerdict::correct, false},
    };
    // One gate lives through the whole list, so each row relies on the state the rows before it
    // left, and the order must not change.
    for (const Step& s : steps) {
        EXPECT_EQ(gate.read(s.position), s.verdict) << s.position;
        EXPECT_EQ(gate.armed(), s.armedAfter) << s.position;
    }
}
