// The odd-one-out engine: the board rules, buildable relations and rounds over the shipped pool,
// each question checked for soundness by the rules themselves.
#include "app/presentation/games/engine/game_state_error.h"
#include "app/presentation/games/engine/odd_one_out_engine.h"
#include "app/presentation/games/shared/game_random.h"
#include "tests/app/presentation/games/shipped_game_pool.h"

#include <gtest/gtest.h>

using namespace app;
using Prop = OddOneOutEngine::Prop;

namespace {

const OddOneOutConfig kEasy{4, 0, 6, 0};
// The second value is the smallest board allowed and 0 means no shrinking. A medium board aims at
// 5 roots but may fall to 4, which is 3 members and the odd one; an easy board has 4 and keeps
// them.
const OddOneOutConfig kMedium{5, 4, 6, 120};
const OddOneOutConfig kHard{6, 4, 6, 110};

// Copies the shipped lists into a catalogue and gives each sura a made-up label from its number.
// The tests check that the pool is loaded before they call this.
OddOneOutCatalogue shippedCatalogue() {
    const auto& pool = games_testing::shippedGamePool();
    OddOneOutCatalogue c;
    c.trilaterals = pool.trilaterals;
    c.quadrilaterals = pool.quadrilaterals;
    c.occurringOnce = pool.occurringOnce;
    c.occurringOften = pool.occurringMoreThanOne;
    for (auto it = pool.bySingleSura.cbegin(); it != pool.bySingleSura.cend(); ++it)
        c.suraExclusives << SuraExclusiveRoots{int(it.key()), QStringLiteral("س%1").arg(it.key()), it.value()};
    return c;
}

// Tells which visible properties a question claims to rest on, so that boardIsSound can tell the
// intended clue from an accidental one. Relations that do not show in the spelling fall to the
// default and claim nothing.
QSet<Prop> propsOf(const OddQuestion& q) {
    switch (q.relation) {
    case OddRelation::letterCount: return {Prop::length};
    case OddRelation::doubled: return {Prop::shape};
    case OddRelation::anagram: return {Prop::letters};
    case OddRelation::sharedPosition: {
        // The second field of the key, split at colons, holds the position. toInt gives 0 for text
        // that is not a number, so a changed key format would read as the first position.
        const int c = q.key.section(':', 1, 1).toInt();
        return {c == 0 ? Prop::position0 : c == 1 ? Prop::position1 : Prop::position2};
    }
    case OddRelation::sharedPair: {
        const QString pair = q.key.section(':', 1, 1);
        QSet<Prop> props;
        // For a shared pair the same field holds one digit for each position: 02 claims the first
        // and third letters. Whatever is not 0 or 1 counts as the third.
        for (QChar d : pair) props << (d == '0' ? Prop::position0 : d == '1' ? Prop::position1 : Prop::position2);
        return props;
    }
    default: return {};
    }
}

}  // namespace

TEST(OddOneOutRules, SingledOutValues) {
    struct Case {
        QStringList values;
        std::optional<int> out;
    };
    // One value must differ while all the others agree, and at least three values are needed to
    // see a majority. Two against two, all equal, or all different single out nobody; otherwise
    // the index of the lone value is returned.
    const std::vector<Case> cases = {
        {{"a", "a", "b"}, 2}, {{"a", "b", "a", "b"}, std::nullopt}, {{"a", "a", "a"}, std::nullopt}, {{"a", "b"}, std::nullopt},
        {{"b", "a", "a", "a"}, 0}, {{"a", "b", "c"}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OddOneOutEngine::singledOut(c.values), c.out) << c.values.join(',').toStdString();
    }
}

