/*
 * Checks that the games controller keeps its scores in step with storage and opens a game only
 * when the offline database is registered. The fixture puts one memory store behind both the score
 * service and the test, so a summary written there plays the part of a finished round. The
 * controller picks it up when it starts, when the hub is refreshed or when a game page closes. The
 * last test holds server replies by hand to show that overlapping refreshes share one run.
 */
#include "app/presentation/games/controllers/games.controller.h"

#include "app/data/offline/offline_database.h"
#include "app/data/services/root_pool.service.h"
#include "tests/app/presentation/games/challenges/games_world.h"
#include "tests/app/presentation/tools/tools_fixture.h"

namespace tools_testing {
namespace {

class GamesControllerTest : public ToolsTest {
protected:
    void SetUp() override {
        ToolsTest::SetUp();
        kv = std::make_shared<testing_support::MemoryStorageProvider>();
        scores = std::make_shared<GameScoresService>(std::static_pointer_cast<StorageProvider>(kv));
    }
    void TearDown() override {
        // The controller goes first, while the services the base fixture tears down are still
        // there.
        controller.reset();
        ToolsTest::TearDown();
    }
    // Scores are read in onInit, so a summary must be stored before this call to be seen at the
    // start. The reference lasts until the next call or the teardown.
    GamesController& make() {
        controller = std::make_shared<GamesController>(nullptr, scores);
        controller->onInit();
        return *controller;
    }
    void store(const QString& id, qint64 best) {
        GameScoreSummary s;
        s.bestScore = best;
        s.gamesPlayed = 1;
        kv->setString(GameScoresService::keyFor(id), s.toJsonText());
    }
    // A game of the registry whose page is a plain label.
    GameInfo game() const {
        GameInfo g = kTavrelGames().first();
        g.builder = [] { return navtest::label(QStringLiteral("game page")); };
        return g;
    }

