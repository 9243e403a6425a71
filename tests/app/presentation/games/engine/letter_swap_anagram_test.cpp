// The anagram and letter-swap engines over small topic-group fixtures: classes and families,
// pools, tile orders, hints and pads.
#include "app/presentation/games/engine/anagram_engine.h"
#include "app/presentation/games/engine/game_state_error.h"
#include "app/presentation/games/engine/swap_engine.h"
#include "app/presentation/games/shared/game_random.h"
#include "tests/app/presentation/games/shipped_game_pool.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

// Builds a topic group in memory. The type id defaults to 1, the value the shipped-pool test sorts
// under permutations; tests of letter-swap families pass 59, 60 or 22 instead, since the type
// plays a part in how a family is read.
RootTopicGroup group(qint64 id, QStringList roots, qint64 typeId = 1, QString typeName = QStringLiteral("تقليب")) {
    RootTopicGroup g;
    g.id = id;
    g.name = QStringLiteral("g%1").arg(id);
    g.typeId = typeId;
    g.typeName = typeName;
    g.roots = roots;
    return g;
}

// Makes a class with the roots r0, r1 and so on, up to the size asked. The size alone decides the
// root list, so classes of different sizes can be told apart by their roots, while two classes of
// equal size carry equal lists.
AnagramClass anagramClass(qint64 id, int size) {
    AnagramClass c{id, QStringLiteral("c%1").arg(id), {}};
    for (int i = 0; i < size; ++i) c.roots << QStringLiteral("r%1").arg(i);
    return c;
}

}  // namespace

TEST(AnagramEngineRules, ClassesTakeTheCommonestSignature) {
    const QList<RootTopicGroup> groups = {
        group(1, {"حرم", "رحم", "مرح", "كتب", "بتك", "تبك", "حرم"}),  // two signatures of 3: the first wins
        group(2, {"حرم", "رحم"}),                                   // two roots: no class
        group(3, {"علم", "عمل", "لمع", "ملع", "كتبه"}),             // four-letter root left out
        group(4, {}),
    };
    const QList<AnagramClass> classes = AnagramEngine::playableClasses(groups);
    // Groups 2 and 4 leave no entry behind, so group 3 stands at index 1 of the result, not at
    // index 2.
    ASSERT_EQ(classes.size(), 2);
    EXPECT_EQ(classes[0].id, 1);
    // The roots keep the order of the group, and the حرم repeated at its end is listed once.
    EXPECT_EQ(classes[0].roots, (QStringList{"حرم", "رحم", "مرح"}));
    EXPECT_EQ(classes[1].roots, (QStringList{"علم", "عمل", "لمع", "ملع"}));
}

TEST(AnagramEngineRules, PoolsAndDealing) {
    struct Case {
        QList<int> sizes;
        QSet<qint64> dealt;  // ids that may be dealt
    };
    // Each case gives the class sizes, with ids counted from 1, and the ids that must turn up. A
    // class of 9 is passed over beside one of 4 but dealt beside one of 7. When nothing has more
    // than two roots, the pairs are dealt and the single root still is not.
    const std::vector<Case> cases = {{{4, 9}, {1}}, {{7, 9}, {1, 2}}, {{2, 1, 2}, {1, 3}}};
    for (const Case& c : cases) {
        QList<AnagramClass> classes;
        for (int i = 0; i < c.sizes.size(); ++i) classes << anagramClass(i + 1, c.sizes[i]);
        // A fresh seeded source for each case keeps its draws independent of the cases before it.
        GameRandom random = GameRandom::seededForTests(QStringLiteral("anagram"), 9);
        AnagramEngine engine(classes, random);
        QSet<qint64> seen;
        for (int i = 0; i < 40; ++i) {
            const AnagramRound round = engine.generate();
            // The id is found back by comparing root lists, and list equality minds the order.
            // This works only while a round hands out its answers in the order of the class.
            for (const AnagramClass& k : classes)
                if (k.roots == round.answers) seen << k.id;
        }
        // Set equality checks both sides: a class that should be dealt but never came up fails,
        // and so does one that should have been left out.
        EXPECT_EQ(seen, c.dealt);
    }
    // Two rounds in a row never deal the same class when another exists.
    GameRandom random = GameRandom::seededForTests(QStringLiteral("anagram"), 3);
    AnagramEngine engine({{1, "a", {"حرم", "رحم", "مرح"}}, {2, "b", {"علم", "عمل", "لمع"}}}, random);
    QStringList last;
    for (int i = 0; i < 20; ++i) {
        const AnagramRound round = engine.generate();
        // With two classes to choose from, this forces strict alternation. The first round passes
        // because the remembered list starts empty.
        EXPECT_NE(round.answers, last);
        last = round.answers;
        // Read in the order they are dealt, the tiles must not already spell one of the answers.
        EXPECT_FALSE(round.answers.contains(round.tiles.join(QString())));
    }
    GameRandom r2 = GameRandom::seededForTests(QStringLiteral("anagram"), 3);
    // An engine may be built over no classes; the error comes from the call that deals. Reaching
    // the line after that call means nothing was thrown, hence the explicit failure.
    AnagramEngine none({}, r2);
    try {
        none.generate();
        ADD_FAILURE();
    } catch (const GameStateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("AnagramEngine.generate: no anagram class to deal"));
    }
}

