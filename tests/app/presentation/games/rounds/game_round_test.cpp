// The round life every game shares, on a small game of the tests over the shipped pool: three
// roots to find, a clock, hints by first letter, teams and meaning questions, on a virtual clock.
#include "app/data/services/game_points.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/analytics/analytics.service.h"
#include "app/infrastructure/analytics/events.repository.h"
#include "app/infrastructure/analytics/events.service.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/utils/ordered_json.h"
#include "app/presentation/games/setup/game_setup_options.h"
#include "app/presentation/games/shared/game_helpers.h"
#include "platform/registry/registry.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"

#include <stdexcept>

using namespace app;
using games_testing::RoundFixture;

namespace {

// Plays small rounds through the shared round controller on a virtual clock and checks what a
// round leaves behind: points, record, report and phase. ThreeRootsRound supplies the deal and the
// hooks, and submit drives it: a new root scores, may open a meaning question, and then afterMove
// passes the turn and tests the goal. GameRoundTest::make configures a round before startRound
// registers and starts it. Tests then act between clock steps, or inside the duringRecord hook to
// reach the moment when a finished round is being recorded. Two derived rounds change one step
// each: ending after the page closed, and dealing from a supplied function.
class ThreeRootsRound : public GameRoundController {
public:
    // The order picks the hook that runs when a meaning question closes: closedHook reaches
    // afterMeaningQuestion, which makes the postponed afterMove, while continuation reaches
    // meaningContinuation, which here only counts.
    ThreeRootsRound(std::shared_ptr<RootPoolService> pool, std::shared_ptr<GameScoresService> scores, int seconds,
                    MeaningHandBack order = MeaningHandBack::closedHook)
        : GameRoundController(QStringLiteral("three_roots"), std::move(pool), std::move(scores), order), seconds_(seconds) {}

    // The roots to find, in dealt order. Hints, missed solutions and solution paths all follow
    // this order, and an empty list means there is no deal.
    QStringList deal;
    // Counts meaning questions handed back through afterMeaningQuestion, not calls of afterMove
    // itself.
    int afterMoves = 0;
    int continuations = 0;
    // Raised by the connection made in GameRoundTest::make, so it stays 0 for rounds that are
    // built directly.
    int phaseEnds = 0;

    bool hasDeal() const override { return !deal.isEmpty(); }
    // Needs time on the clock, so a round of length 0 cannot be ended early.
    bool canEndRoundEarly() const override { return isPlaying() && secondsLeft.peek() > 0; }
    int starsEarned() const override { return int(foundRoots.peek().size()); }

