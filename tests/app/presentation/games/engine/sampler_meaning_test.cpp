// The weighted root sampler and the meaning question builder, on small lists with a seeded source.
#include "app/presentation/games/engine/meaning_question.h"
#include "app/presentation/games/engine/weighted_root_sampler.h"
#include "app/presentation/games/shared/game_random.h"
#include "tests/app/presentation/games/shipped_game_pool.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace app;

namespace {

// The number in each name is its position in the list, which lets the tests read a root's rank
// back with mid(1).toInt().
QStringList numbered(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i) out << QStringLiteral("r%1").arg(i);
    return out;
}


}  // namespace

TEST(WeightedRootSamplerCases, SamplesByTier) {
    GameRandom random = GameRandom::seededForTests(QStringLiteral("t"), 1);
    struct Case {
        int listSize, count;
        std::optional<int> tier;
        int expectedSize;
        int drawnFrom;  // every root comes from the first drawnFrom of the list
    };
    // A request is cut to what the list holds, so 3 from two roots gives 2. A tier smaller than
    // the request widens to it: tier 2 with 3 wanted draws from the first three. A tier longer
    // than the list, 400 over 150, ends at the list's end.
    const std::vector<Case> cases = {
        {2, 3, std::nullopt, 2, 2}, {100, 3, 2, 3, 3}, {150, 2, 400, 2, 150}, {100, 0, std::nullopt, 0, 0}, {0, 3, std::nullopt, 0, 0},
        {50, 5, 10, 5, 10},
    };
    for (const Case& c : cases) {
        WeightedRootSampler sampler(numbered(c.listSize));
        for (int rep = 0; rep < 30; ++rep) {
            const QStringList s = sampler.sample(c.count, random, c.tier);
            // The size is fixed by the case even though the roots are random, and the set
            // comparison below it shows that no root is drawn twice in one sample.
            ASSERT_EQ(s.size(), c.expectedSize) << c.listSize << "/" << c.count;
            EXPECT_EQ(QSet<QString>(s.cbegin(), s.cend()).size(), s.size());
            for (const QString& r : s) {
                EXPECT_LT(r.mid(1).toInt(), c.drawnFrom);
            }
        }
    }
    // Both orders of a two-root list come out, and a list of 150 with a tier of 400 reaches its end.
    WeightedRootSampler two(numbered(2));
    QSet<QString> orders;
    // With only two roots the sample always holds both, so the joined text differs by order alone.
    // A sampler that returned list order would leave a single entry in the set.
    for (int i = 0; i < 50; ++i) orders << two.sample(3, random).join(',');
    EXPECT_EQ(orders, (QSet<QString>{"r0,r1", "r1,r0"}));
    WeightedRootSampler wide(numbered(150));
    bool reachedEnd = false;
    for (int i = 0; i < 400 && !reachedEnd; ++i)
        for (const QString& r : wide.sample(2, random, 400)) reachedEnd |= r.mid(1).toInt() >= 140;
    EXPECT_TRUE(reachedEnd);
}

TEST(WeightedRootSamplerCases, LetterTablesAndWeightedDraws) {
    WeightedRootSampler sampler({QStringLiteral("ملك"), QStringLiteral("كتب")});
    // Letters are listed in the order they first appear: three from the first root, then the two
    // new ones from the second.
    EXPECT_EQ(sampler.letters(), (QStringList{"م", "ل", "ك", "ت", "ب"}));
    // Running totals of the letter counts 1, 1, 2, 1, 1. The third letter occurs in both roots, so
    // its step is 2, and the last entry, 6, is the total that a draw is bounded by.
    EXPECT_EQ(sampler.cumulative(), (QList<int>{1, 2, 4, 5, 6}));
    // Over many draws each letter comes out by its share: ك twice as often as the others.
    GameRandom random = GameRandom::seededForTests(QStringLiteral("t"), 7);
    QHash<QString, int> counts;
    for (int i = 0; i < 6000; ++i) ++counts[sampler.weightedLetter(random)];
    EXPECT_EQ(counts.size(), 5);
    // The standard error of a share of one third over 6000 draws is about 0.006, so the 0.03
    // margin is near five of them: wide enough for chance, yet far too narrow to confuse 2/6 with
    // 1/6.
    EXPECT_NEAR(counts.value("ك") / 6000.0, 2.0 / 6, 0.03);
    EXPECT_NEAR(counts.value("م") / 6000.0, 1.0 / 6, 0.03);
    WeightedRootSampler empty({});
    // With no roots there is no total to draw from, so a fixed letter comes back, while a sample
    // is simply empty.
    EXPECT_EQ(empty.weightedLetter(random), QStringLiteral("ا"));
    EXPECT_TRUE(empty.sample(3, random).isEmpty());
}