TEST(AnagramEngineRules, OrdersJudgingAndHints) {
    // Each tile is used once, and the lowest free index is taken first. The tiles are ب at 0, ر at
    // 1 and ب at 2, so ببر takes 0, then 2 because 0 is spent, then 1.
    EXPECT_EQ(AnagramEngine::orderFor(lettersOf("برب"), "ببر"), (QList<int>{0, 2, 1}));
    // One ر on the tiles cannot serve two in the word, and ي is not there at all. A word that
    // cannot be spelled gives an empty order, not a partial one.
    EXPECT_TRUE(AnagramEngine::orderFor(lettersOf("برب"), "رري").isEmpty());
    // Index 7 lies outside the three tiles and is skipped, so 2, 1 and 0 still read م, ر, ح.
    EXPECT_EQ(AnagramEngine::wordForOrder(lettersOf("حرم"), {2, 1, 7, 0}), QStringLiteral("مرح"));
    const QStringList answers = {"حرم", "رحم", "مرح", "حمر"};
    RootSet found;
    EXPECT_EQ(AnagramEngine::evaluate(found, answers, "ملك"), AnagramSubmitResult::notARoot);
    EXPECT_EQ(AnagramEngine::evaluate(found, answers, "رحم"), AnagramSubmitResult::accepted);
    // Judging does not record the word. The caller adds it to the found set, and only then does
    // the same word come back as already found.
    found.insert("رحم");
    EXPECT_EQ(AnagramEngine::evaluate(found, answers, "رحم"), AnagramSubmitResult::alreadyFound);
    // Unfound: حرم, مرح, حمر: ح twice, م once.
    using K = AnagramHintKind;
    const std::vector<AnagramHint> hints = {{K::countByFirstLetter, "ح", 2}, {K::firstLetter, "م", 1}, {K::countByFirstLetter, "ح", 2},
                                            {K::firstLetter, "م", 1}};
    // The hint index walks the first letters of the unfound roots and wraps round: with two
    // letters, index 2 gives ح again. A letter that starts several roots is given with its count,
    // here 2; one that starts a single root is given as a first letter.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(AnagramEngine::nextHint(found, i, answers), hints[i]) << i;
    EXPECT_FALSE(AnagramEngine::nextHint(RootSet(answers), 0, answers));
}

