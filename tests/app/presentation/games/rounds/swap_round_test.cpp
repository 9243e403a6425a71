// The letter swap round over the shipped seed on a virtual clock: its families by topic type,
// the goal and bonus time, the 260 ms window that a new tap restarts, every wrong tap charged,
// hints that rule out only letters that make no root, and the key map.
#include "app/data/services/root_pool.service.h"
#include "app/data/services/root_topics.service.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_economy.h"
#include "app/presentation/games/swap/swap_game.controller.h"
#include "app/presentation/games/swap/swap_game.screen.h"
#include "app/presentation/games/swap/widgets/swap_board.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"

#include <QKeyEvent>

using namespace app;
using games_testing::RoundFixture;

namespace {

// Plays letter swap rounds through the controller and checks what taps, hints and typed keys do to
// the score, the turn and the teams' balances. A test first calls begin, then takes its letters
// from the dealt family through answerLetters and wrongLetter, so it need not know which roots
// were dealt. tap also runs out the feedback window, while the tests of the window itself call
// onLetterTap and move the clock by hand. Two plain tests need no round: one feeds small root
// groups to the engine, the other checks the pad's tile sizes.
class SwapRoundTest : public RoundFixture {
protected:
    // The options go in through configure before startRound; fields not set here keep the defaults
    // of GameSetupResult.
    std::shared_ptr<SwapGameController> begin(GameDifficulty d, int teams = 1) {
        auto c = std::make_shared<SwapGameController>(pool, topics, scores);
        GameSetupResult setup;
        setup.difficulty = d;
        setup.playerCount = teams;
        c->configure(setup);
        return startRound(c);
    }
    static QStringList answerLetters(const SwapGameController& c) { return c.family()->answerLetters(); }
    // Gives wrong letter number skip, counted from 0 in pad order. The && stops at an answer
    // letter before skip-- is reached, so only wrong letters are counted, and skip 0 and 1 give
    // two different ones. With too few wrong letters the result is an empty string.
    static QString wrongLetter(const SwapGameController& c, int skip = 0) {
        for (const QString& l : c.letters())
            if (!c.family()->answerSet.contains(c.family()->wordFor(l)) && skip-- == 0) return l;
        return {};
    }
    // Advances by the whole feedback time, so this tap's after-step (clearing the letter, passing
    // the turn) has run before the test goes on.
    void tap(SwapGameController& c, const QString& letter) {
        c.onLetterTap(letter);
        advance(SwapGameController::kFeedbackMs);
    }
};

RootTopicGroup group(qint64 type, QStringList roots) { return {1, QStringLiteral("g"), type, QString(), 1, std::move(roots)}; }

}  // namespace

TEST(SwapFamilies, TheTopicTypeNamesTheVaryingPlace) {
    const struct {
        qint64 type;
        QStringList roots;
        int place;  // -1: no family
    } cases[] = {
        {59, {"كتب", "رتب", "عتب"}, 0},
        {60, {"كتب", "كذب", "كسب"}, 1},
        {22, {"كتب", "كتم", "كتف"}, 2},
        {22, {"كتب", "كتم"}, -1},         // fewer than three answers
        {22, {"كتب", "رتب", "عتب"}, -1},  // the last letter does not vary
        {3, {"كتب", "كتم", "كتف"}, -1},   // not a swap type
    };
    for (const auto& k : cases) {
        const QList<SwapFamily> families = SwapEngine::familiesFrom({group(k.type, k.roots)});
        // A case with no family has nothing to look into, and first() must not be called on an
        // empty list; the ASSERT on the size guards the other cases in the same way.
        if (k.place < 0) {
            EXPECT_TRUE(families.isEmpty()) << k.type;
            continue;
        }
        ASSERT_EQ(families.size(), 1) << k.type;
        EXPECT_EQ(families.first().varyingPosition, k.place);
        EXPECT_EQ(families.first().answers, k.roots);
    }
}

TEST_F(SwapRoundTest, TheSeedCarriesLastLetterFamiliesSoTheGameDealsOffline) {
    // Without the seed database the test fails instead of being skipped, so a missing seed cannot
    // pass unnoticed.
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard);
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    const QList<RootTopicGroup> groups = topics->swapGroups();
    ASSERT_FALSE(groups.isEmpty());
    for (const RootTopicGroup& g : groups) {
        ASSERT_EQ(g.typeId, 22) << g.name.toStdString();
        EXPECT_EQ(g.typeName, QStringLiteral("الفصل المعجمي"));
        // Where only the last letter varies, the first two are common to the whole group, and the
        // group carries them as its name.
        for (const QString& r : g.roots) EXPECT_EQ(r.left(2), g.name) << r.toStdString();
    }
    EXPECT_EQ(c->varyingIndex(), 2);
    EXPECT_EQ(c->familyLine(), QStringLiteral("الفصل المعجمي — بدّل الحرف الأخير"));
    for (const QString& l : answerLetters(*c)) EXPECT_TRUE(c->letters().contains(l));
    EXPECT_EQ(c->letters().size(), 28);
}

