// The Quranic sort round over the shipped seed and the shipped non-Quranic roots: the deal, the
// 720 ms reveal, a score recomputed from its counters through wrong answers, hints and the clock
// bonus, meaning questions after cards of the Quran, team turns, the report and the recap, on a
// virtual clock.
#include "app/data/services/root_pool.service.h"
#include "app/presentation/games/quranic/quranic_game.controller.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"
#include "tests/support/async.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace app;
using games_testing::RoundFixture;

namespace {

// Plays whole rounds against the controller alone, with no screen, and checks the counters, points
// and reports it leaves behind. begin configures a controller and starts it through the fixture,
// and sort then places one card and runs the clock past its reveal, so the next card is ready when
// it returns. Tests that look inside a reveal call place themselves and move the clock by hand.
// The deal is random, so expectations are worked out from the cards dealt or hold for any deal.
// Tests that start several rounds remove the controller from the registry between them.
class QuranicRoundTest : public RoundFixture {
protected:
    std::shared_ptr<QuranicGameController> begin(GameDifficulty d, int teams = 1, bool meanings = false,
                                                 std::shared_ptr<RootPoolService> from = nullptr) {
        // A test may hand in a pool of its own, as the one with broken files does; otherwise the
        // fixture's seeded pool is used.
        auto c = std::make_shared<QuranicGameController>(from ? from : pool, scores);
        GameSetupResult setup;
        setup.difficulty = d;
        setup.playerCount = teams;
        setup.askMeaning = meanings;
        // The set-up has to be in place before startRound, since the difficulty and the number of
        // teams decide the deal.
        c->configure(setup);
        return startRound(c);
    }
    // Sorts the card on show and lets its reveal run out.
    void sort(QuranicGameController& c, bool right) {
        ASSERT_TRUE(c.currentCard());
        // Comparing the two flags gives the box to choose: a right move on a card outside the
        // Quran is true == false, so false, the other box; a wrong move on it is false == false,
        // so true.
        c.place(right == c.currentCard()->inQuran);
        advance(QuranicGameController::kRevealMs);
    }
};

}  // namespace

TEST_F(QuranicRoundTest, AnEasyRoundIsSevenCardsFromTheFrequentRootsAndTheNonQuranicList) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_TRUE(c->isUntimedRound());
    // Only the first 300 roots of the pool count as frequent, so an easy card from further down
    // the list fails the test.
    const QSet<QString> frequent(pool->trilateralRoots().cbegin(), pool->trilateralRoots().cbegin() + 300);
    const QStringList others = testing_support::runTask(pool->ensureNonQuranicLoaded());
    // The deal is random, so twenty of them are checked; a single one could meet the limits by
    // luck. Seven cards split into 3 and 4, either way round.
    for (int deal = 0; deal < 20; ++deal) {
        ASSERT_EQ(c->cardCount(), 7);
        EXPECT_GE(c->quranicDealt(), 3);
        EXPECT_LE(c->quranicDealt(), 4);
        for (const QuranicCard& card : c->cards()) {
            if (card.inQuran) EXPECT_TRUE(frequent.contains(card.root)) << card.root.toStdString();
            else EXPECT_TRUE(others.contains(card.root)) << card.root.toStdString();
        }
        // Deals again after the checks, so the round still running after the loop is a 21st one,
        // used below for the clock.
        c->newRound();
    }
    advance(5000);
    // Zero seconds left would end a timed round; here five seconds pass and play goes on.
    EXPECT_EQ(c->secondsLeft.peek(), 0);
    EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
}