    // A move: a root of the deal scores and passes the turn, anything else costs 3.
    void submit(const QString& word) {
        // Refuses moves while the end is being recorded, outside play and behind an open question.
        // Without the isEnding test a move could still change points after they were settled,
        // because the phase stays playing until the record is done.
        if (isEnding || !isPlaying() || isAskingMeaning()) return;
        // A root that was already found fails this test too, so repeating it takes the
        // wrong-answer branch and costs points.
        if (deal.contains(word) && !foundRoots.peek().contains(word)) {
            // The streak is raised before the award is read, so three right moves in a row give
            // 10, 15 and 20.
            lastAward = bumpStreak();
            awardPoints(lastAward.peek());
            foundRoots.add(word);
            markTurnResult(true, lastAward.peek(), word);
            // An open question postpones the rest of the move. Going on to afterMove here would
            // pass the turn, or end the round on its last root, while the question still waits for
            // its answer.
            if (offerMeaningQuestion(word)) return;
            afterMove();
        } else {
            chargeWrongAnswer();
            // The shown result repeats the charge as a literal, so it has to change together with
            // what chargeWrongAnswer takes.
            markTurnResult(false, -3, word);
            afterMove();
        }
    }
    void afterMove() {
        passTurn();
        // Checked after each completed move, wrong ones included. The last root of the deal
        // therefore ends the round with its goal reached, once any question about it has handed
        // back through afterMeaningQuestion.
        if (foundRoots.peek().size() >= deal.size()) endRound(true);
    }

protected:
    // Three roots are the least that dealRound can work with: its loop runs until it holds three
    // different ones and would not finish on a smaller pool.
    bool buildEngine() override { return pool->trilateralRoots().size() >= 3; }
    bool hasEngine() const override { return pool && pool->isLoaded(); }
    void dealRound() override {
        const QStringList& all = pool->trilateralRoots();
        deal.clear();
        while (deal.size() < 3) {
            // Draws from at most the first 60 roots of the pool and draws again on a duplicate.
            // Tests that need roots outside the deal rely on this bound.
            const QString r = all.at(random.nextInt(int(std::min<qsizetype>(all.size(), 60))));
            if (!deal.contains(r)) deal << r;
        }
    }
    int roundLengthSeconds() const override { return seconds_; }
    // These keys follow the four shared ones, so roots_found, reached_goal and players stand at
    // positions 4, 5 and 6 of the report. Tests read some values by position, so a key added
    // earlier shifts them.
    void appendReportKeys(RoundProperties& p, bool reachedGoal) const override {
        p << qMakePair(QStringLiteral("roots_found"), QVariant(int(foundRoots.peek().size())));
        p << qMakePair(QStringLiteral("reached_goal"), QVariant(reachedGoal));
        p << qMakePair(QStringLiteral("players"), QVariant(players.peek()));
    }
    // Points at the first root in deal order that is still unfound. An empty result makes takeHint
    // show nothingLeftMessage and charge nothing.
    std::optional<QString> hintSentence() override {
        for (const QString& r : deal)
            if (!foundRoots.peek().contains(r)) return QStringLiteral("ابدأ بحرف ") + r.left(1);
        return std::nullopt;
    }
    QString nothingLeftMessage() const override { return QStringLiteral("لم يتبقَّ شيء — أحسنت!"); }
    void afterMeaningQuestion() override {
        ++afterMoves;
        afterMove();
    }
    void meaningContinuation() override { ++continuations; }
    // The path is just the root's index in the deal, so the third root gives {2}; a root outside
    // the deal gives {-1}.
    QList<int> solutionPathFor(const QString& root) const override { return {int(deal.indexOf(root))}; }
    QStringList dealAnswers() const override { return deal; }

private:
    int seconds_;
};

// A game whose Part stops the end of its round when the page closed meanwhile.
class EndsWhileOpenRound : public ThreeRootsRound {
public:
    using ThreeRootsRound::ThreeRootsRound;

protected:
    // With this set, a page closed during recording still gets its points settled and its score
    // recorded, but no report is sent and the phase does not reach ended.
    bool endsOnlyWhileOpen() const override { return true; }
};

// The same round whose deal comes from a dealer of the test, through the shared deal-or-fail
// step, and whose moves hold their verdict through the shared verdict timer.
class DealtRound : public ThreeRootsRound {
public:
    using ThreeRootsRound::ThreeRootsRound;
    // Holds the deal for the shared deal-or-fail step. hasDeal reads this rather than the
    // inherited list, so a dealer that throws leaves the round without a deal.
    platform::Rx<std::optional<QStringList>> round;
    std::function<QStringList()> dealer;
    int cleared = 0;
    int afterSteps = 0;
    bool hasDeal() const override { return round.peek().has_value(); }
    // The first callback clears the verdict when its time is up. The second is the step after the
    // move, which is left out while a meaning question is open, since closing the question carries
    // the round on.
    void move(qint64 ms) {
        holdVerdict(ms, [this] { ++cleared; }, [this] { ++afterSteps; });
    }

protected:
    void dealRound() override {
        dealOrFail(round, dealer);
        // The inherited moves, hints and answers read the plain list, so the deal is copied there;
        // a failed deal copies as an empty list.
        deal = round.peek().value_or(QStringList{});
    }
};

// Adds a factory for configured rounds to the fixture's pool, scores, clock and report capture.
class GameRoundTest : public RoundFixture {
protected:
    std::shared_ptr<ThreeRootsRound> make(int seconds, int teams = 1, MeaningHandBack order = MeaningHandBack::closedHook,
                                          bool askMeaning = false) {
        auto c = std::make_shared<ThreeRootsRound>(pool, scores, seconds, order);
        GameSetupResult setup;
        setup.playerCount = teams;
        setup.askMeaning = askMeaning;
        c->configure(setup);
        // The lambda takes a raw pointer because the controller owns the phase that keeps the
        // connection. A captured shared_ptr would make the controller hold itself alive.
        QObject::connect(&c->phase, &platform::RxBase::changed, c.get(), [raw = c.get()] {
            if (raw->phase.peek() == RoundPhase::ended) ++raw->phaseEnds;
        });
        return c;
    }
};

}  // namespace

