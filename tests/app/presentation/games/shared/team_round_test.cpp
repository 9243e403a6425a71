// A small game on the round parts (tests only): solo and team rounds on a virtual clock, the
// even-out, parked streaks, the result line, meaning questions and their revision events, the
// score records and the day's ledger.
#include "app/data/models/revision.model.h"
#include "app/data/services/game_scores.service.h"
#include "app/data/services/revision_outbox.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/presentation/shared/games/game_keyboard_scope.h"
#include "app/presentation/shared/games/game_keys.h"
#include "app/presentation/games/shared/game_turn_tint.h"
#include "app/presentation/games/shared/meaning_question_host.h"
#include "app/presentation/games/shared/meaning_question_round.h"
#include "app/presentation/games/shared/multi_team_round.h"
#include "app/presentation/games/shared/round_hud.h"
#include "platform/registry/registry.h"
#include "platform/time/clock.h"
#include "tests/support/event_loop.h"
#include "tests/support/as_arabic_app.h"
#include "tests/support/async.h"
#include "tests/support/memory_storage.h"
#include "tests/support/user_input.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace app;
using testing_support::runTask;

namespace {

// The test round host: teams after meaning questions, as eight of the games mix them.
class TestRoundHost : public MeaningQuestionRound, public MultiTeamRound {
public:
    // The one score that both parts write to through score(), which is how awards, charges and
    // meaning answers end up in the same total.
    platform::Rx<int> points{0};
    int closed = 0;
    int ended = 0;
    platform::Rx<int>& score() override { return points; }
    // Runs when an answered question closes, not when the answer is given, so the turn stays with
    // the answering team while the result shows.
    void onMeaningQuestionClosed() override {
        ++closed;
        passTurn();
    }
    void start(int teams) {
        // The count is set before the resets, so that a round of three teams starts with three
        // balances of 10.
        configurePlayers(teams);
        // The callback holds this, so a host must stay where it was made and not be copied or
        // moved once started.
        onEvenedOut = [this] { ++ended; };
        resetRoundPoints();
        resetPlayers();
        resetMeaningRound();
    }
};

// The other order of the parts.
class OtherOrderHost : public MultiTeamRound, public MeaningQuestionRound {
public:
    platform::Rx<int> points{0};
    platform::Rx<int>& score() override { return points; }
    void onMeaningQuestionClosed() override {}
};

// A question shows four options, so five roots are enough to fill the three wrong ones. The root
// زكر is left out on purpose, for the test that a root without a meaning gets no question.
const QMap<QString, QString> kMeanings = {{"كتب", "الكتابة"}, {"علم", "العلم"}, {"رحم", "الرحمة"}, {"ملك", "الملك"}, {"قول", "القول"}};

}  // namespace

TEST(TeamRound, SoloRoundsChangeNoTeamState) {
    TestRoundHost host;
    host.start(1);
    host.awardPoints(12);
    host.passTurn();
    host.markTurnResult(true, 10, "كتب");
    host.creditCurrentPlayer(5);
    host.creditEveryPlayer(5);
    // With one player passTurn moves nothing, and the marks and credits above leave no trace: the
    // score is still the 12 that awardPoints gave.
    EXPECT_EQ(host.turn.peek(), 0);
    EXPECT_FALSE(host.lastVerdict.peek());
    EXPECT_FALSE(host.turnName());
    EXPECT_FALSE(host.turnColor());
    // The tint comes from a free function and is shared by the whole program, not held by the
    // host, so a solo round must leave it empty.
    EXPECT_FALSE(gameTurnTint().peek());
    EXPECT_EQ(host.hudScore(), 12);
    EXPECT_EQ(host.winningBalance(), 0);
    // A solo hint is paid from the score: 12 - 5 = 7.
    EXPECT_EQ(host.buyHint(0), 5);  // always granted
    EXPECT_EQ(host.points.peek(), 7);
    EXPECT_FALSE(host.duelResultLine());
    EXPECT_EQ(host.evenRoundLength(10), 10);
}