TEST(SwapEngineRules, FamiliesFromGroups) {
    // The second argument is the position of the letter that changes, counted from 0. All roots
    // must agree at the other two positions.
    const auto ok = SwapFamily::fromGroup(group(1, {"كتب", "ثتب", "رتب", "كتب"}, 59, "أول"), 0);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->answers, (QStringList{"كتب", "ثتب", "رتب"}));
    // The varying position holds an empty string, so positions in this array match positions in
    // the root.
    EXPECT_EQ(ok->fixedLetters, (std::array<QString, 3>{"", "ت", "ب"}));
    EXPECT_EQ(ok->wordFor("ن"), QStringLiteral("نتب"));
    EXPECT_EQ(ok->letterOf("رتب"), QStringLiteral("ر"));
    // نتب fits the fixed letters but is not an answer, so no letter is returned for it.
    EXPECT_EQ(ok->letterOf("نتب"), QString());
    EXPECT_EQ(ok->answerLetters(), (QStringList{"ك", "ث", "ر"}));
    EXPECT_FALSE(SwapFamily::fromGroup(group(2, {"كتب", "كرب"}, 59), 0));          // disagree at a fixed position
    EXPECT_FALSE(SwapFamily::fromGroup(group(3, {"كتب", "كتم", "كتم"}, 22), 1));  // the third letter differs
    EXPECT_FALSE(SwapFamily::fromGroup(group(4, {"كتب"}, 22), 2));
    // These two roots differ only in the third letter, but 3 is outside the valid positions 0 to
    // 2.
    EXPECT_FALSE(SwapFamily::fromGroup(group(5, {"كتب", "كتم"}, 22), 3));
    const QList<SwapFamily> families =
        SwapEngine::familiesFrom({group(6, {"كتب", "كتم", "كتل"}, 22), group(7, {"كتب", "كتم"}, 22), group(8, {"كتب", "ثتب", "رتب"}, 60)});
    ASSERT_EQ(families.size(), 1);
    // Under type 22 the varying position is the third letter. Group 8 varies in its first letter
    // and gives no family under type 60.
    EXPECT_EQ(families[0].varyingPosition, 2);
}

TEST(SwapEngineRules, PadsAndHints) {
    SwapFamily big;
    big.varyingPosition = 0;
    big.fixedLetters = {"", "ت", "ب"};
    const QStringList twenty = lettersOf("ابتثجحخدذرزسشصضطظعغف");
    for (const QString& l : twenty) big.answers << l + "تب";
    // This family is filled by hand instead of through fromGroup, so the lookup set has to be
    // built from the answers here.
    big.answerSet = QSet<QString>(big.answers.cbegin(), big.answers.cend());
    GameRandom random = GameRandom::seededForTests(QStringLiteral("letter_swap"), 2);
    // The size asked for is a wish, not a limit on answers: all 20 answer letters stay on a pad of
    // 16, in alphabet order.
    EXPECT_EQ(SwapEngine::buildPad(big, 16, random), twenty);
    const SwapFamily small = *SwapFamily::fromGroup(group(1, {"كتب", "ثتب", "رتب"}, 59), 0);
    const QStringList pad16 = SwapEngine::buildPad(small, 16, random);
    EXPECT_EQ(pad16.size(), 16);
    for (const QString& l : small.answerLetters()) {
        EXPECT_TRUE(pad16.contains(l));
    }
    for (int i = 1; i < pad16.size(); ++i) {
        // Strictly rising alphabet indexes prove two things at once: the pad is sorted and no
        // letter appears twice.
        EXPECT_LT(SwapEngine::alphabetIndex(pad16[i - 1]), SwapEngine::alphabetIndex(pad16[i]));
    }
    const QStringList pad28 = SwapEngine::buildPad(small, 28, random);
    EXPECT_EQ(pad28, SwapEngine::baseAlphabet());
    const QStringList pad30 = SwapEngine::buildPad(small, 30, random);
    EXPECT_EQ(pad30.size(), 30);

    // 3 candidates and 1 unfound root: nothing to take away.
    SwapRound round{small, {"ك", "ث", "ر", "ن", "م"}};
    RootSet found({"كتب", "ثتب"});
    SwapHint hint = SwapEngine::hint({"م"}, found, random, round);
    // The remaining count is of unfound roots: three answers less the two found.
    EXPECT_EQ(hint.remaining, 1);
    EXPECT_FALSE(hint.narrowed());
    // 12 candidates, 10 of them wrong, 2 unfound: half the wrong ones (5) are taken away.
    SwapFamily four = *SwapFamily::fromGroup(group(2, {"كتب", "ثتب", "رتب", "نتب"}, 59), 0);
    SwapRound wide{four, lettersOf("كثرنابجدذزسشصض")};
    // The wheel of 14 letters loses ك and ث, already found, which leaves 12. Of these ر and ن
    // still lead to roots, so 10 are wrong.
    hint = SwapEngine::hint({}, RootSet({"كتب", "ثتب"}), random, wide);
    EXPECT_EQ(hint.remaining, 2);
    EXPECT_EQ(hint.eliminated.size(), 5);
    for (const QString& l : hint.eliminated) {
        // An eliminated letter must never complete an answer, or the hint would take away a letter
        // the player still needs.
        EXPECT_FALSE(four.answerSet.contains(four.wordFor(l)));
    }
    EXPECT_EQ(SwapEngine::evaluate(four, RootSet({"كتب"}), "ك"), SwapTapResult::alreadyFound);
    // Judging takes the tapped letter, not a word, and completes it with the family's fixed
    // letters: ن becomes نتب, which is an answer, while م becomes متب, which is not.
    EXPECT_EQ(SwapEngine::evaluate(four, RootSet({"كتب"}), "ن"), SwapTapResult::accepted);
    EXPECT_EQ(SwapEngine::evaluate(four, RootSet({"كتب"}), "م"), SwapTapResult::notARoot);
}