TEST_F(SwapRoundTest, AnEasyRoundEndsAtItsGoalWithoutAClockBonus) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    EXPECT_EQ(c->secondsLeft.peek(), 0);
    const QStringList letters = answerLetters(*c);
    ASSERT_GE(letters.size(), 3);
    for (int i = 0; i < c->goalCount(); ++i) tap(*c, letters.at(i));
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    // Three right taps in a row earn 10, 15 and 20, so 45. The easy round has no seconds left to
    // count, so nothing is added to that.
    EXPECT_EQ(c->points.peek(), 10 + 15 + 20);
    EXPECT_EQ(c->starsEarned(), 3);
    ASSERT_EQ(reportsSent(), 1);
    // Compared as a list, so a key added, dropped or moved in the report breaks this check.
    EXPECT_EQ(reportKeys(), (QStringList{"game_id", "score", "duration_seconds", "is_new_best", "roots_found", "roots_possible",
                                         "roots_goal", "reached_goal", "bonus_found", "hints_used", "best_streak", "wrong_taps",
                                         "varying_position", "family_size", "family_type", "letters_offered", "difficulty",
                                         "meanings_correct", "meanings_asked", "players"}));
}

TEST_F(SwapRoundTest, AMediumRoundGoesIntoBonusTimeAndEndsWithTheClockBonusWhenAllAreFound) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium);
    const QStringList letters = answerLetters(*c);
    const int goal = c->goalCount();
    for (int i = 0; i < goal; ++i) tap(*c, letters.at(i));
    // Which way the test goes depends on the family dealt: with no root beyond the goal there is
    // no bonus stage to look at, and only the end is awaited.
    if (letters.size() == goal) {  // the goal took every root
        pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
        return;
    }
    EXPECT_EQ(c->stage.peek(), RoundStage::bonus);
    EXPECT_TRUE(c->canEndRoundEarly());
    // Uses up ten seconds, so that the clock bonus below is worked out from a clock that has
    // partly run down.
    advance(10000);
    for (int i = goal; i < letters.size(); ++i) tap(*c, letters.at(i));
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    // No tap was wrong, so the streak grows from 1 to the number of letters and each length gives
    // its own award. The clock adds a point per second left, but no more than was earned: 45
    // earned with 60 seconds left would make 90, with 20 left 65.
    int earned = 0;
    for (int i = 1; i <= letters.size(); ++i) earned += GameEconomy::awardForStreak(i, 10);
    EXPECT_EQ(c->points.peek(), earned + std::min(c->secondsLeft.peek(), earned));
}

TEST_F(SwapRoundTest, ANewTapRestartsTheWindowAndOnlyTheLatestAfterStepRuns) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard, 2);
    const QString a = wrongLetter(*c, 0), b = wrongLetter(*c, 1);
    c->onLetterTap(a);
    EXPECT_EQ(c->tapResult.peek(), SwapTapResult::notARoot);
    advance(200);
    c->onLetterTap(b);  // the pad never blocks: judged and charged at once
    EXPECT_EQ(c->tappedLetter.peek(), b);
    EXPECT_EQ(c->wrongTaps.peek(), 2);
    // Both teams start with 10 and a wrong tap costs 3. The turn has not passed yet, so team 0
    // pays for both: 10 - 3 - 3 = 4.
    EXPECT_EQ(c->balances.peek(), (QList<int>{4, 10}));
    advance(100);  // 300 ms after the first tap: its after-step never runs
    EXPECT_EQ(c->turn.peek(), 0);
    EXPECT_EQ(c->tappedLetter.peek(), b);
    // 100 + 160 brings the clock to 260 ms after the second tap, which is 460 ms after the first.
    advance(160);
    EXPECT_EQ(c->turn.peek(), 1);  // one hand-over for both
    EXPECT_TRUE(c->tappedLetter.peek().isEmpty());
    EXPECT_FALSE(c->tapResult.peek());
    EXPECT_EQ(c->wrongLetters.peek(), (QSet<QString>{a, b}));
    // A wrong letter stays tappable and is charged again.
    tap(*c, a);
    EXPECT_EQ(c->wrongTaps.peek(), 3);
    // The turn was with team 1 by now, so this charge is theirs: 10 - 3 = 7.
    EXPECT_EQ(c->balances.peek(), (QList<int>{4, 7}));
    // The number stands in front of the letter, so the same letter with a higher count gives a
    // different key; with false as the last argument there is no key at all.
    EXPECT_EQ(swapShakeKey(3, a, true), QStringLiteral("3:") + a);
    EXPECT_FALSE(swapShakeKey(3, a, false));
}

