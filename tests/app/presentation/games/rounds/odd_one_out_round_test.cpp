// The odd-one-out round over the shipped seed: questions and their boards, answers judged at
// once and kept until the player moves on, hints that name the relation then rule out members,
// the clock, team turns and the report, on a virtual clock.
#include "app/data/offline/offline_seeder.h"
#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/odd_one_out/odd_one_out_game.controller.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_economy.h"
#include "platform/sql/sqlite.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"

#include <QHash>
#include <QSet>
#include "test_dirs.h"

using namespace app;
using games_testing::RoundFixture;

namespace {

// Plays whole rounds against a real controller and reads its observable fields after each step, so
// the rules are checked without a screen. Each test deals through the fixture, answers by looking
// up the intruder in the open question, and moves on with an explicit next(). Since deals vary,
// expectations rest on counts, scores and indexes, not on particular roots. Time passes only
// through advance(), and pumpUntil() waits for changes that arrive later, such as the end of a
// round.
class OddOneOutRoundTest : public RoundFixture {
protected:
    // The set-up is applied before the round starts, so difficulty, team count and the meaning
    // option already hold when the questions are dealt.
    std::shared_ptr<OddOneOutGameController> begin(GameDifficulty d, int teams = 1, bool meanings = false) {
        auto c = std::make_shared<OddOneOutGameController>(pool, scores);
        GameSetupResult setup;
        setup.difficulty = d;
        setup.playerCount = teams;
        setup.askMeaning = meanings;
        c->configure(setup);
        return startRound(c);
    }
    // Reads the intruder's place from the open question, so it works for any deal; a question must
    // be open, as the result is dereferenced unchecked.
    static void answerRight(OddOneOutGameController& c) { c.answer(c.currentQuestion()->oddIndex); }
    // Picks tile 0 unless the intruder sits there, then tile 1, which is a member on every board
    // of two tiles or more.
    static void answerWrong(OddOneOutGameController& c) { c.answer(c.currentQuestion()->oddIndex == 0 ? 1 : 0); }
};

}  // namespace

TEST_F(OddOneOutRoundTest, AnEasyRoundIsSixBoardsOfFourWithoutAClock) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_TRUE(c->isUntimedRound());
    EXPECT_EQ(c->questionCount(), 6);
    for (const OddQuestion& q : c->questions()) {
        EXPECT_EQ(q.options.size(), 4);
        // Four tiles hold three members; ruling out two leaves the intruder and one member, so
        // hints alone never settle the board.
        EXPECT_EQ(q.eliminationOrder.size(), 2);
        EXPECT_FALSE(q.eliminationOrder.contains(q.oddIndex));
    }
    advance(5000);
    EXPECT_EQ(c->secondsLeft.peek(), 0);
    EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
}

TEST_F(OddOneOutRoundTest, SixRightAnswersScoreTheRunAndTheReportFollowsTheRound) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    ASSERT_EQ(c->questionCount(), 6);
    for (int i = 0; i < 6; ++i) {
        answerRight(*c);
        EXPECT_TRUE(c->answered.peek());
        EXPECT_TRUE(c->boardRevealed());
        // The answer stays until the player moves on, with the intruder explained.
        advance(3000);
        // Three seconds pass with the index unchanged: only next() leaves an answered question.
        EXPECT_EQ(c->questionIndex.peek(), i);
        EXPECT_EQ(c->lastRoot.peek(), c->currentQuestion()->options.at(c->currentQuestion()->oddIndex));
        c->next();
    }
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    // Each right answer in a run earns 5 more than the one before, from 10 up to 30, where it
    // stays: the fifth and sixth both give 30, 130 in all.
    EXPECT_EQ(c->points.peek(), 10 + 15 + 20 + 25 + 30 + 30);  // untimed: no clock bonus
    EXPECT_EQ(c->starsEarned(), 3);
    EXPECT_EQ(c->solvedIntruders().size(), 6);
    EXPECT_TRUE(c->missedIntruders().isEmpty());
    ASSERT_EQ(reportsSent(), 1);
    // The order matters as well as the names, because the checks below read values by position: 0
    // is the game, 4 the difficulty, 9 completion and 14 the relations.
    EXPECT_EQ(reportKeys(), (QStringList{"game_id", "score", "duration_seconds", "is_new_best", "difficulty", "players",
                                         "questions_total", "questions_answered", "correct_answers", "completed_round",
                                         "best_streak", "hints_used", "meanings_correct", "meanings_asked", "relations_played"}));
    const RoundProperties& r = c->lastReport();
    EXPECT_EQ(r.at(0).second.toString(), QStringLiteral("odd_one_out"));
    EXPECT_EQ(r.at(4).second.toString(), QStringLiteral("easy"));
    EXPECT_EQ(r.at(9).second.toBool(), true);
    EXPECT_EQ(r.at(14).second.toString(), c->relationsPlayed().join(','));
    EXPECT_FALSE(r.at(14).second.toString().contains('.'));
}

