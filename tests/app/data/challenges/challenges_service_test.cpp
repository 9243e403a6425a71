/*
 * Tests the challenges service's queue of played rounds, its cached catalogue, its loaders and the
 * change of player name. Rounds played signed out are stored and then posted oldest first after
 * sign-in; some tests end one service and make another over the same storage to show what
 * survives. Results are checked in the outcome returned, in the observable fields read with
 * peek(), and in what the fake service or the storage received. Changing the probes starts
 * nothing, so tests set the sign-in state and then call the service.
 */
#include "tests/app/data/challenges/challenges_fixture.h"

#include "app/data/services/achievements.service.h"
#include "platform/time/clock.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace app;
using namespace challenges_testing;
using testing_support::runTask;

namespace {

RoundSubmitOutcome play(ChallengesService& s, const QString& game, qint64 points) {
    return runTask(s.submitRound(1000, game, 3, points, 2, 4));
}

QJsonArray storedRounds(ChallengesWorld& w) {
    // The version is checked as well, so a missing or unreadable queue fails here instead of
    // passing as an empty list. An emptied queue must therefore still be stored as a document.
    const QJsonDocument doc = QJsonDocument::fromJson(w.stored(ChallengesService::kQueueKey).toUtf8());
    EXPECT_EQ(doc.object().value("v").toInt(), 1);
    return doc.object().value("rounds").toArray();
}

}  // namespace

TEST(ChallengesServiceTest, RoundsPlayedSignedOutSurviveARestartAndPostInOrderAfterSignIn) {
    ChallengesWorld w;
    {
        // The block destroys this service before the next is made, so the second can know the
        // rounds from storage alone.
        auto s = w.makeService();
        EXPECT_EQ(play(*s, "anagram", 10), RoundSubmitOutcome::queued);
        EXPECT_EQ(play(*s, "crossword", 20), RoundSubmitOutcome::queued);
        EXPECT_EQ(s->pendingCount.peek(), 2);
        EXPECT_EQ(s->waitingForAccount.peek(), 2);
        EXPECT_FALSE(s->queuedRounds()[0].userId);
    }
    EXPECT_EQ(w.session.service.requests().size(), 0);
    EXPECT_EQ(storedRounds(w).size(), 2);
    // A restart: a new service over the same file.
    auto s = w.makeService();
    EXPECT_EQ(s->pendingCount.peek(), 2);
    w.signIn(7);
    // One call loads the catalogue, posts the queue and fetches the player name. The catalogue
    // turns game names into ids, anagram into 2 and crossword into 1, so the posted ids 2, 1 show
    // that play order was kept.
    runTask(s->onSignedIn());
    EXPECT_EQ(w.session.service.count("GET", "/v2/challenges"), 1);
    EXPECT_EQ(w.server.postedChallengeIds(), (QList<qint64>{2, 1}));
    EXPECT_EQ(w.server.postedPoints(), (QList<qint64>{10, 20}));
    EXPECT_EQ(s->pendingCount.peek(), 0);
    EXPECT_TRUE(s->lastResult.peek());
    EXPECT_TRUE(storedRounds(w).isEmpty());
    EXPECT_EQ(s->playerName.peek()->name, "Sara");
    // Signed in with nothing waiting, a round goes straight to the service.
    EXPECT_EQ(play(*s, "word_wheel", -5), RoundSubmitOutcome::submitted);
    EXPECT_EQ(w.server.postedPoints().last(), 0);
}

TEST(ChallengesServiceTest, TheQueueKeepsTheNewestHundredAndForgetsRoundsOlderThanSixtyDays) {
    ChallengesWorld w;
    platform::VirtualClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
    platform::ScopedClock scoped(clock);
    {
        auto s = w.makeService();
        // Points run from 0 to 100, so the 101st round pushes out the one with 0 points and the
        // stored list starts at 1.
        for (int i = 0; i < 101; ++i) play(*s, "anagram", i);
        EXPECT_EQ(s->pendingCount.peek(), 100);
    }
    QJsonArray rounds = storedRounds(w);
    ASSERT_EQ(rounds.size(), 100);
    EXPECT_EQ(rounds.first().toObject().value("points").toInt(), 1);
    EXPECT_EQ(rounds.last().toObject().value("points").toInt(), 100);
    // At 59 days the hundred rounds are all still kept, and the new crossword round then pushes
    // out the oldest. Two days later the anagram rounds are 61 days old and go, while the
    // crossword round is 2 days old and stays.
    clock.advance(59ll * 24 * 3600 * 1000);
    {
        auto s = w.makeService();
        EXPECT_EQ(s->pendingCount.peek(), 100);
        play(*s, "crossword", 500);
    }
    clock.advance(2ll * 24 * 3600 * 1000);
    auto s = w.makeService();
    EXPECT_EQ(s->pendingCount.peek(), 1);
    EXPECT_EQ(s->queuedRounds()[0].points, 500);
    EXPECT_EQ(w.session.service.requests().size(), 0);
}