TEST(SwapEngineRules, DealingPicksTheNearestFamilies) {
    // Dealing is tested on the number of answers alone, so these families leave their letters and
    // positions unset.
    auto family = [](int answers) {
        SwapFamily f;
        for (int i = 0; i < answers; ++i) f.answers << QStringLiteral("x%1").arg(i);
        return f;
    };
    GameRandom random = GameRandom::seededForTests(QStringLiteral("letter_swap"), 6);
    SwapEngine engine({family(2), family(8), family(9), family(30)}, random);
    QSet<int> dealt;
    for (int i = 0; i < 40; ++i) dealt << engine.generate(SwapConfig::of(GameDifficulty::easy)).answerCount();
    EXPECT_EQ(dealt, (QSet<int>{2}));  // 3..6: 2 is 1 away, 8 is 2 away
    // The set is not cleared after the easy draws, so the 2 below comes from them. The medium
    // draws must add both 8 and 9, and never 30.
    for (int i = 0; i < 40; ++i) dealt << engine.generate(SwapConfig::of(GameDifficulty::medium)).answerCount();
    EXPECT_EQ(dealt, (QSet<int>{2, 8, 9}));
    GameRandom r2 = GameRandom::seededForTests(QStringLiteral("letter_swap"), 6);
    SwapEngine none({}, r2);
    try {
        none.generate(SwapConfig::of(GameDifficulty::easy));
        ADD_FAILURE();
    } catch (const GameStateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("SwapEngine.generate: no playable families"));
    }
}

TEST(AnagramEngineShippedPool, SeededPermutationGroupsDealPlayableRounds) {
    const auto& pool = games_testing::shippedGamePool();
    if (!pool.loaded) FAIL() << "the seed database has not been built";
    QList<RootTopicGroup> permutations, swaps;
    for (const RootTopicGroup& g : pool.topicGroups) {
        if (g.roots.size() < 3) continue;
        if (g.typeId == 1) permutations << g;
        if (g.typeId == 59 || g.typeId == 60 || g.typeId == 22) swaps << g;
    }
    const QList<AnagramClass> classes = AnagramEngine::playableClasses(permutations);
    // Stops the test here, because dealing from an empty list would throw.
    ASSERT_FALSE(classes.isEmpty());
    GameRandom random = GameRandom::seededForTests(QStringLiteral("anagram"), 12);
    AnagramEngine engine(classes, random);
    for (int i = 0; i < 200; ++i) {
        const AnagramRound round = engine.generate();
        ASSERT_GE(round.answers.size(), 3);
        for (const QString& answer : round.answers) {
            EXPECT_TRUE(pool.rootSet.contains(answer));
            // A round trip through tile indexes: the word becomes an order and the order is read
            // back. A letter missing from the tiles would give an empty order and so a different
            // word.
            EXPECT_EQ(AnagramEngine::wordForOrder(round.tiles, AnagramEngine::orderFor(round.tiles, answer)), answer);
        }
    }
    // The seed has no one-letter-difference groups: the swap game finds no family and says so.
    const QList<SwapFamily> families = SwapEngine::familiesFrom(swaps);
    SwapEngine swapEngine(families, random);
    // The throw is expected only while the seed gives no family, so data that later brings some in
    // does not break this test.
    if (families.isEmpty()) {
        EXPECT_THROW(swapEngine.generate(SwapConfig::of(GameDifficulty::easy)), GameStateError);
    }
}