TEST_F(SwapRoundTest, AFoundLetterAgainKeepsTheTurnAndCostsNothing) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard, 2);
    const QString first = answerLetters(*c).first();
    tap(*c, first);
    EXPECT_EQ(c->turn.peek(), 1);
    const QList<int> balances = c->balances.peek();
    tap(*c, first);
    EXPECT_EQ(c->tapResult.peek(), std::nullopt);
    // tap has let the window run out, so a repeat that counted as an answer would have passed the
    // turn back to team 0.
    EXPECT_EQ(c->turn.peek(), 1);
    EXPECT_EQ(c->balances.peek(), balances);
    EXPECT_EQ(c->foundRoots.peek().size(), 1);
}

TEST_F(SwapRoundTest, HintsRuleOutOnlyLettersThatMakeNoRootAndThoseTakeNoTap) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard);
    const QStringList answers = answerLetters(*c);
    // Points are set directly so that six hints can be taken in a row without playing for them.
    c->points = 200;
    for (int i = 0; i < 6; ++i) {
        c->takeHint();
        for (const QString& l : c->ruledOutLetters.peek()) ASSERT_FALSE(answers.contains(l)) << l.toStdString();
        // Always more letters left than roots missing, plus two.
        ASSERT_GE(c->letters().size() - c->ruledOutLetters.peek().size(), answers.size() + 2);
    }
    EXPECT_EQ(c->hintsUsed.peek(), 6);
    ASSERT_FALSE(c->ruledOutLetters.peek().isEmpty());
    EXPECT_TRUE(c->hintMessage.peek().startsWith(QStringLiteral("يتبقّى ")));
    const QString out = *c->ruledOutLetters.peek().cbegin();
    const int taps = c->wrongTaps.peek();
    c->onLetterTap(out);
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, out);
    // The key is still reported as handled although the ruled-out letter takes no tap. The
    // unchanged count below covers both the direct tap and the typed one.
    EXPECT_EQ(onSwapKey(*c, typed), GameKeyResult::handled);
    EXPECT_EQ(c->wrongTaps.peek(), taps);
    EXPECT_TRUE(c->tappedLetter.peek().isEmpty());
}

TEST_F(SwapRoundTest, NothingLeftToHintCostsNothing) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium);
    const QStringList letters = answerLetters(*c);
    // Stops one letter short, so that the last root can be tapped without running out its window
    // and the hint is asked for before the after-step.
    for (int i = 0; i + 1 < letters.size(); ++i) tap(*c, letters.at(i));
    c->onLetterTap(letters.last());  // the last one, still in its 260 ms
    // Read after the last tap, which is judged at once, so that its award is not mistaken for an
    // effect of the hint.
    const int score = c->points.peek();
    c->takeHint();
    EXPECT_EQ(c->hintMessage.peek(), QStringLiteral("لم يتبقَّ شيء — أحسنت!"));
    EXPECT_EQ(c->points.peek(), score);
    EXPECT_EQ(c->hintsUsed.peek(), 0);
}

TEST_F(SwapRoundTest, TypedAlefFormsTapThePadsAlefAndAbsentLettersAreStillTaken) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard);
    ASSERT_TRUE(c->letters().contains(QStringLiteral("ا")));
    // The key code is unknown here, so the letter can only come from the event's text: an alef
    // with hamza, which lands on the pad's plain alef.
    QKeyEvent hamza(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("أ"));
    EXPECT_EQ(onSwapKey(*c, hamza), GameKeyResult::handled);
    EXPECT_EQ(c->tappedLetter.peek(), QStringLiteral("ا"));
    QKeyEvent digit(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, QStringLiteral("1"));
    EXPECT_EQ(onSwapKey(*c, digit), GameKeyResult::ignored);
}

TEST(SwapPad, ThePadSizesItsTilesFromTheSpaceAndTheLetters) {
    EXPECT_EQ(AlphabetPad::gridFor(260, 400, 16), (AlphabetPad::Grid{5, 4, 48}));
    EXPECT_EQ(AlphabetPad::gridFor(600, 500, 28), (AlphabetPad::Grid{7, 4, 78}));
    EXPECT_EQ(AlphabetPad::gridFor(430, 300, 24).columns, 6);
    // Six tiles leave five gaps of 8 between them: (430 - 40) / 6 = 65. Four rows of that size,
    // with three gaps, take 284 of the 300 in height.
    EXPECT_NEAR(AlphabetPad::gridFor(430, 300, 24).side, (430 - 8 * 5) / 6.0, 1e-9);
}