TEST(TeamRound, PlayerCountsAndRoundLengths) {
    TestRoundHost host;
    // The count is held between 1 and 4: zero becomes a solo round and seven becomes four teams.
    host.configurePlayers(0);
    EXPECT_EQ(host.players.peek(), 1);
    host.configurePlayers(7);
    EXPECT_EQ(host.players.peek(), 4);
    host.start(3);
    EXPECT_EQ(host.balances.peek(), (QList<int>{10, 10, 10}));
    // The length is rounded up to a multiple of the teams so that each gets the same number of
    // turns: 10 for three teams becomes 12, four turns each. For two teams 10 already divides
    // evenly.
    EXPECT_EQ(host.evenRoundLength(10), 12);
    host.configurePlayers(2);
    EXPECT_EQ(host.evenRoundLength(10), 10);
    EXPECT_EQ(gameTurnTint().peek(), GamePlayerIdentity::all()[0].color);
}

TEST(TeamRound, TheClockWaitsForEvenTurns) {
    TestRoundHost host;
    host.start(3);
    host.passTurn();  // team 1
    host.passTurn();  // team 2
    host.passTurn();  // team 3
    host.passTurn();  // team 1
    host.passTurn();  // team 2: turns 2, 2, 1
    // A turn is counted for the team that gives it up, so after five passes the third team, now
    // playing, still has one.
    EXPECT_EQ(host.turnsTaken.peek(), (QList<int>{2, 2, 1}));
    // Asking is not a plain read: a refusal also sets evenOutPending, which makes a later passTurn
    // end the round once the turns are level.
    EXPECT_FALSE(host.mayEndOnClock());
    EXPECT_TRUE(host.evenOutPending.peek());
    EXPECT_EQ(host.ended, 0);
    // The counts become 2, 2, 2 and onEvenedOut runs. The pending mark is cleared with it, so the
    // pass after this one does not end the round a second time.
    host.passTurn();  // team 3 catches up
    EXPECT_EQ(host.ended, 1);
    EXPECT_FALSE(host.evenOutPending.peek());
    host.passTurn();
    EXPECT_EQ(host.ended, 1);
    // Seven passes among three teams leave the turn at index 1, since 7 mod 3 = 1.
    EXPECT_EQ(gameTurnTint().peek(), GamePlayerIdentity::all()[1].color);
}

TEST(TeamRound, StreaksAreParkedPerTeam) {
    TestRoundHost host;
    host.start(2);
    for (int i = 0; i < 3; ++i) host.awardPoints(host.bumpStreak());
    // The awards 10 + 15 + 20 = 45 go to the team whose turn it is, on top of its opening 10.
    EXPECT_EQ(host.balances.peek(), (QList<int>{55, 10}));
    host.passTurn();
    EXPECT_EQ(host.streak.peek(), 0);  // team 2 starts from its own
    EXPECT_EQ(host.bumpStreak(), 10);
    host.passTurn();
    EXPECT_EQ(host.streak.peek(), 3);  // team 1's streak comes back
    // The fourth answer in a row for team 1, so 10 + 3 * 5 = 25. Team 2's answer in between
    // neither broke nor lengthened this streak.
    EXPECT_EQ(host.bumpStreak(), 25);
    host.markTurnResult(false, -3, "زكر");
    host.markTurnResult(true, 25, "كتب");
    // The second result replaces the first. The final 1 is a running number that starts at 0, so
    // two verdicts with the same root and points can still be told apart.
    EXPECT_EQ(host.lastVerdict.peek(), (TurnVerdict{0, true, "كتب", 25, 1}));
}

TEST(TeamRound, ChargesHintsAndBonuses) {
    TestRoundHost host;
    host.start(2);
    host.chargeWrongAnswer();  // the team loses the full 3, the score stops at 0
    EXPECT_EQ(host.balances.peek(), (QList<int>{7, 10}));
    EXPECT_EQ(host.points.peek(), 0);
    EXPECT_EQ(host.overdraft, 3);
    // The balance goes from 7 to 4, just under the price of the cheapest hint, which sets up the
    // refusal below. A solo round would grant that hint and overdraw.
    host.chargePoints(3);
    EXPECT_EQ(host.balanceOf(0), 4);
    EXPECT_EQ(host.buyHint(0), std::nullopt);  // 4 < 5: refused, nothing charged
    EXPECT_EQ(host.balanceOf(0), 4);
    // One more point makes the balance exactly 5, which is enough: the hint is granted and the
    // balance ends at 0.
    host.awardPoints(1);
    EXPECT_EQ(host.buyHint(0), 5);
    EXPECT_EQ(host.balanceOf(0), 0);
    host.awardRoundBonus(6);
    // A round bonus goes to every team and not just to the one playing: 0 + 6 and 10 + 6.
    EXPECT_EQ(host.balances.peek(), (QList<int>{6, 16}));
    // An index outside the teams reads as 0, on either side of the range.
    EXPECT_EQ(host.balanceOf(5), 0);
    EXPECT_EQ(host.balanceOf(-1), 0);
}