// The goal round has used 5 of its 60 seconds, so 55 are left and the bonus is capped by the 45
// points scored. The clock round then uses the same scores service, which is why it counts as the
// second game and its 10 points leave the best at 90.
TEST_F(GameRoundTest, ARoundEndedByItsGoalAndOneEndedByTheClockEachSettleRecordReportAndEndOnce) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto byGoal = startRound(make(60), QStringLiteral("goal"));
    ASSERT_EQ(byGoal->phase.peek(), RoundPhase::playing);
    advance(5000);
    for (const QString& r : byGoal->deal) byGoal->submit(r);
    pumpUntil([&] { return byGoal->phase.peek() == RoundPhase::ended; });
    // 10 + 15 + 20, then the clock bonus min(55, 45).
    EXPECT_EQ(byGoal->points.peek(), 90);
    EXPECT_EQ(pointsService->lastRoundPoints.peek(), 90);
    EXPECT_EQ(scores->summaryFor("three_roots")->gamesPlayed, 1);
    EXPECT_TRUE(byGoal->isNewBest.peek());
    EXPECT_EQ(byGoal->bestScore.peek(), 90);
    ASSERT_EQ(reportsSent(), 1);
    EXPECT_EQ(reportKeys(), (QStringList{"game_id", "score", "duration_seconds", "is_new_best", "roots_found", "reached_goal", "players"}));
    EXPECT_EQ(reports.last().at(1).second.toInt(), 90);
    EXPECT_EQ(reports.last().at(2).second.toLongLong(), 5);
    EXPECT_EQ(byGoal->phaseEnds, 1);
    // A second end (a late tick, a second goal) does nothing.
    advance(70000);
    EXPECT_EQ(reportsSent(), 1);
    EXPECT_EQ(byGoal->phaseEnds, 1);

    auto byClock = startRound(make(20), QStringLiteral("clock"));
    byClock->submit(byClock->deal.first());
    // Drops whatever the move itself triggered, so that only the clock's warning can satisfy the
    // check below.
    impacts->impacts.clear();
    advance(10000);
    EXPECT_EQ(byClock->secondsLeft.peek(), 10);
    EXPECT_FALSE(impacts->impacts.isEmpty());  // the warning at 10
    advance(10000);
    pumpUntil([&] { return byClock->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(byClock->points.peek(), 10);  // no goal, no clock bonus
    EXPECT_EQ(reportsSent(), 2);
    EXPECT_EQ(reports.last().at(5).second.toBool(), false);
    EXPECT_EQ(byClock->phaseEnds, 1);
    EXPECT_EQ(scores->summaryFor("three_roots")->gamesPlayed, 2);
    EXPECT_EQ(byClock->bestScore.peek(), 90);
    EXPECT_FALSE(byClock->isNewBest.peek());
}

// Deals again from inside the recording of a finished round. When the old ending resumes, it must
// not write its best score, its report or its ended phase over the round now being played.
TEST_F(GameRoundTest, ANewDealWhileTheRecordWaitsSendsNothingForTheOldRoundAndTheNewOneKeepsPlaying) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = startRound(make(30));
    c->submit(c->deal.at(0));
    duringRecord = [&] {
        duringRecord = {};
        c->newRound();
    };
    c->submit(c->deal.at(1));
    c->submit(c->deal.at(2));
    pump();
    EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_EQ(reportsSent(), 0);
    EXPECT_FALSE(c->isNewBest.peek());
    EXPECT_EQ(c->bestScore.peek(), 0);
    // The old round was settled and recorded all the same.
    EXPECT_EQ(scores->summaryFor("three_roots")->gamesPlayed, 1);
    EXPECT_GT(pointsService->lastRoundPoints.peek(), 0);
    EXPECT_TRUE(c->foundRoots.peek().isEmpty());
    // The first deal counts as generation 1 and the one made during recording as generation 2.
    EXPECT_EQ(c->roundGeneration, 2);
}

