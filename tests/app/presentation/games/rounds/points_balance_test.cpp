// The games points balance as the main page registers it: one balance that every game's round
// credits, shown on each round-end sheet, and kept while the game pages over the main page come
// and go; and the day's ledger registered beside it.
#include "app/data/services/game_points.service.h"
#include "app/data/services/game_scores.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "app/infrastructure/widgets/app_sheet.h"
#include "app/presentation/games/shared/game_result_sheet.h"
#include "tests/app/presentation/games/rounds/game_screen_fixture.h"

using namespace app;
using games_testing::GameScreenFixture;

namespace {

class PointsBalanceTest : public GameScreenFixture {
protected:
    void SetUp() override {
        GameScreenFixture::SetUp();
        // As the main page's binding does, with the main page on top.
        auto& registry = platform::Registry::instance();
        registry.remove<GamePointsService>({}, true);
        pointsService.reset();
        registerGamePointsAndLedger(registry);
    }
};

}  // namespace

TEST_F(PointsBalanceTest, ThreeRoundsOfThreeGamesRunOnOneBalanceThatOutlivesTheirPages) {
    if (!seeded()) FAIL() << "the seed database has not been built";
    struct Round {
        const char* id;
        qint64 lengthMs;
        int points;
    };
    // Medium rounds, ended by their clocks with what was earned.
    const Round rounds[] = {{"root_builder", 121000, 153}, {"word_wheel", 91000, 50}, {"letter_swap", 101000, 160}};
    int total = 0;
    for (const Round& round : rounds) {
        SCOPED_TRACE(round.id);
        auto* view = open<GameRoundView>(QString::fromLatin1(round.id), 1, QStringLiteral("medium"));
        ASSERT_TRUE(view);
        GameRoundController* c = view->roundController();
        ASSERT_EQ(c->phase.peek(), RoundPhase::playing);
        c->awardPoints(round.points);
        advance(round.lengthMs);
        ASSERT_TRUE(pumpUntil([&] { return c->phase.peek() == RoundPhase::ended && view->openEndSheet(); }));
        navtest::settle();
        total += round.points;
        auto* panel = view->openEndSheet()->findChild<RoundBalancePanel*>();
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->netShown(), RoundBalancePanel::netText(round.points));
        EXPECT_EQ(panel->totalShown(), QString::number(total));
        closeAppSheet(view->openEndSheet());
        navtest::settle();
        root->nav().pop();
        navtest::settle();
    }
    auto& registry = platform::Registry::instance();
    EXPECT_EQ(registry.find<GamePointsService>()->totalPoints.peek(), 153 + 50 + 160);
    EXPECT_TRUE(registry.isRegistered<GameDailyLedger>());
}

TEST_F(PointsBalanceTest, TheLedgerIsMadeAgainAfterRemovalWithTodaysPointsOnly) {
    auto& registry = platform::Registry::instance();
    ASSERT_TRUE(registry.isMade<GameDailyLedger>());
    registry.put<StorageProvider>(storageShared);
    const QString today = GameDailyLedger::dayKeyFor(platform::Clock::current().now().toLocalTime().date());
    storage->setString(QString::fromLatin1(GameDailyLedger::kStorageKey),
                       QStringLiteral("{\"day\":\"") + today + QStringLiteral("\",\"games\":{\"anagram\":12,\"crossword\":\"x\"}}"));
    registry.remove<GameDailyLedger>();
    EXPECT_FALSE(registry.isMade<GameDailyLedger>());
    GameDailyLedger* ledger = registry.find<GameDailyLedger>();
    ASSERT_TRUE(ledger);
    EXPECT_EQ(ledger->pointsByGame(), (QHash<QString, qint64>{{QStringLiteral("anagram"), 12}}));
}