TEST_F(OddOneOutRoundTest, AWrongFirstAnswerGoesToTheOverdraftAndIgnoredMovesChangeNothing) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    c->next();  // before an answer: ignored
    EXPECT_EQ(c->questionIndex.peek(), 0);
    answerWrong(*c);
    // The score stops at zero and the 3 points it could not pay are held in the overdraft, so the
    // net is 0 - 3 = -3.
    EXPECT_EQ(c->points.peek(), 0);
    EXPECT_EQ(c->overdraft, 3);
    EXPECT_EQ(c->roundNet(), -3);
    EXPECT_EQ(c->lastAward.peek(), 0);
    const int chosen = c->chosenIndex.peek();
    c->answer(c->currentQuestion()->oddIndex);  // answered already: ignored
    EXPECT_EQ(c->chosenIndex.peek(), chosen);
    // One entry, not two: the ignored second answer, though right, left no result behind.
    EXPECT_EQ(c->answerResults.peek(), QList<bool>{false});
    // The board explains any tile once revealed.
    c->inspect(chosen);
    EXPECT_EQ(c->lastRoot.peek(), c->currentQuestion()->options.at(chosen));
    c->next();
    EXPECT_EQ(c->questionIndex.peek(), 1);
    // Moving on clears both the pick and the explained root, so nothing of the old board shows on
    // the new one.
    EXPECT_EQ(c->chosenIndex.peek(), -1);
    EXPECT_TRUE(c->lastRoot.peek().isEmpty());
}

TEST_F(OddOneOutRoundTest, HintsNameTheRelationThenRuleOutMembersUntilTwoStay) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    answerRight(*c);  // 10 points to pay with
    // A hint asked for on an answered question only shows a notice; it is neither counted nor
    // charged, which the net of the first paid step below relies on.
    c->takeHint();
    EXPECT_EQ(c->hintMessage.peek(), QString::fromUtf8(OddOneOutGameController::kAnsweredNotice));
    EXPECT_EQ(c->hintsUsed.peek(), 0);
    c->next();
    const OddQuestion q = *c->currentQuestion();
    struct Step {
        int cost;
        QString message;
        int ruledOut;
    };
    // Prices climb 5, 7, 10 within one question. The fourth request finds nothing left to rule
    // out, so it costs nothing and the ruled-out count stays at 2.
    const QList<Step> steps{{5, q.explanation, 0},
                            {7, QString::fromUtf8(OddOneOutGameController::kRuledOut), 1},
                            {10, QString::fromUtf8(OddOneOutGameController::kRuledOut), 2},
                            {0, QString::fromUtf8(OddOneOutGameController::kNothingToRuleOut), 2}};
    int charged = 0;
    for (const Step& s : steps) {
        c->takeHint();
        charged += s.cost;
        EXPECT_EQ(c->hintMessage.peek(), s.message);
        EXPECT_EQ(c->eliminated.peek().size(), s.ruledOut);
        // From 10 points the net runs 5, -2, -12, -12: a hint is still given when the points do
        // not cover it.
        EXPECT_EQ(c->roundNet(), 10 - charged);
    }
    EXPECT_EQ(c->hintsUsed.peek(), 3);
    EXPECT_FALSE(c->eliminated.peek().contains(q.oddIndex));
    const int ruled = *c->eliminated.peek().begin();
    c->answer(ruled);  // a ruled-out member cannot be picked
    EXPECT_FALSE(c->answered.peek());
}