// The controller is removed straight after it was registered, before its start has got as far as a
// deal. The test's own shared_ptr keeps the object alive so that its state can still be read.
TEST_F(GameRoundTest, ClosingDuringStartDealsNothing) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = make(30);
    platform::Registry::instance().put<ThreeRootsRound>(c, "closing");
    platform::Registry::instance().remove<ThreeRootsRound>("closing", true);
    EXPECT_TRUE(c->isClosed());
    pumpUntil([&] { return pool->isLoaded(); });
    pump();
    EXPECT_EQ(c->phase.peek(), RoundPhase::loading);
    EXPECT_FALSE(c->hasDeal());
    // The closed controller refuses a deal too.
    c->newRound();
    EXPECT_FALSE(c->hasDeal());
}

TEST_F(GameRoundTest, ATwoTeamClockThatRunsOutAfterTeamOneEndsAfterTeamTwo) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = startRound(make(5, 2));
    c->submit(QStringLiteral("ززز"));  // team one moves
    // Turns count from 0, so 1 is team two.
    EXPECT_EQ(c->turn.peek(), 1);
    // Three seconds past the 5-second clock. Team one has had a move more than team two, so the
    // round waits for team two instead of ending at zero.
    advance(8000);
    EXPECT_EQ(c->secondsLeft.peek(), 0);
    EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_TRUE(c->evenOutPending.peek());
    c->submit(c->deal.first());  // team two evens out
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    EXPECT_EQ(reportsSent(), 1);
    // The team round settles the top balance: 10 + 10 of team two against 10 − 3.
    EXPECT_EQ(pointsService->lastRoundPoints.peek(), 20);
}

TEST_F(GameRoundTest, AnEarlyEndAddsAThirdOfTheSecondsUpToTheScore) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    struct Case {
        int secondsLeft;
        int score;
        int added;
    };
    // The bonus is the smaller of a third of the seconds, rounded down, and the score. 30 seconds
    // give 10, capped to 7 by a score of 7; 2 seconds give 0; a score of 25 takes the full 10; a
    // score of 0 gets nothing.
    const QList<Case> cases = {{30, 7, 7}, {2, 7, 0}, {30, 25, 10}, {30, 0, 0}};
    int n = 0;
    for (const Case& k : cases) {
        auto c = startRound(make(60), QStringLiteral("early") + QString::number(n++));
        c->awardPoints(k.score);
        c->secondsLeft = k.secondsLeft;
        c->endRoundEarly();
        pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
        EXPECT_EQ(c->points.peek(), k.score + k.added) << k.secondsLeft << " " << k.score;
        EXPECT_EQ(c->secondsLeft.peek(), 0);
    }
}

TEST_F(GameRoundTest, AnEarlyEndConfirmedOnceTheRoundIsEndingOrItsPageHasGoneChangesNothing) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    // The confirmation may come back after the round's goal ended it (its end still recording),
    // or after the page was left: the settled score and the clock stay as they were.
    struct Case {
        const char* name;
        bool leave;
    };
    const QList<Case> cases = {{"while its end records", false}, {"after its page closed", true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const QString tag = QString::fromLatin1(k.name);
        auto c = startRound(make(60), tag);
        // Both cases share one fixture, so reports are counted from here rather than from zero.
        const int reportsBefore = reportsSent();
        int secondsAtEnd = -1;
        int pointsAtEnd = -1;
        if (k.leave) {
            c->awardPoints(7);
            platform::Registry::instance().remove<ThreeRootsRound>(tag, true);
            ASSERT_TRUE(c->isClosed());
            secondsAtEnd = c->secondsLeft.peek();
            pointsAtEnd = c->points.peek();
            // If the closed round accepted this call, its 7 points would grow by min(20, 7) to 14
            // and its clock would drop to 0.
            QCoro::Task<> early = c->endRoundEarly();
            pump();
            EXPECT_EQ(reportsSent(), reportsBefore);
        } else {
            duringRecord = [&] {
                // Only the first recording takes the snapshot, so a second one could not overwrite
                // the values that the final checks compare with.
                if (secondsAtEnd >= 0) return;
                secondsAtEnd = c->secondsLeft.peek();
                pointsAtEnd = c->points.peek();
                QCoro::Task<> early = c->endRoundEarly();
            };
            for (const QString& r : QStringList(c->deal)) c->submit(r);
            ASSERT_TRUE(pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; }));
            EXPECT_EQ(pointsService->lastRoundPoints.peek(), pointsAtEnd);
            ASSERT_EQ(reportsSent(), reportsBefore + 1);
            EXPECT_EQ(reports.last().at(1).second.toInt(), pointsAtEnd) << "the report's score is not the one settled";
            duringRecord = {};
            platform::Registry::instance().remove<ThreeRootsRound>(tag, true);
        }
        // Shows that the snapshot was taken and that time was left on the clock; with 0 seconds a
        // wrongly accepted early end would add nothing and go unnoticed.
        EXPECT_GT(secondsAtEnd, 0);
        EXPECT_EQ(c->points.peek(), pointsAtEnd);
        EXPECT_EQ(c->secondsLeft.peek(), secondsAtEnd);
    }
}