TEST(ChallengesServiceTest, AFlushDropsARefusedRoundAndStopsOnAnythingElse) {
    // After 422 or 400 the round is dropped and round 3 still goes out, since sending the same
    // round again would not help. The other statuses do not condemn the round itself, so the flush
    // stops with rounds 2 and 3 kept in order.
    struct Case {
        int second;
        QList<qint64> posted;
        int left;
    } cases[] = {{422, {1, 3}, 0}, {400, {1, 3}, 0}, {503, {1}, 2}, {429, {1}, 2}, {401, {1}, 2}, {408, {1}, 2}};
    for (const Case& c : cases) {
        ChallengesWorld w;
        auto badge = std::make_shared<AchievementSourcesService>(nullptr, nullptr);
        platform::Registry::instance().put(badge);
        auto s = w.makeService();
        for (qint64 p : {1, 2, 3}) play(*s, "anagram", p);
        w.server.postStatuses = {201, c.second};
        const int before = badge->revision.peek();
        w.signIn(7);
        runTask(s->flushQueue());
        EXPECT_EQ(w.server.postedPoints(), c.posted) << c.second;
        EXPECT_EQ(s->pendingCount.peek(), c.left) << c.second;
        EXPECT_EQ(storedRounds(w).size(), c.left) << c.second;
        // The first round reached the service: the badges recount once.
        EXPECT_EQ(badge->revision.peek(), before + 1) << c.second;
        if (c.left == 2) {
            EXPECT_EQ(s->queuedRounds()[0].points, 2);
        }
    }
}

TEST(ChallengesServiceTest, ANewRoundWaitsBehindOlderOnesWhileTheNetworkIsDown) {
    ChallengesWorld w;
    auto s = w.makeService();
    play(*s, "anagram", 1);
    w.signIn(7);
    w.server.goOffline(w.session.service);
    // Playing a round while signed in also tries the older ones first. Round 2 therefore queues
    // behind round 1, and once the network is back, playing round 3 sends 1, 2 and 3 in that
    // order.
    EXPECT_EQ(play(*s, "anagram", 2), RoundSubmitOutcome::queued);
    ASSERT_EQ(s->queuedRounds().size(), 2);
    EXPECT_EQ(s->queuedRounds()[0].points, 1);
    w.server.install(w.session.service);
    EXPECT_EQ(play(*s, "anagram", 3), RoundSubmitOutcome::submitted);
    EXPECT_EQ(w.server.postedPoints(), (QList<qint64>{1, 2, 3}));
}

TEST(ChallengesServiceTest, AGameTheCatalogueLacksWaitsAndIsNamedUnknown) {
    ChallengesWorld w;
    w.signIn(7);
    auto s = w.makeService();
    EXPECT_EQ(play(*s, "root_seek", 9), RoundSubmitOutcome::queued);
    EXPECT_TRUE(s->unknownGameIds.peek().contains("root_seek"));
    EXPECT_FALSE(s->unknownGameIds.peek().contains("anagram"));
    // Ten ids are unknown though one game was played, so the set is drawn from a wider list of
    // game ids and not from the queue.
    EXPECT_EQ(s->unknownGameIds.peek().size(), 10);
    EXPECT_EQ(s->pendingCount.peek(), 1);
    // An inactive challenge is used like any other.
    QJsonObject inactive = challenge(9, "root_seek");
    inactive.insert("active", false);
    w.server.catalogue.append(inactive);
    runTask(s->ensureCatalogueLoaded(true));
    runTask(s->flushQueue());
    EXPECT_EQ(w.server.postedChallengeIds(), (QList<qint64>{9}));
    EXPECT_FALSE(s->unknownGameIds.peek().contains("root_seek"));
}