TEST(OddOneOutRules, BoardSoundness) {
    // Shared first letter ك; the odd root ملك does not have it. The members also share their
    // second letter and the odd root does not: the second position singles it out too.
    EXPECT_FALSE(OddOneOutEngine::boardIsSound({"كتب", "كتم", "كتل", "ملك"}, 3, {Prop::position0}));
    // The first letters ك, ك, ك, م point at index 3. The second letters ت, ر, س, ل and the third
    // ب, م, ل, ك all differ, so nothing competes with the claimed clue.
    EXPECT_TRUE(OddOneOutEngine::boardIsSound({"كتب", "كرم", "كسل", "ملك"}, 3, {Prop::position0}));
    // A doubled root among plain ones: the shape singles it out.
    EXPECT_FALSE(OddOneOutEngine::boardIsSound({"كتب", "كرم", "كدد", "ملك"}, 3, {Prop::position0}));
    // The claimed property pointing elsewhere.
    EXPECT_FALSE(OddOneOutEngine::boardIsSound({"ملك", "كتب", "كرم", "كسل"}, 3, {Prop::position0}));
    // Nothing claimed and nothing singled out.
    EXPECT_TRUE(OddOneOutEngine::boardIsSound({"كتب", "حرم", "سلم", "عدل"}, 3, {}));
    // Claimed but singling out nobody: no hit.
    EXPECT_FALSE(OddOneOutEngine::boardIsSound({"كتب", "حرم", "سلم", "عدل"}, 3, {Prop::position0}));
}

TEST(OddOneOutRules, TextsAndConfigs) {
    OddQuestion q;
    q.relation = OddRelation::doubled;
    q.detail = QStringLiteral("جذور مضاعفة");
    EXPECT_EQ(q.relationSummary(), QStringLiteral("المضاعف والعادي · جذور مضاعفة"));
    q.detail.clear();
    // Without a detail the separator goes too, so no dangling dot is left after the relation name.
    EXPECT_EQ(q.relationSummary(), QStringLiteral("المضاعف والعادي"));
    EXPECT_EQ(q.prompt(), QStringLiteral("أوجد العنصر المختلف — الاختلاف مرتبط ببنية الجذر"));
    EXPECT_EQ(oddRelationText(OddRelation::letterCount), QStringLiteral("OddRelation.letterCount"));
    // A minimum board of 4 less the odd root leaves 3 members. The easy setup reaches the same 3
    // from its full board of 4.
    EXPECT_EQ(kMedium.minMemberCount(), 3);
    EXPECT_EQ(kEasy.minMemberCount(), 3);
    // kHard is constant, so the new question count comes back in a copy.
    EXPECT_EQ(kHard.withQuestions(9).questions, 9);
}

TEST(OddOneOutRules, BoardsOfTwoAndEmptyCataloguesGiveNothing) {
    GameRandom random = GameRandom::seededForTests(QStringLiteral("odd_one_out"), 1);
    OddOneOutEngine empty({}, random);
    EXPECT_FALSE(empty.canGenerate(4));
    try {
        empty.generate(kEasy);
        ADD_FAILURE();
    } catch (const GameStateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("OddOneOutEngine.generate: the catalogue holds no playable relation"));
    }
    const auto& pool = games_testing::shippedGamePool();
    if (!pool.loaded) FAIL() << "the seed database has not been built";
    OddOneOutEngine shipped(shippedCatalogue(), random);
    // A board of two has one member beside the odd root, and one root alone cannot show a shared
    // trait.
    EXPECT_FALSE(shipped.canGenerate(2));
    EXPECT_THROW(shipped.generate({2, 0, 6, 0}), GameStateError);
    EXPECT_TRUE(shipped.canGenerate(4));
}