TEST_F(GameRoundTest, AnUnaffordableTeamHintChangesNothing) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = startRound(make(60, 2));
    // Hint prices rise: the first costs 5 and the second 7. From a starting balance of 10, team
    // one has 5 left and falls 2 short.
    c->takeHint();  // team one pays 5 of its 10
    EXPECT_EQ(c->hintsUsed.peek(), 1);
    EXPECT_EQ(c->balances.peek(), (QList<int>{5, 10}));
    const int score = c->points.peek();
    c->takeHint();  // 7 more: team one cannot pay
    EXPECT_EQ(c->hintsUsed.peek(), 1);
    EXPECT_EQ(c->balances.peek(), (QList<int>{5, 10}));
    EXPECT_EQ(c->points.peek(), score);
    EXPECT_EQ(c->hintMessage.peek(), hintUnaffordableMessage(7));
}

TEST_F(GameRoundTest, AHintWithNothingLeftChargesNothing) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    // A length of 0 gives a round that plays without running out, so no clock interferes with the
    // hints.
    auto c = startRound(make(0));
    c->takeHint();
    EXPECT_TRUE(c->hintMessage.peek().startsWith(QStringLiteral("ابدأ بحرف")));
    const QStringList deal = c->deal;
    c->deal = {};
    c->takeHint();  // no deal: ignored
    EXPECT_EQ(c->hintsUsed.peek(), 1);
    c->deal = deal;
    // Marks the whole deal as found without submitting, so the round does not end and a hint can
    // still be asked for with nothing left to point at.
    c->foundRoots.assignAll(deal);
    c->takeHint();
    EXPECT_EQ(c->hintMessage.peek(), QStringLiteral("لم يتبقَّ شيء — أحسنت!"));
    EXPECT_EQ(c->hintsUsed.peek(), 1);
}

TEST_F(GameRoundTest, AnsweredMeaningQuestionsHandTheRoundBackInEitherOrder) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    for (MeaningHandBack order : {MeaningHandBack::closedHook, MeaningHandBack::continuation}) {
        auto c = startRound(make(60, 1, order, true), order == MeaningHandBack::closedHook ? "first" : "second");
        QMap<QString, QString> meanings;
        QStringList roots = c->deal;
        const QStringList& all = pool->trilateralRoots();
        // Positions 100 to 111 lie beyond the 60 that dealRound draws from, so these twelve add
        // meanings other than those of the deal.
        for (int i = 0; i < 12; ++i) roots << all.at(100 + i);
        for (const QString& r : roots) meanings.insert(r, QStringLiteral("معنى ") + r);
        c->bindMeanings(meanings, roots);
        c->submit(c->deal.first());
        ASSERT_TRUE(c->isAskingMeaning());
        c->submit(c->deal.at(1));  // refused while the question shows
        EXPECT_EQ(c->foundRoots.peek().size(), 1);
        c->answerMeaningQuestion(c->meaningQuestion.peek()->answerIndex);
        // 10 for the root and 10 more for the right answer.
        EXPECT_EQ(c->points.peek(), 20);
        advance(1100);
        EXPECT_FALSE(c->isAskingMeaning());
        if (order == MeaningHandBack::closedHook) {
            EXPECT_EQ(c->afterMoves, 1);
            EXPECT_EQ(c->continuations, 0);
        } else {
            EXPECT_EQ(c->afterMoves, 0);
            EXPECT_EQ(c->continuations, 1);
        }
        // A question that closes after the round ended resumes nothing.
        c->submit(c->deal.at(1));
        ASSERT_TRUE(c->isAskingMeaning());
        c->answerMeaningQuestion(0);
        // The clock now runs out while the answered question is still showing. Its close comes
        // after the end, so the counters keep the single hand-back of the first question.
        c->secondsLeft = 1;
        advance(1000);
        pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
        advance(1200);
        EXPECT_EQ(c->afterMoves + c->continuations, 1);
    }
}