TEST(ChallengesServiceTest, TwoAccountsInTurnNeverReceiveEachOthersRounds) {
    // A round played signed out has no owner until an account signs in and claims it, even if
    // posting then fails. After that it can go only to that account, whoever signs in next.
    ChallengesWorld w;
    auto s = w.makeService();
    play(*s, "anagram", 1);  // signed out: belongs to the next account
    w.signIn(7);
    w.server.goOffline(w.session.service);
    runTask(s->onSignedIn());  // the flush fails: the round stays, now user 7's
    EXPECT_EQ(s->queuedRounds()[0].userId, 7);
    play(*s, "anagram", 2);
    w.signOut();
    s->onSignedOut();
    // waitingForAccount counts rounds without an owner, pendingCount the whole queue; both rounds
    // now belong to user 7, hence 0 and 2.
    EXPECT_EQ(s->waitingForAccount.peek(), 0);
    EXPECT_EQ(s->pendingCount.peek(), 2);
    w.server.install(w.session.service);
    w.signIn(9);
    runTask(s->onSignedIn());
    EXPECT_TRUE(w.server.posted.isEmpty());
    EXPECT_EQ(s->pendingCount.peek(), 2);
    EXPECT_EQ(s->waitingForAccount.peek(), 0);
    play(*s, "anagram", 3);  // user 9's own round goes
    EXPECT_EQ(w.server.postedPoints(), (QList<qint64>{3}));
    w.signIn(7);
    runTask(s->onSignedIn());
    EXPECT_EQ(w.server.postedPoints(), (QList<qint64>{3, 1, 2}));
    EXPECT_EQ(s->pendingCount.peek(), 0);
}

TEST(ChallengesServiceTest, TheCatalogueIsLoadedOnceAndAStaleCacheRefreshedInTheBackground) {
    ChallengesWorld w;
    w.signIn(7);
    platform::VirtualClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
    platform::ScopedClock scoped(clock);
    {
        auto s = w.makeService(false);
        // Both tasks are started before either is waited for, so the second has to join the load
        // already under way; a second request would show that it did not.
        auto a = s->ensureCatalogueLoaded();
        auto b = s->ensureCatalogueLoaded();
        EXPECT_TRUE(runTask(std::move(a)));
        EXPECT_TRUE(runTask(std::move(b)));
        EXPECT_EQ(w.session.service.count("GET", "/v2/challenges"), 1);
    }
    EXPECT_TRUE(w.stored(ChallengesService::kCatalogueKey).startsWith(R"({"v":1,"fetched_at":"2026-01-01T)"));
    // A fresh cache serves without a request.
    {
        auto s = w.makeService(false);
        EXPECT_TRUE(runTask(s->ensureCatalogueLoaded()));
        EXPECT_EQ(w.session.service.count("GET", "/v2/challenges"), 1);
    }
    // The cache is now 73 hours old and no longer fresh. It still answers the first call while the
    // new list is fetched behind it, so the wait below polls until the new entry appears.
    clock.advance(73ll * 3600 * 1000);
    w.server.catalogue.append(challenge(8, "root_seek"));
    auto s = w.makeService(false);
    EXPECT_TRUE(runTask(s->ensureCatalogueLoaded()));
    EXPECT_EQ(s->challengeIdFor("crossword"), 1);  // the cached entries at once
    EXPECT_TRUE(ChallengesWorld::until([&] { return s->challengeIdFor("root_seek").has_value(); }));
    EXPECT_EQ(w.session.service.count("GET", "/v2/challenges"), 2);
    // An empty answer changes neither the catalogue nor its cache.
    const QString cache = w.stored(ChallengesService::kCatalogueKey);
    w.server.catalogue = QJsonArray{};
    // Even a forced load returns true on an empty list, since the earlier catalogue can still be
    // used.
    EXPECT_TRUE(runTask(s->ensureCatalogueLoaded(true)));
    EXPECT_EQ(s->challengeIdFor("root_seek"), 8);
    EXPECT_EQ(w.stored(ChallengesService::kCatalogueKey), cache);
}

TEST(ChallengesServiceTest, LoadersPublishTheirValueOrTheKindOfFailure) {
    ChallengesWorld w;
    auto s = w.makeService();
    auto load = runTask(s->loadMyStats());
    EXPECT_EQ(s->statsError.peek(), ChallengesError::signedOut);
    EXPECT_EQ(load.error, ChallengesError::signedOut);
    EXPECT_EQ(w.session.service.requests().size(), 0);
    w.signIn(7);
    load = runTask(s->loadMyStats());
    ASSERT_TRUE(load.value);
    EXPECT_EQ(s->myStats.peek()->totals.totalRounds, 4);
    EXPECT_FALSE(s->statsError.peek());
    // HTML with status 200 counts as a server fault, the same as a 500, while a dropped connection
    // counts as offline. The returned value is empty in these cases although the observable field
    // keeps its old one.
    struct Case {
        std::function<void()> serve;
        ChallengesError error;
    } cases[] = {
        {[&] { w.session.service.on("GET", "/v2/challenges/me/stats", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 403); }); },
         ChallengesError::unauthorized},
        {[&] { w.session.service.on("GET", "/v2/challenges/me/stats", [](const FakeRequest&) { return FakeResponse::text("<html>", 200); }); },
         ChallengesError::server},
        {[&] { w.session.service.on("GET", "/v2/challenges/me/stats", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}, 500); }); },
         ChallengesError::server},
        {[&] { w.server.goOffline(w.session.service); }, ChallengesError::offline},
    };
    for (const Case& c : cases) {
        c.serve();
        load = runTask(s->loadMyStats());
        EXPECT_EQ(s->statsError.peek(), c.error);
        EXPECT_FALSE(load.value);
        // The earlier statistics stay beside the error.
        ASSERT_TRUE(s->myStats.peek());
        EXPECT_FALSE(s->isLoadingStats.peek());
    }
    w.server.install(w.session.service);
    // A game the catalogue lacks has no challenge id to ask with, so the load gives neither a
    // value nor an error.
    auto board = runTask(s->loadGameLeaderboard("root_seek", 1));
    EXPECT_FALSE(board.value);
    EXPECT_FALSE(board.error);
    EXPECT_FALSE(s->gameBoard.peek());
    EXPECT_FALSE(s->gameBoardError.peek());
    // The probe still says signed in, so what follows is the work of onSignedOut() itself: it
    // clears the statistics and marks the overall board and the name as signed out.
    s->onSignedOut();
    EXPECT_FALSE(s->myStats.peek());
    EXPECT_EQ(s->overallError.peek(), ChallengesError::signedOut);
    EXPECT_EQ(s->playerNameError.peek(), ChallengesError::signedOut);
}