TEST_F(OddOneOutRoundTest, TheClockEndsAMediumRoundWithTheOpenQuestionsMissed) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium);
    // The medium clock starts at 120 seconds, so the 121 seconds advanced below are sure to run it
    // out.
    ASSERT_EQ(c->secondsLeft.peek(), 120);
    for (const OddQuestion& q : c->questions()) {
        EXPECT_GE(q.options.size(), 4);
        EXPECT_LE(q.options.size(), 5);
    }
    for (int i = 0; i < 3; ++i) {
        answerRight(*c);
        c->next();
    }
    advance(121 * 1000);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(c->points.peek(), 10 + 15 + 20);  // no clock bonus for a round not completed
    // The fourth question was open and the last two never reached; all three count as missed.
    EXPECT_EQ(c->missedIntruders().size(), 3);
    EXPECT_EQ(c->starsEarned(), 1);
    ASSERT_EQ(reportsSent(), 1);
    EXPECT_EQ(c->lastReport().at(7).second.toInt(), 3);
    EXPECT_EQ(c->lastReport().at(9).second.toBool(), false);
    // The review shows any question with the pick the player made.
    c->openSolutions();
    EXPECT_TRUE(c->showingSolutions.peek());
    c->selectSolution(c->missedIntruders().first());
    // Questions 0 to 2 were solved, so the first missed intruder leads to index 3, where -1 stands
    // for no pick made.
    EXPECT_EQ(c->reviewIndex.peek(), 3);
    EXPECT_EQ(c->boardChosenIndex(), -1);
    c->selectSolution(c->solvedIntruders().first());
    EXPECT_EQ(c->reviewIndex.peek(), 0);
    EXPECT_EQ(c->boardChosenIndex(), c->questions().first().oddIndex);
}

TEST_F(OddOneOutRoundTest, TeamsTakeOneQuestionEachAndFourTeamsGetEight) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    struct Case {
        int teams, questions;
    };
    // The count must divide evenly among the teams: six does for two or three, but four teams need
    // eight, two questions each.
    for (const Case k : {Case{2, 6}, Case{3, 6}, Case{4, 8}}) {
        SCOPED_TRACE(k.teams);
        auto c = begin(GameDifficulty::easy, k.teams);
        EXPECT_EQ(c->questionCount(), k.questions);
        for (int i = 0; i < k.questions; ++i) {
            // Turns go round by question: with four teams, question 5 belongs to team 1.
            EXPECT_EQ(c->turn.peek(), i % k.teams);
            answerRight(*c);
            c->next();
        }
        pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
        EXPECT_TRUE(c->turnsAreEven());
        // Clears the round's controller from the registry before the next case begins its own.
        platform::Registry::instance().remove<OddOneOutGameController>(QStringLiteral("round"));
    }
}

TEST_F(OddOneOutRoundTest, ARightAnswerWithMeaningsOnAsksBeforeTheNextQuestion) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy, 1, true);
    // A board whose intruder has a meaning to ask about.
    for (int i = 0; i < 6 && !c->meaningRoots.contains(c->currentQuestion()->options.value(c->currentQuestion()->oddIndex)); ++i) {
        answerWrong(*c);
        c->next();
    }
    const OddQuestion q = *c->currentQuestion();
    if (!c->meaningRoots.contains(q.options.value(q.oddIndex))) GTEST_SKIP() << "no board of this deal has an explained intruder";
    const int at = c->questionIndex.peek();
    answerRight(*c);
    EXPECT_TRUE(c->lastRoot.peek().isEmpty());  // the meaning stays hidden for the question
    c->next();
    ASSERT_TRUE(c->isAskingMeaning());
    // The first next() opens the meaning question in place of moving on, so the index has not
    // changed yet.
    EXPECT_EQ(c->questionIndex.peek(), at);
    // Either outcome will do: the test follows only the closing, not whether option 0 is right.
    c->answerMeaningQuestion(0);
    advance(MeaningQuestionRound::kCloseDelayMs);
    pumpUntil([&] { return !c->isAskingMeaning(); });
    // If the board found was the last one, closing the meaning question ends the round and there
    // is no next index to reach.
    EXPECT_TRUE(c->questionIndex.peek() == at + 1 || c->phase.peek() != RoundPhase::playing);
}

