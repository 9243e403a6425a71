#include "app/data/services/game_points.service.h"

#include "platform/registry/registry.h"

namespace app {

GamePointsService& GamePointsService::to() { return *platform::Registry::instance().find<GamePointsService>(); }

QCoro::Task<int> GamePointsService::settleRound(int net) {
    lastRoundPoints = net;
    totalPoints = totalPoints.peek() + net;
    co_return totalPoints.peek();
}

}  // namespace app