TEST(TeamRound, ResultLines) {
    struct Case {
        QList<int> balances;
        QString line;
    };
    // The cases cover the forms of the line: a full tie, one winner with the others listed from
    // high to low (14 against 12 and 9, whatever their order of play), and a shared lead that
    // names just the leading teams. A balance below zero does not disturb the choice.
    const std::vector<Case> cases = {
        {{10, 10}, "تعادل — 10 لكل فريق"},
        {{14, 9, 12}, "فاز الفريق الأول بـ14 مقابل 12 و9"},
        {{3, 20, 20}, "تعادل في الصدارة بين الفريق الثاني والفريق الثالث بـ20"},
        {{8, 8, 8, 2}, "تعادل في الصدارة بين الفريق الأول والفريق الثاني والفريق الثالث بـ8"},
        {{-2, 5, 1, 5}, "تعادل في الصدارة بين الفريق الثاني والفريق الرابع بـ5"},
        {{1, 2, 3, 4}, "فاز الفريق الرابع بـ4 مقابل 3 و2 و1"},
    };
    for (const Case& c : cases) {
        TestRoundHost host;
        host.start(int(c.balances.size()));
        // Written directly over the opening balances, which is why start is first given as many
        // teams as the list has.
        host.balances = c.balances;
        EXPECT_EQ(host.duelResultLine(), c.line) << c.line.toStdString();
        const int top = *std::max_element(c.balances.cbegin(), c.balances.cend());
        EXPECT_EQ(host.winningBalance(), top);
        // A leader exists only when the top balance belongs to a single team: with 3, 20, 20 the
        // winning balance is 20 but nobody leads.
        EXPECT_EQ(host.leadingPlayer().has_value(), c.balances.count(top) == 1);
    }
}

TEST(TeamRound, MeaningQuestionsAnsweredOnceAndClosedOnTheClock) {
    platform::Registry::instance().reset();
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    TestRoundHost host;
    host.start(2);
    // The map supplies the meanings and its keys the roots to ask about. Binding alone asks
    // nothing; meaningEnabled still has to be on.
    host.bindMeanings(kMeanings, kMeanings.keys());
    EXPECT_FALSE(host.offerMeaningQuestion("كتب"));  // turned off
    EXPECT_FALSE(host.meaningScoreLine());
    host.meaningEnabled = true;
    EXPECT_FALSE(host.offerMeaningQuestion("زكر"));  // no meaning
    ASSERT_TRUE(host.offerMeaningQuestion("كتب"));
    EXPECT_FALSE(host.offerMeaningQuestion("علم"));  // one at a time
    // A copy, because the host drops its question when it closes and the answer index is needed
    // after that.
    const MeaningQuestion q = *host.meaningQuestion.peek();
    EXPECT_EQ(q.options.at(q.answerIndex), QStringLiteral("الكتابة"));
    host.answerMeaningQuestion(q.answerIndex);
    // One step further modulo 4 is another option whichever place the right one has. Had it
    // counted, the balance below would show a 3-point charge.
    host.answerMeaningQuestion((q.answerIndex + 1) % 4);  // a second answer changes nothing
    EXPECT_EQ(host.meaningsRight.peek(), 1);
    EXPECT_EQ(host.balances.peek(), (QList<int>{20, 10}));
    clock.advance(1000);
    // Answering again at 1000 ms must not restart the wait: the question is still open at 1099 ms
    // and closes at 1100 ms after the first answer.
    host.answerMeaningQuestion(q.answerIndex);
    clock.advance(99);
    EXPECT_TRUE(host.isAskingMeaning());
    EXPECT_EQ(host.closed, 0);
    clock.advance(1);
    EXPECT_FALSE(host.isAskingMeaning());
    EXPECT_FALSE(host.meaningChoice.peek());
    EXPECT_EQ(host.closed, 1);
    EXPECT_EQ(host.turn.peek(), 1);  // the host passed the turn

    // A wrong answer costs the answering team 3.
    ASSERT_TRUE(host.offerMeaningQuestion("علم"));
    const MeaningQuestion w = *host.meaningQuestion.peek();
    host.answerMeaningQuestion((w.answerIndex + 1) % 4);
    EXPECT_EQ(host.balances.peek(), (QList<int>{20, 7}));
    // Closes the second question and runs the hook again, so closed is now 2 and the turn is back
    // with team 1.
    clock.advance(1100);
    ASSERT_TRUE(host.offerMeaningQuestion("رحم"));
    host.answerMeaningQuestion(host.meaningQuestion.peek()->answerIndex);
    EXPECT_EQ(host.meaningScoreLine(), QStringLiteral("أصبت 2 من 3 من المعاني"));
    // The round ends while the question shows: cleared without the hook.
    host.cancelMeaningQuestion();
    clock.advance(2000);
    // Still 2 after far more than 1100 ms: cancelling also called off the close that the last
    // answer had set going. Otherwise the hook would pass the turn in a round that is over.
    EXPECT_EQ(host.closed, 2);
    host.resetMeaningRound();
    // The line is missing again because nothing has been asked since the reset, although the
    // questions are still turned on.
    EXPECT_FALSE(host.meaningScoreLine());
}