    std::shared_ptr<testing_support::MemoryStorageProvider> kv;
    std::shared_ptr<GameScoresService> scores;
    std::shared_ptr<GamesController> controller;
};

TEST_F(GamesControllerTest, ScoresHoldOnlyTheGamesWithAStoredSummary) {
    const QString first = kTavrelGames().at(0).id, third = kTavrelGames().at(2).id;
    store(first, 40);
    store(third, 7);
    // Text that does not parse must leave the game out of the map altogether, not add an entry
    // with a score of zero.
    kv->setString(GameScoresService::keyFor(kTavrelGames().at(1).id), QStringLiteral("{not json"));
    GamesController& c = make();
    EXPECT_EQ(c.scores.peek().size(), 2);
    EXPECT_EQ(c.scores.peek().value(first).bestScore, 40);
    EXPECT_EQ(c.scores.peek().value(third).bestScore, 7);
    EXPECT_FALSE(c.scores.peek().contains(kTavrelGames().at(1).id));
}

TEST_F(GamesControllerTest, WithoutTheOfflineDatabaseAGameDoesNotOpen) {
    GamesController& c = make();
    runTask(c.openGame(game()));
    navtest::settle();
    EXPECT_EQ(pageNames(), QStringList{"/main"});
    EXPECT_EQ(snackMessages(), QStringList{GamesController::kNoDatabaseMessage});
    // The event would arrive late if it were sent, so the test allows it time before asserting
    // that there is none.
    FakeService::waitUntil([&] { return !eventsNamed("game_opened").isEmpty(); }, 300);
    EXPECT_TRUE(eventsNamed("game_opened").isEmpty());
}

TEST_F(GamesControllerTest, AGameOpensWithItsEventAndTheScoresAreReadWhenItCloses) {
    platform::Registry::instance().put(std::make_shared<OfflineDatabase>());
    GamesController& c = make();
    bool closed = false;
    // The lambda object dies at the end of this statement while its coroutine is still suspended,
    // so it captures nothing and takes what it needs as parameters, which live in the coroutine
    // frame.
    [](GamesController& gc, GameInfo g, bool& done) -> QCoro::Task<> {
        auto opening = gc.openGame(std::move(g), QStringLiteral("deep_link"));
        co_await std::move(opening);
        done = true;
    }(c, game(), closed);
    navtest::settle();
    EXPECT_EQ(pageNames(), (QStringList{"/main", "/games/" + game().id}));
    ASSERT_TRUE(FakeService::waitUntil([&] { return !eventsNamed("game_opened").isEmpty(); }));
    EXPECT_EQ(eventsNamed("game_opened")[0].value("game_id").toString(), game().id);
    EXPECT_EQ(eventsNamed("game_opened")[0].value("source").toString(), QStringLiteral("deep_link"));
    store(game().id, 90);  // a round played meanwhile
    // The new score is in storage, but the controller's map stays as it was until the page closes.
    EXPECT_FALSE(c.scores.peek().contains(game().id));
    root->nav().pop();
    ASSERT_TRUE(FakeService::waitUntil([&] { return closed; }));
    EXPECT_EQ(c.scores.peek().value(game().id).bestScore, 90);
}

TEST_F(GamesControllerTest, HubRefreshRereadsTheScores) {
    GamesController& c = make();
    // Stored after the controller has started, so only the refresh can bring this score in.
    store(kTavrelGames().first().id, 5);
    runTask(c.refreshHub());
    EXPECT_EQ(c.scores.peek().value(kTavrelGames().first().id).bestScore, 5);
    EXPECT_FALSE(c.isRefreshingHub());
}

// Against the statistics of the games' server side: a refresh waits for the player's statistics.
TEST(GamesHubRefreshTest, CallsDuringOneRunShareItAndALaterCallStartsAnother) {
    platform::Registry::instance().reset();
    {
        games_testing::GamesWorld world;
        QList<FakeExchange*> held;
        // Requests for the statistics are kept unanswered here, which lets the test decide when a
        // refresh may end.
        world.session.service.onDeferred("GET", "/v2/challenges/me/stats", [&](FakeExchange* e) { held << e; });
        world.start(5);
        world.nav();
        world.stats();
        // The setup's own requests are answered and given time to finish, then forgotten, so the
        // counts below cover only what the refreshes send.
        for (FakeExchange* e : held) e->respond(FakeResponse::json(QJsonObject{}));
        FakeService::waitUntil([&] { return false; }, 100);
        held.clear();
        auto kv = std::make_shared<testing_support::MemoryStorageProvider>();
        auto c = std::make_shared<GamesController>(nullptr, std::make_shared<GameScoresService>(kv));
        c->onInit();
        int ended = 0;
        // The controller is passed by value so that it outlives a suspended refresh; the counter
        // is a reference and must outlive it too.
        auto refresh = [](std::shared_ptr<GamesController> gc, int& n) -> QCoro::Task<> {
            auto r = gc->refreshHub();
            co_await std::move(r);
            ++n;
        };
        refresh(c, ended);
        refresh(c, ended);
        ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 1; }));
        EXPECT_TRUE(c->isRefreshingHub());
        EXPECT_EQ(ended, 0);
        // A single reply ends both calls, which shows that the second joined the first run instead
        // of waiting for a request of its own.
        held[0]->respond(FakeResponse::json(QJsonObject{}));
        ASSERT_TRUE(FakeService::waitUntil([&] { return ended == 2; }));
        EXPECT_FALSE(c->isRefreshingHub());
        // The earlier run is over, so this call must send a second request and not reuse the
        // finished result.
        refresh(c, ended);
        ASSERT_TRUE(FakeService::waitUntil([&] { return held.size() == 2; }));
        held[1]->respond(FakeResponse::json(QJsonObject{}));
        ASSERT_TRUE(FakeService::waitUntil([&] { return ended == 3; }));
        // Closed inside the block, while the world it talks to still exists; the registry is
        // emptied only after both are gone.
        c->closeNow();
    }
    navtest::settle();
    platform::Registry::instance().reset();
}

}  // namespace
}  // namespace tools_testing
