/*
 * When the login state changes to signed out, tells the account-holding services that already
 * exist in the registry to drop what they keep in memory.
 */
#include "app/data/services/account_caches.h"

#include "app/data/services/agents.service.h"
#include "app/data/services/auth.service.h"
#include "app/data/services/game_points.service.h"
#include "app/data/services/game_scores.service.h"
#include "platform/registry/registry.h"

namespace app {

namespace {

// Only what was made: a sign-out makes nothing.
template <typename T>
T* madeOrNull(platform::Registry& registry) {
    return registry.isMade<T>() ? registry.find<T>() : nullptr;
}

}  // namespace

void watchSessionForAccountCaches(AuthService& auth) {
    // The callback keeps a plain pointer to auth, so it must not run after auth is gone; passing
    // auth as the owner ties the two together.
    platform::ever(auth.isLoggedIn, &auth, [a = &auth] {
        if (a->isLoggedIn.peek()) return;
        auto& registry = platform::Registry::instance();
        if (auto* points = madeOrNull<GamePointsService>(registry)) points->forgetAccount();
        if (auto* ledger = madeOrNull<GameDailyLedger>(registry)) ledger->forgetAccount();
        if (auto* agents = madeOrNull<AgentsService>(registry)) agents->forgetAccount();
    });
}

}  // namespace app