TEST_F(OddOneOutRoundTest, SuraBoardsHoldRootsOfThatSuraAloneAndAnIntruderFromElsewhere) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard);
    const QMap<qint64, QStringList> bySura = pool->rootsBySingleSura();
    int seen = 0;
    // Sura boards turn up by chance, so new rounds are dealt until three are seen or 30 deals are
    // spent; a deal once begun is checked to its end.
    for (int deal = 0; deal < 30 && seen < 3; ++deal) {
        for (const OddQuestion& q : c->questions()) {
            if (q.relation != OddRelation::suraExclusive) continue;
            ++seen;
            // The sura the members share, named in the detail.
            std::optional<qint64> sura;
            // Finds the shared sura by elimination: the first one whose single-sura roots include
            // every option but the intruder.
            for (auto it = bySura.cbegin(); it != bySura.cend() && !sura; ++it) {
                bool all = true;
                for (int i = 0; i < q.options.size(); ++i)
                    if (i != q.oddIndex && !it.value().contains(q.options.at(i))) all = false;
                if (all) sura = it.key();
            }
            ASSERT_TRUE(sura) << q.options.join(' ').toStdString();
            EXPECT_FALSE(bySura.value(*sura).contains(q.options.at(q.oddIndex)));
            EXPECT_TRUE(q.detail.contains(OddOneOutGameController::suraName(int(*sura)))) << q.detail.toStdString();
        }
        c->newRound();
    }
    // Without a single sura board nothing was checked, so the test reports a skip, not a pass.
    if (seen == 0) GTEST_SKIP() << "no sura board in these deals";
}

TEST(OddOneOutSuraNames, CoverTheHundredAndFourteen) {
    EXPECT_EQ(OddOneOutGameController::suraName(1), QStringLiteral("الفاتحة"));
    EXPECT_EQ(OddOneOutGameController::suraName(114), QStringLiteral("الناس"));
    EXPECT_EQ(OddOneOutGameController::suraName(38), QStringLiteral("ص"));
    // Numbers start at 1; those just outside 1 to 114 give an empty name.
    EXPECT_TRUE(OddOneOutGameController::suraName(0).isEmpty());
    EXPECT_TRUE(OddOneOutGameController::suraName(115).isEmpty());
}

TEST_F(OddOneOutRoundTest, SuraMembersOccurOnlyInTheNamedSuraOfTheShippedDatabase) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    // Straight from the shipped database's occurrences, not from the pool's own map.
    const auto db = platform::sql::Database::open((testdirs::data() + QStringLiteral("/")) + QLatin1String(kSeedDatabaseAsset),
                                                  platform::sql::Database::Mode::ReadOnly);
    // Every root's suras, keyed as the pool keys roots (its hamza forms folded).
    QHash<QString, QSet<int>> surasByKey;
    // Several stored spellings can fold to one key, so their suras are gathered into one set,
    // where repeats vanish.
    for (const platform::sql::Row& row : db->query(QStringLiteral("SELECT DISTINCT o.root_key AS r, h.surah_id AS s FROM offline_lemma_occurrence_hits h "
                                                                  "JOIN offline_lemma_occurrences o ON o.id = h.lemma_occurrence_id")))
        surasByKey[RootPoolService::rootKey(row.value(QStringLiteral("r")).toString())].insert(row.value(QStringLiteral("s")).toInt());
    // Folds the root the same way before the lookup; an unknown root gives an empty set, which
    // fails the size check for members.
    auto surasOf = [&](const QString& root) { return surasByKey.value(RootPoolService::rootKey(root)); };
    auto c = begin(GameDifficulty::hard);
    int seen = 0;
    for (int deal = 0; deal < 40 && seen < 4; ++deal) {
        for (const OddQuestion& q : c->questions()) {
            if (q.relation != OddRelation::suraExclusive) continue;
            ++seen;
            std::optional<int> sura;
            for (int i = 0; i < q.options.size(); ++i) {
                if (i == q.oddIndex) continue;
                const QSet<int> suras = surasOf(q.options.at(i));
                // Must stop the test on failure, because the lines after it dereference the set's
                // first element.
                ASSERT_EQ(suras.size(), 1) << q.options.at(i).toStdString();
                if (!sura) sura = *suras.begin();
                EXPECT_EQ(*suras.begin(), *sura) << q.options.at(i).toStdString();
            }
            ASSERT_TRUE(sura);
            EXPECT_TRUE(q.detail.contains(OddOneOutGameController::suraName(*sura))) << q.detail.toStdString();
            // Rules out an intruder found in this sura alone; one that occurs here and elsewhere
            // still passes, since its set is larger.
            EXPECT_NE(surasOf(q.options.at(q.oddIndex)), QSet<int>{*sura}) << q.options.at(q.oddIndex).toStdString();
        }
        c->newRound();
    }
    if (seen == 0) GTEST_SKIP() << "no sura board in these deals";
}