TEST(ChallengesServiceTest, NameChangesAreRefusedWithTheServersOwnWords) {
    ChallengesWorld w;
    auto s = w.makeService();
    auto refusal = [](const PlayerNameChangeResult& r) { return std::get<PlayerNameRefused>(r); };
    // Blank is tested before the sign-in state: the player is signed out here too, yet the reason
    // is blank.
    EXPECT_EQ(refusal(runTask(s->changePlayerName("   "))).reason, PlayerNameRefusal::blank);
    EXPECT_EQ(refusal(runTask(s->changePlayerName("Huda"))).reason, PlayerNameRefusal::signedOut);
    EXPECT_EQ(w.session.service.requests().size(), 0);
    w.signIn(7);
    // The Arabic text wins over message, messages in an array are joined by line breaks, and
    // detail is used after trimming. Plain text or an empty object gives no message, so the caller
    // has the reason alone.
    struct Case {
        FakeResponse reply;
        PlayerNameRefusal reason;
        std::optional<QString> message;
    } cases[] = {
        {FakeResponse::json(QJsonObject{{"messageAr", "الاسم مستخدم"}, {"message", "taken"}}, 422), PlayerNameRefusal::rejected,
         QStringLiteral("الاسم مستخدم")},
        {FakeResponse::json(QJsonArray{QJsonObject{{"message", "too long"}}, QJsonObject{{"message", "bad word"}}}, 422),
         PlayerNameRefusal::rejected, QStringLiteral("too long\nbad word")},
        {FakeResponse::text("conflict", 409), PlayerNameRefusal::rejected, std::nullopt},
        {FakeResponse::json(QJsonObject{{"detail", " busy server "}}, 500), PlayerNameRefusal::server, QStringLiteral("busy server")},
        {FakeResponse::json(QJsonObject{}, 401), PlayerNameRefusal::unauthorized, std::nullopt},
    };
    for (const Case& c : cases) {
        w.session.service.on("PATCH", "/v2/challenges/me/name", [&](const FakeRequest&) { return c.reply; });
        const PlayerNameRefused r = refusal(runTask(s->changePlayerName("Huda")));
        EXPECT_EQ(r.reason, c.reason);
        EXPECT_EQ(r.message, c.message);
        EXPECT_FALSE(s->isChangingPlayerName.peek());
    }
    // A second change while one runs is busy.
    w.server.install(w.session.service);
    // The first task is left unfinished on purpose, so the second call finds it running and is
    // refused; the first then completes normally.
    auto first = s->changePlayerName("Huda");
    EXPECT_EQ(refusal(runTask(s->changePlayerName("Lina"))).reason, PlayerNameRefusal::busy);
    EXPECT_EQ(std::get<PlayerNameChanged>(runTask(std::move(first))).name.name, "Huda");
    // A reply without a name keeps what was typed; both boards go.
    runTask(s->loadOverallLeaderboard(3));
    w.session.service.on("PATCH", "/v2/challenges/me/name", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"name", ""}}); });
    EXPECT_EQ(std::get<PlayerNameChanged>(runTask(s->changePlayerName("  Noor  "))).name.name, "Noor");
    EXPECT_EQ(s->playerName.peek()->name, "Noor");
    // The load above filled this board, so finding it empty proves that the name change dropped
    // it.
    EXPECT_FALSE(s->overallBoard.peek());
    EXPECT_FALSE(s->gameBoard.peek());
}
