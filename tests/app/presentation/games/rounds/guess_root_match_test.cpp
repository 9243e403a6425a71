// The guess-the-root match over the shipped seed, on a virtual clock: the two set-up steps, the
// 3-2-1 countdown, clocked turns with a time-out skip, scores from the match totals, the learned
// deck that arrives after its fetch from the fake service (familiar roots kept), the end of the
// match (settle, record, report, the previous best), and the landscape lock around it.
#include "app/data/repositories/learning.repository.h"
#include "app/data/services/learning.service.h"
#include "app/data/services/root_pool.service.h"
#include "app/infrastructure/helpers/build_settings_object.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/services/orientation.service.h"
#include "app/presentation/games/guess_root/guess_root_game.controller.h"
#include "tests/app/presentation/games/rounds/round_fixture.h"
#include "tests/support/async.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

using namespace app;
using games_testing::RoundFixture;

namespace {

// A small display that records what the game asks of the orientation.
struct RecordedOrientation final : PlatformUiRequests {
    // Kept as a field so a test could change the display size before the game asks; with 400 the
    // match locks to landscape and goes back to portrait afterwards.
    double shortest = 400;
    // Requests stay in call order, so last() is the orientation now in force. It needs at least
    // one earlier request, because last() on an empty list is invalid.
    QList<OrientationSet> asked;
    QCoro::Task<bool> setEdgeToEdge() override { co_return true; }
    QCoro::Task<> setPreferredOrientations(OrientationSet o) override {
        asked << o;
        co_return;
    }
    double screenShortestSide() override { return shortest; }
};

// Each test gets a recorded display and drives a real controller: begin() builds and registers it,
// playTurn() takes it through one countdown, and end() removes it as leaving the page would.
class GuessRootMatchTest : public RoundFixture {
protected:
    // The recorder goes in before begin() creates a controller, so the first orientation request
    // already lands in it.
    GuessRootMatchTest() {
        orientation = std::make_shared<RecordedOrientation>();
        setPlatformUiRequests(orientation);
    }
    // The hook is set through a free function and outlasts the fixture, so it is cleared here to
    // keep this recorder out of later tests.
    ~GuessRootMatchTest() override { setPlatformUiRequests(nullptr); }

    // With the default arguments there is no learning service and nobody is signed in. The lookup
    // and the probe are replaced before registration, and the wait ends once the controller has
    // left its loading phase.
    std::shared_ptr<GuessRootGameController> begin(std::shared_ptr<LearningService> learning = nullptr, bool signedIn = false) {
        auto c = std::make_shared<GuessRootGameController>(pool, scores);
        c->learningLookup = [learning] { return learning; };
        c->signedInProbe = [signedIn] { return signedIn; };
        platform::Registry::instance().put<GuessRootGameController>(c, QStringLiteral("match"));
        pumpUntil([&] { return c->phase.peek() != GuessRootPhase::loading; });
        return c;
    }
    // Removal goes by type and tag, so the argument isn't used. The caller's own shared pointer
    // keeps the controller readable after this, which the leaving test relies on.
    void end(GuessRootGameController*) { platform::Registry::instance().remove<GuessRootGameController>(QStringLiteral("match"), true); }
    // From the intro through the countdown into play.
    void playTurn(GuessRootGameController& c) {
        ASSERT_EQ(c.phase.peek(), GuessRootPhase::turnIntro);
        c.beginTurn();
        // The countdown shows 3 at once, then 2, 1 and 0 a second apart, still in the countdown
        // phase. Play starts on the fourth second, so a call uses 4000 ms of virtual time and
        // leaves the turn clock full.
        QList<int> seen{c.countdownValue.peek()};
        for (int i = 0; i < 3; ++i) {
            advance(1000);
            seen << c.countdownValue.peek();
            EXPECT_EQ(c.phase.peek(), GuessRootPhase::countdown);
        }
        EXPECT_EQ(seen, (QList<int>{3, 2, 1, 0}));
        advance(1000);
        ASSERT_EQ(c.phase.peek(), GuessRootPhase::playing);
    }
    std::shared_ptr<RecordedOrientation> orientation;
};

}  // namespace