TEST_F(QuranicRoundTest, SevenRightOnMediumScoreTheRunAndTheClockBonusAndReportInOrder) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium);
    ASSERT_EQ(c->secondsLeft.peek(), 90);
    // Half a second past the 50th tick when the last reveal ends: 40 seconds left.
    advance(50 * 1000 + 500 - 7 * QuranicGameController::kRevealMs);
    for (int i = 0; i < 7; ++i) sort(*c, true);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    // The run's extra comes on top of 10 points a card: the second right card in a row adds 5, the
    // third 10, and seven make 90.
    EXPECT_EQ(c->streakBonus(), 90);
    EXPECT_EQ(c->secondsLeft.peek(), 40);
    EXPECT_EQ(c->timeBonus(), 40);
    // 7 × 10 for the cards, 90 for the run and 40 for the seconds left.
    EXPECT_EQ(c->points.peek(), 200);
    EXPECT_EQ(c->starsEarned(), 3);
    EXPECT_EQ(c->solvedQuranicRoots().size(), c->quranicDealt());
    EXPECT_TRUE(c->missedQuranicRoots().isEmpty());
    ASSERT_EQ(reportsSent(), 1);
    // The order is part of the check, because the lines below read the values by position: 13 is
    // completed_round and 14 is best_streak.
    EXPECT_EQ(reportKeys(), (QStringList{"game_id", "score", "duration_seconds", "is_new_best", "difficulty", "correct", "wrong",
                                         "quranic_dealt", "hints_used", "meanings_correct", "meanings_asked", "cards_dealt",
                                         "cards_sorted", "completed_round", "best_streak", "players"}));
    const RoundProperties& r = c->lastReport();
    EXPECT_EQ(r.at(0).second.toString(), QStringLiteral("quranic_sort"));
    EXPECT_EQ(r.at(1).second.toInt(), 200);
    // Whole seconds: the half second past the 50th tick is not counted.
    EXPECT_EQ(r.at(2).second.toInt(), 50);
    EXPECT_EQ(r.at(4).second.toString(), QStringLiteral("medium"));
    EXPECT_EQ(r.at(5).second.toInt(), 7);
    EXPECT_EQ(r.at(13).second.toBool(), true);
    EXPECT_EQ(r.at(14).second.toInt(), 7);
    // The record keeps the net and the best.
    EXPECT_TRUE(c->isNewBest.peek());
    EXPECT_EQ(c->bestScore.peek(), 200);
}

TEST_F(QuranicRoundTest, TheScoreComesFromItsCountersAndNeverShowsBelowZero) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    // r: right, w: wrong, h: hint; then the score, the overdraft and the net after the moves.
    struct Case {
        const char* moves;
        // The overdraft is how far the net lies below zero. For "wwwh" three misses cost 9 and the
        // first hint 5, so the net is −14, shown as a score of 0 with an overdraft of 14.
        int score, overdraft;
    };
    // A miss costs 3, the first hint 5 and the second 7, so "hh" makes 12. "whr" shows that a debt
    // is paid off before the score rises: −3 − 5 + 10 = 2, the same as for "rhw".
    const Case cases[] = {
        {"w", 0, 3},          {"hh", 0, 12},       {"rw", 7, 0},   {"rrw", 22, 0},
        {"rhw", 2, 0},        {"whr", 2, 0},       {"wwwh", 0, 14}, {"rrrh", 40, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.moves);
        auto c = begin(GameDifficulty::easy);
        for (const char* m = k.moves; *m; ++m) {
            if (*m == 'h') c->takeHint();
            else sort(*c, *m == 'r');
        }
        EXPECT_EQ(c->points.peek(), k.score);
        EXPECT_EQ(c->overdraft, k.overdraft);
        EXPECT_EQ(c->roundNet(), k.score - k.overdraft);
        EXPECT_GE(c->points.peek(), 0);
        // Takes the finished controller out from under its tag, so the next case does not meet it.
        platform::Registry::instance().remove<QuranicGameController>(QStringLiteral("round"));
    }
}

TEST_F(QuranicRoundTest, FourRightAndThreeWrongEarnNoClockBonusAndOneStar) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::medium);
    // The misses are spread out so that the run breaks each time and only the second card earns an
    // extra.
    for (const bool right : {true, true, false, true, false, true, false}) sort(*c, right);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(c->correctCount(), 4);
    EXPECT_EQ(c->wrongCount(), 3);
    // The seven reveals take about five of the 90 seconds, so plenty of time is left; it is the
    // result that withholds the bonus.
    EXPECT_EQ(c->timeBonus(), 0);
    // 10 + 15, a miss, 10, a miss, 10, a miss: 45 − 9.
    EXPECT_EQ(c->points.peek(), 36);
    EXPECT_EQ(c->starsEarned(), 1);
}