TEST(TeamRound, AWrongMeaningOnTwoPointsOverdraws) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    OtherOrderHost host;
    host.configurePlayers(1);
    host.resetRoundPoints();
    host.resetPlayers();
    host.meaningEnabled = true;
    host.bindMeanings(kMeanings, kMeanings.keys());
    host.points = 2;
    ASSERT_TRUE(host.offerMeaningQuestion("قول"));
    // Two steps on is also a wrong option. The charge of 3 takes the 2 points there are and
    // overdraws 1, so the net is -1, the same as in a host with its parts in the other order.
    host.answerMeaningQuestion((host.meaningQuestion.peek()->answerIndex + 2) % 4);
    EXPECT_EQ(host.points.peek(), 0);
    EXPECT_EQ(host.overdraft, 1);
    EXPECT_EQ(host.roundNet(), -1);
}

TEST(TeamRound, RevisionEventsOnlyForTheSameSignedInUser) {
    auto& registry = platform::Registry::instance();
    registry.reset();
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    auto outbox = std::make_shared<RevisionOutboxService>(nullptr, std::make_shared<testing_support::MemoryStorageProvider>());
    // This is the outbox's own probe, separate from the host's signedInProbe below. The first case
    // queues its event although this one says no.
    outbox->loginProbe = [] { return false; };
    registry.put(outbox);
    registry.put(std::make_shared<RootPoolService>());

    struct Case {
        bool signedIn;
        // The user id as the host sees it before and after the server id is looked up. The two
        // differ in the case where another user signs in during the lookup.
        std::optional<qint64> userBefore, userAfter;
        std::optional<qint64> serverId;
        int queued;
    };
    const std::vector<Case> cases = {
        {true, 7, 7, 501, 1},             // queued, for user 7
        {false, 7, 7, 501, 0},            // signed out
        {true, std::nullopt, 7, 501, 0},  // no user id
        {true, 7, 8, 501, 0},             // the user changed meanwhile
        {true, 7, 7, std::nullopt, 0},    // no server id
    };
    // One outbox serves all the cases, so its queue keeps growing and the expected size is a
    // running total.
    int queuedSoFar = 0;
    for (const Case& c : cases) {
        TestRoundHost host;
        host.start(1);
        host.meaningEnabled = true;
        host.bindMeanings(kMeanings, kMeanings.keys());
        bool looked = false;
        host.signedInProbe = [&] { return c.signedIn; };
        // The answer changes once the lookup has run. In the fourth case the host reads 7 first
        // and 8 afterwards, and must drop the event rather than credit the wrong user.
        host.userIdProbe = [&] { return looked ? c.userAfter : c.userBefore; };
        host.serverIdLookup = [&](QString) -> QCoro::Task<std::optional<qint64>> {
            looked = true;
            co_return c.serverId;
        };
        ASSERT_TRUE(host.offerMeaningQuestion("ملك"));
        host.answerMeaningQuestion(host.meaningQuestion.peek()->answerIndex);
        // The lookup and the enqueue finish in the event loop. They have to do so inside this
        // pass, since the probes refer to its locals.
        testing_support::settleEvents(5);
        EXPECT_EQ(host.points.peek(), 10);  // points stand whatever happens to the event
        queuedSoFar += c.queued;
        ASSERT_EQ(outbox->queue().size(), queuedSoFar);
        if (c.queued) {
            const RevisionEvent& e = outbox->queue().last();
            EXPECT_EQ(e.rootId, 501);
            EXPECT_EQ(e.userId, 7);
            EXPECT_EQ(e.kind, RevisionEventKind::game);
            EXPECT_EQ(e.modality, RevisionModality::game);
            // The grade recorded for a right answer.
            EXPECT_EQ(e.grade, 3);
        }
        // Lets the question close while its host still exists.
        clock.advance(1100);
    }
    registry.reset();
}