TEST_F(GuessRootMatchTest, TwoTeamsPlayFromSettingsToResultsWithTheLearnedDeckAndThePreviousBest) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    // A best from an earlier match.
    testing_support::runTask(scores->recordRound(QStringLiteral("guess_root"), 60000, 1, 2, 7, 2));
    // Progress on the service: ten learned, three familiar (kept), two new (dropped), and noise.
    ASSERT_TRUE(testing_support::runTask(pool->ensureLoaded()));
    const QStringList roots = pool->trilateralRoots().mid(0, 15);
    QJsonArray progress;
    for (int i = 0; i < 15; ++i) {
        // Indexes 0 to 9 get levels cycling 1, 2, 3, 4 (index 9 gives 1 + 9 % 4 = 2), 10 to 12 get
        // 0.5, and 13 and 14 get 0. Any level above zero should keep a root, which makes 13.
        const double level = i < 10 ? 1 + i % 4 : i < 13 ? 0.5 : 0;
        progress.append(QJsonObject{{"root", roots.at(i)}, {"level", level}});
    }
    // Noise: a four-letter root, and below it an entry with no root at all. Neither may add to the
    // 13 expected roots.
    progress.append(QJsonObject{{"root", QStringLiteral("زززز")}, {"level", 3}});
    progress.append(QJsonObject{{"level", 2}});
    service.on("GET", "/v2/progress", [&](const testing_support::FakeRequest&) {
        return testing_support::FakeResponse::json(QJsonObject{{"data", progress}});
    });
    auto http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), storage);
    auto learning = std::make_shared<LearningService>(std::make_shared<LearningRepository>(http));

    auto c = begin(learning, true);
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::howToPlay);
    EXPECT_EQ(c->bestScore.peek(), 7);
    EXPECT_EQ(c->settings.peek().deck(), GuessRootDeck::frequent);
    // The learned deck arrives after loading has ended, so begin() returning isn't enough and a
    // second wait is needed.
    ASSERT_TRUE(pumpUntil([&] { return c->catalogue().supports(GuessRootDeck::learned); }));
    EXPECT_EQ(service.count("GET", "/v2/progress"), 1);
    // Compared as sets because the order of the deck doesn't matter here; the first 13 roots are
    // those with a level above zero.
    EXPECT_EQ(QSet<QString>(c->catalogue().rootsFor(GuessRootDeck::learned).cbegin(), c->catalogue().rootsFor(GuessRootDeck::learned).cend()),
              QSet<QString>(roots.cbegin(), roots.cbegin() + 13));

    // Step one: mode and names; step two: a 20-second full round.
    c->chooseMode(GuessRootMode::act);
    // The padding is deliberate: the name is read back without its spaces in turn two.
    c->setTeamName(1, QStringLiteral("  النحل  "));
    c->openMatchSettings();
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::matchSettings);
    // A nudge moves ten seconds per step, so five steps down run into the lower bound of 20.
    c->nudgeRoundSeconds(-5);
    EXPECT_EQ(c->settings.peek().roundSeconds(), 20);
    EXPECT_EQ(c->cardsPerTurn(), 8);
    c->settings = c->settings.peek().copyWith([](GuessRootSettingsInit& s) { s.deck = GuessRootDeck::learned; });
    c->startMatch();
    ASSERT_EQ(c->turnCount(), 2);
    // Two turns of eight cards need 16, more than the 13 roots in the deck, so roots must repeat
    // instead of the match running short.
    EXPECT_EQ(c->matchDeck.size(), 16);
    for (const GuessRootCard& card : c->matchDeck) EXPECT_TRUE(roots.mid(0, 13).contains(card.root)) << card.root.toStdString();
    EXPECT_TRUE(c->landscapeLocked);
    EXPECT_EQ(orientation->asked.last(), OrientationService::landscapeSet());

    // Turn one, team 0: three guessed, one skipped, then the clock runs out on the fifth card.
    EXPECT_EQ(c->currentTeam(), 0);
    playTurn(*c);
    EXPECT_EQ(c->secondsLeft.peek(), 20);
    c->markCorrect();
    c->markCorrect();
    c->skipRoot();
    c->markCorrect();
    EXPECT_EQ(c->verdictCount.peek(), 4);
    // Stops one second before the end to show that the turn lasts its full 20 seconds; the next
    // second ends it.
    advance(19 * 1000);
    EXPECT_EQ(c->phase.peek(), GuessRootPhase::playing);
    EXPECT_EQ(c->secondsLeft.peek(), 1);
    advance(1000);
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::roundEnd);
    EXPECT_TRUE(c->turnEndedByClock.peek());
    // Four verdicts plus the card on show when time ran out, which is recorded as not guessed.
    EXPECT_EQ(c->turnPlays().size(), 5);
    EXPECT_FALSE(c->turnPlays().last().guessed);
    EXPECT_EQ(c->turnCorrect(), 3);
    EXPECT_EQ(c->turnSkippedCount(), 2);
    // A guess gives 10 and a skip costs 1, with the timed-out card counted as a skip: 3 × 10 − 2 =
    // 28.
    EXPECT_EQ(c->scoreOf(0), 28);
    c->markCorrect();  // outside play: nothing
    EXPECT_EQ(c->plays.peek().size(), 5);

    // Turn two, team 1: all eight cards guessed end the turn before the clock.
    c->nextTurn();
    EXPECT_EQ(c->currentTeam(), 1);
    EXPECT_EQ(c->currentTeamName(), QStringLiteral("النحل"));
    EXPECT_TRUE(c->isLastTurn());
    // -1 means that no team follows the last turn.
    EXPECT_EQ(c->nextTeam(), -1);
    playTurn(*c);
    for (int i = 0; i < 8; ++i) c->markCorrect();
    ASSERT_EQ(c->phase.peek(), GuessRootPhase::roundEnd);
    EXPECT_FALSE(c->turnEndedByClock.peek());
    EXPECT_EQ(c->scoreOf(1), 80);

    // Leaving the last turn starts an asynchronous record, so the results need a wait. The single
    // report checked below shows that the repeated call didn't record twice.
    c->nextTurn();
    c->nextTurn();  // while the record is pending: nothing
    ASSERT_TRUE(pumpUntil([&] { return c->phase.peek() == GuessRootPhase::results; }));
    EXPECT_EQ(c->matchScore(), 80);
    // The earlier best of 7 must survive the record that raises bestScore to 80, or the results
    // would compare the match with itself.
    EXPECT_EQ(c->previousBest.peek(), 7);
    EXPECT_EQ(c->bestScore.peek(), 80);
    EXPECT_TRUE(c->isNewBest.peek());
    EXPECT_EQ(c->resultHeadline(), QStringLiteral("فاز النحل"));
    // Team indexes, best first: team 1 with 80, then team 0 with 28.
    EXPECT_EQ(c->standings(), (QList<int>{1, 0}));
    // Guessed 3 + 8 out of 5 + 8 cards shown.
    EXPECT_EQ(c->starsEarned(), 3);  // 11 of 13
    EXPECT_FALSE(c->landscapeLocked);
    EXPECT_EQ(orientation->asked.last(), OrientationService::portraitSet());
    ASSERT_EQ(reportsSent(), 1);
    // The order matters as well as the names, since the checks below read the values by position.
    EXPECT_EQ(reportKeys(), (QStringList{"game_id", "score", "duration_seconds", "is_new_best", "difficulty", "mode", "turn_system", "deck",
                                         "team_count", "cycles_per_team", "turn_seconds", "roots_per_turn", "show_meaning", "roots_shown",
                                         "roots_correct", "roots_skipped", "winning_team", "team_scores"}));
    const RoundProperties& r = c->lastReport();
    EXPECT_EQ(r.at(0).second.toString(), QStringLiteral("guess_root"));
    EXPECT_EQ(r.at(1).second.toInt(), 80);
    EXPECT_EQ(r.at(4).second.toString(), QStringLiteral("party"));
    EXPECT_EQ(r.at(5).second.toString(), QStringLiteral("act"));
    EXPECT_EQ(r.at(6).second.toString(), QStringLiteral("fullRound"));
    EXPECT_EQ(r.at(7).second.toString(), QStringLiteral("learned"));
    EXPECT_EQ(r.at(10).second.toInt(), 20);
    EXPECT_EQ(r.at(11).second.toInt(), 8);
    // Cards shown, 5 + 8, not the 16 dealt: the three that turn one never reached don't count.
    EXPECT_EQ(r.at(13).second.toInt(), 13);
    EXPECT_EQ(r.at(16).second.toInt(), 1);
    EXPECT_EQ(r.at(17).second.toString(), QStringLiteral("28,80"));
    c->openReview();
    EXPECT_EQ(c->phase.peek(), GuessRootPhase::review);
    c->closeReview();
    EXPECT_EQ(c->phase.peek(), GuessRootPhase::results);
    end(c.get());
}