TEST_F(QuranicRoundTest, TheRevealHoldsThePlacementAndSwallowsMovesUntilItEnds) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    // A copy, since the card is still compared after later moves.
    const QuranicCard first = *c->currentCard();
    c->place(!first.inQuran);
    EXPECT_EQ(c->revealedPlacement.peek(), std::optional<bool>(!first.inQuran));
    EXPECT_EQ(c->revealedVerdict.peek(), std::optional<bool>(false));
    EXPECT_EQ(c->lastRoot.peek(), first.root);
    EXPECT_EQ(c->lastMeaning.peek(), c->explanationFor(first));
    // Whether this branch runs depends on the deal: a card outside the Quran has one fixed
    // sentence as its explanation, while the check above covers both kinds.
    if (!first.inQuran) {
        EXPECT_EQ(c->lastMeaning.peek(), QStringLiteral("لم يرد في القرآن"));
    }
    // Both boxes are tried, so neither a right nor a wrong second move can slip in during the
    // reveal.
    c->place(true);
    c->place(false);
    EXPECT_EQ(c->placements.peek().size(), 1);
    EXPECT_EQ(c->verdicts().first(), std::optional<bool>(false));
    // The list has an entry for each card from the start, and an unsorted card's entry is empty
    // rather than false.
    EXPECT_EQ(c->verdicts().last(), std::nullopt);
    // Stops 100 ms short of the end, at 620 of 720 ms, to pin the length from both sides; the next
    // card comes up only when the reveal is over.
    advance(QuranicGameController::kRevealMs - 100);
    EXPECT_TRUE(c->isRevealing());
    advance(100);
    EXPECT_FALSE(c->isRevealing());
    EXPECT_EQ(c->cardIndex.peek(), 1);
}

TEST_F(QuranicRoundTest, HintsCountTheCardsOfTheQuranLeftAndCostNothingOnceNoneAreLeft) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy);
    c->takeHint();
    // Taken before any card is sorted, so all.mid(6) further down is exactly the last card.
    const QList<QuranicCard> all = c->cards();
    EXPECT_EQ(c->hintMessage.peek(), QuranicSortEngine::hintFor(all));
    EXPECT_EQ(c->hintsUsed.peek(), 1);
    EXPECT_EQ(c->hintCharges(), 5);
    for (int i = 0; i < 6; ++i) sort(*c, true);
    // One card is left, and the second hint is charged whichever kind it is: 5 + 7 = 12.
    c->takeHint();
    EXPECT_EQ(c->hintMessage.peek(), QuranicSortEngine::hintFor(all.mid(6)));
    EXPECT_EQ(c->hintCharges(), 12);
    // The last card, during its reveal: nothing is left, and nothing is charged.
    c->place(c->currentCard()->inQuran);
    // The placement counts at once, though its reveal is still running, so no card is left to hint
    // at and both counters stay put.
    c->takeHint();
    EXPECT_EQ(c->hintMessage.peek(), QStringLiteral("لم يتبقَّ شيء — أحسنت!"));
    EXPECT_EQ(c->hintCharges(), 12);
    EXPECT_EQ(c->hintsUsed.peek(), 2);
}

TEST_F(QuranicRoundTest, CardsOfTheQuranAskTheirMeaningWhicheverBoxTheyWentTo) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::easy, 2, true);
    ASSERT_EQ(c->cardCount(), 8);
    int asked = 0;
    bool answeredRight = false, answeredWrong = false;
    // The phase can still be playing when the last card is settled, so the card is checked as well
    // before it is read.
    while (c->phase.peek() == RoundPhase::playing && c->currentCard()) {
        const QuranicCard card = *c->currentCard();
        // Card and team are read before the sort, which moves on to the next card; a meaning
        // answer is credited to the team that placed the card. With asked even, a card of the
        // Quran goes to the wrong box, with asked odd to the right one, so questions follow both
        // kinds of placement.
        const int team = c->turn.peek();
        // Wrong placements of the Quran's cards too.
        sort(*c, !card.inQuran || asked % 2 == 1);
        if (!c->isAskingMeaning()) {
            // No question is right in two cases only: the card is not of the Quran, or its root
            // has no entry in meaningRoots.
            EXPECT_TRUE(!card.inQuran || !c->meaningRoots.contains(card.root)) << card.root.toStdString();
            continue;
        }
        EXPECT_TRUE(card.inQuran);
        ++asked;
        const int points = c->meaningPoints();
        const int balance = c->balanceOf(team);
        const int answer = c->meaningQuestion.peek()->answerIndex;
        // The first question is answered rightly and the later ones wrongly, so one round covers
        // both. The repeated call must not pay a second 10 points.
        if (!answeredRight) {
            c->answerMeaningQuestion(answer);
            c->answerMeaningQuestion(answer);  // once only
            EXPECT_EQ(c->meaningPoints(), points + 10);
            EXPECT_EQ(c->balanceOf(team), balance + 10);
            answeredRight = true;
        } else {
            // Any index but the right one: 1 when the answer is 0, otherwise 0.
            c->answerMeaningQuestion(answer == 0 ? 1 : 0);
            EXPECT_EQ(c->meaningPoints(), points - 3);
            EXPECT_EQ(c->balanceOf(team), balance - 3);
            EXPECT_EQ(c->streak.peek(), 0);
            answeredWrong = true;
        }
        // The answered question stays up for this delay, and the round moves on only after it.
        advance(MeaningQuestionRound::kCloseDelayMs);
        EXPECT_FALSE(c->isAskingMeaning());
    }
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(asked, c->meaningsAsked.peek());
    EXPECT_GE(asked, 1);
    EXPECT_TRUE(answeredRight);
    // A deal may bring just one question, which is answered rightly, so a wrong answer is expected
    // only when there were more.
    if (asked > 1) {
        EXPECT_TRUE(answeredWrong);
    }
}

