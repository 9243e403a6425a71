// The games points balance as the app's main page registers it, through its real binding: one
// balance that every game's round credits, shown on each round-end sheet and kept while the game
// pages over the main page come and go; the day's ledger beside it, made only when asked for; and
// after a restart, the balance the account's statistics bring back, run on by the next round.
#include "app/data/repositories/challenges.repository.h"
#include "app/data/services/challenges.service.h"
#include "app/data/services/game_points.service.h"
#include "app/data/services/game_scores.service.h"
#include "app/infrastructure/helpers/http_helper.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/widgets/app.sheet.h"
#include "app/presentation/games/shared/game_result.sheet.h"
#include "app/presentation/games/stats/games_stats.controller.h"
#include "app/composition/main.binding.h"
#include "tests/app/data/challenges/challenges_fixture.h"
#include "tests/app/presentation/games/rounds/mouse_answers.h"
#include "tests/support/async.h"
#include "tests/support/shifted_clock.h"

using namespace app;
using games_testing::MouseHand;

namespace {

class PointsBalanceTest : public MouseHand {
protected:
    std::shared_ptr<platform::Binding> mainPageBinding() const override { return mainBinding(); }
    void SetUp() override {
        auto& registry = platform::Registry::instance();
        // The main page's binding brings the balance; the fixture's own stand-in goes.
        registry.remove<GamePointsService>({}, true);
        pointsService.reset();
        registry.put<StorageProvider>(storageShared);
        MouseHand::SetUp();
    }

    struct Settled {
        int net = 0;
        QString netShown, totalShown;
    };
    // One medium round of the game: opened from the hub's registry, one root found by hand, the
    // clock left to run out; what its sheet shows.
    std::optional<Settled> playRound(const QString& id) {
        auto* view = open<GameRoundView>(id, 1, QStringLiteral("medium"));
        EXPECT_TRUE(view);
        if (!view) return std::nullopt;
        GameRoundController* c = view->roundController();
        EXPECT_EQ(c->phase.peek(), RoundPhase::playing);
        EXPECT_TRUE(games_testing::mouseAnswerFor(id).answer(*this, view)) << "the answer was not taken";
        EXPECT_GT(c->points.peek(), 0);
        advance((c->secondsLeft.peek() + 1) * 1000);
        const bool ended = pumpUntil([&] { return c->phase.peek() == RoundPhase::ended && view->openEndSheet(); });
        EXPECT_TRUE(ended);
        if (!ended) return std::nullopt;
        navtest::settle();
        auto* panel = view->openEndSheet()->findChild<RoundBalancePanel*>();
        EXPECT_TRUE(panel);
        if (!panel) return std::nullopt;
        Settled out{c->settledNet(), panel->netShown(), panel->totalShown()};
        closeAppSheet(view->openEndSheet());
        navtest::settle();
        root->nav().pop();
        navtest::settle();
        return out;
    }
};

}  // namespace

TEST_F(PointsBalanceTest, ThreeRoundsOfThreeGamesRunOnOneBalanceThatOutlivesTheirPages) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto& registry = platform::Registry::instance();
    // Registered and made by the main page's binding.
    ASSERT_TRUE(registry.isMade<GamePointsService>());
    GamePointsService* balance = registry.find<GamePointsService>();
    int total = 0;
    for (int lap = 0; lap < 3; ++lap)
        for (const char* id : {"word_wheel", "root_grid", "letter_swap"}) {
            SCOPED_TRACE(testing::Message() << id << " lap " << lap);
            const std::optional<Settled> round = playRound(QString::fromLatin1(id));
            ASSERT_TRUE(round);
            EXPECT_GT(round->net, 0);
            total += round->net;
            EXPECT_EQ(round->netShown, RoundBalancePanel::netText(round->net));
            EXPECT_EQ(round->totalShown, QString::number(total));
        }
    ASSERT_TRUE(registry.isMade<GamePointsService>());
    EXPECT_EQ(registry.find<GamePointsService>(), balance);
    EXPECT_EQ(balance->totalPoints.peek(), total);
}

TEST_F(PointsBalanceTest, TheLedgerIsRegisteredLazilyMadeAtItsFirstLookupFromTheStoreAndMadeAgainAfterRemoval) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto& registry = platform::Registry::instance();
    // Registered by the main page's binding, made by nothing: no round credits or reads it.
    ASSERT_TRUE(registry.isRegistered<GameDailyLedger>());
    EXPECT_FALSE(registry.isMade<GameDailyLedger>());
    ASSERT_TRUE(playRound(QStringLiteral("word_wheel")));
    EXPECT_FALSE(registry.isMade<GameDailyLedger>()) << "a round looked the ledger up";
    // Asked for, it reads today's points back from the store; removed, it is made again from it.
    // Stored and read back on one fixed day: a run across midnight would make the stored day yesterday's.
    testing_support::ShiftedClock clock{testing_support::middayOf(QDate(2026, 6, 17))};
    platform::ScopedClock scoped{clock};
    const QString today = GameDailyLedger::dayKeyFor(clock.now().toLocalTime().date());
    const auto store = [&](int anagram) {
        storage->setString(QString::fromLatin1(GameDailyLedger::kStorageKey),
                           QStringLiteral("{\"day\":\"") + today + QStringLiteral("\",\"games\":{\"anagram\":") +
                               QString::number(anagram) + QStringLiteral(",\"crossword\":\"x\"}}"));
    };
    store(12);
    ASSERT_TRUE(registry.find<GameDailyLedger>());
    EXPECT_EQ(registry.find<GameDailyLedger>()->pointsByGame(), (QHash<QString, qint64>{{QStringLiteral("anagram"), 12}}));
    store(30);
    registry.remove<GameDailyLedger>();
    EXPECT_FALSE(registry.isMade<GameDailyLedger>());
    ASSERT_TRUE(registry.find<GameDailyLedger>());
    EXPECT_EQ(registry.find<GameDailyLedger>()->pointsByGame(), (QHash<QString, qint64>{{QStringLiteral("anagram"), 30}}));
}

TEST_F(PointsBalanceTest, AfterARestartTheBalanceComesBackFromTheAccountAndTheNextRoundRunsOnFromIt) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    auto& registry = platform::Registry::instance();
    const std::optional<Settled> before = playRound(QStringLiteral("word_wheel"));
    ASSERT_TRUE(before);
    ASSERT_GT(before->net, 0);

    // A restart: the window and its pages go, and the main page's binding runs on a fresh one.
    openWindow();
    EXPECT_EQ(registry.find<GamePointsService>()->totalPoints.peek(), 0) << "the balance is kept nowhere on the device";

    // The account's statistics, as the server holds them after that round, loaded by the games
    // statistics of the hub.
    challenges_testing::ChallengesServer server;
    const int account = before->net + 40;
    server.stats = QJsonObject{{"totals", QJsonObject{{"total_rounds", 2}, {"total_points", account}}}, {"games", QJsonArray{}}};
    server.install(service);
    auto http = std::make_shared<HttpHelperImpl>(BuildSettingsObject::local(service.port()), storage);
    auto challenges = std::make_shared<ChallengesService>(std::make_shared<ChallengesRepository>(http), storageShared);
    challenges->signInProbe = [] { return true; };
    registry.put(challenges);
    GamesStatsController* stats = registry.find<GamesStatsController>();
    testing_support::runTask(stats->refreshAll());
    EXPECT_EQ(registry.find<GamePointsService>()->totalPoints.peek(), account);

    const std::optional<Settled> after = playRound(QStringLiteral("word_wheel"));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->totalShown, QString::number(account + after->net));
}