TEST_F(GuessRootMatchTest, FewerThanTwelveLearnedRootsOrNoSignInAddNoDeck) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    ASSERT_TRUE(testing_support::runTask(pool->ensureLoaded()));
    const QStringList roots = pool->trilateralRoots().mid(0, 12);
    QJsonArray progress;
    // Eleven roots at level 2 and one at 0 leave the learned count just one short of twelve.
    for (int i = 0; i < 12; ++i) progress.append(QJsonObject{{"root", roots.at(i)}, {"level", i < 11 ? 2.0 : 0.0}});
    service.on("GET", "/v2/progress", [&](const testing_support::FakeRequest&) {
        return testing_support::FakeResponse::json(QJsonObject{{"data", progress}});
    });
    auto http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), storage);
    auto learning = std::make_shared<LearningService>(std::make_shared<LearningRepository>(http));
    // Signed out comes first because the request count carries over between passes: it must still
    // be 0 then, and 1 after the signed-in pass.
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn);
        auto c = begin(learning, signedIn);
        pumpUntil([&] { return service.count("GET", "/v2/progress") == (signedIn ? 1 : 0); });
        // The wait above watches requests, not handled replies, so the event loop gets another
        // turn before the deck is checked.
        pump();
        EXPECT_FALSE(c->catalogue().supports(GuessRootDeck::learned));
        end(c.get());
    }
}