TEST(GameScores, RecordsInKeyOrderAndReadsLeniently) {
    platform::VirtualClock clock(QDateTime(QDate(2026, 3, 7), QTime(9, 30, 15, 250), Qt::LocalTime));
    platform::ScopedClock scoped(clock);
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    QList<GameRoundSubmission> handed;
    // The service receives a function that returns the receiver, not the receiver itself. The last
    // part of this test makes that outer function throw.
    GameScoresService scores(storage, [&] { return [&](const GameRoundSubmission& s) { handed << s; }; });
    EXPECT_FALSE(scores.summaryFor("anagram"));
    // After the game come the duration, the roots found, the roots in total, the score and the
    // moves, as the handed submission shows. A score of 0 is no new best, even in the first round.
    auto first = runTask(scores.recordRound("anagram", 61000, 3, 5, 0, 4));
    EXPECT_FALSE(first.newBest);
    // The exact text matters, including the order of the keys: QJsonObject would write them
    // sorted, with v last. The time is local, with milliseconds and no zone.
    EXPECT_EQ(storage->values.value("games_score_anagram"),
              QStringLiteral(R"({"v":1,"bestScore":0,"gamesPlayed":1,"totalScore":0,"lastScore":0,"lastPlayedAt":"2026-03-07T09:30:15.250"})"));
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].gameId, "anagram");
    EXPECT_EQ(handed[0].durationMs, 61000);
    EXPECT_EQ(handed[0].moves, 4);
    EXPECT_EQ(handed[0].rootsFound, 3);
    EXPECT_EQ(handed[0].rootsTotal, 5);
    EXPECT_TRUE(runTask(scores.recordRound("anagram", 1, 1, 1, 30)).newBest);
    // Equalling the best does not count as beating it; 31 in the next round does.
    EXPECT_FALSE(runTask(scores.recordRound("anagram", 1, 1, 1, 30)).newBest);
    const auto last = runTask(scores.recordRound("anagram", 1, 1, 1, 31));
    EXPECT_TRUE(last.newBest);
    EXPECT_EQ(last.summary.gamesPlayed, 4);
    // Each round is added to the total, new best or not: 0 + 30 + 30 + 31 = 91.
    EXPECT_EQ(last.summary.totalScore, 91);
    EXPECT_EQ(scores.summaryFor("anagram"), last.summary);

    struct Case {
        QString text;
        // Empty when the whole record is refused, which is not the same as a best of 0 read from a
        // damaged field.
        std::optional<qint64> best;
    };
    // A bad field costs just itself: "42" as text is read as 42, "x" becomes 0 and an unreadable
    // date is dropped. A lastPlayedAt that is not text at all makes the whole record unreadable,
    // as do an array, broken JSON and empty text.
    const std::vector<Case> cases = {
        {R"({"v":1,"bestScore":"42"})", 42}, {R"({"bestScore":"x","gamesPlayed":true})", 0}, {R"({"lastPlayedAt":5})", std::nullopt},
        {R"({"bestScore":7,"lastPlayedAt":"not a date"})", 7}, {"[1,2]", std::nullopt}, {"{", std::nullopt}, {"", std::nullopt},
    };
    for (const Case& c : cases) {
        storage->values.insert("games_score_x", c.text);
        const auto s = scores.summaryFor("x");
        EXPECT_EQ(s ? std::optional<qint64>(s->bestScore) : std::nullopt, c.best) << c.text.toStdString();
        if (s) {
            EXPECT_FALSE(s->lastPlayedAt);
        }
    }
    storage->values.insert("games_score_x", R"({"v":1,"bestScore":"42"})");
    const auto lenient = scores.summaryFor("x");
    EXPECT_EQ(lenient->gamesPlayed, 0);
    // A failing challenges side never stops the record.
    GameScoresService throwing(storage, []() -> std::function<void(const GameRoundSubmission&)> { throw std::runtime_error("down"); });
    // The exception stays inside recordRound, and the round is still saved: 50 beats the stored
    // 42.
    EXPECT_EQ(runTask(throwing.recordRound("x", 1, 1, 1, 50)).summary.bestScore, 50);
}