TEST(WeightedRootSamplerCases, DrawsTwoAndThreeGiveKaf) {
    // r is the draw bounded by 6; find seeds whose first draw is 2 and 3 and check the letter.
    WeightedRootSampler sampler({QStringLiteral("ملك"), QStringLiteral("كتب")});
    QSet<int> checked;
    // The search ends once all six draws have been seen; the seed limit keeps it finite, and the
    // check after the loop insists only on 2 and 3.
    for (quint64 seed = 1; seed < 500 && checked.size() < 6; ++seed) {
        // The probe and the real source share a seed, so the probe reveals the number
        // weightedLetter is about to draw. This holds only while weightedLetter makes that bounded
        // draw first.
        GameRandom probe = GameRandom::seededForTests(QStringLiteral("t"), seed);
        const int r = probe.nextInt(6);
        GameRandom random = GameRandom::seededForTests(QStringLiteral("t"), seed);
        const QString letter = sampler.weightedLetter(random);
        // The inverse of the running totals 1, 2, 4, 5, 6: a draw picks the first total greater
        // than it, so 2 and 3 both fall below 4 and give the same letter.
        const QStringList byDraw = {"م", "ل", "ك", "ك", "ت", "ب"};
        EXPECT_EQ(letter, byDraw.at(r)) << r;
        checked << r;
    }
    EXPECT_TRUE(checked.contains(2) && checked.contains(3));
}

TEST(MeaningQuestionCases, ShortfallsGiveNone) {
    GameRandom random = GameRandom::seededForTests(QStringLiteral("m"), 3);
    // The shared meanings are deliberate: a and b have the same text, as do f and g, so counting
    // roots in place of distinct meanings would find too many wrong options.
    const QMap<QString, QString> meanings = {{"a", "m1"}, {"b", "m1"}, {"c", ""}, {"d", "m2"}, {"e", "m3"}, {"f", "m4"}, {"g", "m4"}};
    struct Case {
        QStringList roots;
        QString root;
    };
    // A question needs the answer and three other distinct, non-empty meanings. In the last row a
    // is left with only m2 and m4, one short.
    const std::vector<Case> none = {
        {{"a", "b", "c", "d", "e", "f"}, "x"},  // no meaning
        {{"a", "b", "c", "d", "e", "f"}, "c"},  // empty meaning
        {{}, "a"},                               // no pool
        {{"a", "b", "c"}, "a"},                  // only the same meaning or none
        {{"a", "d", "f", "g"}, "a"},             // two other distinct meanings (f and g share one)
    };
    for (const Case& c : none) {
        EXPECT_FALSE(buildMeaningQuestion(c.roots, meanings, random, c.root)) << c.root.toStdString();
    }
}

TEST(MeaningQuestionCases, FourDistinctOptionsWithTheAnswerAtItsIndex) {
    const QMap<QString, QString> meanings = {{"a", "m1"}, {"b", "m1"}, {"d", "m2"}, {"e", "m3"}, {"f", "m4"}, {"g", "m4"}};
    int found = 0;
    for (quint64 seed = 1; seed <= 50; ++seed) {
        GameRandom random = GameRandom::seededForTests(QStringLiteral("m"), seed);
        // The pool has exactly three meanings besides m1, so the four options are the same for
        // every seed and only their order and the answer's index can vary.
        const auto q = buildMeaningQuestion({"a", "b", "d", "e", "f", "g"}, meanings, random, "a");
        ASSERT_TRUE(q);
        ++found;
        EXPECT_EQ(q->root, "a");
        EXPECT_EQ(q->options.size(), 4);
        EXPECT_EQ(QSet<QString>(q->options.cbegin(), q->options.cend()), (QSet<QString>{"m1", "m2", "m3", "m4"}));
        EXPECT_EQ(q->options.at(q->answerIndex), "m1");
    }
    EXPECT_EQ(found, 50);
}

TEST(MeaningQuestionCases, ShippedMeaningsAskSoundQuestions) {
    const auto& pool = games_testing::shippedGamePool();
    if (!pool.loaded) FAIL() << "the seed database has not been built";
    QStringList withMeaning;
    // A root missing from the map yields an empty string, so this drops both absent and blank
    // meanings.
    for (const QString& r : pool.trilaterals)
        if (!pool.meanings.value(r).isEmpty()) withMeaning << r;
    ASSERT_GT(withMeaning.size(), 100);
    GameRandom random = GameRandom::seededForTests(QStringLiteral("m"), 11);
    for (int i = 0; i < 200; ++i) {
        const QString root = withMeaning.at(random.nextInt(int(withMeaning.size())));
        const auto q = buildMeaningQuestion(withMeaning, pool.meanings, random, root);
        ASSERT_TRUE(q) << root.toStdString();
        // Different roots can share a meaning in real data, so the options are compared by text,
        // not by root.
        EXPECT_EQ(QSet<QString>(q->options.cbegin(), q->options.cend()).size(), 4);
        EXPECT_EQ(q->options.at(q->answerIndex), pool.meanings.value(root));
    }
}