TEST_F(GuessRootMatchTest, SettingsStayInTheirBoundsAndTheStepsMoveOnlyFromTheirPhase) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin();
    struct Case {
        int from, steps, to;
    };
    // Ten seconds a step, held between 20 and 180: 90 + 10 = 100, while 60 + 200 = 260 stops at
    // 180 and 20 − 10 stays at 20.
    for (const Case k : {Case{90, 1, 100}, Case{180, 1, 180}, Case{20, -1, 20}, Case{30, -1, 20}, Case{60, 20, 180}}) {
        c->setRoundSeconds(k.from);
        c->nudgeRoundSeconds(k.steps);
        EXPECT_EQ(c->settings.peek().roundSeconds(), k.to) << k.from << " " << k.steps;
    }
    c->chooseTeamCount(7);
    EXPECT_EQ(c->settings.peek().teamCount(), 4);
    c->setRootsPerTurn(1);
    EXPECT_EQ(c->settings.peek().rootsPerTurn(), 3);
    // A name of spaces counts as empty, so the team's default name is used.
    c->setTeamName(2, QStringLiteral("   "));
    EXPECT_EQ(c->settings.peek().teamNameAt(2), QStringLiteral("الفريق الأحمر"));
    c->backOneStep();  // not in the settings step: nothing
    EXPECT_EQ(c->phase.peek(), GuessRootPhase::howToPlay);
    // A turn begins only from its intro, so this call leaves the phase alone.
    c->beginTurn();
    EXPECT_EQ(c->phase.peek(), GuessRootPhase::howToPlay);
    end(c.get());
}