TEST(GameScores, TheLedgerRestoresOnlyToday) {
    platform::VirtualClock clock(QDateTime(QDate(2026, 3, 7), QTime(9, 0), Qt::LocalTime));
    platform::ScopedClock scoped(clock);
    auto storage = std::make_shared<testing_support::MemoryStorageProvider>();
    EXPECT_EQ(GameDailyLedger::dayKeyFor(QDate(2026, 3, 7)), QStringLiteral("2026-03-07"));
    storage->values.insert(GameDailyLedger::kStorageKey, R"({"day":"2026-03-06","games":{"anagram":5}})");
    // The stored day is 6 March and the clock says the 7th, so yesterday's points are dropped.
    EXPECT_TRUE(GameDailyLedger(storage).pointsByGame().isEmpty());
    storage->values.insert(GameDailyLedger::kStorageKey, R"({"day":"2026-03-07","games":{"anagram":5,"crossword":"7","grid":1.5}})");
    const GameDailyLedger today(storage);
    // Only whole numbers are kept, so the text "7" and 1.5 are left out. This is stricter than the
    // score records, which accept a number written as text.
    EXPECT_EQ(today.pointsByGame().size(), 1);
    EXPECT_EQ(today.pointsByGame().value("anagram"), 5);
    storage->values.insert(GameDailyLedger::kStorageKey, "not json");
    EXPECT_TRUE(GameDailyLedger(storage).pointsByGame().isEmpty());
}

TEST(MeaningCard, LabelsAndHiddenChips) {
    platform::Registry::instance().reset();
    // The root is spelled with spaces between its letters. The isolate characters around the
    // number keep its sign on the left of the digits inside right-to-left text, and the minus is
    // U+2212, not a hyphen.
    EXPECT_EQ(lastAnswerLabel({0, false, "كتب", -3, 0}), QStringLiteral("ك ت ب \u2066\u22123\u2069"));
    EXPECT_EQ(lastAnswerLabel({0, true, "كتب", 15, 1}), QStringLiteral("ك ت ب \u2066+15\u2069"));
    // The word for right or wrong stands in when there is neither a root nor points. With points
    // but no root, as in the -3 case below, the number stands alone.
    EXPECT_EQ(lastAnswerLabel({0, true, "", 0, 2}), QStringLiteral("صحيح"));
    EXPECT_EQ(lastAnswerLabel({0, false, "", 0, 3}), QStringLiteral("خطأ"));
    EXPECT_EQ(lastAnswerLabel({0, false, "", -3, 3}), QStringLiteral("\u2066\u22123\u2069"));
    // The hidden count is the second number less the first, held between 0 and 24: 30 - 3 = 27 is
    // cut to 24, and 3 - 5 gives 0.
    EXPECT_EQ(hiddenRootChips(3, 30), 24);
    EXPECT_EQ(hiddenRootChips(5, 3), 0);
    EXPECT_EQ(hiddenRootChips(1, 4), 3);
}

