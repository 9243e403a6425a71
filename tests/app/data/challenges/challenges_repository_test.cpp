/*
 * Drives the repository over the REST client against the fake service and checks both directions:
 * the exact request that goes out and the record made from the reply. Tests start from the
 * ordinary handlers of ChallengesWorld and replace the ones whose reply matters to the case. The
 * sign-in probes play no part, since the repository is called directly and no service is made.
 */
#include "tests/app/data/challenges/challenges_fixture.h"

#include "app/infrastructure/errors/exceptions.h"

#include <gtest/gtest.h>

using namespace app;
using namespace challenges_testing;
using testing_support::runTask;

TEST(ChallengesRepositoryTest, EveryCallReadsTheBareAndTheWrappedShape) {
    for (const bool wrap : {false, true}) {
        // A new world for each shape starts with no posted rounds, so the saved id is 1 both
        // times.
        ChallengesWorld w;
        w.server.wrap = wrap;
        const QList<ChallengeDto> catalogue = runTask(w.repository->fetchChallenges());
        ASSERT_EQ(catalogue.size(), 3) << wrap;
        EXPECT_EQ(catalogue[1].key, "anagram");
        const SaveChallengeRoundResult saved = runTask(w.repository->saveRound({2, 50, 1000, 1, 2, 3}));
        EXPECT_EQ(saved.id, 1) << wrap;
        EXPECT_EQ(saved.points, 50);
        EXPECT_EQ(runTask(w.repository->fetchMyStats()).totals.totalRounds, 4) << wrap;
        EXPECT_EQ(runTask(w.repository->fetchMyPlayerName()).name, "Sara") << wrap;
        EXPECT_EQ(runTask(w.repository->updateMyPlayerName("Huda")).name, "Huda") << wrap;
    }
}

TEST(ChallengesRepositoryTest, ARoundIsPostedAsOrderedJson) {
    ChallengesWorld w;
    runTask(w.repository->saveRound({2, 50, 1000, 1, 2, 3}));
    const QList<FakeRequest> posts = w.session.service.requests("POST", "/v2/challenges/rounds");
    ASSERT_EQ(posts.size(), 1);
    // The whole body is compared, so a change in key order or spacing fails here.
    EXPECT_EQ(posts[0].body, R"({"challenge_id":2,"points":50,"duration_ms":1000,"roots_found":1,"roots_total":2,"moves":3})");
    EXPECT_EQ(posts[0].header("Content-Type"), "application/json");
}

TEST(ChallengesRepositoryTest, BoardsSendTheirValuesAsQueryParametersNotInThePath) {
    ChallengesWorld w;
    QJsonArray rows;
    for (int i = 1; i <= 20; ++i) rows.append(boardRow(i, 100 + i, QStringLiteral("p%1").arg(i), 1000 - i));
    // No totalPages is sent in this reply, so the client has to work it out: 45 rows at 20 a page
    // give 3.
    w.session.service.on("GET", "/v2/challenges/leaderboard", [&](const FakeRequest&) {
        return FakeResponse::json(QJsonObject{{"data", rows}, {"meta", QJsonObject{{"total", 45}, {"limit", 20}}},
                                              {"me", boardRow(30, 7, "me", 10)}});
    });
    w.session.service.on("GET", "/v2/challenges/leaderboard/overall",
                         [&](const FakeRequest&) { return FakeResponse::json(QJsonArray{boardRow(1, 5, "a", 9)}); });
    // Here the arguments are the challenge id and the page, and the limit of 20 is added by the
    // repository. The overall call below takes the limit first and then the page.
    const GameBoardPage page = runTask(w.repository->fetchLeaderboard(3, 2));
    EXPECT_EQ(page.items.size(), 20);
    EXPECT_EQ(page.meta.totalPages, 3);
    EXPECT_EQ(page.me->rank, 30);
    const FakeRequest board = w.session.service.requests("GET", "/v2/challenges/leaderboard").first();
    EXPECT_EQ(board.rawPath, "/v2/challenges/leaderboard");
    EXPECT_EQ(board.query().queryItemValue("challenge_id"), "3");
    EXPECT_EQ(board.query().queryItemValue("page"), "2");
    EXPECT_EQ(board.query().queryItemValue("limit"), "20");
    const OverallBoardPage overall = runTask(w.repository->fetchOverallLeaderboard(3, 1));
    EXPECT_EQ(overall.items.size(), 1);
    const FakeRequest o = w.session.service.requests("GET", "/v2/challenges/leaderboard/overall").first();
    EXPECT_EQ(o.rawPath, "/v2/challenges/leaderboard/overall");
    EXPECT_EQ(o.query().queryItemValue("limit"), "3");
    EXPECT_EQ(o.query().queryItemValue("page"), "1");
}