TEST_F(GuessRootMatchTest, FixedRootsRunWithoutAClockAndScoresFloorAtZeroOnTheTotal) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin();
    c->chooseTeamCount(1);
    c->setTurnSystem(GuessRootTurnSystem::fixedRoots);
    c->setRootsPerTurn(5);
    c->startMatch();
    // Zero stands for no clock in the fixed-roots system; the minute that passes below must not
    // end the turn.
    EXPECT_EQ(c->secondsLeft.peek(), 0);
    playTurn(*c);
    c->skipRoot();
    c->skipRoot();
    c->skipRoot();
    EXPECT_EQ(c->scoreOf(0), 0);
    advance(60 * 1000);
    EXPECT_EQ(c->phase.peek(), GuessRootPhase::playing);
    EXPECT_EQ(c->rootsLeftInTurn(), 2);
    c->markCorrect();
    // The floor applies to the total, not to each skip: 10 − 3 = 7. Flooring after every skip
    // would have given 10 here.
    EXPECT_EQ(c->scoreOf(0), 7);
    c->markCorrect();
    EXPECT_EQ(c->phase.peek(), GuessRootPhase::roundEnd);
    c->nextTurn();
    ASSERT_TRUE(pumpUntil([&] { return c->phase.peek() == GuessRootPhase::results; }));
    // A lone team has nobody to beat, so the headline names no winner, yet the report still gives
    // team 0 as the winning team.
    EXPECT_EQ(c->resultHeadline(), QStringLiteral("انتهت المباراة"));
    EXPECT_EQ(c->lastReport().at(10).second.toInt(), 0);
    EXPECT_EQ(c->lastReport().at(16).second.toInt(), 0);
    end(c.get());
}

TEST_F(GuessRootMatchTest, LeavingDuringACountdownOrATurnStopsTheTimersAndRecordsNothing) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto c = begin();
    c->startMatch();
    c->beginTurn();
    advance(1000);
    c->openSetup();
    EXPECT_EQ(c->phase.peek(), GuessRootPhase::howToPlay);
    EXPECT_FALSE(c->landscapeLocked);
    // Longer than the three seconds left of the countdown, so a timer still running would have
    // moved the phase.
    advance(5000);
    EXPECT_EQ(c->phase.peek(), GuessRootPhase::howToPlay);
    // A fresh match after the close control starts from zero.
    c->startMatch();
    EXPECT_EQ(c->teamScores.peek(), (QList<int>{0, 0}));
    playTurn(*c);
    c->markCorrect();
    // Removed in the middle of a turn, with a verdict already given, so the controller has to stop
    // its clock and release the landscape lock by itself.
    end(c.get());
    EXPECT_FALSE(c->landscapeLocked);
    EXPECT_EQ(orientation->asked.last(), OrientationService::portraitSet());
    // Taken after the removal; five more seconds would lower secondsLeft if the turn clock were
    // still running.
    const int verdicts = c->verdictCount.peek();
    const int seconds = c->secondsLeft.peek();
    advance(5000);
    EXPECT_EQ(c->secondsLeft.peek(), seconds);
    EXPECT_EQ(c->verdictCount.peek(), verdicts);
    // Neither the abandoned countdown nor the unfinished turn counts as a played match.
    EXPECT_EQ(reportsSent(), 0);
}
