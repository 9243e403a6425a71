#include "app/data/services/game_points.service.h"

#include "app/data/services/game_scores.service.h"
#include "app/infrastructure/helpers/storage_provider.h"
#include "platform/registry/registry.h"
#include "platform/registry/shared_lookup.h"

namespace app {

GamePointsService& GamePointsService::to() { return *platform::Registry::instance().find<GamePointsService>(); }

QCoro::Task<int> GamePointsService::settleRound(int net) {
    lastRoundPoints = net;
    totalPoints = totalPoints.peek() + net;
    co_return totalPoints.peek();
}

void registerGamePointsAndLedger(platform::Registry& registry) {
    registry.lazyPut<GamePointsService>([] { return std::make_shared<GamePointsService>(); }, {}, true);
    registry.lazyPut<GameDailyLedger>(
        [] {
            return std::make_shared<GameDailyLedger>(platform::tryFindShared<StorageProvider>());
        },
        {}, true);
    // The balance is made now, while the registering route is on top, so that it is that route's:
    // made at a game page's first lookup it would go with that page. The ledger stays a factory
    // until something asks for it, and then reads the day back from the store wherever it is made.
    registry.find<GamePointsService>();
}

}  // namespace app