TEST(TeamTurnBar, TheChipsTheLineAndTheLastAnswerMoveToANewTurnOverTheirTimes) {
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    PlayerTurnBar bar;
    bar.resize(420, 46);
    bar.setTeams(0, {10, 10}, {0, 0}, std::nullopt);
    // The first teams appear in their final state, with no movement, since there is no earlier
    // turn to move from.
    EXPECT_EQ(bar.activeness(0), 1.0);
    EXPECT_EQ(bar.activeness(1), 0.0);
    EXPECT_EQ(bar.lineColour(), GamePlayerIdentity::all()[0].color);
    bar.setTeams(1, {25, 10}, {2, 0}, TurnVerdict{0, true, QStringLiteral("كتب"), 15, 0});
    // The new turn is set but no time has passed, so the movement stands at its start.
    EXPECT_EQ(bar.chipProgress(), 0.0);
    EXPECT_EQ(bar.labelOpacity(), 0.0);
    clock.advance(110);
    // Partway, both chips are between their states at once: one fades out while the other fades
    // in, and the line's colour is neither team's.
    EXPECT_GT(bar.activeness(1), 0.0);
    EXPECT_LT(bar.activeness(1), 1.0);
    EXPECT_GT(bar.activeness(0), 0.0);
    EXPECT_NE(bar.lineColour(), GamePlayerIdentity::all()[0].color);
    EXPECT_NE(bar.lineColour(), GamePlayerIdentity::all()[1].color);
    EXPECT_GT(bar.labelOpacity(), 0.0);
    EXPECT_LT(bar.labelOpacity(), 1.0);
    clock.advance(PlayerTurnBar::kLabelMs - 110);
    // The label finishes first. At the same moment the chips are still moving, so the two must not
    // share one duration.
    EXPECT_EQ(bar.labelOpacity(), 1.0);
    EXPECT_LT(bar.chipProgress(), 1.0);
    clock.advance(PlayerTurnBar::kLineMs);
    EXPECT_EQ(bar.activeness(1), 1.0);
    EXPECT_EQ(bar.activeness(0), 0.0);
    EXPECT_EQ(bar.lineColour(), GamePlayerIdentity::all()[1].color);
    // The same verdict again does not fade in anew; a new one does.
    bar.setTeams(1, {25, 10}, {2, 0}, TurnVerdict{0, true, QStringLiteral("كتب"), 15, 0});
    EXPECT_EQ(bar.labelOpacity(), 1.0);
    bar.setTeams(0, {25, 7}, {2, 0}, TurnVerdict{1, false, QStringLiteral("علم"), -3, 1});
    // A different verdict starts again from invisible, whereas the repeated one above kept its
    // full opacity.
    EXPECT_EQ(bar.labelOpacity(), 0.0);
}