TEST_F(GameRoundTest, TheSolutionsReviewOpensOnlyOnceEnded) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = startRound(make(5));
    c->openSolutions();
    EXPECT_FALSE(c->showingSolutions.peek());
    c->submit(c->deal.at(1));
    advance(6000);
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    c->openSolutions();
    EXPECT_TRUE(c->showingSolutions.peek());
    // Banked roots are the found ones, and missed ones are the rest in deal order. Finding only
    // the middle root leaves the first and the third.
    EXPECT_EQ(c->bankedSolutions(), QStringList{c->deal.at(1)});
    EXPECT_EQ(c->missedSolutions(), (QStringList{c->deal.at(0), c->deal.at(2)}));
    c->selectSolution(c->deal.at(2));
    EXPECT_EQ(c->selectedSolution.peek(), c->deal.at(2));
    EXPECT_EQ(c->solutionPath.peek(), QList<int>{2});
    c->closeSolutions();
    EXPECT_FALSE(c->showingSolutions.peek());
    EXPECT_TRUE(c->selectedSolution.peek().isEmpty());
    c->newRound();
    EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_TRUE(c->foundRoots.peek().isEmpty());
}

TEST_F(GameRoundTest, CloseStopsTheClockAndLeavesTheRoundUnsettled) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = startRound(make(30), QStringLiteral("left"));
    c->submit(c->deal.first());
    advance(3000);
    platform::Registry::instance().remove<ThreeRootsRound>("left", true);
    // Well past the 27 seconds left when the page closed, so a clock that was still running would
    // have ended the round.
    advance(40000);
    EXPECT_EQ(c->secondsLeft.peek(), 27);
    EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_EQ(reportsSent(), 0);
    EXPECT_FALSE(scores->summaryFor("three_roots"));
}

TEST_F(GameRoundTest, APageClosedWhileTheRoundEndsIsSettledAndRecordedButNotReportedOrEnded) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = std::make_shared<EndsWhileOpenRound>(pool, scores, 30);
    c->configure(GameSetupResult{});
    startRound<EndsWhileOpenRound>(c, QStringLiteral("leaving"));
    // The close falls between recording the score and reporting it, which is the point where
    // endsOnlyWhileOpen decides whether the ending goes on.
    duringRecord = [&] {
        duringRecord = {};
        platform::Registry::instance().remove<EndsWhileOpenRound>("leaving", true);
    };
    // Loops over a copy, so the list being walked stays the same whatever a move does to the
    // round's own deal.
    for (const QString& r : QStringList(c->deal)) c->submit(r);
    pump();
    EXPECT_TRUE(c->isClosed());
    EXPECT_EQ(scores->summaryFor("three_roots")->gamesPlayed, 1);
    EXPECT_EQ(pointsService->lastRoundPoints.peek(), c->points.peek());
    EXPECT_EQ(reportsSent(), 0);
    EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
    EXPECT_FALSE(c->isNewBest.peek());
}