TEST(ChallengesRepositoryTest, OddRepliesGiveEmptyOrZeroValuesAndOnlyAMissingNameFails) {
    ChallengesWorld w;
    auto& service = w.session.service;
    // An object where a list is expected reads as an empty catalogue, and in the mixed list that
    // follows the stray 5 is dropped while the real entry stays.
    service.on("GET", "/v2/challenges", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonObject{}}}); });
    EXPECT_TRUE(runTask(w.repository->fetchChallenges()).isEmpty());
    service.on("GET", "/v2/challenges", [](const FakeRequest&) { return FakeResponse::json(QJsonArray{5, challenge(1, "x")}); });
    EXPECT_EQ(runTask(w.repository->fetchChallenges()).size(), 1);
    // An accepted post with no body still succeeds; the id is 0 because there is nothing to read
    // it from.
    service.on("POST", "/v2/challenges/rounds", [](const FakeRequest&) { return FakeResponse::empty(201); });
    EXPECT_EQ(runTask(w.repository->saveRound({1, 1, 1, 1, 1, 1})).id, 0);

    // The second row has its own totals beside data: the outer one wins although it is empty, so
    // the count is 0 and not 4. An array has neither and also gives 0.
    struct Case {
        QJsonValue reply;
        qint64 rounds;
    } cases[] = {
        {QJsonObject{{"data", QJsonObject{{"totals", QJsonObject{{"total_rounds", 4}}}}}}, 4},
        {QJsonObject{{"totals", QJsonObject{}}, {"data", QJsonObject{{"totals", QJsonObject{{"total_rounds", 4}}}}}}, 0},
        {QJsonArray{1, 2}, 0},
    };
    for (const Case& c : cases) {
        service.on("GET", "/v2/challenges/me/stats", [&](const FakeRequest&) { return FakeResponse::json(c.reply); });
        EXPECT_EQ(runTask(w.repository->fetchMyStats()).totals.totalRounds, c.rounds);
    }

    service.on("GET", "/v2/challenges/me/name",
               [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"data", QJsonObject{{"name", "Lina"}}}}); });
    EXPECT_EQ(runTask(w.repository->fetchMyPlayerName()).name, "Lina");
    service.on("GET", "/v2/challenges/me/name", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{}); });
    // The exception thrown by the call comes out of runTask, so it can be caught here. Its message
    // names the method, the path and the body received.
    try {
        runTask(w.repository->fetchMyPlayerName());
        FAIL() << "no name should fail";
    } catch (const ParsingException& e) {
        EXPECT_EQ(e.message(), "GET /v2/challenges/me/name: no name in {}");
    }
    // Changing the name tolerates what fetching it does not: with no name in the reply, the result
    // is an empty name instead of an exception.
    service.on("PATCH", "/v2/challenges/me/name", [](const FakeRequest&) { return FakeResponse::json(QJsonObject{{"ok", true}}); });
    EXPECT_EQ(runTask(w.repository->updateMyPlayerName("Huda")).name, "");
}

TEST(ChallengesRepositoryTest, AnExpiredTokenIsRefreshedOnceAndTheCallRepeated) {
    ChallengesWorld w;
    w.session.storeSession("old-access", "the-refresh");
    int refreshes = 0;
    w.session.service.on("POST", "/v2/auth/refresh", [&](const FakeRequest&) {
        ++refreshes;
        return FakeResponse::json(QJsonObject{{"access_token", "new-access"}, {"user", session_testing::userJson()}});
    });
    w.session.service.on("GET", "/v2/challenges/me/stats", [&](const FakeRequest& r) {
        // Judged by the token and not by the number of calls, so a repeat with the old token would
        // be refused again. One refused call and one repeat make the count of 2.
        if (r.header("Authorization") != "Bearer new-access") return FakeResponse::json(QJsonObject{{"message", "expired"}}, 401);
        return FakeResponse::json(w.server.stats);
    });
    EXPECT_EQ(runTask(w.repository->fetchMyStats()).totals.totalRounds, 4);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(w.session.service.count("GET", "/v2/challenges/me/stats"), 2);
}