TEST_F(QuranicRoundTest, TeamsTakeOneCardEachAndDealsFillEveryTeamsTurns) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    struct Case {
        int teams, cards;
    };
    // Seven cards do not divide evenly among teams, so the deal grows to a multiple: 8 for two or
    // four teams, 9 for three.
    for (const Case k : {Case{2, 8}, Case{3, 9}, Case{4, 8}}) {
        SCOPED_TRACE(k.teams);
        auto c = begin(GameDifficulty::easy, k.teams);
        ASSERT_EQ(c->cardCount(), k.cards);
        for (int i = 0; i < k.cards; ++i) {
            // Teams count from 0 and come round in order: with three teams the fourth card, i = 3,
            // is team 0's again. Right and wrong moves alternate to show that both pass the turn.
            EXPECT_EQ(c->turn.peek(), i % k.teams);
            sort(*c, i % 2 == 0);
        }
        pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
        EXPECT_EQ(c->cardCount() % k.teams, 0);
        EXPECT_EQ(c->lastReport().last().second.toInt(), k.teams);
        platform::Registry::instance().remove<QuranicGameController>(QStringLiteral("round"));
    }
}

TEST_F(QuranicRoundTest, TheClockEndsAHardRoundWithTheUnsortedCardsMissedInTheRecap) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin(GameDifficulty::hard);
    ASSERT_EQ(c->secondsLeft.peek(), 75);
    sort(*c, true);
    sort(*c, true);
    // The two reveals have used 1.44 seconds, and 76 more carry the clock past its 75.
    advance(76 * 1000);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(c->settledCount(), 2);
    EXPECT_EQ(c->timeBonus(), 0);
    // 10 + 15 for the two right cards, and nothing for the cards the clock cut off.
    EXPECT_EQ(c->points.peek(), 25);
    int unsortedQuranic = 0;
    // Counting starts at the third card because the first two were sorted rightly and cannot be
    // missed.
    for (int i = 2; i < c->cardCount(); ++i) unsortedQuranic += c->cards().at(i).inQuran ? 1 : 0;
    EXPECT_EQ(c->missedQuranicRoots().size(), unsortedQuranic);
    EXPECT_EQ(c->lastReport().at(13).second.toBool(), false);
    EXPECT_FALSE(c->showingRecap.peek());
    // In this game the solutions are the recap: the call opens that and leaves showingSolutions
    // off.
    c->openSolutions();
    EXPECT_TRUE(c->showingRecap.peek());
    EXPECT_FALSE(c->showingSolutions.peek());
    c->closeRecap();
    EXPECT_FALSE(c->showingRecap.peek());
    c->newRound();
    EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_TRUE(c->placements.peek().isEmpty());
    c->openRecap();  // only after a round
    EXPECT_FALSE(c->showingRecap.peek());
}

TEST_F(QuranicRoundTest, WithoutTheNonQuranicListTheRoundIsAnError) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray file;  // empty name: no file at all
    };
    for (const Case& k : {Case{"missing", {}}, Case{"empty", R"({"roots": []})"}, Case{"broken", "{"}}) {
        SCOPED_TRACE(k.name);
        const QString path = dir.filePath(QString::fromLatin1(k.name) + ".json");
        // The "missing" case writes nothing, so its path names no file. In the others the QFile
        // closes at the end of this block, which puts the bytes on disk before the pool reads
        // them.
        if (!k.file.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(k.file);
        }
        auto c = begin(GameDifficulty::easy, 1, false, std::make_shared<RootPoolService>(path));
        EXPECT_EQ(c->phase.peek(), RoundPhase::error);
        EXPECT_FALSE(c->hasDeal());
        // With no deal there is no card to place or hint at, and both calls must leave the score
        // at 0.
        c->place(true);
        c->takeHint();
        EXPECT_EQ(c->points.peek(), 0);
        platform::Registry::instance().remove<QuranicGameController>(QStringLiteral("round"));
    }
}