TEST(OddOneOutRules, ThreeMembersMakeABoardOfFourWhenTheMinimumAllows) {
    // One anagram class of exactly 3 roots, familiar intruders that share nothing with it.
    OddOneOutCatalogue c;
    // حرم, رحم and مرح are the one set of roots here with the same letters; the other five supply
    // odd roots.
    c.trilaterals = {"حرم", "رحم", "مرح", "كتب", "سلم", "عدل", "نصر", "فتح"};
    GameRandom random = GameRandom::seededForTests(QStringLiteral("odd_one_out"), 5);
    OddOneOutEngine engine(c, random);
    EXPECT_TRUE(engine.supports(OddRelation::anagram, 3));
    // The second argument counts the members that share the relation, without the odd root, so a
    // class of three serves 3 but not 4.
    EXPECT_FALSE(engine.supports(OddRelation::anagram, 4));
    const OddRound medium = engine.generate(kMedium);
    int anagrams = 0;
    for (const OddQuestion& q : medium.questions) {
        EXPECT_LE(q.options.size(), 5);
        if (q.relation != OddRelation::anagram) continue;
        ++anagrams;
        // The class has only three roots, so its board closes at 3 members and the odd one,
        // although medium boards may hold 5.
        EXPECT_EQ(q.options.size(), 4);
    }
    // The single class can be asked about once in a round; a second question on it would repeat
    // the first.
    EXPECT_EQ(anagrams, 1);
    OddOneOutEngine strict(c, random);
    // The same catalogue, but with 0 as the smallest board a full board of 5 is required, and
    // three members are too few.
    EXPECT_FALSE(strict.supports(OddRelation::anagram, OddOneOutConfig{5, 0, 6, 0}.minMemberCount()));
}

TEST(OddOneOutShippedPool, QuestionsAreSoundAndNeverRepeat) {
    const auto& pool = games_testing::shippedGamePool();
    if (!pool.loaded) FAIL() << "the seed database has not been built";
    QSet<OddRelation> relations;
    for (quint64 seed = 1; seed <= 15; ++seed) {
        // One random source and one engine serve all three levels of a seed, so each level is also
        // tested on an engine that has already dealt.
        GameRandom random = GameRandom::seededForTests(QStringLiteral("odd_one_out"), seed);
        OddOneOutEngine engine(shippedCatalogue(), random);
        for (const OddOneOutConfig& config : {kEasy, kMedium, kHard}) {
            const OddRound round = engine.generate(config);
            EXPECT_EQ(round.questions.size(), config.questions);
            // Both sets start empty for each round: neither a question key nor an odd root may
            // come twice within a round, but they may return in the next.
            QSet<QString> keys, odds;
            for (const OddQuestion& q : round.questions) {
                relations << q.relation;
                EXPECT_FALSE(keys.contains(q.key)) << q.key.toStdString();
                keys << q.key;
                const QString odd = q.options.at(q.oddIndex);
                EXPECT_FALSE(odds.contains(odd));
                odds << odd;
                // The configuration counts members only, so the odd root adds one: the smallest
                // board is 4 at every level here.
                EXPECT_GE(q.options.size(), config.minMemberCount() + 1);
                EXPECT_LE(q.options.size(), config.optionCount);
                EXPECT_EQ(QSet<QString>(q.options.cbegin(), q.options.cend()).size(), q.options.size());
                // The elimination order leaves out the odd root and one member. On a board of 6 it
                // lists 4 options, so using all of it still leaves two to choose from.
                EXPECT_EQ(q.eliminationOrder.size(), q.options.size() - 2);
                EXPECT_FALSE(q.eliminationOrder.contains(q.oddIndex));
                EXPECT_TRUE(OddOneOutEngine::boardIsSound(q.options, q.oddIndex, propsOf(q))) << q.key.toStdString();
                // These relations rest on where and how often roots occur, not on spelling. The
                // check above only proves that no visible trait misleads; this one tests the claim
                // itself.
                if (q.relation == OddRelation::frequency || q.relation == OddRelation::suraExclusive) {
                    EXPECT_TRUE(engine.quranBoardIsSound(q.options, q.oddIndex));
                }
            }
        }
    }
    // The kinds are gathered over all seeds and levels, which guards against an engine that keeps
    // falling back on a few easy relations.
    EXPECT_GE(relations.size(), 6);
}