TEST(MeaningCard, AnsweredByDigitAndByTapAboveTheGamesKeys) {
    platform::Registry::instance().reset();
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    const ArcadePalette palette{QColor::fromRgba(0xFF52E0B8), QColor::fromRgba(0xFF1E8F73), QColor::fromRgba(0xFF33C79E)};
    TestRoundHost host;
    host.start(2);
    host.meaningEnabled = true;
    host.bindMeanings(kMeanings, kMeanings.keys());

    GameKeyboardScope scope;
    auto* content = new QWidget;
    auto* stage = new QLabel(QStringLiteral("اللوحة"));
    // The card does not know the host: it reports the chosen index, and the host decides whether
    // the answer counts.
    auto* card = new MeaningQuestionHost(stage, palette, [&](int i) { host.answerMeaningQuestion(i); });
    auto* column = new QVBoxLayout(content);
    column->addWidget(card);
    scope.setContent(content);
    int gameDigits = 0, escapes = 0;
    // Stands in for a game's own keys. It takes digits and ignores everything else, so its count
    // shows which digits got past the card.
    new GameKeyListener(stage, [&](const QKeyEvent& e) {
        if (!GameKeys::digitOf(e)) return GameKeyResult::ignored;
        ++gameDigits;
        return GameKeyResult::handled;
    });
    scope.onEscape = [&] { ++escapes; };
    // The card is told the state and does not watch for it, so every change in the host needs a
    // sync() before the card is checked.
    auto sync = [&] { card->show(host.meaningQuestion.peek(), host.meaningChoice.peek(), host.turnName(), host.turnColor()); };
    scope.resize(800, 1000);
    scope.show();
    scope.setFocus();
    sync();
    auto key = [&](int k, const QString& t) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier, t);
        // Goes straight to the scope and returns whether anything handled the key.
        return scope.dispatch(e);
    };
    key(Qt::Key_2, "2");
    EXPECT_EQ(gameDigits, 1);  // no question: the game gets its digit

    ASSERT_TRUE(host.offerMeaningQuestion("كتب"));
    sync();
    EXPECT_TRUE(card->isOpen());
    EXPECT_EQ(card->options().size(), 4);
    key(Qt::Key_5, "5");  // four options: nothing
    EXPECT_FALSE(host.meaningChoice.peek());
    EXPECT_EQ(key(Qt::Key_Escape, {}), GameKeyResult::handled);  // Escape reaches the page
    EXPECT_EQ(escapes, 1);
    // Kept to check that answering restyles the existing rows. New rows would have no earlier
    // state to blend from.
    const QList<QWidget*> rows = card->options();
    // The text is the Arabic-Indic digit. Digits count from 1 and options from 0, so key 2 picks
    // index 1.
    key(Qt::Key_2, "٢");
    EXPECT_EQ(host.meaningChoice.peek(), 1);
    // Still the one from before the question: neither the 5, which matches no option, nor the 2
    // reached the game below the open card.
    EXPECT_EQ(gameDigits, 1);
    sync();
    // The same rows blend into their states over 200 ms.
    EXPECT_EQ(card->options(), rows);
    const int answer = host.meaningQuestion.peek()->answerIndex;
    // The right option is shown as correct whether or not it was the one chosen. The test needs
    // this, because option 2 may be right or wrong here.
    EXPECT_EQ(card->shownState(answer), MeaningQuestionHost::OptionState::correct);
    EXPECT_LT(card->optionBlend(answer), 1.0);
    // Halfway through the blend, so the value must lie strictly between its ends. The full
    // duration added next takes it past the end, where it has to stop at 1.0.
    clock.advance(MeaningQuestionHost::kOptionBlendMs / 2);
    QCoreApplication::processEvents();
    EXPECT_GT(card->optionBlend(answer), 0.0);
    EXPECT_LT(card->optionBlend(answer), 1.0);
    clock.advance(MeaningQuestionHost::kOptionBlendMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(card->optionBlend(answer), 1.0);
    key(Qt::Key_3, "3");  // answered already: nothing
    EXPECT_EQ(host.meaningChoice.peek(), 1);
    EXPECT_EQ(host.meaningsAsked.peek(), 1);
    const auto q = *host.meaningQuestion.peek();
    EXPECT_EQ(MeaningQuestionHost::stateOf(q.answerIndex, q, 1), MeaningQuestionHost::OptionState::correct);
    // More than 1100 ms have now passed since the answer, so the host has closed the question and
    // passed the turn. The card follows at the sync() below.
    clock.advance(1100);
    sync();
    EXPECT_FALSE(card->isOpen());

    // By tap: the host turned to team 2.
    ASSERT_TRUE(host.offerMeaningQuestion("علم"));
    sync();
    QTest::qWait(10);
    const int right = host.meaningQuestion.peek()->answerIndex;
    QWidget* option = card->options().at(right);
    testing_support::userClick(option);
    EXPECT_EQ(host.meaningChoice.peek(), right);
    // The points go to team 2, 10 + 10 = 20, whatever team 1 made of its own question.
    EXPECT_EQ(host.balances.peek()[1], 20);
}

TEST(TeamTurnBar, TheChipsAndTheLastAnswerOnTheArabicPageLookAsAnArabicApplicationDrawsThem) {
    // The page is right to left while the application keeps its default direction, as in the app.
    ASSERT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    platform::VirtualClock clock;
    platform::ScopedClock scoped(clock);
    QWidget page;
    // Set on the page alone. The bar takes it over as a child, so drawing code that asks the
    // application for the direction would get the wrong one.
    page.setLayoutDirection(Qt::RightToLeft);
    auto* bar = new PlayerTurnBar(&page);
    bar->resize(420, 46);
    page.resize(bar->size());
    bar->setTeams(1, {25, 10}, {3, 0}, TurnVerdict{0, true, QStringLiteral("كتب"), 15, 0});
    // Runs past the label and the line, so both pictures show a bar at rest and cannot differ by a
    // moment of animation.
    clock.advance(PlayerTurnBar::kLabelMs + PlayerTurnBar::kLineMs);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The same bar is drawn twice, once as it stands on this page and once as in an application
    // that is Arabic throughout. The two have to match exactly.
    const auto [onPage, asArabic] = testing_support::shownAndAsArabicApp(bar);
    EXPECT_EQ(onPage, asArabic) << "a cut name's ellipsis or the streak's sign moved to the other side";
}