TEST_F(GameRoundTest, TheRoundReportReachesTheServiceWithItsKeysInTheirOrder) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    service.on("POST", "/v2/events", [](const testing_support::FakeRequest&) {
        return testing_support::FakeResponse::json(QJsonObject{}, 201);
    });
    HttpHelperImpl http(BuildSettingsObject::local(service.port()), storage);
    EventsRepository repository(&http);
    EventsService events(&repository);
    platform::Registry::instance().put(std::make_shared<AnalyticsService>(&events));
    // Removes the fixture's capture so that the report goes through the analytics service
    // registered above and reaches the local server.
    GameRoundController::setReportSink({});
    auto c = startRound(make(60));
    for (const QString& r : QStringList(c->deal)) c->submit(r);
    ASSERT_TRUE(pumpUntil([&] { return !service.requests("POST", "/v2/events").isEmpty(); }));
    const QString body = QString::fromUtf8(service.requests("POST", "/v2/events").first().body);
    const std::optional<OrderedJsonMembers> top = parseOrderedJsonObject(body);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->value(0).second.toString(), QStringLiteral("game_round_completed"));
    // The properties' object as it stands in the text, not as a sorted QJsonObject reads it.
    const qsizetype at = body.indexOf(QStringLiteral("\"properties\":"));
    ASSERT_GE(at, 0);
    // The search text is 13 characters long, so the object starts at at + 13. Taking 14 off the
    // remaining length also drops the outer object's closing brace. This holds only while
    // properties is the last member and nothing follows that brace.
    const std::optional<OrderedJsonMembers> properties = parseOrderedJsonObject(body.mid(at + 13, body.size() - at - 14));
    ASSERT_TRUE(properties);
    QStringList keys;
    for (const auto& [key, value] : *properties) keys << key;
    EXPECT_EQ(keys, (QStringList{"game_id", "score", "duration_seconds", "is_new_best", "roots_found", "reached_goal", "players"}));
    EXPECT_EQ(properties->value(0).second.toString(), QStringLiteral("three_roots"));
}

// Both kinds of exception must end in the error phase with their message as the reason, and a
// second deal must behave the same. The last part follows one verdict timer through plain play, an
// open question and the end of the round.
TEST_F(GameRoundTest, ADealThatFailsLeavesTheErrorStateWithItsReasonAndAVerdictHoldsUntilItsStep) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    const struct {
        const char* name;
        std::function<QStringList()> dealer;
        RoundPhase phase;
        QString failure;
    } cases[] = {
        {"a dry engine", [] () -> QStringList { throw GameStateError(QStringLiteral("DryEngine.generate: no roots")); }, RoundPhase::error,
         QStringLiteral("DryEngine.generate: no roots")},
        {"any other failure", [] () -> QStringList { throw std::runtime_error("broken table"); }, RoundPhase::error,
         QStringLiteral("broken table")},
        {"a deal", [] { return QStringList{QStringLiteral("كتب"), QStringLiteral("علم"), QStringLiteral("رحم")}; }, RoundPhase::playing,
         QString()},
    };
    int n = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = std::make_shared<DealtRound>(pool, scores, 60);
        c->dealer = k.dealer;
        c->configure(GameSetupResult{});
        startRound(c, QStringLiteral("dealt") + QString::number(n++));
        EXPECT_EQ(c->phase.peek(), k.phase);
        EXPECT_EQ(c->dealFailure, k.failure);
        EXPECT_EQ(c->hasDeal(), k.phase == RoundPhase::playing);
        c->newRound();  // again: the same outcome, never an exception
        EXPECT_EQ(c->phase.peek(), k.phase);
    }

    // A verdict: cleared after its time, then the step after the move while the round plays on.
    GameSetupResult asking;
    asking.askMeaning = true;
    auto c = std::make_shared<DealtRound>(pool, scores, 60);
    c->dealer = [this] { return pool->trilateralRoots().mid(0, 3); };
    c->configure(asking);
    startRound(c, QStringLiteral("verdicts"));
    ASSERT_TRUE(c->isPlaying());
    c->move(250);
    // One millisecond short of the 250, then two more to pass it, which pins the moment of
    // clearing from both sides.
    advance(249);
    EXPECT_EQ(c->cleared, 0);
    advance(2);
    EXPECT_EQ(c->cleared, 1);
    EXPECT_EQ(c->afterSteps, 1);
    // With a meaning question open the verdict clears, and the question's close goes on instead.
    const QString asked = c->deal.first();
    // The question checks run only if one really opens for this root. Cancelling it afterwards
    // leaves the round free for the last verdict.
    if (c->offerMeaningQuestion(asked)) {
        c->move(250);
        advance(260);
        EXPECT_EQ(c->cleared, 2);
        EXPECT_EQ(c->afterSteps, 1);
        c->cancelMeaningQuestion();
    }
    // After the round's end the verdict never fires.
    c->move(250);
    // Ends the round with the verdict still pending. The 300 ms below outlast its 250, so a timer
    // left running would have raised afterSteps to 2.
    c->endRoundEarly();
    pumpUntil([&] { return c->phase.peek() == RoundPhase::ended; });
    advance(300);
    EXPECT_EQ(c->afterSteps, 1);
}
